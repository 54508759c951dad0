// Saves the player's data in a loop into the store of a folder, forever: save n holds n games
// played and a saved game naming n. After each completed save it prints n. The kill test stops
// it with SIGKILL at random moments and reads what the store holds.
#include "persist/PersistentDataManager.h"
#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/PreferenceStore.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    using namespace tessmoor;
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessmoor_save_loop FOLDER\n");
        return 2;
    }
    if (const Result<void> opened = UsePreferenceFolder(argv[1]); !opened) {
        std::fprintf(stderr, "%s\n", opened.error().c_str());
        return 1;
    }
    Engine engine(ClockMode::Virtual);
    auto& data = engine.scenes().PersistentRoot().CreateChild("Data").AddComponent<PersistentDataManager>();
    data.Load();
    // A saved game of a realistic size, so that a save takes as long as the game's own.
    const std::string filler(12000, 'x');
    for (int n = data.generalSaveData.totalGamesPlayed + 1;; ++n) {
        data.generalSaveData.totalGamesPlayed = n;
        data.generalSaveData.gameState = "{\"score\":" + std::to_string(n) + ",\"pad\":\"" + filler + "\"}";
        if (!data.Save())
            return 1;
        std::printf("%d\n", n);
        std::fflush(stdout);
    }
}
