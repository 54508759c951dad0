#pragma once
// One headless game of the simulator: a virtual-clock engine with the app's scenes, a
// bot that acts through synthetic touches like a player, and the invariants checked
// after every turn.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/Engine.h"
#include "sim/Options.h"

namespace tessmoor {
class GameController;
}

namespace tessmoor::sim {

struct GameReport {
    int score = 0;
    int turns = 0;
    int refreshes = 0;
    int locks = 0;
    int gemsScored = 0;
    int crystalsActivated = 0;
    int completionBonus = 0;
    std::map<std::string, int> abilities;
    // Set when an invariant broke or the game did not end.
    std::optional<std::string> failure;
    int failedTurn = 0;
};

class SimGame {
public:
    // `gameSeed` makes the game reproducible: it seeds the unseeded generators and the
    // engine's random range.
    SimGame(const Options& options, int gameSeed);
    ~SimGame();

    // Starts the app and the game scene; an error when the data cannot be loaded.
    Result<void> Boot();
    GameReport Play();
    GameController& Controller() const;
    Engine& engine() const { return *engine_; }
    // Runs frames until the turn engine takes input again or the game has ended; false
    // when that does not happen within a bounded number of frames.
    bool WaitUntilSettled();
    // The state right after the first deal, as one JSON object.
    std::string DescribeStart() const;
    // The first broken invariant of the game as it stands, if any.
    std::optional<std::string> CheckInvariants() const;

private:
    bool PlaceOne();
    bool TryRefresh();
    bool TryLock();
    void CollectAbilities(GameReport& report);

    Options options_;
    int gameSeed_;
    std::unique_ptr<Engine> engine_;
    int tick_ = 0;
};

std::string ToJsonLine(const GameReport& report, int gameSeed);

} // namespace tessmoor::sim
