/*
 * Answers the account service's HTTP requests about accounts, sessions, leaderboards and saved
 * games. Handle cuts the request's path into segments, picks the route and, where the route
 * belongs to one account, turns the bearer token into that account before the handler runs. A
 * handler then checks its body or query, asks the store and builds the answer; apart from covers
 * and 204 answers, these go through Json. CreateAccount and SignIn both end in NewSession, whose
 * token Bearer later looks up by its SHA-256. The password hasher, the sign-in guard, the two rate
 * limiters and the clock are kept as members and used by many requests.
 */
#include "AccountRoutes.h"

#include "Calendar.h"
#include "ClientAddress.h"
#include "Form.h"
#include "PngCheck.h"
#include "Secrets.h"
#include "Service.h"
#include "protocol/AccountLimits.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sodium.h>

namespace tessmoor::server {

namespace {

using nlohmann::json;
namespace limits = protocol;

constexpr const char* jsonType = "application/json; charset=utf-8";
// Integers a JSON number keeps exactly in every client.
constexpr int64_t maxJsonInteger = (int64_t{1} << 53) - 1;

ServiceResponse Json(unsigned status, const json& body) {
    ServiceResponse response;
    response.status = status;
    response.contentType = jsonType;
    // Bytes that are not UTF-8 are replaced instead of making dump throw. Handle puts pieces of
    // the raw path into its messages and cuts them at a byte count, which can split a character.
    response.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
    // Answers belong to one account and may hold a token: no cache keeps them.
    response.headers.emplace_back("Cache-Control", "no-store");
    return response;
}

// Gives refusals one body shape: a short code in "error" and a sentence in "message". The conflict
// answer of WriteSavedGame is built by hand with the same two members because it adds a third.
ServiceResponse Refuse(unsigned status, const std::string& code, const std::string& message) {
    return Json(status, json{{"error", code}, {"message", message}});
}

// Does not go through Json, since a 204 has no body and so needs no content type; the cache header
// must therefore be set here as well.
ServiceResponse NoContent() {
    ServiceResponse response;
    response.status = 204;
    response.headers.emplace_back("Cache-Control", "no-store");
    return response;
}

ServiceResponse Unauthorized() {
    ServiceResponse response = Refuse(401, "unauthorized",
                                      "sign in first: the session is missing, unknown, "
                                      "expired or signed out");
    // HTTP requires a 401 to name the scheme that would be accepted, and Bearer is the one this
    // service reads.
    response.headers.emplace_back("WWW-Authenticate", "Bearer");
    return response;
}

// The wait is given twice, in the text for people and in Retry-After for programs; both are in
// seconds.
ServiceResponse Locked(int64_t seconds) {
    ServiceResponse response =
        Refuse(429, "locked", "too many failed sign-ins, try again in " + std::to_string(seconds) + " seconds");
    response.headers.emplace_back("Retry-After", std::to_string(seconds));
    return response;
}

// `what` completes the sentence "too many ..., try again later", so it must be a plural phrase.
// The wait of 60 seconds is fixed, not worked out from the limiter.
ServiceResponse TooMany(const std::string& what) {
    ServiceResponse response = Refuse(429, "too_many_requests", "too many " + what + ", try again later");
    response.headers.emplace_back("Retry-After", "60");
    return response;
}

std::string IsoTime(int64_t seconds) {
    // Rounds down for times before day 0 too, where plain division would round towards zero. For
    // -1 it gives (-1 - 86399) / 86400 = -1, and the rest is then 86399, which is 23:59:59 of the
    // day before; the rest is never negative.
    const int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    const int64_t rest = seconds - days * 86400;
    const WeekDate date = CivilFromDays(days);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", date.year, date.month, date.day,
                  static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
    return text;
}

// Whether arrays and objects nest at most `most` deep; strings are skipped whole. Every body the
// service takes is a flat object, and a body of millions of "[" would otherwise be built into as
// many values before it is refused.
bool NestsAtMost(std::string_view text, int most) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is passed over, so an escaped quote does not end the
            // string and brackets later in that string are not counted.
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With `most` at 4 the fifth opening bracket inside four open ones ends the scan at
            // once, however long the text is.
            if (++depth > most) {
                return false;
            }
        } else if (c == ']' || c == '}') {
            // Kinds of brackets are not matched here. A stray closing one can take the count below
            // 0, but the parser refuses such text anyway.
            --depth;
        }
    }
    return true;
}

// The body as a JSON object; nothing when it is none.
std::optional<json> ReadObject(const std::string& body) {
    // This check must come before the parse, because its purpose is to keep deep input from being
    // built at all.
    constexpr int mostNesting = 4;
    if (!NestsAtMost(body, mostNesting)) {
        return std::nullopt;
    }
    // The last argument turns exceptions off: broken JSON comes back as a discarded value, which
    // the next line treats like a body that is valid JSON but no object.
    json parsed = json::parse(body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        return std::nullopt;
    }
    return parsed;
}

ServiceResponse NotAnObject() { return Refuse(400, "bad_request", "the request body must be a JSON object"); }

// A member that must be a text; nothing when it is missing or of another type.
const std::string* TextMember(const json& object, const char* name) {
    const auto it = object.find(name);
    // The pointer leads into `object` and is good only while that object lives and is unchanged,
    // so callers keep the parsed body until they are done with the text.
    return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

// A member that must be a whole number from `low` to `high`.
std::optional<int64_t> IntegerMember(const json& object, const char* name, int64_t low, int64_t high) {
    const auto it = object.find(name);
    // Fractions and exponents are stored as floating point and refused, so 5.0 is no whole number
    // here.
    if (it == object.end() || !it->is_number_integer()) {
        return std::nullopt;
    }
    // The parser stores numbers without a minus sign as unsigned. They are compared with `high`
    // before the cast, since 18446744073709551615 would turn into -1 as a signed value. `high`
    // itself must not be negative.
    if (it->is_number_unsigned()) {
        const auto value = it->get<uint64_t>();
        if (value > static_cast<uint64_t>(high)) {
            return std::nullopt;
        }
        const auto signedValue = static_cast<int64_t>(value);
        return signedValue >= low ? std::optional(signedValue) : std::nullopt;
    }
    const auto value = it->get<int64_t>();
    return value >= low && value <= high ? std::optional(value) : std::nullopt;
}

// A decimal query value from `low` to `high`; `fallback` when the query does not give it.
std::optional<int64_t> QueryNumber(const std::map<std::string, std::string>& fields, const char* name, int64_t low,
                                   int64_t high, int64_t fallback) {
    const auto it = fields.find(name);
    if (it == fields.end()) {
        return fallback;
    }
    const std::string& text = it->second;
    // Digits alone are taken, so a sign, a space or an empty value is refused. At most 12 digits
    // means at most 999999999999, which stoll can always hold, so it never throws here.
    if (text.empty() || text.size() > 12 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const int64_t value = std::stoll(text);
    // A value out of range gives nothing, not the fallback: the fallback stands in for a missing
    // field, and a wrong one must reach the caller as an error. The fallback is not checked
    // against the range.
    return value >= low && value <= high ? std::optional(value) : std::nullopt;
}

// Code points of valid UTF-8 text, each with the byte it starts at.
std::vector<uint32_t> CodePoints(std::string_view text) {
    std::vector<uint32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The first byte alone tells the length, which holds only for valid UTF-8;
        // CheckAccountName therefore tests the text before it calls this.
        const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        uint32_t point = length == 1 ? c : length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
        for (int k = 1; k < length && i + static_cast<std::size_t>(k) < text.size(); ++k) {
            // Each following byte adds its low six bits. E2 82 AC starts as 2, becomes 2 * 64 + 2
            // = 130 and then 130 * 64 + 44 = 8364, the code point U+20AC.
            point = (point << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
        }
        points.push_back(point);
        i += static_cast<std::size_t>(length);
    }
    return points;
}

// Holds copies of the two texts, because the parsed body they come from is gone once
// ReadCredentials returns.
struct Credentials {
    std::string name;
    std::string password;
};

// The name and password of a new account or a sign-in, or the refusal of the body.
std::optional<ServiceResponse> ReadCredentials(const std::string& text, Credentials& credentials) {
    const auto body = ReadObject(text);
    if (!body) {
        return NotAnObject();
    }
    const std::string* name = TextMember(*body, "name");
    const std::string* password = TextMember(*body, "password");
    if (name == nullptr || password == nullptr) {
        return Refuse(400, "bad_request", "\"name\" and \"password\" must both be texts");
    }
    credentials = {*name, *password};
    return std::nullopt;
}

// A display name as it is kept (the spaces around it trimmed), or the reason it is refused.
struct NameCheck {
    std::string name;
    std::string problem;
};

// `problem` decides: when it is not empty the name is refused, even though `name` may already be
// filled in. Only spaces are trimmed, so a tab at either end stays and is refused as a control
// character.
NameCheck CheckAccountName(const std::string& given) {
    const auto first = given.find_first_not_of(' ');
    const auto last = given.find_last_not_of(' ');
    NameCheck check;
    if (first == std::string::npos) {
        check.problem = "the name is empty";
        return check;
    }
    // For two spaces, "Ann" and one space, `first` is 2 and `last` is 4, so 4 - 2 + 1 = 3 bytes
    // are kept.
    check.name = given.substr(first, last - first + 1);
    if (!IsValidUtf8(check.name)) {
        check.problem = "the name is not valid UTF-8";
        return check;
    }
    // The limit counts code points, not bytes, and is applied after the trimming. A letter
    // followed by a combining accent counts as two.
    const std::vector<uint32_t> points = CodePoints(check.name);
    if (points.size() > limits::maxAccountNameLength) {
        check.problem = "the name has more than " + std::to_string(limits::maxAccountNameLength) + " characters";
        return check;
    }
    // Covers both control ranges, 0x00-0x1F with 0x7F and 0x80-0x9F. It has to look at code
    // points, because bytes from 0x80 to 0x9F are ordinary parts of longer UTF-8 characters.
    if (std::any_of(points.begin(), points.end(),
                    [](uint32_t p) { return p < 0x20 || p == 0x7F || (p >= 0x80 && p <= 0x9F); })) {
        check.problem = "the name holds a control character";
    }
    return check;
}

// Names are compared without regard to the case of A-Z.
std::string NameKey(const std::string& name) {
    std::string key = name;
    for (char& c : key) {
        // "Ann" and "ANN" give the same key and cannot both be registered. Bytes outside A-Z stay
        // as they are, so names that differ in the case of an accented letter are two names.
        // CreateAccount and SignIn must build the key the same way.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return key;
}

// The match is exact and regards case. Handle asks this before any board route, so the store sees
// only names from the list.
bool IsBoard(const std::string& name) {
    return std::find(limits::leaderBoardNames.begin(), limits::leaderBoardNames.end(), name) !=
           limits::leaderBoardNames.end();
}

// Handle checks the path segment as it came, without decoding it, so "%20" is refused for its
// percent sign. With these characters alone, a name can be put into messages without escaping.
bool IsSavedGameName(const std::string& name) {
    return !name.empty() && name.size() <= limits::maxSavedGameNameLength &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                      c == '.' || c == '-';
           });
}

std::string Base64(const std::string& bytes) {
    // libsodium's length includes the closing zero byte, which it writes into the text and the
    // resize below takes off again.
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1);
    return text;
}

// Kept apart because the two failures get different answers: 413 for TooLarge and 400 for Broken.
enum class Decoded { Ok, TooLarge, Broken };

// Standard base64 with its padding, into at most `limit` bytes.
Decoded FromBase64(const std::string& text, std::size_t limit, std::string& bytes) {
    // Refuses by length before anything is allocated or decoded. The bound is rounded up to whole
    // groups of four: a limit of 4 bytes allows 8 characters, which can hold 6 bytes, so the
    // decoded length is compared again at the end.
    if (text.size() > (limit + 2) / 3 * 4) {
        return Decoded::TooLarge;
    }
    // Room for three bytes per group of four and one group more, 9 bytes for 8 characters, so a
    // text of odd length cannot run out of space before it is judged.
    bytes.resize(text.size() / 4 * 3 + 3);
    std::size_t length = 0;
    const char* end = nullptr;
    // No characters are ignored, so line breaks and spaces count as broken. Because an end pointer
    // is given, libsodium can stop early and still report success; the comparison with the end of
    // the text catches anything left over.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
                          nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return Decoded::Broken;
    }
    bytes.resize(length);
    return length > limit ? Decoded::TooLarge : Decoded::Ok;
}

// The member `what` decoded into `bytes`, or the refusal of it.
std::optional<ServiceResponse> Decode(const std::string& text, std::size_t limit, const char* what,
                                      std::string& bytes) {
    switch (FromBase64(text, limit, bytes)) {
    case Decoded::TooLarge:
        return Refuse(413, "too_large",
                      std::string("\"") + what + "\" has more than " + std::to_string(limit) + " bytes");
    case Decoded::Broken: return Refuse(400, "bad_request", std::string("\"") + what + "\" is not base64");
    case Decoded::Ok: break;
    }
    return std::nullopt;
}

// Describes a saved game without its contents: the size and whether there is a cover stand in for
// the bytes. Lists, reads, writes and conflict answers share this form.
json MetaJson(const SavedGameMetaData& meta) {
    return json{{"name", meta.name},         {"version", meta.version},           {"description", meta.description},
                {"progress", meta.progress}, {"playedTimeMs", meta.playedTimeMs}, {"modified", IsoTime(meta.modified)},
                {"size", meta.size},         {"hasCover", meta.hasCover}};
}

// Board lines with their ranks: equal scores share the rank of the first of them (100, 90,
// 90, 80 rank 1, 2, 2, 4). `firstPosition` is the place of the first line in board order, from
// 1; `firstRank` the rank of its score.
json RankedLines(const std::vector<BoardStandingData>& lines, int64_t firstPosition, int64_t firstRank) {
    json entries = json::array();
    int64_t rank = firstRank;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0 && lines[i].score != lines[i - 1].score) {
            // At a new score the rank jumps to the line's place on the whole board. For a page 90,
            // 90, 80 that starts at position 2 with rank 2, the third line gets 2 + 2 = 4. Lines
            // must come in board order, or equal scores would not stand together.
            rank = firstPosition + static_cast<int64_t>(i);
        }
        entries.push_back(json{{"rank", rank}, {"name", lines[i].name}, {"score", lines[i].score}});
    }
    return entries;
}

// Gives at least one part, even for an empty path, so Handle may read parts[0] unasked. Empty
// parts are kept: "accounts/" gives "accounts" and an empty text, so with two parts it does not
// match the route "accounts".
std::vector<std::string> Segments(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (from <= path.size()) {
        const std::size_t slash = path.find('/', from);
        const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
        parts.emplace_back(path.substr(from, end - from));
        if (slash == std::string_view::npos) {
            break;
        }
        from = slash + 1;
    }
    return parts;
}

// HEAD takes the same route and builds the same answer as GET.
bool IsGet(const std::string& method) { return method == "GET" || method == "HEAD"; }

} // namespace

// Names the two routes whose handlers run the password hasher, CreateAccount and SignIn; a new
// route that hashes must be added here too. The path is compared whole, so it must come without
// its query.
bool HashesPassword(const std::string& method, const std::string& path) {
    return method == "POST" && (path == "/api/accounts" || path == "/api/sessions");
}

std::size_t AccountBodyLimit(const std::string& method, const std::string& target, std::size_t usual) {
    constexpr std::string_view savedGames = "/api/savedgames/";
    // Only the start is compared, so the target may still carry a query. Writing a saved game
    // needs more room since its data and cover arrive as base64, four characters for three bytes;
    // max keeps the usual limit from being lowered.
    if (method == "PUT" && target.rfind(savedGames, 0) == 0) {
        return std::max(usual, limits::maxSavedGameRequestBytes);
    }
    return usual;
}

ServiceResponse AccountBusy() {
    ServiceResponse response =
        Refuse(503, "busy", "the service is busy checking passwords, try again in a few seconds");
    response.headers.emplace_back("Retry-After", "5");
    return response;
}

ServiceResponse AccountBodyTooLarge(std::size_t limit) {
    return Refuse(413, "too_large",
                  "the request body is larger than " + std::to_string(limit) + " bytes, nothing was stored");
}

ServiceResponse AccountStoreUnavailable() {
    ServiceResponse response = Refuse(503, "busy", "the account storage is unavailable, nothing was stored");
    response.headers.emplace_back("Retry-After", "5");
    return response;
}

ServiceResponse AccountFailed() {
    return Refuse(500, "failed", "the service failed on this request, nothing was stored");
}

ServiceResponse AccountsOff() { return Refuse(404, "not_found", "this service keeps no accounts"); }

// The clock must count whole seconds in UTC, as IsoTime prints its values with a Z and session
// lifetimes in seconds are added to them. It is passed in, so the caller decides what the time is.
AccountRoutes::AccountRoutes(Store& weekly, AccountStore& store, AccountOptions options, std::function<int64_t()> clock)
    : weekly_(weekly), store_(store), options_(options), clock_(std::move(clock)), hasher_(options.passwordCost),
      guard_(options.signIn), accountLimiter_(options.accountsPerMinute), scoreLimiter_(options.scoresPerMinute) {}

ServiceResponse AccountRoutes::Handle(const ServiceRequest& request) {
    const auto question = request.target.find('?');
    const std::string path = request.target.substr(0, question);
    const std::string query = question == std::string::npos ? std::string() : request.target.substr(question + 1);
    // The target must begin with accountApiPath. The prefix is cut off by length without being
    // compared, and a path shorter than it makes substr throw.
    const std::vector<std::string> parts = Segments(std::string_view(path).substr(accountApiPath.size()));
    const std::string& method = request.method;
    const std::size_t count = parts.size();
    const std::string& head = parts[0];

    // Which methods the path takes, for the refusal of any other.
    std::string allowed;
    // Records the methods of a path that exists but was asked with another one. Branches that know
    // no such path leave `allowed` empty, and that alone separates 405 from 404 at the end.
    auto wants = [&](const char* methods) {
        allowed = methods;
        return false;
    };
    // Called only after the method has matched, so a wrong method is answered with 405 without a
    // session lookup, and open routes such as the top lines never need one.
    auto signedIn = [&]() { return Bearer(request); };

    if (count == 1 && head == "accounts") {
        if (method == "POST")
            return CreateAccount(request);
        wants("POST");
    } else if (count == 1 && head == "sessions") {
        if (method == "POST")
            return SignIn(request);
        if (method == "DELETE")
            return SignOut(request);
        wants("POST, DELETE");
    } else if (count == 1 && head == "account") {
        if (IsGet(method)) {
            const auto account = signedIn();
            return account ? ShowAccount(*account) : Unauthorized();
        }
        wants("GET, HEAD");
    } else if (count == 2 && head == "account" && parts[1] == "weekly-player") {
        if (method == "PUT") {
            const auto account = signedIn();
            return account ? LinkWeeklyPlayer(request, *account) : Unauthorized();
        }
        wants("PUT");
    } else if ((count == 2 || count == 3) && head == "leaderboards") {
        const std::string& board = parts[1];
        if (!IsBoard(board)) {
            return Refuse(404, "not_found", "there is no leaderboard \"" + board.substr(0, 64) + "\"");
        }
        if (count == 2) {
            if (IsGet(method))
                return TopLines(query, board);
            wants("GET, HEAD");
        } else if (parts[2] == "scores") {
            if (method == "POST") {
                const auto account = signedIn();
                return account ? SubmitScore(request, *account, board) : Unauthorized();
            }
            wants("POST");
        } else if (parts[2] == "around-me") {
            if (IsGet(method)) {
                const auto account = signedIn();
                return account ? AroundMe(query, *account, board) : Unauthorized();
            }
            wants("GET, HEAD");
        }
    } else if (count >= 1 && count <= 3 && head == "savedgames") {
        // Checked before the session and the method, for the cover route too, so a bad name gets
        // 400 whoever asks.
        if (count >= 2 && !IsSavedGameName(parts[1])) {
            return Refuse(400, "bad_request",
                          "a saved game's name has 1 to " + std::to_string(limits::maxSavedGameNameLength) +
                              " of the characters A-Z, a-z, 0-9, \"_\", \".\" and \"-\"");
        }
        if (count == 1) {
            if (IsGet(method)) {
                const auto account = signedIn();
                return account ? ListSavedGames(*account) : Unauthorized();
            }
            wants("GET, HEAD");
        } else if (count == 2) {
            if (IsGet(method)) {
                const auto account = signedIn();
                return account ? ReadSavedGame(query, *account, parts[1]) : Unauthorized();
            }
            if (method == "PUT") {
                const auto account = signedIn();
                return account ? WriteSavedGame(request, *account, parts[1]) : Unauthorized();
            }
            wants("GET, HEAD, PUT");
        } else if (parts[2] == "cover") {
            if (IsGet(method)) {
                const auto account = signedIn();
                return account ? ReadCover(*account, parts[1]) : Unauthorized();
            }
            wants("GET, HEAD");
        }
    }
    if (allowed.empty()) {
        return Refuse(404, "not_found", "there is nothing at " + path.substr(0, 200));
    }
    ServiceResponse refusal = Refuse(405, "method_not_allowed", "use " + allowed + " for " + path.substr(0, 200));
    refusal.headers.emplace_back("Allow", allowed);
    return refusal;
}

std::optional<AccountData> AccountRoutes::Bearer(const ServiceRequest& request) {
    const std::string& header = request.authorization;
    constexpr std::string_view scheme = "bearer ";
    // The exact length is asked first: 7 characters of scheme and space, then two hex digits per
    // token byte. The substr and the loop below rely on it.
    if (header.size() != scheme.size() + 2 * limits::sessionTokenBytes) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        // The scheme's name is compared without regard to case, as HTTP has it, while the token
        // must be lowercase hex, the form NewSession hands out.
        if (static_cast<char>(std::tolower(static_cast<unsigned char>(header[i]))) != scheme[i]) {
            return std::nullopt;
        }
    }
    const std::string token = header.substr(scheme.size());
    if (!std::all_of(token.begin(), token.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); })) {
        return std::nullopt;
    }
    // The store is asked by the token's hash, as it was given at sign-in; the present time goes
    // along so that expiry can be judged.
    return store_.SessionAccount(Sha256Hex(token), clock_());
}

ServiceResponse AccountRoutes::NewSession(const AccountData& account, unsigned status) {
    unsigned char bytes[limits::sessionTokenBytes];
    randombytes_buf(bytes, sizeof bytes);
    // Two digits per byte and one more place for the zero that sodium_bin2hex writes at the end.
    char hex[2 * limits::sessionTokenBytes + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    sodium_memzero(bytes, sizeof bytes);
    const std::string token = hex;
    sodium_memzero(hex, sizeof hex);
    const int64_t now = clock_();
    const int64_t expires = now + limits::sessionSeconds;
    // The store gets only the hash, so the token itself appears once, in this answer, and cannot
    // be shown again later. The present time and the cap on sessions per account are passed along
    // with it.
    store_.AddSession(Sha256Hex(token), account.id, expires, now, limits::maxSessionsPerAccount);
    return Json(status, json{{"token", token},
                             {"account", json{{"id", account.id}, {"name", account.name}}},
                             {"expires", IsoTime(expires)}});
}

ServiceResponse AccountRoutes::CreateAccount(const ServiceRequest& request) {
    // Asked before the body is read, so attempts that are refused later for a bad name or password
    // also pass the limiter.
    if (!accountLimiter_.Allow(ClientBucket(request.peer))) {
        return TooMany("new accounts from this address");
    }
    Credentials given;
    if (auto refusal = ReadCredentials(request.body, given)) {
        return *refusal;
    }
    const std::string* name = &given.name;
    const std::string* password = &given.password;
    const NameCheck checked = CheckAccountName(*name);
    if (!checked.problem.empty()) {
        return Refuse(400, "bad_request",
                      checked.problem + ": a name has 1 to " + std::to_string(limits::maxAccountNameLength) +
                          " characters and no control characters");
    }
    if (password->size() < limits::minPasswordBytes || password->size() > limits::maxPasswordBytes) {
        return Refuse(400, "bad_request",
                      "a password has " + std::to_string(limits::minPasswordBytes) + " to " +
                          std::to_string(limits::maxPasswordBytes) + " bytes");
    }
    const std::string key = NameKey(checked.name);
    const auto taken = [&] {
        return Refuse(409, "name_taken", "the name \"" + checked.name + "\" is taken; choose another");
    };
    // A name known taken costs no hash.
    if (store_.AccountByNameKey(key)) {
        return taken();
    }
    const std::string hash = hasher_.Hash(*password);
    const auto id = store_.CreateAccount(checked.name, key, hash, clock_());
    // Another request may have taken the name between the lookup above and this insert, and
    // hashing makes that gap longer. The store's empty answer is what finally decides, and it
    // gives the same refusal.
    if (!id) {
        return taken();
    }
    return NewSession(AccountData{*id, checked.name, hash, std::nullopt}, 201);
}

ServiceResponse AccountRoutes::SignIn(const ServiceRequest& request) {
    Credentials given;
    if (auto refusal = ReadCredentials(request.body, given)) {
        return *refusal;
    }
    const std::string* name = &given.name;
    const std::string* password = &given.password;
    // Only the upper bound is checked, to limit what is hashed; a password that is too short
    // simply fails as wrong.
    if (password->size() > limits::maxPasswordBytes) {
        return Refuse(400, "bad_request",
                      "a password has at most " + std::to_string(limits::maxPasswordBytes) + " bytes");
    }
    const NameCheck checked = CheckAccountName(*name);
    // A name that could never have been registered is not refused with its own message. It gets an
    // empty key, skips the store and ends in the same 401 as an unknown name.
    const std::string key = checked.problem.empty() ? NameKey(checked.name) : std::string();
    const std::string address = ClientBucket(request.peer);
    const int64_t now = clock_();
    // Comes before the lookup and the hasher, so a locked attempt costs neither. The same `now` is
    // used again if the attempt fails.
    if (const int64_t wait = guard_.RetryAfter(address, key, now); wait > 0) {
        return Locked(wait);
    }
    const auto account = key.empty() ? std::nullopt : store_.AccountByNameKey(key);
    bool right = false;
    if (account) {
        right = hasher_.Verify(account->passwordHash, *password);
    } else {
        // An unknown name goes through the hasher as well, and the answer below does not tell
        // whether the name or the password was wrong.
        hasher_.VerifyNothing(*password);
    }
    if (!right) {
        // A failure is noted for both the address and the name, while a success is reported for
        // the name only.
        guard_.Failed(address, key, now);
        return Refuse(401, "wrong_credentials", "the name or the password is wrong");
    }
    guard_.Succeeded(key);
    return NewSession(*account, 200);
}

ServiceResponse AccountRoutes::SignOut(const ServiceRequest& request) {
    const auto account = Bearer(request);
    if (!account) {
        return Unauthorized();
    }
    // Bearer has just accepted this header, so it is long enough and the token starts after the 7
    // characters of the scheme and its space. Only this session ends; others of the account are
    // left alone.
    store_.EndSession(Sha256Hex(request.authorization.substr(7)));
    return NoContent();
}

ServiceResponse AccountRoutes::ShowAccount(const AccountData& account) {
    return Json(200, json{{"id", account.id},
                          {"name", account.name},
                          {"weeklyPlayerId", account.weeklyPlayerId ? json(*account.weeklyPlayerId) : json(nullptr)}});
}

ServiceResponse AccountRoutes::LinkWeeklyPlayer(const ServiceRequest& request, const AccountData& account) {
    const auto body = ReadObject(request.body);
    if (!body) {
        return NotAnObject();
    }
    const std::string* playerId = TextMember(*body, "playerId");
    const std::string* secret = TextMember(*body, "usersecret");
    if (playerId == nullptr || secret == nullptr) {
        return Refuse(400, "bad_request", "\"playerId\" and \"usersecret\" must both be texts");
    }
    if (const std::string problem = CheckUserId(*playerId); !problem.empty()) {
        return Refuse(400, "bad_request", "playerId: " + problem);
    }
    const auto stored = weekly_.PlayerSecretHash(*playerId);
    // An unknown player and a wrong secret get the same answer. The secret is hashed before it is
    // compared, because the weekly store gives out only its hash.
    if (!stored || !ConstantTimeEquals(*stored, Sha256Hex(*secret))) {
        return Refuse(403, "forbidden", "the weekly player id and its secret do not match");
    }
    store_.LinkWeeklyPlayer(account.id, *playerId);
    return NoContent();
}

ServiceResponse AccountRoutes::SubmitScore(const ServiceRequest& request, const AccountData& account,
                                           const std::string& board) {
    const auto body = ReadObject(request.body);
    if (!body) {
        return NotAnObject();
    }
    const auto score = IntegerMember(*body, "score", 0, limits::maxBoardScore);
    if (!score) {
        return Refuse(400, "bad_request",
                      "\"score\" must be a whole number from 0 to " + std::to_string(limits::maxBoardScore));
    }
    // Asked after the score is checked, so a malformed request does not use up the allowance. The
    // limit counts per account, not per address.
    if (!scoreLimiter_.Allow(std::to_string(account.id))) {
        return TooMany("scores from this account");
    }
    const BoardStandingData best = store_.SubmitScore(board, account.id, *score);
    // Reports the standing the store returns, which need not be the score just sent. The rank is
    // one more than the count of higher scores: on 100, 90, 90, 80 a 90 has one above it and ranks
    // 2.
    return Json(200, json{{"board", board}, {"best", best.score}, {"rank", store_.ScoresAbove(board, best.score) + 1}});
}

ServiceResponse AccountRoutes::TopLines(const std::string& query, const std::string& board) {
    const FormParse parsed = ParseForm(query);
    const auto limit = QueryNumber(parsed.fields, "limit", 1, limits::maxBoardLimit, limits::defaultBoardLimit);
    const auto offset = QueryNumber(parsed.fields, "offset", 0, 1'000'000'000, 0);
    if (!parsed.error.empty() || !limit || !offset) {
        return Refuse(400, "bad_request",
                      "limit must be a whole number from 1 to " + std::to_string(limits::maxBoardLimit) +
                          " and offset one from 0");
    }
    const std::vector<BoardStandingData> lines = store_.Lines(board, *offset, *limit);
    // The page may start in the middle of a tie, so the rank is counted from the score and not
    // from the offset. On 100, 90, 90, 80 with offset 2 the first line is the second 90: position
    // 3, rank 2. An empty page has no line to rank, and the 0 is not used.
    const int64_t firstRank = lines.empty() ? 0 : store_.ScoresAbove(board, lines.front().score) + 1;
    return Json(200, json{{"board", board},
                          {"total", store_.BoardTotal(board)},
                          {"entries", RankedLines(lines, *offset + 1, firstRank)}});
}

ServiceResponse AccountRoutes::AroundMe(const std::string& query, const AccountData& account,
                                        const std::string& board) {
    const FormParse parsed = ParseForm(query);
    const auto span = QueryNumber(parsed.fields, "span", 0, limits::maxAroundSpan, limits::defaultAroundSpan);
    if (!parsed.error.empty() || !span) {
        return Refuse(400, "bad_request",
                      "span must be a whole number from 0 to " + std::to_string(limits::maxAroundSpan));
    }
    const int64_t total = store_.BoardTotal(board);
    const auto own = store_.Standing(board, account.id);
    // An account without a score here is no error: it gets 200 with null for rank and score, no
    // lines, and still the board's total.
    if (!own) {
        return Json(
            200,
            json{
                {"board", board}, {"total", total}, {"rank", nullptr}, {"score", nullptr}, {"entries", json::array()}});
    }
    // Counting the scores above is the costly part (it reads the index above the score): once
    // for the own score, and once more only when the first line holds a higher one.
    const int64_t rank = store_.ScoresAbove(board, own->score) + 1;
    std::vector<BoardStandingData> lines = store_.LinesBefore(board, *own, *span);
    // The place of the first line: the own place less the lines fetched before it. On 100, 90, 90,
    // 80 for the second 90 with a span of 1, the rank is 2, one tied line stands before it and one
    // line was fetched, so 2 + 1 - 1 = 2.
    const int64_t firstPosition = rank + store_.TiedBefore(board, *own) - static_cast<int64_t>(lines.size());
    // The three parts are joined in board order, before, own, after, as RankedLines needs. This
    // also means the list is never empty when its front is read below.
    lines.push_back(*own);
    for (auto& after : store_.LinesAfter(board, *own, *span)) {
        lines.push_back(std::move(after));
    }
    const int64_t firstRank =
        lines.front().score == own->score ? rank : store_.ScoresAbove(board, lines.front().score) + 1;
    return Json(200, json{{"board", board},
                          {"total", total},
                          {"rank", rank},
                          {"score", own->score},
                          {"entries", RankedLines(lines, firstPosition, firstRank)}});
}

ServiceResponse AccountRoutes::ListSavedGames(const AccountData& account) {
    json list = json::array();
    for (const SavedGameMetaData& meta : store_.SavedGames(account.id)) {
        list.push_back(MetaJson(meta));
    }
    return Json(200, json{{"savedGames", list}});
}

ServiceResponse AccountRoutes::ReadSavedGame(const std::string& query, const AccountData& account,
                                             const std::string& name) {
    const FormParse parsed = ParseForm(query);
    bool previous = false;
    if (const auto it = parsed.fields.find("version"); it != parsed.fields.end()) {
        // Without the field the current version is read; any word other than these two is refused,
        // not taken as the default.
        if (it->second != "previous" && it->second != "current") {
            return Refuse(400, "bad_request", "version must be \"current\" or \"previous\"");
        }
        previous = it->second == "previous";
    }
    if (!parsed.error.empty()) {
        return Refuse(400, "bad_request", "the query: " + parsed.error);
    }
    std::string data;
    // Fills `data` as a side result and returns the description of the version that was asked for;
    // nothing means there is no such version for this account.
    const auto meta = store_.ReadSavedGame(account.id, name, previous, data);
    if (!meta) {
        return Refuse(404, "not_found",
                      std::string(previous ? "no previous version of " : "no saved game ") + "\"" + name + "\"");
    }
    json body = MetaJson(*meta);
    body["data"] = Base64(data);
    return Json(200, body);
}

ServiceResponse AccountRoutes::ReadCover(const AccountData& account, const std::string& name) {
    auto cover = store_.SavedGameCover(account.id, name);
    if (!cover) {
        return Refuse(404, "not_found", "no cover for \"" + name + "\"");
    }
    // Sends the picture's raw bytes instead of JSON, so the headers Json would set are set here.
    // The status stays at the default of ServiceResponse.
    ServiceResponse response;
    response.contentType = "image/png";
    response.body = std::move(*cover);
    response.headers.emplace_back("Cache-Control", "no-store");
    return response;
}

ServiceResponse AccountRoutes::WriteSavedGame(const ServiceRequest& request, const AccountData& account,
                                              const std::string& name) {
    const auto body = ReadObject(request.body);
    if (!body) {
        return NotAnObject();
    }
    SavedGameWriteData write;
    write.name = name;
    // The numbers may go up to 2^53 - 1, so that a client which keeps numbers as doubles reads
    // back exactly what it sent.
    const auto base = IntegerMember(*body, "baseVersion", 0, maxJsonInteger);
    const auto progress = IntegerMember(*body, "progress", 0, maxJsonInteger);
    const auto played = IntegerMember(*body, "playedTimeMs", 0, maxJsonInteger);
    const std::string* description = TextMember(*body, "description");
    const std::string* data = TextMember(*body, "data");
    if (!base || !progress || !played || description == nullptr || data == nullptr) {
        return Refuse(400, "bad_request",
                      "a saved game needs \"baseVersion\", \"progress\" and \"playedTimeMs\" as whole numbers from 0, "
                      "\"description\" as a text and \"data\" as base64");
    }
    if (description->size() > limits::maxSavedGameDescriptionBytes) {
        return Refuse(413, "too_large",
                      "the description has more than " + std::to_string(limits::maxSavedGameDescriptionBytes) +
                          " bytes");
    }
    if (auto refusal = Decode(*data, limits::maxSavedGameBytes, "data", write.data)) {
        return *refusal;
    }
    const auto cover = body->find("cover");
    // A missing cover and a null one are treated alike: `write.cover` is left untouched.
    if (cover != body->end() && !cover->is_null()) {
        if (!cover->is_string()) {
            return Refuse(400, "bad_request", "\"cover\" must be a PNG picture in base64");
        }
        if (auto refusal = Decode(cover->get_ref<const std::string&>(), limits::maxCoverBytes, "cover", write.cover)) {
            return *refusal;
        }
        // A cover that decodes to no bytes passes without the picture check; anything else must
        // look like a PNG, since ReadCover later sends it out as image/png.
        if (!write.cover.empty() && !LooksLikePng(write.cover)) {
            return Refuse(415, "unsupported", "the cover must be a PNG picture");
        }
    }
    write.baseVersion = *base;
    write.description = *description;
    write.progress = *progress;
    write.playedTimeMs = *played;
    write.modified = clock_();
    // A base version of 0 means the client knows of no stored version, so only then is the number
    // of games counted. An account at its limit can still write newer versions of the games it
    // has.
    if (write.baseVersion == 0 && static_cast<int>(store_.SavedGames(account.id).size()) >= options_.maxSavedGames) {
        return Refuse(403, "forbidden",
                      "an account keeps at most " + std::to_string(options_.maxSavedGames) + " saved games");
    }
    const SavedGameWriteOutcome outcome = store_.WriteSavedGame(account.id, write);
    if (!outcome.written) {
        // The write is refused when its base version does not fit what is stored. If the client
        // sends base 3 while the store is at 5, the answer names both and carries the stored
        // game's description; with nothing stored it says version 0 and null.
        const int64_t stored = outcome.current ? outcome.current->version : 0;
        return Json(409, json{{"error", "conflict"},
                              {"message", "the saved game is at version " + std::to_string(stored) + ", not " +
                                              std::to_string(write.baseVersion) + "; nothing was stored"},
                              {"current", outcome.current ? MetaJson(*outcome.current) : json(nullptr)}});
    }
    // The store must fill in `current` whenever it reports a write as done, as it is read here
    // without a test. It gives the client the version to send as its next base.
    return Json(200, MetaJson(*outcome.current));
}

} // namespace tessmoor::server
