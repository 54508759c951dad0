#include "persist/PersistentDataManager.h"

#include "core/GameDataManager.h"
#include "persist/PreferenceKeys.h"
#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <variant>

namespace tessmoor {
namespace {

// Logs the faults of one record; true when there were any.
bool Report(const std::vector<std::string>& faults, const char* what) {
    for (const std::string& fault : faults)
        Log::Error(std::string("The player's ") + what + " could not be read in full: " + fault +
                   "; what could be read is used.");
    return !faults.empty();
}

} // namespace

void PersistentDataManager::OnStart() {
    Start(CoInit());
}

Co PersistentDataManager::CoInit() {
    // The wait also ends when there is no catalogue manager or its loading failed; otherwise Load
    // would not run and isInit would stay false.
    co_await WaitUntil([] {
        const GameDataManager* data = GameDataManager::Instance();
        return data == nullptr || data->dataIsLoaded || !data->loadError.empty();
    });
    Load();
}

void PersistentDataManager::KeepUnreadable(const std::string& member, const std::string& text) {
    PreferenceStore& store = Preferences::Get();
    std::string key = std::string(prefs::persistenData) + ".unreadable." + member;
    // Looks for the first free key. If the plain key and the one ending in ".2" are taken, the
    // loop stops at ".3", so earlier texts stay as they are.
    for (int n = 2; store.HasKey(key); ++n)
        key = std::string(prefs::persistenData) + ".unreadable." + member + "." + std::to_string(n);
    store.SetString(key, text);
    Log::Error("The unreadable text of " + member + " is kept in the preference store under \"" + key +
               "\".");
}

void PersistentDataManager::Load() {
    writtenWeekly_.reset();
    envelopeWeekly_.reset();
    givenCopy_.reset();
    spareCopy_.reset();
    writtenEnvelope_.clear();
    persistentData = PersistentData{};
    highscores = Highscores{};
    generalSaveData = GeneralSaveData{};
    weeklyChallengeData = WeeklyChallengeData{};

    const std::string stored = Preferences::Get().GetString(prefs::persistenData);
    if (stored.empty()) {
        // A new player has no scores to lose: the one-time reset of old scores is not for them.
        generalSaveData.hasResetHighscore = true;
        Save();
        isInit = true;
        return;
    }

    bool keptAside = false;
    std::vector<std::string> faults;
    ReadPersistentData(stored, persistentData, faults);
    if (Report(faults, "data envelope")) {
        KeepUnreadable("envelope", stored);
        keptAside = true;
    }

    bool generalRead = false;
    if (!persistentData.highscoresData.empty()) {
        faults.clear();
        ReadHighscores(persistentData.highscoresData, highscores, faults);
        if (Report(faults, "scores"))
            KeepUnreadable("highscoresData", persistentData.highscoresData), keptAside = true;
    }
    if (!persistentData.generalSaveDataData.empty()) {
        faults.clear();
        ReadGeneralSaveData(persistentData.generalSaveDataData, generalSaveData, faults);
        generalRead = faults.empty();
        if (Report(faults, "general save data"))
            KeepUnreadable("generalSaveDataData", persistentData.generalSaveDataData), keptAside = true;
    }
    if (!persistentData.weeklyChallengelDataData.empty()) {
        faults.clear();
        ReadWeeklyChallengeData(persistentData.weeklyChallengelDataData, weeklyChallengeData, faults);
        if (Report(faults, "weekly challenge data"))
            KeepUnreadable("weeklyChallengelDataData", persistentData.weeklyChallengelDataData),
                keptAside = true;
    }

    if (!generalSaveData.hasResetHighscore) {
        if (generalRead) {
            highscores = Highscores{};
            generalSaveData.highscoreSynchData.clear();
        }
        // General data that could not be read says nothing about the scores, which stay.
        generalSaveData.hasResetHighscore = true;
        Save();
    } else if (keptAside) {
        Save();
    }
    isInit = true;
}

const std::string& PersistentDataManager::WrittenWeekly::Quoted() const {
    // Never empty once made: a JSON string has its quotes.
    if (quoted_.empty())
        AppendEscaped(quoted_, text);
    return quoted_;
}

const std::string& PersistentDataManager::WrittenWeekly::QuotedInStore() const {
    if (quotedInStore_.empty())
        AppendEscapedContent(quotedInStore_, Quoted());
    return quotedInStore_;
}

PersistentDataManager::WrittenPools::WrittenPools(const std::optional<std::vector<CardList>>& pools)
    : text(WriteWeeklyCardPools(pools)) {
    if (!pools)
        return;
    cards.emplace();
    cards->reserve(pools->size());
    for (const CardList& pool : *pools) {
        std::vector<std::optional<CardData>>& kept = cards->emplace_back();
        kept.reserve(pool.size());
        for (const CardRef& card : pool)
            kept.push_back(card ? std::optional<CardData>(*card) : std::nullopt);
    }
}

bool PersistentDataManager::WrittenPools::Same(const std::optional<std::vector<CardList>>& pools) const {
    if (cards.has_value() != pools.has_value())
        return false;
    return !pools || std::equal(cards->begin(), cards->end(), pools->begin(), pools->end(),
                                [](const std::vector<std::optional<CardData>>& kept, const CardList& pool) {
                                    return std::equal(kept.begin(), kept.end(), pool.begin(), pool.end(),
                                                      [](const std::optional<CardData>& k, const CardRef& c) {
                                                          return c ? k && *k == *c : !k;
                                                      });
                                });
}

bool PersistentDataManager::Save() {
    WriteToStore();
    if (const Result<void> saved = Preferences::Get().Save(); !saved) {
        Log::Error("The player's data could not be saved: " + saved.error());
        return false;
    }
    return true;
}

void PersistentDataManager::WriteToStore() {
    PreferenceStore& store = Preferences::Get();
    bool changed = false;
    if (!writtenWeekly_ || !writtenWeekly_->Same(weeklyChallengeData)) {
        if (lastWrittenWeekly_ && lastWrittenWeekly_ != writtenWeekly_ && lastWrittenWeekly_->Same(weeklyChallengeData)) {
            // Whether the envelope holds its text is asked below.
            writtenWeekly_ = lastWrittenWeekly_;
        } else {
            changed = true;
            auto written = std::make_shared<WrittenWeekly>();
            written->wasGenerated = weeklyChallengeData.wasGenerated;
            written->currentMonday = weeklyChallengeData.currentMonday;
            written->weekdayIndex = weeklyChallengeData.weekdayIndex;
            // A new day of the same week keeps the pools written.
            for (const auto& before : {writtenWeekly_ ? writtenWeekly_->pools : nullptr,
                                       lastWrittenWeekly_ ? lastWrittenWeekly_->pools : nullptr, lastWrittenPools_})
                if (!written->pools && before && before->Same(weeklyChallengeData.cardPools))
                    written->pools = before;
            if (!written->pools)
                written->pools = std::make_shared<const WrittenPools>(weeklyChallengeData.cardPools);
            if (written->pools->cards)
                lastWrittenPools_ = written->pools;
            written->text = WriteWeeklyChallengeData(weeklyChallengeData, written->pools->text);
            writtenWeekly_ = std::move(written);
        }
        lastWrittenWeekly_ = writtenWeekly_;
    }
    // The envelope's weekly text is compared only when it was not last set from this record.
    if (envelopeWeekly_ != writtenWeekly_ && persistentData.weeklyChallengelDataData != writtenWeekly_->text) {
        changed = true;
        persistentData.weeklyChallengelDataData = writtenWeekly_->text;
    }
    envelopeWeekly_ = writtenWeekly_;

    if (!store.WritesText()) {
        // A store that writes nothing out is read back seldom (a test, a tool, a restart of the
        // scene): the envelope is made from a copy of the records as they stand now, when it is
        // read. The texts kept for comparing are dropped, so that a store that writes text,
        // put in place later, gets a whole envelope.
        // The copy the store held before is let go when the new one is given, and is then
        // used again for the next save: a copy of the same records needs no new memory.
        std::shared_ptr<StoredCopy> copy =
            spareCopy_ && spareCopy_.use_count() == 1 ? std::move(spareCopy_) : std::make_shared<StoredCopy>();
        copy->highscores = highscores;
        copy->general = generalSaveData;
        copy->weekly = writtenWeekly_;
        persistentData.highscoresData.clear();
        persistentData.generalSaveDataData.clear();
        writtenEnvelope_.clear();
        store.SetStringLater(prefs::persistenData, [made = std::shared_ptr<const StoredCopy>(copy)] {
            PersistentData envelope{WriteHighscores(made->highscores), WriteGeneralSaveData(made->general),
                                    made->weekly->text};
            std::string highscoresQuoted, generalQuoted;
            AppendEscaped(highscoresQuoted, envelope.highscoresData);
            AppendEscaped(generalQuoted, envelope.generalSaveDataData);
            std::string text = WritePersistentDataQuoted(highscoresQuoted, generalQuoted, made->weekly->Quoted());
            // Whoever made it read it next (the boot's load, the tools that mark the tutorial
            // as shown): what it reads as is known.
            NoteWrittenPersistentData(text, std::move(envelope));
            return text;
        });
        spareCopy_ = std::exchange(givenCopy_, std::move(copy));
        return;
    }

    // The saved game is the longest text of the envelope, stored three strings deep: its escaped
    // forms at the three depths are made in one pass when it has changed, and put in place.
    const std::optional<std::string>& game = generalSaveData.gameState;
    const bool spliced = game.has_value();
    if (spliced && (!escapedGame_.made || escapedGame_.text != *game)) {
        escapedGame_.text = *game;
        escapedGame_.quoted.assign(1, '"');
        escapedGame_.twice.clear();
        escapedGame_.thrice.clear();
        std::string* const levels[] = {&escapedGame_.quoted, &escapedGame_.twice, &escapedGame_.thrice};
        AppendEscapedLevels(*game, levels);
        escapedGame_.quoted += '"';
        escapedGame_.made = true;
    }
    std::size_t gameAt = 0;
    std::string highscoresText = WriteHighscores(highscores);
    std::string generalText =
        spliced ? WriteGeneralSaveData(generalSaveData, escapedGame_.quoted, gameAt) : WriteGeneralSaveData(generalSaveData);
    changed = changed || highscoresText != persistentData.highscoresData ||
              generalText != persistentData.generalSaveDataData;
    persistentData.highscoresData = std::move(highscoresText);
    persistentData.generalSaveDataData = std::move(generalText);
    // A save that changes nothing (a game saved again before its next move) leaves the store as
    // the last one wrote it, unless someone else wrote the envelope meanwhile.
    if (!changed) {
        const auto& values = store.Values();
        const auto stored = values.find(prefs::persistenData);
        const std::string* text =
            stored == values.end() ? nullptr : std::get_if<std::string>(&stored->second);
        if (text && *text == writtenEnvelope_)
            return;
    }
    const std::string_view general = persistentData.generalSaveDataData;
    // The general record around the saved game, and each of them escaped once.
    const std::string_view generalBefore = general.substr(0, spliced ? gameAt : general.size());
    const std::string_view generalAfter =
        spliced ? general.substr(gameAt + escapedGame_.quoted.size()) : std::string_view();
    std::string beforeOnce, afterOnce;
    AppendEscapedContent(beforeOnce, generalBefore);
    AppendEscapedContent(afterOnce, generalAfter);
    std::string highscoresQuoted, generalQuoted;
    AppendEscaped(highscoresQuoted, persistentData.highscoresData);
    generalQuoted.reserve(general.size() + general.size() / 2 + escapedGame_.twice.size());
    generalQuoted += '"';
    generalQuoted += beforeOnce;
    if (spliced) {
        generalQuoted += "\\\"";
        generalQuoted += escapedGame_.twice;
        generalQuoted += "\\\"";
    }
    generalQuoted += afterOnce;
    generalQuoted += '"';
    const std::string_view weekly = writtenWeekly_->Quoted();
    EnvelopeLayout layout;
    writtenEnvelope_ = WritePersistentDataQuoted(highscoresQuoted, generalQuoted, weekly, &layout);
    // In the store's text the envelope's own parts are escaped now, the general record from its
    // pieces escaped once and the saved game's form escaped three times, and the weekly record was
    // escaped when it was written.
    const std::string_view text = writtenEnvelope_;
    const std::size_t generalEnd = layout.generalAt + generalQuoted.size();
    std::string quoted;
    quoted.reserve(text.size() + text.size() / 2 + escapedGame_.thrice.size() + writtenWeekly_->QuotedInStore().size());
    quoted += '"';
    AppendEscapedContent(quoted, text.substr(0, layout.generalAt));
    quoted += "\\\"";
    AppendEscapedContent(quoted, beforeOnce);
    if (spliced) {
        quoted += "\\\\\\\"";
        quoted += escapedGame_.thrice;
        quoted += "\\\\\\\"";
    }
    AppendEscapedContent(quoted, afterOnce);
    quoted += "\\\"";
    AppendEscapedContent(quoted, text.substr(generalEnd, layout.weeklyAt - generalEnd));
    quoted += writtenWeekly_->QuotedInStore();
    AppendEscapedContent(quoted, text.substr(layout.weeklyAt + weekly.size()));
    quoted += '"';
    store.SetString(prefs::persistenData, text, std::move(quoted));
}

void PersistentDataManager::AddHighscore(int32_t score, GameMode gameMode) {
    std::vector<HighscoreData> mine;
    for (const HighscoreData& entry : highscores.highscoreList)
        if (entry.gameMode == gameMode)
            mine.push_back(entry);
    mine.insert(mine.begin(), HighscoreData{gameMode, score});
    // Six stored scores and the new one make seven. The last is dropped, which is the oldest
    // because new scores go in at the front.
    if (mine.size() > static_cast<std::size_t>(kScoresPerMode))
        mine.resize(kScoresPerMode);
    // The mode's old entries must go before the trimmed list is appended, or they would be in the
    // list twice.
    ResetScoresForGameMode(gameMode);
    highscores.highscoreList.insert(highscores.highscoreList.end(), mine.begin(), mine.end());
    Save();
}

void PersistentDataManager::ResetScoresForGameMode(GameMode gameMode) {
    std::erase_if(highscores.highscoreList,
                  [gameMode](const HighscoreData& e) { return e.gameMode == gameMode; });
}

} // namespace tessmoor
