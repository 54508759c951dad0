#pragma once
// The game scene's passing effects, as pooled scene objects: floaters that rise and fade,
// trails that fly along a smooth curve, the bounce of a tile, and the idle floating of
// tiles and crystals. They change no game state.
#include <string>

#include "core/GameTypes.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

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

// The slow drift of an idle tile or crystal, on the anchor StartFloat made for it.
class FloatMotion : public Component {
public:
    void Begin(Node& anchor);

private:
    Co CoFloat(Handle<Node> anchor);
};

void RegisterEffectTemplates(ObjectPool& pool);
void SpawnFloater(const std::string& text, Vec3 worldPosition, Node& parent);
void SpawnTrail(Vec3 from, Vec3 to, KingdomType kingdom, Node& parent);
// Moves a board tile down, above its place and back; `strength` scales the motion.
void BounceTile(Node& tile, float strength = 1.0f);
// Hangs the node's motion on a slow up-and-down drift, once per node.
void StartFloat(Node& node);

} // namespace tessmoor
