#pragma once
// The player's records kept between runs, and their JSON form: compact objects with members
// in the order declared here, enumerations as integers, date-times as ISO 8601 text with the
// local offset, null for no object.
//
// The readers keep what they can: a member of the wrong type, or a list item that is not
// right, is left at its default and noted in `faults` with its path, and the rest of the record
// is read. Text that is not a JSON object at all gives defaults and a fault.
#include "core/CardData.h"
#include "core/GameTypes.h"
#include "persist/DateTime.h"
#include "platform/JsonText.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessmoor {

struct HighscoreData {
    GameMode gameMode = GameMode::normal;
    int32_t score = 0;
};

struct Highscores {
    std::vector<HighscoreData> highscoreList;
    bool hasSetWinPercentage50Games = false;
    double winPercentage50Games = 0;
    bool hasSetWinPercentage100Games = false;
    double winPercentage100Games = 0;
    bool hasSetWinPercentage500Games = false;
    double winPercentage500Games = 0;
    bool hasSetWinPercentage1000Games = false;
    double winPercentage1000Games = 0;
    int32_t bestGameHighscore = 0;
    int32_t tasksCompleted = 0;
};

struct GameTrackingData {
    int32_t totalGames = 0;
    int32_t gamesWon = 0;
};

struct HighscoreSynchData {
    std::string leaderBoardType;
    std::string score;
};

struct ChaosDeckInfo {
    bool isInUse = false;
    CardName cardName = CardName::FireCreature1;
    GodName godName = GodName::Fire0;
    KingdomType godKingdomType = KingdomType::Fire;
};

enum class TaskType : int32_t {
    ReachGodScore,
    ReachCombinedGodScore,
    ReachTotalScore,
    SummonAmountOfGods,
    GainScoreFromCrystalCompletion,
    RefreshAmountOfTimes
};
inline constexpr int32_t taskTypeCount = 6;
inline constexpr std::array<std::string_view, taskTypeCount> taskTypeNames{
    "ReachGodScore",      "ReachCombinedGodScore",          "ReachTotalScore",
    "SummonAmountOfGods", "GainScoreFromCrystalCompletion", "RefreshAmountOfTimes"};

struct Task {
    DateTime taskCreationDate;
    TaskType taskType = TaskType::ReachGodScore;
    int32_t taskRequiredAmount = 0;
    KingdomType godType = KingdomType::Fire;
    int32_t taskRequiredScore = 0;
    bool taskCompleted = false;
    bool taskCompletedScoreRemoved = false;
};

struct GeneralSaveData {
    bool hasShownTutorialIntroduction = false;
    bool hasShownExpertIntroduction = false;
    bool hasShownChallengeIntroduction = false;
    bool hasResetHighscore = false;
    std::vector<GameTrackingData> gameTrackingData;
    int64_t totalTimePlayedInSeconds = 0;
    int64_t totalTimePlayedSinceLastDonationRequest = 0;
    int32_t totalGamesPlayed = 0;
    std::optional<std::string> userID;
    // The secret the web service issues with the player id; empty until it has issued one.
    std::string userSecret;
    std::optional<std::string> userName;
    std::optional<std::string> currentDate;
    int32_t currentChallengeID = 0;
    int32_t userELO = 1500;
    int32_t userBestELO = 1500;
    std::vector<int32_t> openChallengeIDs;
    // The saved running game's text; null or empty when there is none.
    std::optional<std::string> gameState;
    std::optional<std::string> lastSolvableGameState;
    std::vector<HighscoreSynchData> highscoreSynchData;
    std::vector<ChaosDeckInfo> chaosDeck;
    std::optional<Task> currentActiveTask;
};

struct WeeklyChallengeData {
    bool wasGenerated = false;
    DateTime currentMonday;
    int32_t weekdayIndex = 0;
    // One pool per playable day; absent until generated.
    std::optional<std::vector<CardList>> cardPools;
};

// The envelope stored under "persistenData": each member the JSON text of one record.
struct PersistentData {
    std::string highscoresData;
    std::string generalSaveDataData;
    std::string weeklyChallengelDataData;
};

std::string WriteHighscores(const Highscores& value);
std::string WriteGeneralSaveData(const GeneralSaveData& value);
// The same with the saved game's text given already as the JSON string it is written as (see
// AppendEscaped), which stands in the text from gameStateAt on.
std::string WriteGeneralSaveData(const GeneralSaveData& value, std::string_view quotedGameState,
                                 std::size_t& gameStateAt);
std::string WriteWeeklyChallengeData(const WeeklyChallengeData& value);
// The card pools' value as the weekly record holds it: a list of lists of cards, or null.
std::string WriteWeeklyCardPools(const std::optional<std::vector<CardList>>& pools);
// The weekly record with its pools' value given already written (see WriteWeeklyCardPools).
std::string WriteWeeklyChallengeData(const WeeklyChallengeData& value, std::string_view cardPoolsJson);
std::string WritePersistentData(const PersistentData& value);
// Where the values of the general and the weekly record begin in an envelope's text.
struct EnvelopeLayout {
    std::size_t generalAt = 0;
    std::size_t weeklyAt = 0;
};
// The same envelope from its members already written as JSON strings (see AppendEscaped), so
// that a member that has not changed since the last save is not escaped again; layout, when
// given, gets where they stand.
std::string WritePersistentDataQuoted(std::string_view highscores, std::string_view general,
                                      std::string_view weekly, EnvelopeLayout* layout = nullptr);

// Each reads into `out`, which holds the defaults on entry.
void ReadHighscores(std::string_view text, Highscores& out, std::vector<std::string>& faults);
void ReadGeneralSaveData(std::string_view text, GeneralSaveData& out, std::vector<std::string>& faults);
void ReadWeeklyChallengeData(std::string_view text, WeeklyChallengeData& out,
                             std::vector<std::string>& faults);
void ReadPersistentData(std::string_view text, PersistentData& out, std::vector<std::string>& faults);
// Tells the reader that text is WritePersistentDataQuoted of the members of p, each escaped with
// AppendEscaped: the next ReadPersistentData of the same text gives p without reading it again
// (when the reader would read such a text without faults; otherwise it is read as usual).
void NoteWrittenPersistentData(std::string_view text, PersistentData p);

// The task's text, as stored in `currentActiveTask`.
void WriteTask(JsonWriter& out, const Task& task);

// The envelope and each record are at most this long.
inline constexpr std::size_t kMaxPersistentBytes = 8u * 1024u * 1024u;

} // namespace tessmoor
