// Killing the program with SIGKILL at any moment of a save leaves a store that reads, holding
// the last completed save or the one that was being written.
#include "persist/PersistentRecords.h"
#include "persist/PreferenceKeys.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "support/TempFolder.h"

#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tessmoor {
namespace {

// The numbers the helper printed, that is the saves it completed; the last is the newest.
std::vector<int> Numbers(const std::string& out) {
    std::vector<int> numbers;
    std::size_t start = 0;
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        numbers.push_back(std::stoi(out.substr(start, end - start)));
    return numbers;
}

TEST(KilledSaveTest, TheStoreAlwaysReadsAndHoldsTheLastSaveOrTheOneBeingWritten) {
    TempFolder folder;
    std::mt19937 random(20261223);
    int totalSaves = 0;
    int lastCompleted = 0;
    // At least 60 kills, and as many more as it takes to fall among hundreds of saves.
    for (int run = 0; run < 60 || (totalSaves < 300 && run < 400); ++run) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        std::string helper = TESSMOOR_SAVE_LOOP_PATH;
        std::string path = folder.Path();
        char* argv[] = {helper.data(), path.data(), nullptr};
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, helper.c_str(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);

        // Every other run first waits for the helper's first save, so that the kill falls among
        // saves however long the program takes to start; the others kill it at any moment.
        std::string out;
        char buffer[4096];
        if (run % 2 == 0)
            for (ssize_t n;
                 out.find('\n') == std::string::npos && (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
                out.append(buffer, static_cast<std::size_t>(n));
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the helper ended on its own in run " << run;
        for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            out.append(buffer, static_cast<std::size_t>(n));
        close(pipeFds[0]);
        const std::vector<int> numbers = Numbers(out);
        if (!numbers.empty())
            lastCompleted = numbers.back();
        totalSaves += static_cast<int>(numbers.size());

        Log::Clear();
        auto store = FilePreferenceStore::Open(folder.Path());
        ASSERT_TRUE(store.ok()) << store.error();
        ASSERT_FALSE(Log::Contains("cannot be read")) << "run " << run << ": " << Log::Lines().front();
        const std::string stored = store.value()->GetString(prefs::persistenData);
        if (stored.empty()) {
            // Killed before its first save ever reached the disk.
            ASSERT_EQ(lastCompleted, 0) << "run " << run;
            continue;
        }
        PersistentData envelope;
        GeneralSaveData general;
        std::vector<std::string> faults;
        ReadPersistentData(stored, envelope, faults);
        ReadGeneralSaveData(envelope.generalSaveDataData, general, faults);
        ASSERT_TRUE(faults.empty()) << "run " << run << ": " << faults.front();
        // The save being written when the kill came may have reached the disk, or not.
        const int held = general.totalGamesPlayed;
        ASSERT_TRUE(held == lastCompleted || held == lastCompleted + 1)
            << "run " << run << ": the store holds save " << held << ", the last completed was "
            << lastCompleted;
        // Save 0 is the defaults the first start stores, before the loop's first save.
        if (held == 0) {
            ASSERT_FALSE(general.gameState.has_value());
        } else {
            ASSERT_EQ(general.gameState,
                      "{\"score\":" + std::to_string(held) + ",\"pad\":\"" + std::string(12000, 'x') + "\"}");
        }
        lastCompleted = held;
        for (const std::string& name : folder.Names())
            ASSERT_TRUE(name == "preferences.json" || name.rfind("preferences.json.tmp-", 0) == 0) << name;
    }
    // The kills fell among hundreds of saves.
    EXPECT_GT(totalSaves, 200);
    RecordProperty("saves", totalSaves);
}

} // namespace
} // namespace tessmoor
