/*
 * Keeps two node trees, one replaced at each scene load and one that outlives it, and fills the
 * first by running a builder registered under the scene's name. LoadScene only records the name;
 * ProcessPendingLoad later hands it to LoadSceneNow, which tears down the old scene, builds into a
 * fresh root and then calls the listeners. A builder must be registered before its scene is asked
 * for.
 */
#include "platform/SceneManager.h"

#include <cassert>
#include <utility>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/ObjectPool.h"

namespace tessmoor {

SceneManager::SceneManager()
    : sceneRoot_(std::make_unique<Node>("SceneRoot")), persistentRoot_(std::make_unique<Node>("AppRoot")) {}

SceneManager::~SceneManager() { DestroyAll(); }

void SceneManager::RegisterScene(const std::string& name, Builder builder) { builders_[name] = std::move(builder); }

bool SceneManager::HasScene(const std::string& name) const { return builders_.count(name) != 0; }

void SceneManager::LoadScene(const std::string& name) {
    assert(HasScene(name) && "no such scene");
    if (!HasScene(name)) {
        Log::Error("LoadScene: no scene named \"" + name + "\"");
        return;
    }
    // A later request replaces an earlier one: asking for A and then B before the load runs builds
    // only B.
    pending_ = name;
}

void SceneManager::ProcessPendingLoad() {
    if (pending_.empty())
        return;
    // The request is cleared before the load, so a LoadScene made by the builder or a listener
    // stays pending for the next call.
    std::string name = std::move(pending_);
    pending_.clear();
    LoadSceneNow(name);
}

void SceneManager::UnloadScene() {
    std::unique_ptr<Node> old = std::move(sceneRoot_);
    sceneRoot_ = std::make_unique<Node>("SceneRoot");
    Engine::DestroyImmediate(std::move(old));
    // The member map is emptied before the pools die, so that it is not being cleared while their
    // destructors run.
    auto pools = std::move(pools_);
    pools_.clear();
    pools.clear();
}

void SceneManager::LoadSceneNow(const std::string& name) {
    auto it = builders_.find(name);
    assert(it != builders_.end() && "no such scene");
    if (it == builders_.end()) {
        Log::Error("LoadSceneNow: no scene named \"" + name + "\"");
        return;
    }
    UnloadScene();
    activeName_ = name;
    Log::Write("Scene loaded: " + name);
    it->second(*sceneRoot_);
    // Iterates over a copy, so that a listener may add or remove listeners during the call; one
    // removed in this round is still called.
    auto listeners = listeners_;
    for (auto& [id, listener] : listeners)
        listener(name);
}

void SceneManager::DontDestroyOnLoad(Node& node) {
    if (IsPersistent(node))
        return;
    assert(node.Parent() != nullptr && "only a placed node can be kept for the app");
    persistentRoot_->AdoptChild(node.DetachFromParent());
}

bool SceneManager::IsPersistent(const Node& node) const {
    for (const Node* n = &node; n != nullptr; n = n->Parent())
        if (n == persistentRoot_.get())
            return true;
    return false;
}

ObjectPool& SceneManager::Pool(const std::string& name) {
    auto& pool = pools_[name];
    if (!pool)
        pool = std::make_unique<ObjectPool>(name);
    return *pool;
}

int SceneManager::AddLoadedListener(LoadedListener listener) {
    const int id = nextListenerId_++;
    listeners_[id] = std::move(listener);
    return id;
}

void SceneManager::RemoveLoadedListener(int id) { listeners_.erase(id); }

void SceneManager::DestroyAll() {
    // Fresh roots take the old ones' place first, so that OnDestroy may still look at them.
    Engine::DestroyImmediate(std::exchange(sceneRoot_, std::make_unique<Node>("SceneRoot")));
    pools_.clear();
    Engine::DestroyImmediate(std::exchange(persistentRoot_, std::make_unique<Node>("AppRoot")));
    activeName_.clear();
    pending_.clear();
}

} // namespace tessmoor
