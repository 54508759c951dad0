/*
 * Keeps typed preferences in memory, loads them from one JSON file and writes them back whole on
 * Save. Beside values_, quoted_ holds ready JSON forms of some strings, and later_ the makers of
 * strings not yet made, whose keys meanwhile have an empty string in values_. Setting or deleting
 * a key goes through Forget first, so that no side entry outlives its value. Open prepares the
 * folder and loads the file, Save serialises and replaces it, and Preferences holds the store the
 * app uses.
 */
#include "platform/PreferenceStore.h"

#include "platform/JsonText.h"
#include "platform/Log.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tessmoor {
namespace fs = std::filesystem;

namespace {

std::string ErrnoText(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// One write may take fewer bytes than asked: if it takes 4 of 10, the next round offers the last
// 6. A call interrupted by a signal is repeated.
Result<void> WriteAll(int fd, std::string_view bytes, const std::string& path) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Error{ErrnoText("cannot write", path)};
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

Result<void> SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Error{ErrnoText("cannot open the folder", folder)};
    const int rc = ::fsync(fd);
    // The text is built before close, which may set errno itself.
    const std::string error = rc != 0 ? ErrnoText("cannot flush the folder", folder) : std::string();
    ::close(fd);
    if (rc != 0)
        return Error{error};
    return {};
}

// A name beside path for content that is kept but no longer used: "preferences.json.<why>-<time>".
std::string AsideName(const std::string& path, const char* why) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &local);
    std::string name = path + "." + why + "-" + stamp;
    // Two in the same second keep both.
    for (int n = 1; fs::exists(name); ++n)
        name = path + "." + why + "-" + stamp + "-" + std::to_string(n);
    return name;
}

// WriteFileAtomically puts this after the path, and Open finds leftovers by it, so both must use
// the same mark.
constexpr const char* kTempMark = ".tmp-";

} // namespace

std::string PreferenceStore::GetString(std::string_view key, std::string_view fallback) const {
    MakeOne(key);
    const auto it = values_.find(key);
    if (it == values_.end() || !std::holds_alternative<std::string>(it->second))
        return std::string(fallback);
    return std::get<std::string>(it->second);
}

// A value to be made later is a string: GetBool and GetFloat give their fallback for it
// without making it.
bool PreferenceStore::GetBool(std::string_view key, bool fallback) const {
    const auto it = values_.find(key);
    if (it == values_.end() || !std::holds_alternative<bool>(it->second))
        return fallback;
    return std::get<bool>(it->second);
}

float PreferenceStore::GetFloat(std::string_view key, float fallback) const {
    const auto it = values_.find(key);
    if (it == values_.end() || !std::holds_alternative<float>(it->second))
        return fallback;
    return std::get<float>(it->second);
}

const std::map<std::string, PreferenceStore::Value, std::less<>>& PreferenceStore::Values() const {
    MakeAll();
    return values_;
}

void PreferenceStore::Forget(std::string_view key) {
    if (const auto it = quoted_.find(key); it != quoted_.end())
        quoted_.erase(it);
    if (const auto it = later_.find(key); it != later_.end())
        later_.erase(it);
}

void PreferenceStore::MakeOne(std::string_view key) const {
    const auto it = later_.find(key);
    if (it == later_.end())
        return;
    // Out of the list before it runs: a maker that reads the store meets the value as made.
    std::function<std::string()> make = std::move(it->second);
    later_.erase(it);
    values_.insert_or_assign(std::string(key), Value{make()});
}

void PreferenceStore::MakeAll() const {
    // The key is copied because MakeOne erases the entry it comes from. Starting from begin() each
    // time also picks up values that a maker itself sets to be made later.
    while (!later_.empty())
        MakeOne(std::string(later_.begin()->first));
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    Forget(key);
    values_.insert_or_assign(std::string(key), Value{std::string(value)});
}
// The plain SetString comes first, because its Forget would drop the quoted form. That form is
// written as given and so needs its own quotation marks: the value a"b comes with "a\"b".
void PreferenceStore::SetString(std::string_view key, std::string_view value, std::string quoted) {
    SetString(key, value);
    quoted_.insert_or_assign(std::string(key), std::move(quoted));
}
void PreferenceStore::SetStringLater(std::string_view key, std::function<std::string()> make) {
    Forget(key);
    values_.insert_or_assign(std::string(key), Value{std::string()});
    later_.insert_or_assign(std::string(key), std::move(make));
}
void PreferenceStore::SetBool(std::string_view key, bool value) {
    Forget(key);
    values_.insert_or_assign(std::string(key), Value{value});
}
void PreferenceStore::SetFloat(std::string_view key, float value) {
    Forget(key);
    values_.insert_or_assign(std::string(key), Value{value});
}
const std::string* PreferenceStore::QuotedForm(std::string_view key) const {
    const auto it = quoted_.find(key);
    return it == quoted_.end() ? nullptr : &it->second;
}
bool PreferenceStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}
void PreferenceStore::DeleteKey(std::string_view key) {
    Forget(key);
    if (const auto it = values_.find(key); it != values_.end())
        values_.erase(it);
}

Result<std::unique_ptr<FilePreferenceStore>> FilePreferenceStore::Open(const std::string& folder) {
    if (folder.empty())
        return Error{"the data folder is empty"};
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec))
        return Error{"cannot make the data folder " + folder + ": " + (ec ? ec.message() : "not a folder")};
    // Asked here so that an unusable folder shows at opening and not at the first Save; making
    // files in a folder needs both write and search permission.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return Error{ErrnoText("cannot write into the data folder", folder)};
    std::unique_ptr<FilePreferenceStore> store(
        new FilePreferenceStore((fs::path(folder) / kFileName).string()));
    // Temporary files of a save that was cut off hold nothing the store needs.
    const std::string tempPrefix = std::string(kFileName) + kTempMark;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().filename().string().rfind(tempPrefix, 0) == 0)
            fs::remove(entry.path(), ec);
    store->LoadFile();
    return store;
}

// With no file, or one that had to be moved aside, values_ stays empty and Open still succeeds;
// the log tells of the second case.
void FilePreferenceStore::LoadFile() {
    std::error_code ec;
    if (!fs::exists(path_, ec))
        return;
    const auto moveAside = [this](const std::string& why) {
        const std::string aside = AsideName(path_, "unreadable");
        std::error_code renameError;
        fs::rename(path_, aside, renameError);
        Log::Error("The preference store " + path_ + " cannot be read (" + why + "); it was moved to " +
                   aside + (renameError ? " but the move failed: " + renameError.message() : std::string()) +
                   ", and the game starts from defaults.");
    };
    const auto size = fs::file_size(path_, ec);
    if (ec) {
        moveAside(ec.message());
        return;
    }
    if (size > kMaxFileBytes) {
        moveAside("it is " + std::to_string(size) + " bytes long, more than " +
                  std::to_string(kMaxFileBytes));
        return;
    }
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) {
        moveAside("a read error");
        return;
    }
    Result<nlohmann::json> parsed = ParseJson(text.str(), JsonLimits{kMaxFileBytes, 4});
    if (!parsed) {
        moveAside(parsed.error());
        return;
    }
    const nlohmann::json& doc = parsed.value();
    if (!doc.is_object()) {
        moveAside("it does not hold a JSON object");
        return;
    }
    std::string skipped;
    // Numbers are kept as float, so large whole numbers may be rounded: 16777217 reads as
    // 16777216.
    for (const auto& [key, value] : doc.items()) {
        if (value.is_string())
            values_.emplace(key, Value{value.get<std::string>()});
        else if (value.is_boolean())
            values_.emplace(key, Value{value.get<bool>()});
        else if (value.is_number())
            values_.emplace(key, Value{value.get<float>()});
        else
            skipped += (skipped.empty() ? "" : ", ") + key;
    }
    // Copied, not moved: the file stays in use, but the next Save writes just the members held in
    // values_ and so drops the skipped ones.
    if (!skipped.empty()) {
        const std::string aside = AsideName(path_, "partly-unreadable");
        std::error_code copyError;
        fs::copy_file(path_, aside, copyError);
        Log::Error("The preference store " + path_ + " has members of no known type (" + skipped +
                   "); the others are used, and the whole file was copied to " + aside +
                   (copyError ? " but the copy failed: " + copyError.message() : std::string()) + ".");
    }
}

std::string FilePreferenceStore::Serialise() const {
    return SerialiseInto({});
}

// Pending makers run first, so that no empty placeholder reaches the text. Members come out sorted
// by key, whatever order they were set in.
std::string FilePreferenceStore::SerialiseInto(std::string buffer) const {
    MakeAll();
    JsonWriter out(std::move(buffer));
    out.BeginObject();
    for (const auto& [key, value] : values_) {
        out.Key(key);
        // Asked first, since a value with a quoted form is also a string and would otherwise be
        // escaped again.
        if (const std::string* quoted = QuotedForm(key))
            out.RawValue(*quoted);
        else if (const auto* text = std::get_if<std::string>(&value))
            out.String(*text);
        else if (const auto* flag = std::get_if<bool>(&value))
            out.Bool(*flag);
        else
            out.Float(std::get<float>(value));
    }
    out.EndObject();
    return out.Take();
}

Result<void> FilePreferenceStore::Save() {
    written_ = SerialiseInto(std::move(written_));
    return WriteFileAtomically(path_, written_);
}

// Each step runs only while the earlier ones succeeded, and the first error is the one returned.
// The temporary file sits beside the target because a rename is atomic only within one file
// system: for /data/preferences.json in process 42 it is /data/preferences.json.tmp-42.
Result<void> WriteFileAtomically(const std::string& path, std::string_view bytes) {
    const fs::path target(path);
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");
    const std::string temp = path + kTempMark + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return Error{ErrnoText("cannot create", temp)};
    Result<void> written = WriteAll(fd, bytes, temp);
    // Flushed before the rename; otherwise a power loss could leave path naming content that had
    // not reached the disk.
    if (written && ::fsync(fd) != 0)
        written = Error{ErrnoText("cannot flush", temp)};
    // close stands first in the condition so that the descriptor is released even after a failure;
    // its own error counts just when nothing failed before.
    if (::close(fd) != 0 && written)
        written = Error{ErrnoText("cannot close", temp)};
    if (written && ::rename(temp.c_str(), path.c_str()) != 0)
        written = Error{ErrnoText("cannot rename the new content over", path)};
    if (!written) {
        ::unlink(temp.c_str());
        return written;
    }
    // By now path holds the new content, so an error from here means that the rename may not be
    // durable, not that the old content is back.
    return SyncFolder(folder);
}

// Testing the first character also turns away an empty variable. With XDG_DATA_HOME "data" and
// HOME "/home/u" the result is "/home/u/.local/share/tessmoor". Nothing is created here; Open does
// that.
Result<std::string> DefaultDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are to be ignored, as the base directory rules say.
    if (xdg && *xdg == '/')
        return (fs::path(xdg) / "tessmoor").string();
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return (fs::path(home) / ".local" / "share" / "tessmoor").string();
    return Error{"neither XDG_DATA_HOME nor HOME names a folder for the player's data"};
}

// The new store is installed last, so when no folder is found or opening fails, the current one
// stays in use. Its values are not carried over to the new store.
Result<void> UsePreferenceFolder(const std::string& folder) {
    std::string chosen = folder;
    if (chosen.empty()) {
        Result<std::string> fallback = DefaultDataFolder();
        if (!fallback)
            return Error{fallback.error()};
        chosen = fallback.value();
    }
    Result<std::unique_ptr<FilePreferenceStore>> store = FilePreferenceStore::Open(chosen);
    if (!store)
        return Error{store.error()};
    Preferences::Use(std::move(store).value());
    return {};
}

namespace {
// Built at the first call, so the app has a working store before one is installed, even during
// static initialisation.
std::unique_ptr<PreferenceStore>& AppStore() {
    static std::unique_ptr<PreferenceStore> store = std::make_unique<MemoryPreferenceStore>();
    return store;
}
} // namespace

PreferenceStore& Preferences::Get() {
    return *AppStore();
}

// Destroys the previous store: references from an earlier Get must not be used afterwards, and
// values not yet saved go with it.
void Preferences::Use(std::unique_ptr<PreferenceStore> store) {
    AppStore() = store ? std::move(store) : std::make_unique<MemoryPreferenceStore>();
}

} // namespace tessmoor
