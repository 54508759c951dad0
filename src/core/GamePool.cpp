/*
 * Asks the engine's scenes for the pool on each call, caching no reference.
 */
#include "core/GamePool.h"

#include "platform/Engine.h"
#include "platform/ObjectPool.h"

namespace tessmoor {

ObjectPool& GamePool() {
    return Engine::Get().scenes().Pool(kGamePoolName);
}

} // namespace tessmoor
