#pragma once
// The pieces every menu of the shell is made of: panels, texts shown in the current
// language, and labelled buttons. A menu's own buttons carry the tag "menuButton", so that
// the menu transition, which disables the "button"-tagged controls behind a panel, leaves
// them pressable; the controls of the screen a panel opens over carry "button".
#include "platform/Math.h"
#include "ui/Widgets.h"

#include <functional>
#include <string>
#include <string_view>

namespace tessmoor {

class Node;

namespace menu {

inline constexpr const char* kBehindTag = "button";
inline constexpr const char* kOwnTag = "menuButton";

// Text colours of the menus.
using widgets::kTextLight;
using widgets::kTextSoft;
inline const Color kTextGold{1.0f, 0.86f, 0.45f, 1};

Node& MakeSprite(Node& parent, const std::string& name, const std::string& sprite, Vec3 position, Vec2 size,
                 int order);
// A text node; `text` is shown as it stands.
Node& MakeText(Node& parent, const std::string& name, Vec3 position, float fontSize, const std::string& text,
               int order, Vec2 box = {1300, 140});
// Shows the translation of `term` on a text node, following language switches.
void SetTerm(Node& text, std::string_view term);
// Shows a text built from terms (and numbers), built again at every language switch.
void SetComposed(Node& text, std::function<std::string()> compose);
// A text node showing the translation of `term`.
Node& MakeTermText(Node& parent, const std::string& name, Vec3 position, float fontSize, std::string_view term,
                   int order, Vec2 box = {1300, 140});

struct ButtonLook {
    Vec2 size{620, 150};
    std::string sprite = "menuButton";
    float fontSize = 56;
    std::string tag = kOwnTag;
};
// A button with a label in its middle; the label is the child "Text". onClick runs on a
// press and release on it.
Node& MakeButton(Node& parent, const std::string& name, Vec3 position, std::string_view term,
                 std::function<void()> onClick, int order, const ButtonLook& look = {});
// The label node of a button made by MakeButton.
Node& ButtonLabel(Node& button);

// Panels are drawn this far above the orders their menus name, so that they cover the HUD
// and every piece of the board; the load overlay lies above them all.
inline constexpr int kPanelLift = 500;
// Moves every drawn piece of a panel so that its lowest one (the veil) lies at `layer`
// (lifted by kPanelLift), keeping their order among themselves.
void SetPanelLayer(Node& panel, int layer);

// A panel that covers the screen behind it with a dim veil and holds a framed card of
// `size` in its middle; the caller places it at y 3000 and shows it with the transition.
// Returns the panel; its card is the child "menuFrame".
Node& MakePanel(Node& parent, const std::string& name, Vec2 size, int order);

} // namespace menu
} // namespace tessmoor
