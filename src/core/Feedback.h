#pragma once

// Short-lived effects of the game scene as pooled scene objects. A particle is taken from the
// scene's pool "Game" (template "Particle"), named and drawn by its particle name, and goes back
// to the pool by itself when its lifetime is over. Particles change no game state.
//
// Particle names: "PlaceParticle" where a tile appears, the kingdom name followed by "Particle"
// ("FireParticle") where a crystal appears.

#include "core/GameTypes.h"
#include "platform/Component.h"
#include "platform/Math.h"

#include <string>

namespace tessmoor {

class Node;
class ObjectPool;

inline constexpr const char* kParticleTemplate = "Particle";
inline constexpr const char* kPlaceParticle = "PlaceParticle";
inline constexpr float kParticleLifetime = 1.0f;

std::string KingdomParticleName(KingdomType kingdom);

// Sends its node back to the pool "Game" a while after it was taken from it.
class PoolAfterSeconds : public Component {
public:
    float time = kParticleLifetime;

    // Starts the countdown; taking the object again later starts a new one.
    void Arm();

private:
    Co CoReturnToPool();
};

void RegisterFeedbackTemplates(ObjectPool& pool);

// Shows the named particle at a world position under `parent`, drawn at `sortingOrder`. The
// template is registered with the pool on first use. Where nobody sees the looks (the
// headless game) there is nothing to show and no particle is taken.
void SpawnParticle(const std::string& particleName, Vec3 worldPosition, Node& parent, int sortingOrder);

} // namespace tessmoor
