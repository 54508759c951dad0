/*
 * Turns the player's records into JSON text and back: scores, general save data, weekly challenge
 * data, and the envelope that carries those three texts as JSON strings in one object. Reading
 * goes in two steps, the envelope first and then each record's own text, and what is rejected on
 * the way is added to the caller's fault list. The general record, the weekly record and the
 * envelope are read through process-wide caches of the text read last, each behind its own mutex.
 * NoteWrittenPersistentData fills the envelope's cache at writing time, so that reading the same
 * text back needs no parsing.
 */
#include "persist/PersistentRecords.h"

#include "platform/JsonText.h"
#include "state/RecordJson.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace tessmoor {
namespace {

// One form for the enum and card writers called here, so that a saved text does not mix forms.
// taskType stands apart: it is written with Int and checked against its range by hand when read.
constexpr EnumForm kForm = EnumForm::integers;
using Faults = std::vector<std::string>;

// Keeps absent text apart from empty text: no value gives null, an empty string gives a pair of
// quotes.
void TextOrNull(JsonWriter& out, const std::optional<std::string>& text) {
    if (text)
        out.String(*text);
    else
        out.Null();
}

// The root object of a record's text, or null (and a fault) when there is none to read.
Json ParseRecord(std::string_view text, const char* what, Faults& faults) {
    Result<Json> parsed = ParseJson(text, JsonLimits{kMaxPersistentBytes, 24});
    if (!parsed) {
        faults.push_back(std::string(what) + ": " + parsed.error());
        return nullptr;
    }
    // A text that is just null parses without error but is no object, so it is a fault too. A null
    // result therefore comes with exactly one fault, and callers can return on it without adding
    // another.
    if (!parsed.value().is_object()) {
        faults.push_back(std::string(what) + ": not a JSON object");
        return nullptr;
    }
    return std::move(parsed).value();
}

// The record read last from a text and the faults its reading noted. A boot reads the same
// texts again: the envelope and the general record twice, and the weekly record (the week's
// card pools, the largest) game after game. Reading is a function of the text alone, so the
// same text is read once; each reader gets a copy of its own, which it may change as it likes.
template <typename T> class LastRead {
public:
    // Reads text with read(text, record, faults) into a record of defaults, unless it was the
    // text read last, and hands out copy(record) and the faults.
    template <typename Read, typename Copy>
    void Into(std::string_view text, T& out, Faults& faults, Read read, Copy copy) {
        // Held over the reading and the copying, so that no other thread replaces record_ while it
        // is being copied. The mutex is not recursive: read and copy must not come back to this
        // same object.
        const std::lock_guard<std::mutex> lock(guard_);
        // read_ is tested first because text_ starts out empty: without it an empty text on the
        // first call would count as already read and give defaults with no fault.
        if (!read_ || text != text_) {
            // A fresh record for each new text, so that nothing from the text read before can stay
            // in it. The kept fields change after read returns; if it throws, the old text and its
            // record still belong together.
            T record;
            Faults found;
            read(text, record, found);
            text_.assign(text);
            record_ = std::move(record);
            faults_ = std::move(found);
            read_ = true;
        }
        // Replaces the whole of out, also when the text could not be parsed: the caller then gets
        // the defaults, not what out held before.
        out = copy(record_);
        // The faults are handed out again on a repeated read, so a faulty text does not look
        // faultless the second time. They are added behind those the caller already has.
        faults.insert(faults.end(), faults_.begin(), faults_.end());
    }

    // Keeps record as what text reads as, with no faults, as if text had just been read.
    void Remember(std::string_view text, T record) {
        const std::lock_guard<std::mutex> lock(guard_);
        // Nothing here checks the pair: the caller vouches that reading text would give this very
        // record without faults, since later readers of the same text get it unparsed.
        text_.assign(text);
        record_ = std::move(record);
        faults_.clear();
        read_ = true;
    }

private:
    // Guards the four fields below; text_, record_ and faults_ describe one reading and have to
    // change together.
    std::mutex guard_;
    bool read_ = false;
    std::string text_;
    T record_;
    Faults faults_;
};

// Makes the function that RecordReader::List calls for an element that should be an object. It
// keeps a reference to faults, so it must not outlive that list, while read is copied into it. An
// element of another kind gives a fault with its path and no item.
template <typename T>
std::function<std::optional<T>(const Json&, const std::string&)>
ObjectItem(Faults& faults, std::function<void(RecordReader&, T&)> read) {
    return [&faults, read](const Json& v, const std::string& path) -> std::optional<T> {
        if (!v.is_object()) {
            faults.push_back(path + ": not an object");
            return std::nullopt;
        }
        T item;
        RecordReader r(v, path, faults);
        read(r, item);
        return item;
    };
}

// Text that does not parse as a date-time adds a fault and leaves out as it was; when there is no
// text at all, out also stays, but without a fault from here.
void ReadDateTime(RecordReader& r, const char* key, DateTime& out) {
    std::optional<std::string> text;
    r.Text(key, text);
    if (!text)
        return;
    if (const auto parsed = ParseDateTime(*text))
        out = *parsed;
    else
        r.Faults().push_back(r.Path() + key + ": not an ISO 8601 date-time");
}

void ReadTaskMembers(RecordReader& r, Task& t) {
    ReadDateTime(r, "taskCreationDate", t.taskCreationDate);
    // Starts from the type the task already has, so the check below passes and the type stays if
    // Int stores nothing. A number outside the enum is not cast: -1, or taskTypeCount itself,
    // gives a fault and the task keeps its type.
    int32_t type = static_cast<int32_t>(t.taskType);
    r.Int("taskType", type);
    if (type >= 0 && type < taskTypeCount)
        t.taskType = static_cast<TaskType>(type);
    else
        r.Faults().push_back(r.Path() + "taskType: not a TaskType");
    r.Int("taskRequiredAmount", t.taskRequiredAmount);
    r.Enum("godType", t.godType);
    r.Int("taskRequiredScore", t.taskRequiredScore);
    r.Bool("taskCompleted", t.taskCompleted);
    r.Bool("taskCompletedScoreRemoved", t.taskCompletedScoreRemoved);
}

} // namespace

// Writes a complete object, so inside another object the caller has to write the key first.
// ReadTaskMembers reads the same keys; a member added here has to be added there as well.
void WriteTask(JsonWriter& out, const Task& t) {
    out.BeginObject();
    out.Key("taskCreationDate").String(FormatDateTime(t.taskCreationDate));
    out.Key("taskType").Int(static_cast<int32_t>(t.taskType));
    out.Key("taskRequiredAmount").Int(t.taskRequiredAmount);
    out.Key("godType");
    WriteEnum(out, t.godType, kForm);
    out.Key("taskRequiredScore").Int(t.taskRequiredScore);
    out.Key("taskCompleted").Bool(t.taskCompleted);
    out.Key("taskCompletedScoreRemoved").Bool(t.taskCompletedScoreRemoved);
    out.EndObject();
}

std::string WriteHighscores(const Highscores& h) {
    JsonWriter out;
    out.BeginObject();
    out.Key("highscoreList").BeginArray();
    // The order of the list is part of the data: an entry carries no date, and within a mode the
    // newest score is known by its place alone.
    for (const HighscoreData& entry : h.highscoreList) {
        out.BeginObject();
        out.Key("gameMode");
        WriteEnum(out, entry.gameMode, kForm);
        out.Key("score").Int(entry.score);
        out.EndObject();
    }
    out.EndArray();
    out.Key("hasSetWinPercentage50Games").Bool(h.hasSetWinPercentage50Games);
    out.Key("winPercentage50Games").Double(h.winPercentage50Games);
    out.Key("hasSetWinPercentage100Games").Bool(h.hasSetWinPercentage100Games);
    out.Key("winPercentage100Games").Double(h.winPercentage100Games);
    out.Key("hasSetWinPercentage500Games").Bool(h.hasSetWinPercentage500Games);
    out.Key("winPercentage500Games").Double(h.winPercentage500Games);
    out.Key("hasSetWinPercentage1000Games").Bool(h.hasSetWinPercentage1000Games);
    out.Key("winPercentage1000Games").Double(h.winPercentage1000Games);
    out.Key("bestGameHighscore").Int(h.bestGameHighscore);
    out.Key("tasksCompleted").Int(h.tasksCompleted);
    out.EndObject();
    return out.Take();
}

// Reads straight into the caller's record, with no cache between. When the text holds no object, h
// keeps what it had, whereas the cached readers would set it to defaults.
void ReadHighscores(std::string_view text, Highscores& h, Faults& faults) {
    const Json doc = ParseRecord(text, "highscoresData", faults);
    if (doc.is_null())
        return;
    RecordReader r(doc, "highscoresData", faults);
    r.List<HighscoreData>("highscoreList", h.highscoreList,
                          ObjectItem<HighscoreData>(faults, [](RecordReader& item, HighscoreData& e) {
                              item.Enum("gameMode", e.gameMode);
                              item.Int("score", e.score);
                          }));
    r.Bool("hasSetWinPercentage50Games", h.hasSetWinPercentage50Games);
    r.Double("winPercentage50Games", h.winPercentage50Games);
    r.Bool("hasSetWinPercentage100Games", h.hasSetWinPercentage100Games);
    r.Double("winPercentage100Games", h.winPercentage100Games);
    r.Bool("hasSetWinPercentage500Games", h.hasSetWinPercentage500Games);
    r.Double("winPercentage500Games", h.winPercentage500Games);
    r.Bool("hasSetWinPercentage1000Games", h.hasSetWinPercentage1000Games);
    r.Double("winPercentage1000Games", h.winPercentage1000Games);
    r.Int("bestGameHighscore", h.bestGameHighscore);
    r.Int("tasksCompleted", h.tasksCompleted);
}

std::string WriteGeneralSaveData(const GeneralSaveData& g) {
    std::size_t at = 0;
    // The empty view stands for no prepared text, so gameState is escaped here from the record;
    // the position is not needed and is dropped.
    return WriteGeneralSaveData(g, {}, at);
}

// quotedGameState, when given, is put in as it stands, so it must be a complete JSON string,
// quotes included, that matches g.gameState, which is then not looked at. This spares escaping a
// long saved game again. gameStateAt tells the caller where that value begins in the returned
// text.
std::string WriteGeneralSaveData(const GeneralSaveData& g, std::string_view quotedGameState, std::size_t& gameStateAt) {
    JsonWriter out;
    out.BeginObject();
    out.Key("hasShownTutorialIntroduction").Bool(g.hasShownTutorialIntroduction);
    out.Key("hasShownExpertIntroduction").Bool(g.hasShownExpertIntroduction);
    out.Key("hasShownChallengeIntroduction").Bool(g.hasShownChallengeIntroduction);
    out.Key("hasResetHighscore").Bool(g.hasResetHighscore);
    out.Key("gameTrackingData").BeginArray();
    for (const GameTrackingData& t : g.gameTrackingData) {
        out.BeginObject();
        out.Key("totalGames").Int(t.totalGames);
        out.Key("gamesWon").Int(t.gamesWon);
        out.EndObject();
    }
    out.EndArray();
    out.Key("totalTimePlayedInSeconds").Int(g.totalTimePlayedInSeconds);
    out.Key("totalTimePlayedSinceLastDonationRequest").Int(g.totalTimePlayedSinceLastDonationRequest);
    out.Key("totalGamesPlayed").Int(g.totalGamesPlayed);
    out.Key("userID");
    TextOrNull(out, g.userID);
    out.Key("userSecret").String(g.userSecret);
    out.Key("userName");
    TextOrNull(out, g.userName);
    out.Key("currentDate");
    TextOrNull(out, g.currentDate);
    out.Key("currentChallengeID").Int(g.currentChallengeID);
    out.Key("userELO").Int(g.userELO);
    out.Key("userBestELO").Int(g.userBestELO);
    out.Key("openChallengeIDs").BeginArray();
    for (int32_t id : g.openChallengeIDs)
        out.Int(id);
    out.EndArray();
    out.Key("gameState");
    // Taken between the key and its value; any later and the position would be off by the length
    // of the value.
    gameStateAt = out.Text().size();
    // Empty can safely mean "not given", because no JSON value is empty: even a game state without
    // characters is two bytes long as a quoted string.
    if (!quotedGameState.empty())
        out.RawValue(quotedGameState);
    else
        TextOrNull(out, g.gameState);
    out.Key("lastSolvableGameState");
    TextOrNull(out, g.lastSolvableGameState);
    out.Key("highscoreSynchData").BeginArray();
    for (const HighscoreSynchData& s : g.highscoreSynchData) {
        out.BeginObject();
        out.Key("leaderBoardType").String(s.leaderBoardType);
        out.Key("score").String(s.score);
        out.EndObject();
    }
    out.EndArray();
    out.Key("chaosDeck").BeginArray();
    for (const ChaosDeckInfo& c : g.chaosDeck) {
        out.BeginObject();
        out.Key("isInUse").Bool(c.isInUse);
        out.Key("cardName");
        WriteEnum(out, c.cardName, kForm);
        out.Key("godName");
        WriteEnum(out, c.godName, kForm);
        out.Key("godKingdomType");
        WriteEnum(out, c.godKingdomType, kForm);
        out.EndObject();
    }
    out.EndArray();
    out.Key("currentActiveTask");
    if (g.currentActiveTask)
        WriteTask(out, *g.currentActiveTask);
    else
        out.Null();
    out.EndObject();
    return out.Take();
}

namespace {

void ReadGeneralSaveDataText(std::string_view text, GeneralSaveData& g, Faults& faults) {
    const Json doc = ParseRecord(text, "generalSaveDataData", faults);
    if (doc.is_null())
        return;
    RecordReader r(doc, "generalSaveDataData", faults);
    r.Bool("hasShownTutorialIntroduction", g.hasShownTutorialIntroduction);
    r.Bool("hasShownExpertIntroduction", g.hasShownExpertIntroduction);
    r.Bool("hasShownChallengeIntroduction", g.hasShownChallengeIntroduction);
    r.Bool("hasResetHighscore", g.hasResetHighscore);
    r.List<GameTrackingData>(
        "gameTrackingData", g.gameTrackingData,
        ObjectItem<GameTrackingData>(faults, [](RecordReader& item, GameTrackingData& t) {
            item.Int("totalGames", t.totalGames);
            item.Int("gamesWon", t.gamesWon);
        }));
    r.Int64("totalTimePlayedInSeconds", g.totalTimePlayedInSeconds);
    r.Int64("totalTimePlayedSinceLastDonationRequest", g.totalTimePlayedSinceLastDonationRequest);
    r.Int("totalGamesPlayed", g.totalGamesPlayed);
    r.Text("userID", g.userID);
    // userSecret is a plain string while Text fills an optional, hence the go-between. Absent text
    // becomes an empty string, so unlike userID this member cannot tell the two apart.
    std::optional<std::string> secret;
    r.Text("userSecret", secret);
    g.userSecret = secret.value_or("");
    r.Text("userName", g.userName);
    r.Text("currentDate", g.currentDate);
    r.Int("currentChallengeID", g.currentChallengeID);
    r.Int("userELO", g.userELO);
    r.Int("userBestELO", g.userBestELO);
    r.List<int32_t>("openChallengeIDs", g.openChallengeIDs,
                    [&](const Json& v, const std::string& path) { return ReadIntItem(v, path, faults); });
    r.Text("gameState", g.gameState);
    r.Text("lastSolvableGameState", g.lastSolvableGameState);
    r.List<HighscoreSynchData>(
        "highscoreSynchData", g.highscoreSynchData,
        ObjectItem<HighscoreSynchData>(faults, [](RecordReader& item, HighscoreSynchData& s) {
            std::optional<std::string> board, score;
            item.Text("leaderBoardType", board);
            item.Text("score", score);
            s.leaderBoardType = board.value_or("");
            s.score = score.value_or("");
        }));
    r.List<ChaosDeckInfo>("chaosDeck", g.chaosDeck,
                          ObjectItem<ChaosDeckInfo>(faults, [](RecordReader& item, ChaosDeckInfo& c) {
                              item.Bool("isInUse", c.isInUse);
                              item.Enum("cardName", c.cardName);
                              item.Enum("godName", c.godName);
                              item.Enum("godKingdomType", c.godKingdomType);
                          }));
    // A missing member and null both mean that there is no active task, and neither is a fault.
    // Any other value that is not an object is one, and the task stays unset.
    if (const auto it = doc.find("currentActiveTask"); it != doc.end() && !it->is_null()) {
        if (it->is_object()) {
            Task task;
            RecordReader item(*it, "generalSaveDataData.currentActiveTask", faults);
            ReadTaskMembers(item, task);
            // The task is kept even when some of its members were faulty: one with an unknown
            // taskType is still stored, with the default type in that place and the fault noted.
            g.currentActiveTask = task;
        } else {
            faults.push_back("generalSaveDataData.currentActiveTask: not an object");
        }
    }
}

} // namespace

void ReadGeneralSaveData(std::string_view text, GeneralSaveData& g, Faults& faults) {
    // One cache for the whole process, so a manager made later profits from what an earlier one
    // read.
    static LastRead<GeneralSaveData> last;
    last.Into(text, g, faults, ReadGeneralSaveDataText, [](const GeneralSaveData& kept) { return kept; });
}

// No pools at all gives null and an empty list of pools gives [], and the reader keeps the two
// apart. A pool without cards keeps its place as an inner [].
std::string WriteWeeklyCardPools(const std::optional<std::vector<CardList>>& pools) {
    JsonWriter out;
    if (pools) {
        out.BeginArray();
        for (const CardList& pool : *pools) {
            out.BeginArray();
            for (const CardRef& card : pool)
                WriteCardRef(out, card, kForm);
            out.EndArray();
        }
        out.EndArray();
    } else {
        out.Null();
    }
    return out.Take();
}

// Takes the pools as finished JSON and does not look at w.cardPools, so the caller must pass the
// text that belongs to them. A change of weekdayIndex alone can thus reuse the long pools' text.
std::string WriteWeeklyChallengeData(const WeeklyChallengeData& w, std::string_view cardPoolsJson) {
    JsonWriter out;
    // The pools are nearly all of it: the whole text fits without growing.
    out.Reserve(cardPoolsJson.size() + 160);
    out.BeginObject();
    out.Key("wasGenerated").Bool(w.wasGenerated);
    out.Key("currentMonday").String(FormatDateTime(w.currentMonday));
    out.Key("weekdayIndex").Int(w.weekdayIndex);
    out.Key("cardPools").RawValue(cardPoolsJson);
    // The weekly record never carries a game of its own; the saved game is in the general data.
    out.Key("gameState").Null();
    out.EndObject();
    return out.Take();
}

std::string WriteWeeklyChallengeData(const WeeklyChallengeData& w) {
    return WriteWeeklyChallengeData(w, WriteWeeklyCardPools(w.cardPools));
}

namespace {

void ReadWeeklyChallengeDataText(std::string_view text, WeeklyChallengeData& w, Faults& faults) {
    const Json doc = ParseRecord(text, "weeklyChallengelDataData", faults);
    if (doc.is_null())
        return;
    RecordReader r(doc, "weeklyChallengelDataData", faults);
    r.Bool("wasGenerated", w.wasGenerated);
    ReadDateTime(r, "currentMonday", w.currentMonday);
    r.Int("weekdayIndex", w.weekdayIndex);
    // Read last, so that the return below for a value that is no list loses none of the other
    // members. Null or a missing member leaves the pools unset.
    if (const auto it = doc.find("cardPools"); it != doc.end() && !it->is_null()) {
        if (!it->is_array()) {
            faults.push_back("weeklyChallengelDataData.cardPools: not a list");
            return;
        }
        std::vector<CardList> pools;
        for (std::size_t i = 0; i < it->size(); ++i) {
            const std::string path = "weeklyChallengelDataData.cardPools[" + std::to_string(i) + "]";
            CardList pool;
            // A pool that is no list still takes its place as an empty one, so the pools behind it
            // keep their index: with a number at [1] of three pools, the third stays at [2]. Cards
            // are treated otherwise: one that ReadCardData returns as null is left out and those
            // after it move up.
            if (!(*it)[i].is_array()) {
                faults.push_back(path + ": not a list");
            } else {
                for (std::size_t j = 0; j < (*it)[i].size(); ++j)
                    if (CardRef card =
                            ReadCardData((*it)[i][j], path + "[" + std::to_string(j) + "]", faults))
                        pool.push_back(card);
            }
            pools.push_back(std::move(pool));
        }
        w.cardPools = std::move(pools);
    }
}

} // namespace

void ReadWeeklyChallengeData(std::string_view text, WeeklyChallengeData& w, Faults& faults) {
    static LastRead<WeeklyChallengeData> last;
    last.Into(text, w, faults, ReadWeeklyChallengeDataText, [](const WeeklyChallengeData& kept) {
        // The game changes its cards in place: the copy shares none with the one kept.
        WeeklyChallengeData copy = kept;
        // Copying the vectors alone would copy references to the same cards. A card changed during
        // play would then change the kept record too, and the next read of the same text would
        // hand out the changed card.
        if (copy.cardPools)
            for (CardList& pool : *copy.cardPools)
                pool = Clone(pool);
        return copy;
    });
}

namespace {

// The envelope's fixed text around its three members, as a compact JSON writer writes them.
constexpr std::string_view kEnvelopeHead = "{\"highscoresData\":";
// These pieces serve both the writer and ReadEnvelopeAsWritten, so their order and lack of spaces
// must suit both. ReadPersistentDataText spells the member names once more and has to follow any
// change. A text laid out differently is still read, by the general parser.
constexpr std::string_view kEnvelopeGeneral = ",\"generalSaveDataData\":";
constexpr std::string_view kEnvelopeWeekly = ",\"weeklyChallengelDataData\":";
constexpr std::string_view kEnvelopeTail = "}";

} // namespace

// The three arguments are complete JSON strings with their quotes, as nothing is put around them
// here. layout, if not null, receives where the general and weekly strings start. With three empty
// strings of two bytes each, the head takes 18 bytes, so general starts at 18 + 2 + 23 = 43,
// weekly at 43 + 2 + 28 = 73, and the text is 76 bytes long.
std::string WritePersistentDataQuoted(std::string_view highscores, std::string_view general,
                                      std::string_view weekly, EnvelopeLayout* layout) {
    // Put together at its final length in one allocation: the weekly member is long.
    std::string out;
    out.reserve(kEnvelopeHead.size() + highscores.size() + kEnvelopeGeneral.size() + general.size() +
                kEnvelopeWeekly.size() + weekly.size() + kEnvelopeTail.size());
    out += kEnvelopeHead;
    out += highscores;
    out += kEnvelopeGeneral;
    const std::size_t generalAt = out.size();
    out += general;
    out += kEnvelopeWeekly;
    const std::size_t weeklyAt = out.size();
    out += weekly;
    out += kEnvelopeTail;
    if (layout)
        *layout = {generalAt, weeklyAt};
    return out;
}

std::string WritePersistentData(const PersistentData& p) {
    std::string highscores, general, weekly;
    // Each record's text is JSON itself and becomes a string inside the envelope, so its quotes
    // are escaped: {"a":1} is stored as "{\"a\":1}".
    AppendEscaped(highscores, p.highscoresData);
    AppendEscaped(general, p.generalSaveDataData);
    AppendEscaped(weekly, p.weeklyChallengelDataData);
    return WritePersistentDataQuoted(highscores, general, weekly);
}

namespace {

// The envelope as WritePersistentDataQuoted writes it with texts below 0x80, as all of the
// records' own texts are: read without the general parser, which reads it the same. False
// for any other text, and p as it was.
bool ReadEnvelopeAsWritten(std::string_view text, PersistentData& p) {
    // Filled apart from p, so that a mismatch halfway leaves p untouched for the general parser.
    PersistentData read;
    std::size_t at = 0;
    // Expects head at the current position, steps over it and reads the string behind it. The
    // position is shared by the three calls, which therefore have to run in the order of the text.
    // A text that ends early gives a shorter piece, which does not match.
    const auto member = [&](std::string_view head, std::string& out) {
        if (text.substr(at, head.size()) != head)
            return false;
        at += head.size();
        return ReadAsciiString(text, at, out);
    };
    // The || runs the calls from left to right and stops at the first mismatch. What is left must
    // be exactly the closing brace; even a line break after it sends the text to the general
    // parser.
    if (!member(kEnvelopeHead, read.highscoresData) || !member(kEnvelopeGeneral, read.generalSaveDataData) ||
        !member(kEnvelopeWeekly, read.weeklyChallengelDataData) || text.substr(at) != kEnvelopeTail)
        return false;
    p = std::move(read);
    return true;
}

// Room for three records of the largest size and some more for the envelope's own keys and
// punctuation, which take 70 bytes. The limit counts the text as stored, with its escapes.
constexpr JsonLimits kEnvelopeLimits{3 * kMaxPersistentBytes + 1024, 4};

void ReadPersistentDataText(std::string_view text, PersistentData& p, Faults& faults) {
    // The quick way checks the size itself because it does not pass through ParseJson. A text that
    // is too long goes on to the parser, which is given the same limit.
    if (text.size() <= kEnvelopeLimits.maxBytes && ReadEnvelopeAsWritten(text, p))
        return;
    Result<Json> parsed = ParseJson(text, kEnvelopeLimits);
    if (!parsed) {
        faults.push_back("persistenData: " + parsed.error());
        return;
    }
    const Json& doc = parsed.value();
    if (!doc.is_object()) {
        faults.push_back("persistenData: not a JSON object");
        return;
    }
    RecordReader r(doc, "persistenData", faults);
    std::optional<std::string> highscores, general, weekly;
    r.Text("highscoresData", highscores);
    r.Text("generalSaveDataData", general);
    r.Text("weeklyChallengelDataData", weekly);
    // A member without text becomes an empty string, so the caller cannot tell a missing record
    // from an empty one.
    p.highscoresData = highscores.value_or("");
    p.generalSaveDataData = general.value_or("");
    p.weeklyChallengelDataData = weekly.value_or("");
}

// Whether every byte of text is below 0x80, looked at eight at a time.
bool BelowHex80(std::string_view text) {
    // The top bit of each of the eight bytes in a word. The words are joined with OR and tested
    // once at the end, and since all bytes are treated alike, the byte order of the machine does
    // not matter.
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    std::uint64_t any = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        // Copied because the position need not be aligned for a 64-bit value; reading through a
        // cast pointer would be undefined.
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        any |= word;
    }
    // The up to seven bytes left over: a text of 19 bytes gives two words and three single bytes.
    // They go into the lowest byte of any, which the mask covers too, so a last byte of 0xC3 still
    // makes the result false.
    for (; i < text.size(); ++i)
        any |= static_cast<unsigned char>(text[i]);
    return (any & kHigh) == 0;
}

// A function of its own because reading and noting must reach the same cache; a static inside each
// of them would be two separate ones.
LastRead<PersistentData>& LastEnvelope() {
    static LastRead<PersistentData> last;
    return last;
}

} // namespace

void ReadPersistentData(std::string_view text, PersistentData& p, Faults& faults) {
    LastEnvelope().Into(text, p, faults, ReadPersistentDataText, [](const PersistentData& kept) { return kept; });
}

// To be called with the record that text was written from; a different one would be handed out by
// the next ReadPersistentData of that text. Skipping a text costs no more than a later parse, so
// the checks may be strict.
void NoteWrittenPersistentData(std::string_view text, PersistentData p) {
    // Text below 0x80 within the limit is read by ReadEnvelopeAsWritten, which undoes exactly
    // what AppendEscaped did to each member; any other text is left to be read.
    if (text.size() > kEnvelopeLimits.maxBytes || !BelowHex80(text))
        return;
    LastEnvelope().Remember(text, std::move(p));
}

} // namespace tessmoor
