#pragma once
// The look the weekly screens share: their panels, texts and buttons, the menu transition
// they slide in and out with, and texts that come from other people (names on a board).
#include "platform/Co.h"
#include "platform/Math.h"
#include "platform/Node.h"
#include "ui/UIUtility.h"

#include <functional>
#include <string>
#include <string_view>

namespace tessmoor {

class Button;
struct DateTime;

namespace weeklylook {

// The tag of the weekly screens' own controls; the main menu's controls carry "button".
inline constexpr const char* kPanelButtonTag = UIUtility::kPanelButtonTag;
inline constexpr const char* kMenuButtonTag = UIUtility::kButtonTag;
} // namespace weeklylook

// The terms of the six playable days are "challenge." followed by these.
inline constexpr const char* kWeekdayTerms[] = {"mon", "tue", "wed", "thu", "fri", "sat"};

namespace weeklylook {

// Panels are drawn this far above the layers their screens name, over the board and the HUD.
inline constexpr int kPanelLift = 500;
// Where a panel waits out of sight before the menu transition.
inline constexpr float kHiddenY = UIUtility::kMenuParkedY;

// Texts on the panels' dark blue, the buttons' labels, and the player's own results.
inline constexpr Color kInk{0.90f, 0.92f, 1, 1};
inline constexpr Color kLightInk{1, 1, 1, 1};
inline constexpr Color kOwnLine{1, 0.82f, 0.35f, 1};
// The mark of a board entry whose game the service played again and confirmed.
inline constexpr Color kCheckedMark{0.50f, 0.90f, 0.55f, 1};
inline constexpr const char* kCheckedMarkText = "\xE2\x9C\x93"; // ✓

Node& Panel(Node& parent, const std::string& name, Vec3 at, Vec2 size, int layer, const char* sprite = "panel");
Node& Text(Node& parent, const std::string& name, Vec3 at, Vec2 size, float fontSize, int layer,
           TextAlign align = TextAlign::Center, Color color = kInk);
// A button with a text label (its child "Label"); the handler runs on release.
struct ButtonParts {
    Node* node = nullptr;
    Button* button = nullptr;
    Node* label = nullptr;
};
// The menus' button looks: the main action, and a plain one (closing, paging).
inline constexpr const char* kActionButton = "menuButton";
inline constexpr const char* kPlainButton = "menuButtonGrey";
ButtonParts MakeButton(Node& parent, const std::string& name, Vec3 at, Vec2 size, int layer, const char* tag,
                       std::function<void()> onClick, float fontSize = 46, const char* sprite = kActionButton);
// The menus' dim veil over the whole screen behind a panel; no press goes through it.
void BlockInputBehind(Node& panel, int layer);

// Text written by other players, shown as it stands: no markup of the text renderer in it.
std::string PlainText(std::string_view text);
// The short date of the current language's culture: "3/2/2026" in English, "2.3.2026" in German.
std::string ShortDate(const DateTime& value);

} // namespace weeklylook
} // namespace tessmoor
