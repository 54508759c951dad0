/*
 * Turns the command line into an Options value, or into an error that says what is wrong.
 * ParseOptions checks each value as it reads it and, once all flags are known, checks the
 * combinations. ParseActions reads the small action language of the resume command, and the cycle
 * search uses it as well to read recorded moves back. ParseInt and ParseDate accept a text only as
 * a whole, so trailing characters are refused and not dropped.
 */
#include "sim/Options.h"

#include <charconv>
#include <chrono>

namespace tessmoor::sim {
namespace {
// from_chars reports empty text and values that do not fit an int, and the comparison with the end
// refuses leftovers such as the x in "12x". A minus sign is accepted, but a plus sign or a leading
// blank is not.
std::optional<int> ParseInt(const std::string& text) {
    int v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || p != end)
        return std::nullopt;
    return v;
}

std::optional<Date> ParseDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    auto y = ParseInt(text.substr(0, 4)), m = ParseInt(text.substr(5, 2)), d = ParseInt(text.substr(8, 2));
    if (!y || !m || !d)
        return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year{*y},
                                          std::chrono::month{static_cast<unsigned>(*m)},
                                          std::chrono::day{static_cast<unsigned>(*d)}};
    // The numbers may be fine while the day does not exist: 2026-02-30 gets this far and is
    // refused here.
    if (!ymd.ok())
        return std::nullopt;
    return Date{*y, *m, *d};
}
} // namespace

// Splits at semicolons, then at blanks and tabs; the first word of a piece is the kind and the
// rest must be integers. The first bad piece makes the whole text an error, so a caller never gets
// part of a list.
Result<std::vector<Action>> ParseActions(const std::string& text) {
    std::vector<Action> actions;
    std::size_t start = 0;
    while (start <= text.size()) {
        // Without a further semicolon find gives npos, and min brings that down to the text's end.
        // start then becomes size + 1, which ends the loop after the last piece.
        const std::size_t end = std::min(text.find(';', start), text.size());
        std::vector<std::string> words;
        std::string word;
        for (std::size_t i = start; i < end; ++i) {
            if (text[i] == ' ' || text[i] == '\t') {
                // A moved-from string has no specified content, so it is cleared before the next
                // word is gathered.
                if (!word.empty())
                    words.push_back(std::move(word)), word.clear();
            } else {
                word += text[i];
            }
        }
        if (!word.empty())
            words.push_back(std::move(word));
        start = end + 1;
        // Empty pieces are skipped, so a trailing semicolon does no harm and an empty text gives
        // an empty list, not an error.
        if (words.empty())
            continue;
        Action a;
        a.kind = words[0];
        std::vector<int> numbers;
        for (std::size_t i = 1; i < words.size(); ++i) {
            const auto n = ParseInt(words[i]);
            if (!n)
                return Error{"action '" + a.kind + "': '" + words[i] + "' is not a number"};
            numbers.push_back(*n);
        }
        // An unknown kind also gets 0 here, but the next test refuses it before the count is
        // compared.
        const std::size_t wanted = a.kind == "place" ? 3 : a.kind == "lock" ? 1 : 0;
        if (a.kind != "place" && a.kind != "lock" && a.kind != "refresh" && a.kind != "unlock")
            return Error{"unknown action '" + a.kind + "' (place SLOT X Y, refresh, lock SLOT, unlock)"};
        if (numbers.size() != wanted)
            return Error{"action '" + a.kind + "' takes " + std::to_string(wanted) + " numbers"};
        // Only the count of numbers has been checked; any int passes as a slot or coordinate,
        // negative ones included.
        if (wanted >= 1)
            a.slot = numbers[0];
        if (wanted == 3)
            a.x = numbers[1], a.y = numbers[2];
        actions.push_back(a);
    }
    return actions;
}

bool IsMonday(const Date& date) {
    const std::chrono::year_month_day ymd{std::chrono::year{date.year},
                                          std::chrono::month{static_cast<unsigned>(date.month)},
                                          std::chrono::day{static_cast<unsigned>(date.day)}};
    // This test must come before the conversion to sys_days, whose result is unspecified for a
    // date that does not exist.
    if (!ymd.ok())
        return false;
    return std::chrono::weekday{std::chrono::sys_days{ymd}} == std::chrono::Monday;
}

// The first argument is the command, and the rest are flags followed by their values. A repeated
// flag replaces its earlier value, except --do, whose actions add up.
Result<Options> ParseOptions(const std::vector<std::string>& args) {
    Options o;
    if (args.empty())
        return Error{"a command is needed: play, weekly, resume, cycles or tutorial"};
    o.command = args[0];
    if (o.command != "play" && o.command != "weekly" && o.command != "resume" && o.command != "cycles" &&
        o.command != "tutorial")
        return Error{"unknown command '" + o.command + "' (play, weekly, resume, cycles or tutorial)"};
    // Set before the flags are read, so that --bot can still choose another bot. No flag changes
    // avoidRepeats.
    if (o.command == "cycles") {
        o.bot = "cycle";
        o.avoidRepeats = false;
    }
    if (o.command == "weekly")
        o.mode = GameMode::weekly;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // The one flag without a value, so it is handled before the test that a value follows.
        if (flag == "--log") {
            o.log = true;
            continue;
        }
        if (i + 1 >= args.size())
            return Error{"option " + flag + " needs a value"};
        // The next argument is taken as the value whatever it looks like: in "--seed --log" the
        // text "--log" is read as the seed and refused.
        const std::string& value = args[++i];
        if (flag == "--mode") {
            if (value == "normal")
                o.mode = GameMode::normal;
            else if (value == "weekly")
                o.mode = GameMode::weekly;
            else if (value == "chaos")
                o.mode = GameMode::chaos;
            else
                return Error{"--mode must be normal, weekly or chaos, not '" + value + "'"};
        } else if (flag == "--games") {
            auto n = ParseInt(value);
            if (!n || *n < 1)
                return Error{"--games must be a positive integer, not '" + value + "'"};
            o.games = *n;
        } else if (flag == "--seed") {
            auto n = ParseInt(value);
            if (!n)
                return Error{"--seed must be a 32-bit integer, not '" + value + "'"};
            o.seed = *n;
        } else if (flag == "--bot") {
            if (value != "random" && value != "greedy" && value != "cycle")
                return Error{"--bot must be random, greedy or cycle, not '" + value + "'"};
            o.bot = value;
        } else if (flag == "--monday") {
            auto d = ParseDate(value);
            if (!d || !IsMonday(*d))
                return Error{"--monday must be a Monday as YYYY-MM-DD, not '" + value + "'"};
            o.monday = d;
        } else if (flag == "--day") {
            auto n = ParseInt(value);
            if (!n || *n < 1 || *n > 6)
                return Error{"--day must be 1 to 6, not '" + value + "'"};
            // Days run from 1 to 6, Monday to Saturday; the FetchServiceDay function likewise
            // gives no game for a Sunday.
            o.day = *n;
        } else if (flag == "--weeks" && o.command == "cycles") {
            // For flags that belong to one command, the command is part of the condition. With
            // another command they fall through to the last branch and are reported as unknown.
            auto n = ParseInt(value);
            if (!n || *n < 1 || *n > 520)
                return Error{"--weeks must be 1 to 520, not '" + value + "'"};
            o.weeks = *n;
        } else if (flag == "--save-dir" && o.command == "play") {
            if (value.empty())
                return Error{"--save-dir needs a folder"};
            o.saveDir = value;
        } else if (flag == "--upload-file" && o.command == "play") {
            if (value.empty())
                return Error{"--upload-file needs a file"};
            o.uploadFile = value;
        } else if (flag == "--chaos-deck" && o.command == "play") {
            if (value.empty())
                return Error{"--chaos-deck needs a file"};
            o.chaosDeckFile = value;
        } else if (flag == "--state" && o.command == "resume") {
            o.stateFile = value;
        } else if (flag == "--do" && o.command == "resume") {
            auto actions = ParseActions(value);
            if (!actions)
                return Error{actions.error()};
            // Appended, so several --do options are performed in the order they were given.
            o.actions.insert(o.actions.end(), actions.value().begin(), actions.value().end());
        } else if (flag == "--size" && o.command == "tutorial") {
            // Splits at the first x: "800x600" gives 800 and 600. A second x stays in the height,
            // where ParseInt refuses it.
            const std::size_t x = value.find('x');
            const auto w = x == std::string::npos ? std::nullopt : ParseInt(value.substr(0, x));
            const auto h = x == std::string::npos ? std::nullopt : ParseInt(value.substr(x + 1));
            if (!w || !h || *w < 100 || *h < 100 || *w > 10000 || *h > 10000)
                return Error{"--size must be WIDTHxHEIGHT in pixels (100 to 10000), not '" + value + "'"};
            o.screenWidth = *w;
            o.screenHeight = *h;
        } else if (flag == "--language" && o.command == "tutorial") {
            if (value != "English" && value != "German")
                return Error{"--language must be English or German, not '" + value + "'"};
            o.language = value;
        } else if (flag == "--data-dir") {
            if (value.empty())
                return Error{"--data-dir needs a folder"};
            o.dataDir = value;
        } else if (flag == "--server") {
            // rfind with position 0 looks only at the start of the text, so it serves as a prefix
            // test.
            if (value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0)
                return Error{"--server must be an http:// or https:// address, not '" + value + "'"};
            o.server = value;
        } else {
            return Error{"unknown option " + flag};
        }
    }
    // Combinations are checked after the loop because flags may come in any order: --server can
    // stand before the --mode weekly it needs.
    if (o.server && (o.command != "play" || o.mode != GameMode::weekly))
        return Error{"--server goes with play --mode weekly"};
    if (!o.uploadFile.empty() && !o.server)
        return Error{"--upload-file goes with --server"};
    if (o.server && o.monday)
        return Error{"--server takes the week and day from the service: leave out --monday and --day"};
    // As --chaos-deck is accepted only with play, this test also refuses chaos mode for all the
    // other commands.
    if (o.mode == GameMode::chaos && o.chaosDeckFile.empty())
        return Error{"play --mode chaos needs --chaos-deck FILE"};
    if (!o.chaosDeckFile.empty() && o.mode != GameMode::chaos)
        return Error{"--chaos-deck goes with play --mode chaos"};
    if (o.command == "resume" && o.stateFile.empty())
        return Error{"resume needs --state FILE"};
    if (o.command == "weekly" && !o.monday)
        return Error{"weekly needs --monday YYYY-MM-DD and --day D"};
    return o;
}

} // namespace tessmoor::sim
