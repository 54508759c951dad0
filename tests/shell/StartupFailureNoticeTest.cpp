// A start that fails in the splash (a damaged card catalogue) tells the player why, once, in
// the player's language, and ends the app instead of showing the splash for ever.
#include "shell/StartupFailureNotice.h"
#include "platform/Application.h"
#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/PreferenceStore.h"
#include "shell/Scenes.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace tessmoor {
namespace {

TEST(StartupFailureNotice, ADamagedCatalogueIsToldOnceAndEndsTheApp) {
    Preferences::Use(nullptr);
    Assets::SetRoot(TESSMOOR_ASSET_DIR);
    ASSERT_TRUE(Localization::Load().ok());
    // The shipped data with the catalogue cut off in the middle.
    TempFolder assets;
    std::filesystem::copy(std::string(TESSMOOR_ASSET_DIR) + "/data", assets.File("data"));
    const std::string catalogue = assets.Read("data/GameData.json");
    assets.Write("data/GameData.json", catalogue.substr(0, catalogue.size() / 2));
    Assets::SetRoot(assets.Path());
    Preferences::Get().SetString("language", "German");

    std::vector<std::pair<std::string, std::string>> shown;
    {
        Engine engine(ClockMode::Virtual);
        RegisterGameScenes(engine.scenes());
        engine.scenes().PersistentRoot().CreateChild("Notice").AddComponent<StartupFailureNotice>().show =
            [&shown](const std::string& title, const std::string& message) { shown.emplace_back(title, message); };
        engine.scenes().LoadSceneNow(kSplashScene);
        ASSERT_TRUE(engine.RunUntil([] { return Application::QuitRequested(); }, 2000));
        engine.RunFor(2.0);
        ASSERT_TRUE(StartupError().has_value());
        EXPECT_EQ(engine.scenes().ActiveSceneName(), kSplashScene);
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "Tessmoor");
    // The German sentence, then the reason, which names the file.
    EXPECT_EQ(shown[0].second.rfind("Tessmoor kann nicht starten", 0), 0u) << shown[0].second;
    EXPECT_NE(shown[0].second.find("GameData.json"), std::string::npos) << shown[0].second;

    Assets::SetRoot(TESSMOOR_ASSET_DIR);
    Preferences::Use(nullptr);
    Application::Reset();
}

} // namespace
} // namespace tessmoor
