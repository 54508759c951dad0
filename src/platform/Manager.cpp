/*
 * Holds the parts of SingleInstance that need the engine, node and log, so Manager.h need not
 * include their headers.
 */
#include "platform/Manager.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"

namespace tessmoor {

void DestroyNodeOf(Component& component) {
    Log::Write("A second instance of " + component.node().Name() + " destroys itself.");
    component.node().Destroy();
}

void KeepNodeForApp(Component& component) {
    // Engine::Get is reached only once an engine exists.
    if (Engine::Exists() && component.node().Parent() != nullptr)
        Engine::Get().scenes().DontDestroyOnLoad(component.node());
}

} // namespace tessmoor
