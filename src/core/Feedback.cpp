/*
 * Shows a particle burst as one pooled sprite node that grows, fades and goes back to the pool by
 * itself. SpawnParticle takes and resets the node, then arms its PoolAfterSeconds, which waits and
 * returns it.
 */
#include "core/Feedback.h"

#include "core/GamePool.h"
#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/ObjectPool.h"
#include "platform/Tween.h"

namespace tessmoor {

namespace {
constexpr Vec2 kParticleSize{240, 240};
} // namespace

std::string KingdomParticleName(KingdomType kingdom) {
    return std::string{ToString(kingdom)} + "Particle";
}

// Stops an earlier countdown first; left running, it would return the node too soon.
void PoolAfterSeconds::Arm() {
    StopAllSequences();
    Start(CoReturnToPool());
}

Co PoolAfterSeconds::CoReturnToPool() {
    co_await Wait(time);
    ObjectPool& pool = GamePool();
    // The node may have been returned during the wait.
    if (pool.IsTaken(node())) {
        // Returning ends this sequence; nothing may follow.
        pool.Return(node());
    }
}

void RegisterFeedbackTemplates(ObjectPool& pool) {
    pool.RegisterTemplate(kParticleTemplate, [](Node& root) {
        root.drawable.kind = DrawKind::Sprite;
        root.drawable.size = kParticleSize;
        root.AddComponent<PoolAfterSeconds>();
    });
}

void SpawnParticle(const std::string& particleName, Vec3 worldPosition, Node& parent, int sortingOrder) {
    if (!Engine::Get().tweens().LooksSeen())
        return;
    ObjectPool& pool = GamePool();
    // Registers on first use, so no earlier set-up call is needed.
    if (!pool.HasTemplate(kParticleTemplate)) {
        RegisterFeedbackTemplates(pool);
    }
    Node& particle = pool.Take(kParticleTemplate, parent);
    particle.SetName(particleName);
    particle.drawable.sprite = particleName;
    particle.sortingOrder = sortingOrder;
    particle.localScale = {1, 1, 1};
    particle.localRotation = 0;
    particle.color = {};
    particle.SetWorldPosition(worldPosition);
    auto* lifetime = particle.GetComponent<PoolAfterSeconds>();
    lifetime->Arm();
    // The burst opens up and fades out within its lifetime.
    particle.localScale = {0.45f, 0.45f, 1};
    // Both tweens end before the node is returned: with a time of 2 s they take 1.8 s.
    DoScale(particle, 1.25f, lifetime->time * 0.9f).SetEase(Ease::OutQuad);
    DoFade(particle, 0, lifetime->time * 0.9f).SetEase(Ease::InQuad);
}

} // namespace tessmoor
