#pragma once
// Scenes by name. A scene is built by a registered builder into a fresh root. Loading a
// scene happens at the end of the frame in which it was asked for: the last scene's nodes
// and pools are destroyed, except nodes kept for the whole app, and listeners hear that
// the new scene has loaded.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tessmoor {

class Node;
class ObjectPool;

class SceneManager {
public:
    using Builder = std::function<void(Node& root)>;
    using LoadedListener = std::function<void(const std::string& sceneName)>;

    SceneManager();
    ~SceneManager();

    void RegisterScene(const std::string& name, Builder builder);
    bool HasScene(const std::string& name) const;
    // Asks for a scene; it is loaded at the end of the current frame.
    void LoadScene(const std::string& name);
    // Loads at once (start-up and tests).
    void LoadSceneNow(const std::string& name);
    bool IsLoadPending() const { return !pending_.empty(); }
    void ProcessPendingLoad();

    const std::string& ActiveSceneName() const { return activeName_; }
    Node& SceneRoot() { return *sceneRoot_; }
    Node& PersistentRoot() { return *persistentRoot_; }
    // Moves a root-level node of the scene under the app-wide root, which lives until the app ends.
    void DontDestroyOnLoad(Node& node);
    bool IsPersistent(const Node& node) const;

    // The scene's object pools, made on first use and destroyed with the scene.
    ObjectPool& Pool(const std::string& name);

    int AddLoadedListener(LoadedListener listener);
    void RemoveLoadedListener(int id);

    // Destroys the scene and the app-wide nodes (the app ends).
    void DestroyAll();

private:
    void UnloadScene();

    std::map<std::string, Builder> builders_;
    std::string activeName_;
    std::string pending_;
    std::unique_ptr<Node> sceneRoot_;
    std::unique_ptr<Node> persistentRoot_;
    std::map<std::string, std::unique_ptr<ObjectPool>> pools_;
    std::map<int, LoadedListener> listeners_;
    int nextListenerId_ = 1;
};

} // namespace tessmoor
