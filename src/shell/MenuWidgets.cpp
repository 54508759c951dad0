/*
 * Builds the menus' pieces on the shared widgets and links them by child names: MakeButton calls
 * its label "Text" for ButtonLabel, and MakePanel calls its backdrop "veil" for SetPanelLayer. A
 * panel has to be filled before SetPanelLayer runs, since only nodes that exist by then are
 * lifted.
 */
#include "shell/MenuWidgets.h"

#include "platform/Node.h"
#include "ui/Button.h"
#include "ui/LocalizedText.h"
#include "ui/PanelFit.h"
#include "ui/UIUtility.h"
#include "ui/Widgets.h"

namespace tessmoor::menu {

Node& MakeSprite(Node& parent, const std::string& name, const std::string& sprite, Vec3 position, Vec2 size,
                 int order) {
    return widgets::Sprite(parent, name, sprite, position, size, order);
}

Node& MakeText(Node& parent, const std::string& name, Vec3 position, float fontSize, const std::string& text,
               int order, Vec2 box) {
    return widgets::Text(parent, name, position, fontSize, text, order, box);
}

void SetTerm(Node& text, std::string_view term) {
    LocalizedText::Show(text, std::string(term));
}

void SetComposed(Node& text, std::function<std::string()> compose) {
    LocalizedText::Show(text, std::move(compose));
}

Node& MakeTermText(Node& parent, const std::string& name, Vec3 position, float fontSize, std::string_view term,
                   int order, Vec2 box) {
    return widgets::TermText(parent, name, position, fontSize, term, order, box);
}

Node& MakeButton(Node& parent, const std::string& name, Vec3 position, std::string_view term,
                 std::function<void()> onClick, int order, const ButtonLook& look) {
    Node& button = MakeSprite(parent, name, look.sprite, position, look.size, order);
    button.SetTag(look.tag);
    button.collider = Collider2D{};
    button.collider->size = look.size;
    button.AddComponent<Button>().onClick = std::move(onClick);
    // The label's box is 60 narrower and 30 lower than the button: 560 by 120 for the default 620
    // by 150.
    MakeTermText(button, "Text", {0, 0}, look.fontSize, term, order + 2, {look.size.x - 60, look.size.y - 30});
    return button;
}

Node& ButtonLabel(Node& button) {
    // Needs a node with a child "Text", as the lookup is dereferenced directly.
    return *button.FindChild("Text");
}

namespace {
void Shift(Node& node, int delta) {
    node.sortingOrder += delta;
    for (const auto& child : node.Children())
        Shift(*child, delta);
}
} // namespace

void SetPanelLayer(Node& panel, int layer) {
    Node* veil = panel.FindChild("veil");
    // The shift is measured from the veil's present order, so repeating a call with the same layer
    // changes nothing. A veil at 300 sent to layer 300 moves by 300 + 500 - 300 = 500 to 800, and
    // a piece at 304 goes to 804.
    Shift(panel, layer + kPanelLift - (veil ? veil->sortingOrder : panel.sortingOrder));
}

Node& MakePanel(Node& parent, const std::string& name, Vec2 size, int order) {
    Node& panel = parent.CreateChild(name);
    // The veil catches touches meant for what lies behind the panel.
    Node& veil = MakeSprite(panel, "veil", "veil", {0, 0}, {UIUtility::kBackdropWidth, 6000}, order);
    veil.collider = Collider2D{};
    veil.collider->size = {UIUtility::kBackdropWidth, 6000};
    PanelFit::Attach(panel, MakeSprite(panel, "menuFrame", "menuFrame", {0, 0}, size, order + 1));
    return panel;
}

} // namespace tessmoor::menu
