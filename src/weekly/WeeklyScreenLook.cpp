/*
 * Puts the weekly screens' sizes, colours and layers on top of the general widgets, so that the
 * screens build their parts through one set of helpers. MakeButton and BlockInputBehind both start
 * from Panel and add a collider of the same size. The two text functions work on plain strings and
 * touch no node.
 */
#include "weekly/WeeklyScreenLook.h"

#include "persist/DateTime.h"
#include "platform/Localization.h"
#include "ui/Button.h"
#include "ui/UIUtility.h"
#include "ui/Widgets.h"

namespace tessmoor::weeklylook {

Node& Panel(Node& parent, const std::string& name, Vec3 at, Vec2 size, int layer, const char* sprite) {
    return widgets::Sprite(parent, name, sprite, at, size, layer);
}

Node& Text(Node& parent, const std::string& name, Vec3 at, Vec2 size, float fontSize, int layer, TextAlign align,
           Color color) {
    Node& node = widgets::Text(parent, name, at, fontSize, "", layer, size);
    node.drawable.align = align;
    node.color = color;
    return node;
}

ButtonParts MakeButton(Node& parent, const std::string& name, Vec3 at, Vec2 size, int layer, const char* tag,
                       std::function<void()> onClick, float fontSize, const char* sprite) {
    ButtonParts parts;
    Node& node = Panel(parent, name, at, size, layer, sprite);
    node.SetTag(tag);
    node.collider = Collider2D{};
    node.collider->size = size;
    parts.node = &node;
    parts.button = &node.AddComponent<Button>();
    parts.button->onClick = std::move(onClick);
    // The label is inset by 15 at each side and 8 at top and bottom, and lies one layer above the
    // sprite. It starts empty; the caller writes its text through the returned parts.
    parts.label = &Text(node, "Label", {}, {size.x - 30, size.y - 16}, fontSize, layer + 1, TextAlign::Center,
                        kLightInk);
    return parts;
}

// The caller passes a layer below the panel's own, or the veil would cover the panel it belongs
// to.
void BlockInputBehind(Node& panel, int layer) {
    Node& veil = Panel(panel, "veil", {}, {UIUtility::kBackdropWidth, 6000}, layer, "veil");
    veil.collider = Collider2D{};
    veil.collider->size = {UIUtility::kBackdropWidth, 6000};
}

// Works byte by byte, which leaves accented and other non-ASCII names intact: in UTF-8 the byte of
// "<" never occurs inside a longer character. Each replaced byte becomes three, so the result can
// be longer than the input.
std::string PlainText(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // "‹" in place of "<", so that no tag of the renderer's markup is read from it.
        if (c == '<')
            out += "\xE2\x80\xB9";
        else
            out += c;
    }
    return out;
}

std::string ShortDate(const DateTime& value) {
    const std::string d = std::to_string(value.day), m = std::to_string(value.month),
                      y = std::to_string(value.year);
    // German is the one language with its own form; every other one gets month, day, year. Neither
    // form pads with zeros.
    if (Localization::CurrentLanguage() == "German")
        return d + "." + m + "." + y;
    return m + "/" + d + "/" + y;
}

} // namespace tessmoor::weeklylook
