/*
 * Builds menu parts as child nodes, the richer builders on top of the simpler ones: a labelled or
 * icon button starts as a SpriteButton, which itself starts as a Sprite. Each builder returns the
 * node it made, so the caller can go on changing it or hang more parts under it. Parts that
 * overlap are stacked by fixed steps above the `order` passed in, so a caller placing something
 * over a finished widget has to start above its highest step.
 */
#include "ui/Widgets.h"

#include "platform/Node.h"
#include "platform/TextMarkup.h"
#include "ui/Button.h"
#include "ui/LocalizedText.h"
#include "ui/PanelFit.h"
#include "ui/UIUtility.h"

namespace tessmoor::widgets {

Node& Sprite(Node& parent, const std::string& name, const std::string& sprite, Vec3 position, Vec2 size, int order) {
    Node& n = parent.CreateChild(name);
    n.localPosition = position;
    n.drawable.kind = DrawKind::Sprite;
    n.drawable.sprite = sprite;
    n.drawable.size = size;
    n.sortingOrder = order;
    return n;
}

Node& Text(Node& parent, const std::string& name, Vec3 position, float fontSize, const std::string& text, int order,
           Vec2 box) {
    Node& n = parent.CreateChild(name);
    n.localPosition = position;
    n.drawable.kind = DrawKind::Text;
    n.drawable.fontSize = fontSize;
    n.drawable.text = text;
    n.drawable.size = box;
    n.drawable.wrap = true;
    n.drawable.shrinkToFit = true;
    n.color = kTextLight;
    n.sortingOrder = order;
    return n;
}

Node& TermText(Node& parent, const std::string& name, Vec3 position, float fontSize, std::string_view term, int order,
               Vec2 box) {
    // Created empty because LocalizedText supplies the words from the term.
    Node& n = Text(parent, name, position, fontSize, "", order, box);
    LocalizedText::Show(n, std::string(term));
    return n;
}

Node& SpriteButton(Node& parent, const std::string& name, const std::string& sprite, Vec3 position, Vec2 size,
                   std::function<void()> onClick, int order) {
    Node& button = Sprite(parent, name, sprite, position, size, order);
    button.SetTag(UIUtility::kPanelButtonTag);
    button.collider = Collider2D{};
    // The touch area is set from the drawn size once, here; resizing the drawable later leaves it
    // as it was.
    button.collider->size = size;
    button.AddComponent<Button>().onClick = std::move(onClick);
    return button;
}

Node& LabelButton(Node& parent, const std::string& name, Vec3 position, std::string_view term,
                  std::function<void()> onClick, int order, const ButtonLook& look) {
    Node& button = SpriteButton(parent, name, look.sprite, position, look.size, std::move(onClick), order);
    // The text box stays inside the plate: the default 760 x 140 look leaves 700 x 110 for the
    // words.
    TermText(button, "Text", {0, 0}, look.fontSize, term, order + 2, {look.size.x - 60, look.size.y - 30});
    return button;
}

Node& IconButton(Node& parent, const std::string& name, Vec3 position, const std::string& icon,
                 std::function<void()> onClick, int order, float diameter) {
    // At the default diameter of 130 the face is 111.8 across and the icon 65, stacked at order,
    // order + 1 and order + 2.
    Node& button = SpriteButton(parent, name, "buttonBase", position, {diameter, diameter}, std::move(onClick), order);
    Sprite(button, "face", "buttonFace", {}, {diameter * 0.86f, diameter * 0.86f}, order + 1).color =
        UIUtility::HexToColor("#5F63CC");
    Sprite(button, "icon", icon, {}, {diameter * 0.5f, diameter * 0.5f}, order + 2);
    return button;
}

// Needs a button with a child named "Text", as LabelButton makes; an IconButton has none.
Node& Label(Node& button) { return *button.FindChild("Text"); }

// The veil takes `order` and the card order + 1, so the panel's contents belong at order + 2 or
// above.
Node& Panel(Node& parent, const std::string& name, Vec2 size, int order) {
    Node& panel = parent.CreateChild(name);
    Node& veil = Sprite(panel, "veil", "veil", {0, 0}, {UIUtility::kBackdropWidth, 8000}, order);
    veil.collider = Collider2D{};
    veil.collider->size = {UIUtility::kBackdropWidth, 8000};
    PanelFit::Attach(panel, Sprite(panel, "menuFrame", "menuFrame", {0, 0}, size, order + 1));
    return panel;
}

// Adds to each node's order, so the spacing inside the subtree is kept and repeated calls add up.
void ShiftLayers(Node& node, int by) {
    node.sortingOrder += by;
    for (const auto& child : node.Children())
        ShiftLayers(*child, by);
}

std::string FitToWidth(const std::string& text, float fontSize, float width) {
    if (TextMeasure::PreferredSize(text, fontSize).x <= width)
        return text;
    constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
    std::string cut = text;
    // If not even one letter fits beside the ellipsis, the loop empties the text and the ellipsis
    // alone is returned.
    while (!cut.empty()) {
        // Drop one letter, never half of one.
        std::size_t end = cut.size() - 1;
        // UTF-8 continuation bytes have the top bits 10. For "é" (C3 A9) `end` starts on A9, steps
        // back to C3, and the resize drops both bytes.
        while (end > 0 && (static_cast<unsigned char>(cut[end]) & 0xC0) == 0x80)
            --end;
        cut.resize(end);
        if (TextMeasure::PreferredSize(cut + std::string(kEllipsis), fontSize).x <= width)
            break;
    }
    return cut + std::string(kEllipsis);
}

} // namespace tessmoor::widgets
