#pragma once
// The app's scenes, registered with the engine by name: both entry points (window and
// headless) call this, so they run the same scenes.
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "core/GameTypes.h"
#include "core/SceneNames.h"

namespace tessmoor {

class SceneManager;
struct ManaBarLayout;

// What the next game scene plays. The menus and the stored preferences choose it later;
// until then the entry points set it.
struct NextGameSettings {
    GameMode mode = GameMode::normal;
    // The weekly day: its Monday (this week's by the local clock when not given) and day 1..6.
    std::optional<std::array<int, 3>> monday;
    int weekdayIndex = 1;
    // A headless weekly game played on a day ticket: its ticket and seed (the day is the one
    // above).
    std::optional<std::pair<std::string, int32_t>> dayTicket;
    // Take the week from the web service's time and keep the player's id in the stored data
    // (the window app); headless runs decide their week themselves.
    bool useWebService = false;
    // After the start-up the splash opens the main menu (the window app); headless runs go
    // straight into the game scene.
    bool openMainMenu = false;
    // The language for this run only (the window's --language); empty uses the stored one.
    std::string languageOverride;
    // The system's locale, which gives the language at the first start.
    std::string systemLocale;
};

void SetNextGame(const NextGameSettings& settings);
const NextGameSettings& NextGame();

// Why the app cannot start (a broken data file), once known.
const std::optional<std::string>& StartupError();

void RegisterGameScenes(SceneManager& scenes);

// Where the game scene puts the mana bar: under the draft, with the buttons at its ends.
ManaBarLayout GameSceneManaBarLayout();

} // namespace tessmoor
