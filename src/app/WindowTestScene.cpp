/*
 * Builds a fixed arrangement of sprites and texts and logs the input that reaches it.
 * RegisterWindowTestScene hands Build to the scene manager under the scene's name, and Build fills
 * the root node it is given. An InputProbe on that root polls the engine each frame, turns screen
 * positions into world points and casts a ray there, so a log line ties an input to the tag it
 * hit. In this scene the tile and the card alone get colliders; the other shapes are there to be
 * looked at.
 */
#include "app/WindowTestScene.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Physics2D.h"

#include <cstdio>
#include <string>

namespace tessmoor {
namespace {

// One fixed decimal keeps the log text predictable: x -400 and y 600 read "-400.0 600.0". z is
// left out.
std::string WorldText(Vec3 p) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f %.1f", static_cast<double>(p.x), static_cast<double>(p.y));
    return text;
}

// Pauses arrive by callback, the rest is polled, so a touch gives one line for each frame in which
// the engine lists it.
class InputProbe : public Component {
public:
    void Update(float) override {
        Engine& engine = Engine::Get();
        const Input& input = engine.input();
        if (input.GetMouseButtonDown(0))
            Report("clicked at ", engine.camera().ScreenToWorld(input.MousePosition()));
        for (int i = 0; i < input.TouchCount(); ++i) {
            const Touch& touch = input.GetTouch(i);
            Report("touch " + std::to_string(touch.fingerId) + " " + PhaseName(touch.phase) + " at ",
                   engine.camera().ScreenToWorld(touch.position));
        }
        if (input.GetKeyDown(Key::Back))
            Log::Write("back pressed");
        // The time stays above 2 from here on, so the flag keeps this to one line. At the 30
        // frames a second set in Build, about 60 is the count to expect.
        if (!framesReported_ && engine.time().time >= 2.0) {
            framesReported_ = true;
            Log::Write("frames in 2 s: " + std::to_string(engine.time().frameCount));
        }
    }
    void OnApplicationPause(bool paused) override { Log::Write(paused ? "paused" : "resumed"); }

private:
    static const char* PhaseName(TouchPhase phase) {
        // Indexed by the enum's number, so the names must stay in the order of TouchPhase and
        // cover each of its values.
        constexpr const char* kNames[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
        return kNames[static_cast<int>(phase)];
    }
    static void Report(const std::string& what, Vec3 world) {
        const auto hit = Physics2D::Raycast(world);
        Log::Write(what + WorldText(world) + " on " + (hit ? hit->tag : std::string("nothing")));
    }
    bool framesReported_ = false;
};

// Position is relative to the parent. The node is returned so that the caller can add a tag, a
// collider or a different state.
Node& Sprite(Node& parent, const char* name, const char* sprite, Vec3 position, Vec2 size, Color color,
             int sortingOrder = 0) {
    Node& node = parent.CreateChild(name);
    node.drawable.kind = DrawKind::Sprite;
    node.drawable.sprite = sprite;
    node.drawable.size = size;
    node.localPosition = position;
    node.color = color;
    node.sortingOrder = sortingOrder;
    return node;
}

// The text doubles as the node's name. Sorting order 2 puts it above sprites left at the default
// 0.
Node& Text(Node& parent, const char* text, Vec3 position, float fontSize, TextAlign align, Vec2 box) {
    Node& node = parent.CreateChild(text);
    node.drawable.kind = DrawKind::Text;
    node.drawable.text = text;
    node.drawable.fontSize = fontSize;
    node.drawable.align = align;
    node.drawable.size = box;
    node.localPosition = position;
    node.sortingOrder = 2;
    return node;
}

void Build(Node& root) {
    // Below the display's refresh rate, so the window's own cap is what holds it.
    Engine::Get().SetTargetFrameRate(30);
    root.AddComponent<InputProbe>();
    // Wider and taller than the canvas: outside the view it must not show.
    Sprite(root, "Backdrop", "backdrop", {0, 0}, {4000, 4000}, {0.10f, 0.30f, 0.20f, 1}, -10);
    for (float x : {-748.0f, 748.0f})
        for (float y : {-1116.0f, 1116.0f})
            Sprite(root, "CanvasCorner", "marker", {x, y}, {40, 40}, {1, 0, 1, 1});

    Node& tile = Sprite(root, "Tile", "boardTileEmpty", {-400, 600}, {300, 346}, {0.85f, 0.20f, 0.15f, 1});
    tile.SetTag("hexTile");
    tile.collider = Collider2D{ColliderShape::Circle, {}, 140};
    Sprite(root, "Crystal", "crystalTestShape", {400, 600}, {260, 360}, {0.15f, 0.35f, 0.90f, 1});
    Node& card = Sprite(root, "Card", "cardTestShape", {-400, -250}, {300, 420}, {0.95f, 0.80f, 0.10f, 1});
    card.SetTag("card");
    // The box repeats the sprite's size, so the area that can be hit matches the picture.
    card.collider = Collider2D{ColliderShape::Box, {300, 420}};
    Sprite(root, "Gem", "managemItem", {400, -250}, {200, 200}, {0.60f, 0.20f, 0.70f, 1});

    // Drawn first but on top, by its sorting order.
    Sprite(root, "Above", "square", {0, 150}, {160, 160}, {1, 1, 1, 1}, 5);
    // The larger black square leaves a rim 40 wide around the white one, (240 - 160) / 2, so both
    // stay visible when the order is right.
    Sprite(root, "Below", "square", {0, 150}, {240, 240}, {0, 0, 0, 1}, 1);

    // Half the parent's alpha reaches the child.
    Node& faded = root.CreateChild("Faded");
    faded.color.a = 0.5f;
    faded.localPosition = {0, -700, 0};
    Sprite(faded, "FadedChild", "square", {0, 0}, {200, 200}, {1, 1, 1, 1});

    // A bar lying along y, through its parent's rotation and scale.
    Node& turned = root.CreateChild("Turned");
    turned.localPosition = {-500, -900, 0};
    // Scale acts before rotation: 200 by 40 becomes 400 by 40, and the quarter turn makes that 40
    // wide and 400 high.
    turned.localRotation = 90;
    turned.localScale = {2, 1, 1};
    Sprite(turned, "Bar", "bar", {0, 0}, {200, 40}, {0.95f, 0.50f, 0.10f, 1});

    Text(root, "Tessmoor", {0, 900}, 160, TextAlign::Center, {1200, 200});
    // Both texts share one position and box, so alignment alone keeps them apart.
    Text(root, "left", {0, 380}, 80, TextAlign::Left, {1200, 100});
    Text(root, "right", {0, 380}, 80, TextAlign::Right, {1200, 100});

    // Bright red and sorted above everything else here, so it would be plain to see if an inactive
    // node were drawn.
    Node& hidden = Sprite(root, "Hidden", "square", {400, -900}, {200, 200}, {1, 0, 0, 1}, 9);
    hidden.SetActive(false);
}

} // namespace

void RegisterWindowTestScene(SceneManager& scenes) {
    scenes.RegisterScene(std::string(kWindowTestScene), Build);
}

} // namespace tessmoor
