/*
 * Plays the passing effects of the scene with coroutines and tweens. A spawn function takes a node
 * from the shared pool and starts the coroutine of its controller, which sets the node up, runs
 * its tweens and hands it back to the pool. Bounces and idle drifts work on nodes that already
 * exist and keep their state in a component on the node. Tweens and callbacks that may outlive
 * their node hold a Handle and test it before use. Random numbers come from the engine's look
 * source.
 */
#include "core/view/Effects.h"

#include "core/Feedback.h"
#include "core/GamePool.h"
#include "core/view/Palette.h"
#include "platform/Engine.h"
#include "platform/EngineRandom.h"
#include "platform/Node.h"
#include "platform/ObjectPool.h"
#include "platform/Tween.h"
#include "ui/UIUtility.h"

#include <algorithm>
#include <cmath>

namespace tessmoor {
namespace {
// The last ghost trails by 10 * 0.03 = 0.3 of the curve. More ghosts also need a gentler fall in
// size and opacity, since both shrink in proportion to the ghost's number.
constexpr int kTrailGhosts = 10;
constexpr float kTrailGhostStep = 0.03f;

// The game's pool, with the effects' templates (a scene built without them gets them now).
ObjectPool& EffectPool() {
    ObjectPool& pool = GamePool();
    // The floater's template stands for both, because RegisterEffectTemplates adds the trail's in
    // the same call.
    if (!pool.HasTemplate(kFloaterTemplate))
        RegisterEffectTemplates(pool);
    return pool;
}

} // namespace

std::string FloaterMarkup(const std::string& text) {
    std::string out;
    for (char c : text) {
        // The second tag sets the size back, so "+3" becomes "<size=75%>+<size=100%>3". A sign is
        // wrapped wherever it stands in the text, not just at the front.
        if (c == '+' || c == '-')
            out += std::string("<size=75%>") + c + "<size=100%>";
        else
            out += c;
    }
    return out;
}

// The strings are taken by value so that the coroutine owns them across its waits. A colour name
// other than "gold" or "neutral" gives the red background.
Co FloaterController::CoDisplay(std::string label, std::string colorBg, Vec3 position) {
    // The rise below lasts 1.1 s but the node goes back after 0.8 s of it, so a node reused at
    // once could still be pulled along by its last rise.
    KillTweens(node());
    Color bg{221 / 255.0f, 74 / 255.0f, 74 / 255.0f, 1};
    if (colorBg == "gold")
        bg = {1, 218 / 255.0f, 69 / 255.0f, 1};
    else if (colorBg == "neutral")
        bg = {200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 250 / 255.0f};
    background->color = bg;
    // Shadow, background and number stack in this order, above the trails at 339 and 340.
    shadow->sortingOrder = 349;
    background->sortingOrder = 350;
    text->sortingOrder = 351;
    // The last use faded the text to nothing.
    text->color.a = 1;
    text->drawable.text = FloaterMarkup(label);
    node().SetWorldPosition(position);
    node().localScale = {0.1f, 0.1f, 1};
    DoScale(node(), 1.0f, 0.3f).SetEase(Ease::OutBack);
    // The growth takes the first 0.3 s, which leaves 0.45 to 0.65 s at full size.
    co_await Wait(EngineRandom::LookRange(0.75f, 0.95f));
    DoLocalMove(node(), node().localPosition + Vec3{0, 140, 0}, 1.1f);
    DoFade(*text, 0, 0.8f);
    co_await Wait(0.8f);
    GamePool().Return(node());
}

// Gives p1 at t = 0 and p2 at t = 1; the outer points just bend the curve between them. Along one
// axis, 0, 0, 10, 20 at t = 0.5 gives (5 + 5 - 1.25) * 0.5 = 4.375.
Vec3 CatmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
           0.5f;
}

// Flies the node along a random S-shaped curve, then fades it and returns it. The whole run takes
// the flight plus one second, 1.35 to 1.5 s.
Co PathTrailController::CoMovePathBetweenPositons(Vec3 start, Vec3 end, KingdomType godType, bool isManaGem) {
    if (start == end) {
        GamePool().Return(node());
        co_return;
    }
    node().SetWorldPosition(start);
    const TrailColors colors = isManaGem ? ManaGemTrailColors() : KingdomTrailColors(godType);
    node().color = colors.start;

    const Vec3 middle = Lerp(start, end, 0.5f);
    const float dx = end.x - start.x, dy = end.y - start.y;
    // Shifts go across the flight: vertical for a mostly horizontal flight, else horizontal.
    const bool horizontal = std::fabs(dx) >= std::fabs(dy);
    const Vec3 across = horizontal ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    const float side = EngineRandom::LookRange(0, 2) == 0 ? 1.0f : -1.0f;
    // The outer points lie at a quarter and three quarters of the way and are shifted to opposite
    // sides, which makes the S. For a flight from x = 0 to x = 400 they stand at x = 100 and 300,
    // with the middle one at 200.
    const Vec3 p1 = Lerp(start, middle, 0.5f) + across * (side * EngineRandom::LookRange(50.0f, 200.0f));
    const Vec3 p2 = middle + across * static_cast<float>(EngineRandom::LookRange(-60, 60));
    const Vec3 p3 = Lerp(middle, end, 0.5f) + across * (-side * EngineRandom::LookRange(50.0f, 200.0f));
    // The doubled ends serve as guides for the first and last piece, so the curve starts and ends
    // exactly on them.
    const Vec3 points[] = {start, start, p1, p2, p3, end, end};
    // Four pieces: start to the first point, to the middle, to the third point, to the end.
    constexpr int kSegments = 4;

    Handle<Node> self(&node());
    const float flight = EngineRandom::LookRange(0.35f, 0.5f);
    auto curve = [points](float t) {
        const float scaled = std::clamp(t, 0.0f, 1.0f) * kSegments;
        // At t = 1 the scaled value is 4, which would read past the last point; the limit keeps
        // piece 3 with local = 1, the end. At t = 0.6 it is 2.4: piece 2, from p2 to p3, at 0.4.
        const int i = std::min(static_cast<int>(scaled), kSegments - 1);
        const float local = scaled - static_cast<float>(i);
        return CatmullRom(points[i], points[i + 1], points[i + 2], points[i + 3], local);
    };
    DoValue(&node(), 0, 1, flight, [self, curve, colors](float t) {
        if (!self)
            return;
        self->SetWorldPosition(curve(t));
        self->color = Lerp(colors.start, colors.end, t);
        // The tail: each ghost a little further back along the curve, smaller and fainter.
        int k = 1;
        for (const auto& ghost : self->Children()) {
            // Near the start the ghosts wait at the first point: at t = 0.1 the fourth and later
            // ones are still at 0.
            const float back = std::max(0.0f, t - kTrailGhostStep * static_cast<float>(k));
            ghost->SetWorldPosition(curve(back));
            ghost->color = Lerp(colors.start, colors.end, back);
            // Set after the colour, which would overwrite it. It falls from 0.915 to 0.15 at the
            // tenth ghost.
            ghost->color.a = 1.0f - 0.085f * static_cast<float>(k);
            ++k;
        }
    }).SetEase(Ease::InOutSine);
    Handle<Node> fading(&node());
    co_await Wait(flight);
    // The node may be gone after the wait. The fade takes 0.5 to 0.65 s, so it ends before the
    // one-second wait does.
    if (fading)
        DoFade(*fading, 0, 1.0f - flight);
    co_await Wait(1.0f);
    GamePool().Return(node());
}

void RegisterEffectTemplates(ObjectPool& pool) {
    pool.RegisterTemplate(kFloaterTemplate, [](Node& root) {
        auto& f = root.AddComponent<FloaterController>();
        f.shadow = &root.CreateChild("shadow");
        f.shadow->localPosition = {6, -6, 0};
        f.shadow->drawable.kind = DrawKind::Sprite;
        f.shadow->drawable.sprite = "floaterShadow";
        f.shadow->drawable.size = {150, 90};
        f.shadow->color = {0, 0, 0, 0.3f};
        f.background = &root.CreateChild("background");
        f.background->drawable.kind = DrawKind::Sprite;
        f.background->drawable.sprite = "floater";
        f.background->drawable.size = {150, 90};
        f.text = &root.CreateChild("text");
        f.text->drawable.kind = DrawKind::Text;
        f.text->drawable.fontSize = 56;
    });
    pool.RegisterTemplate(kTrailTemplate, [](Node& root) {
        root.AddComponent<PathTrailController>();
        root.drawable.kind = DrawKind::Sprite;
        root.drawable.sprite = "trail";
        root.drawable.size = {56, 56};
        root.sortingOrder = 340;
        // The flight numbers the root's children in this order, so ghosts are made from the
        // nearest to the furthest, and another child here would be moved as a ghost. Sizes go from
        // 52.08 down to 16.8.
        for (int k = 1; k <= kTrailGhosts; ++k) {
            Node& ghost = root.CreateChild("ghost");
            ghost.drawable.kind = DrawKind::Sprite;
            ghost.drawable.sprite = "trail";
            const float size = 56.0f * (1.0f - 0.07f * static_cast<float>(k));
            ghost.drawable.size = {size, size};
            ghost.sortingOrder = 339;
        }
    });
}

void SpawnFloater(const std::string& text, Vec3 worldPosition, Node& parent) {
    if (!Engine::Get().tweens().LooksSeen())
        return;
    Node& n = EffectPool().Take(kFloaterTemplate, parent);
    auto* f = n.GetComponent<FloaterController>();
    // "red" is not tested for by name; it selects the default background.
    f->Start(f->CoDisplay(text, "red", worldPosition));
}

void SpawnTrail(Vec3 from, Vec3 to, KingdomType kingdom, Node& parent) {
    if (!Engine::Get().tweens().LooksSeen())
        return;
    Node& n = EffectPool().Take(kTrailTemplate, parent);
    auto* t = n.GetComponent<PathTrailController>();
    t->Start(t->CoMovePathBetweenPositons(from, to, kingdom, false));
}

void BounceTile(Node& tile, float strength) {
    if (!Engine::Get().tweens().LooksSeen())
        return;
    // A tile still bouncing keeps its first bounce.
    auto* state = tile.GetComponent<BounceState>();
    if (!state)
        state = &tile.AddComponent<BounceState>();
    if (state->bouncing)
        return;
    state->bouncing = true;
    // Read only when no bounce is running, otherwise a place halfway through the motion would
    // become the home. Each step aims at a place measured from home, so repeated bounces add up to
    // no shift. At strength 2 the tile goes 30 down, then 20 above, then home, in 0.53 s.
    const Vec3 home = tile.localPosition;
    Handle<Node> h(&tile);
    Handle<BounceState> s(state);
    DoLocalMove(tile, home - Vec3{0, 15 * strength, 0}, 0.22f).OnComplete([h, s, home, strength] {
        if (!h)
            return;
        DoLocalMove(*h, home + Vec3{0, 10 * strength, 0}, 0.18f).OnComplete([h, s, home] {
            if (!h)
                return;
            DoLocalMove(*h, home, 0.13f).OnComplete([s] {
                if (s)
                    s->bouncing = false;
            });
        });
    });
}

// A node that has a FloatMotion, or has no parent to hang the anchor on, is left alone. Afterwards
// the node's parent is the anchor and its local position counts from there.
void StartFloat(Node& node) {
    if (node.GetComponent<FloatMotion>() || !node.Parent())
        return;
    // The drift moves an anchor between the node and its parent, so the node's own tweens
    // (bounces, moves) keep their coordinates.
    Node& anchor = node.Parent()->CreateChild(node.Name() + " float");
    // The anchor takes over the place before the node's own is zeroed, so the node does not jump.
    anchor.localPosition = node.localPosition;
    node.SetParent(anchor, false);
    node.localPosition = {};
    node.AddComponent<FloatMotion>().Begin(anchor);
}

void FloatMotion::Begin(Node& anchor) {
    if (!Engine::Get().tweens().LooksSeen())
        return;
    Start(CoFloat(Handle<Node>(&anchor)));
}

Co FloatMotion::CoFloat(Handle<Node> anchor) {
    const float period = EngineRandom::LookRange(0, 2) == 0 ? 4.0f : 5.0f;
    const Vec3 home = anchor->localPosition;
    bool down = true;
    while (anchor) {
        // The largest drift matches kIdleDrift in GameLayout.cpp, which keeps the board's tiles
        // clear of the score row; change both together.
        const float d = EngineRandom::LookRange(3.0f, 7.0f);
        DoLocalMove(*anchor, home + Vec3{0, down ? -d : d, 0}, period).SetEase(Ease::InOutSine);
        down = !down;
        co_await Wait(period);
    }
}

void Flicker::OnStart() {
    if (!Engine::Get().tweens().LooksSeen())
        return;
    Start(CoFlicker());
}

Co Flicker::CoFlicker() {
    // Without limits of its own a light keeps to a gentle range.
    const float lowA = hasMinMax ? minLow : 0.45f, lowB = hasMinMax ? minHigh : 0.8f;
    const float highA = hasMinMax ? maxLow : 0.5f, highB = hasMinMax ? maxHigh : 0.7f;
    while (true) {
        // Both fades of a round share this time, so a round lasts 2t + 0.01, from 0.91 to 1.61 s.
        const float t = EngineRandom::LookRange(0.45f, 0.8f);
        DoFade(node(), EngineRandom::LookRange(lowA, lowB), t);
        co_await Wait(t + 0.01f);
        DoFade(node(), EngineRandom::LookRange(highA, highB), t);
        co_await Wait(t);
    }
}

} // namespace tessmoor
