// Every term the program asks for while a player goes through its screens has a text in
// both languages: the menus, a game with its HUD and cards, the pause menu, the result screen,
// the settings and the chaos screens are opened headless and each lookup is recorded.
#include "shell/ShellFixture.h"

#include "core/GameTypes.h"
#include "persist/PersistentRecords.h"
#include "shell/TaskUIController.h"

#include <map>
#include <vector>

namespace tessmoor {
namespace {

class TermCoverageTest : public ShellFixture {};

TEST_F(TermCoverageTest, EveryTermAskedForOnTheScreensExistsInBothLanguages) {
    FreshStore();
    Localization::ClearRequestedTerms();
    Boot();
    // Past the tutorial, so that every part of the main menu shows.
    Data().generalSaveData.hasShownTutorialIntroduction = true;
    Data().Save();
    engine().scenes().LoadSceneNow(kMainScene);
    ASSERT_TRUE(RunUntilScene(kMainScene));
    for (const char* open : {"modesButton", "settingsButton", "libraryButton"}) {
        Tap(open);
        Back();
    }
    Tap("modesButton");
    Tap("constructedButton");
    Back();
    Tap("playButton");
    ASSERT_TRUE(RunUntilBoardReady()) << LogTail();
    Tap("pauseButton");
    Tap("abandonButton");
    engine().RunUntil([] { return Log::Contains("Result screen: tally done"); }, 200000);
    // Both languages are shown, so that a term looked up by what is on screen in one counts.
    Localization::SetCurrentLanguage("German");
    engine().RunFor(2.0);
    Tap("quitButton");
    ASSERT_TRUE(RunUntilScene(kMainScene));
    Tap("playButton");
    ASSERT_TRUE(RunUntilBoardReady());

    // The task panel shows one goal at a time: every kind of goal of every kingdom is asked for.
    for (int32_t type = 0; type < taskTypeCount; ++type)
        for (int32_t kingdom = 0; kingdom < kingdomTypeCount; ++kingdom) {
            Task task;
            task.taskType = static_cast<TaskType>(type);
            task.godType = static_cast<KingdomType>(kingdom);
            EXPECT_EQ(TaskUIController::GoalText(task).find('{'), std::string::npos) << "a placeholder is left";
        }

    const std::set<std::string, std::less<>>& asked = Localization::RequestedTerms();
    ASSERT_GT(asked.size(), 30u);
    for (const char* term : {"button.play", "result.headline", "button.saveandquit", "task", "game.score"})
        EXPECT_TRUE(asked.count(term)) << term << " was not asked for: the walk missed a screen";
    for (const char* language : Localization::kLanguages) {
        const std::map<std::string, std::string>* terms = Localization::Terms(language);
        ASSERT_NE(terms, nullptr) << language;
        for (const std::string& term : asked) {
            const auto it = terms->find(term);
            EXPECT_TRUE(it != terms->end() && !it->second.empty()) << language << " has no text for " << term;
        }
    }
}

} // namespace
} // namespace tessmoor
