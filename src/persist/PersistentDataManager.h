#pragma once
// The player's records between runs: scores, the general save data (tutorial flag,
// statistics, the player's id, the saved running game, the active task, ...) and the weekly
// challenge data. Init loads them once from the preference store; other parts change the live
// records in place and call Save, which writes all of them back.
//
// Stored text that cannot be read loses nothing silently: what can be read is kept, every
// fault is logged, and the text that could not be read is kept in the store beside the
// envelope (see PreferenceKeys.h) until someone looks at it.
#include "core/GameTypes.h"
#include "persist/PersistentRecords.h"
#include "platform/Manager.h"

#include <memory>

namespace tessmoor {

class PersistentDataManager : public SingleInstance<PersistentDataManager> {
public:
    static constexpr int kScoresPerMode = 6;

    PersistentData persistentData;
    Highscores highscores;
    GeneralSaveData generalSaveData;
    WeeklyChallengeData weeklyChallengeData;
    bool isInit = false;

    // Waits for the card catalogue, then loads the records (see Load).
    Co CoInit();
    // Reads the records from the store now; the first start stores the defaults.
    void Load();
    // Writes every record into the envelope and the envelope into the store, and saves the
    // store. False, and a log line, when the store could not be saved.
    bool Save();
    // Everything Save does but saving the store: the records into the envelope and the
    // envelope into the store.
    void WriteToStore();
    // Puts score first among its mode's scores, keeps the six newest, moves the mode's scores to
    // the end of the list, and saves.
    void AddHighscore(int32_t score, GameMode gameMode);
    // Removes every score of the mode; the caller saves.
    void ResetScoresForGameMode(GameMode gameMode);

protected:
    void OnStart() override;

private:
    // Keeps text that could not be read under a key of its own, never over an earlier one.
    void KeepUnreadable(const std::string& member, const std::string& text);

    // The week's card pools as last written: a copy of each card (none for an empty entry), kept
    // apart from the live cards, which the game may change in place, and the pools' text.
    struct WrittenPools {
        std::optional<std::vector<std::vector<std::optional<CardData>>>> cards;
        std::string text;
        explicit WrittenPools(const std::optional<std::vector<CardList>>& pools);
        // Whether pools hold the same values, card for card.
        bool Same(const std::optional<std::vector<CardList>>& pools) const;
    };
    // The weekly record as last written, its text, that text as a JSON string, and that
    // string escaped once more as it stands inside the store's text: the weekly record (the
    // week's card pools) is the largest and rarely changes between saves, and its pools, by far
    // its largest part, change only with the week.
    struct WrittenWeekly {
        bool wasGenerated = false;
        DateTime currentMonday;
        int32_t weekdayIndex = 0;
        std::shared_ptr<const WrittenPools> pools;
        std::string text;
        bool Same(const WeeklyChallengeData& week) const {
            return wasGenerated == week.wasGenerated && currentMonday == week.currentMonday &&
                   weekdayIndex == week.weekdayIndex && pools->Same(week.cardPools);
        }
        // The two escaped forms are made when first asked for: a store that writes no text
        // (the headless game's) seldom needs them.
        const std::string& Quoted() const;
        const std::string& QuotedInStore() const;

    private:
        mutable std::string quoted_;
        mutable std::string quotedInStore_;
    };
    // Shared with the envelopes of a store that makes them when they are read.
    std::shared_ptr<const WrittenWeekly> writtenWeekly_;
    // The weekly record whose text persistentData holds, as WriteToStore last put it there
    // (held, so that a new record is never taken for it).
    std::shared_ptr<const WrittenWeekly> envelopeWeekly_;
    // The weekly record written last by any manager of the process: the next manager (a
    // restart of the scenes, the next game of a headless run) mostly finds the same week, and
    // takes its text and escaped forms instead of making them again.
    inline static std::shared_ptr<const WrittenWeekly> lastWrittenWeekly_;
    // The card pools written last by any manager of the process: a new player's first save
    // writes a week without pools, and the week then made is mostly the one written before.
    inline static std::shared_ptr<const WrittenPools> lastWrittenPools_;
    // The records as they stood at a save, for a store that makes the envelope when it is read.
    struct StoredCopy {
        Highscores highscores;
        GeneralSaveData general;
        std::shared_ptr<const WrittenWeekly> weekly;
    };
    // The copy last given to the store, and the one given before, kept to be filled again once
    // the store has let go of it.
    std::shared_ptr<StoredCopy> givenCopy_;
    std::shared_ptr<StoredCopy> spareCopy_;
    // The saved game's text as last written into a store that writes text, as the JSON string it
    // is written as, and that string's content escaped once and twice more.
    struct EscapedGame {
        bool made = false;
        std::string text;
        std::string quoted;
        std::string twice;
        std::string thrice;
    };
    EscapedGame escapedGame_;
    // The envelope as this manager last put it into the store.
    std::string writtenEnvelope_;
};

} // namespace tessmoor
