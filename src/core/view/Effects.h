#pragma once
// The game scene's passing effects, as pooled scene objects: floaters that rise and fade,
// trails that fly along a smooth curve, the bounce of a tile, and the idle floating of
// tiles and crystals. They change no game state.
#include "core/GameTypes.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

#include <string>

namespace tessmoor {

class Node;
class ObjectPool;

inline constexpr const char* kFloaterTemplate = "Floater";
inline constexpr const char* kTrailTemplate = "PathTrail";

// "+" and "-" drawn smaller than the digits, in the text renderer's size markup.
std::string FloaterMarkup(const std::string& text);

class FloaterController : public Component {
public:
    Node* background = nullptr;
    Node* shadow = nullptr;
    Node* text = nullptr;
    Co CoDisplay(std::string text, std::string colorBg, Vec3 position);
};

class PathTrailController : public Component {
public:
    Co CoMovePathBetweenPositons(Vec3 start, Vec3 end, KingdomType godType, bool isManaGem);
};

// A point of the centripetal-free (uniform) Catmull-Rom curve through p1..p2 with p0, p3 as guides.
Vec3 CatmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t);

// Keeps a bouncing tile from starting a second bounce.
class BounceState : public Component {
public:
    bool bouncing = false;
};

// The slow drift of an idle tile or crystal, on the anchor StartFloat made for it. Where
// nobody sees the looks (the headless game) the anchor stays where it is: the drift would
// only wake the virtual clock for nothing.
class FloatMotion : public Component {
public:
    void Begin(Node& anchor);

private:
    Co CoFloat(Handle<Node> anchor);
};

// A light that flickers: it fades to a random low opacity, then to a random high one,
// each over a random 0.45 to 0.8 s, for as long as it lives; where nobody sees the looks
// it keeps the opacity it has.
class Flicker : public Component {
public:
    bool hasMinMax = false;
    float minLow = 0.45f, minHigh = 0.8f, maxLow = 0.5f, maxHigh = 0.7f;
    void OnStart() override;

private:
    Co CoFlicker();
};

void RegisterEffectTemplates(ObjectPool& pool);
void SpawnFloater(const std::string& text, Vec3 worldPosition, Node& parent);
// Neither a floater, a trail nor a bounce is made where nobody sees the looks (the headless
// game): they only move what is drawn, and a floater and a trail go back to the pool after.
void SpawnTrail(Vec3 from, Vec3 to, KingdomType kingdom, Node& parent);
// Moves a board tile down, above its place and back; `strength` scales the motion.
void BounceTile(Node& tile, float strength = 1.0f);
// Hangs the node's motion on a slow up-and-down drift, once per node.
void StartFloat(Node& node);

} // namespace tessmoor
