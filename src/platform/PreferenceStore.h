#pragma once
// The key-value preference store: typed values (text, booleans, floats) under text keys, kept
// in memory and written out only by an explicit Save.
//
// A value is read with the caller's fallback when the key is absent or holds another type.
// The app uses one store, reached through Preferences; until a file store is installed the app
// runs on an in-memory one, which is what tests and the headless tools use unless they ask for
// a data folder.
#include "platform/Result.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace tessmoor {

class PreferenceStore {
public:
    using Value = std::variant<std::string, bool, float>;

    virtual ~PreferenceStore() = default;

    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    bool GetBool(std::string_view key, bool fallback = false) const;
    float GetFloat(std::string_view key, float fallback = 0) const;
    void SetString(std::string_view key, std::string_view value);
    // SetString with the value also given as the JSON string it reads as (see AppendEscaped),
    // from a caller that had most of that form at hand: a store that writes its values as text
    // writes this form as it stands instead of escaping the value again.
    void SetString(std::string_view key, std::string_view value, std::string quoted);
    // A string value made only when it is read: `make` runs once, at the first read of the key
    // or of all values, and its text is kept from then on; setting or deleting the key first
    // drops it unmade. A store that writes nothing out is read back seldom, so a caller with a
    // costly text to make gives it this way and pays only when it is read.
    void SetStringLater(std::string_view key, std::function<std::string()> make);
    // Whether the store writes its values out as text, and so has a use for quoted forms.
    virtual bool WritesText() const { return false; }
    void SetBool(std::string_view key, bool value);
    void SetFloat(std::string_view key, float value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);

    // Makes the values durable; an in-memory store has nothing to do.
    [[nodiscard]] virtual Result<void> Save() { return {}; }

    const std::map<std::string, Value, std::less<>>& Values() const;

protected:
    // The JSON string form given for a string value, until the value changes.
    const std::string* QuotedForm(std::string_view key) const;
    // Makes every value given to be made later.
    void MakeAll() const;

    // Mutable: a value given to be made later is made by the first read.
    mutable std::map<std::string, Value, std::less<>> values_;

private:
    void Forget(std::string_view key);
    void MakeOne(std::string_view key) const;
    std::map<std::string, std::string, std::less<>> quoted_;
    mutable std::map<std::string, std::function<std::string()>, std::less<>> later_;
};

// The store of a test or a tool that keeps nothing.
class MemoryPreferenceStore : public PreferenceStore {};

// The store as one file, "preferences.json" in its folder: a JSON object whose members are the
// keys, with string, boolean or number values. Save writes the whole file atomically and
// durably (see WriteFileAtomically), so a crash leaves the last saved content or the one
// before, never a mix.
class FilePreferenceStore : public PreferenceStore {
public:
    static constexpr const char* kFileName = "preferences.json";
    // A store file larger than this is not read.
    static constexpr std::size_t kMaxFileBytes = 32u * 1024u * 1024u;

    // Opens the store in folder (made when missing). A file that cannot be read, or holds
    // something else than an object of such values, is moved aside under a name that says so
    // and the store starts empty; a file with some unreadable members keeps the rest and a copy
    // of the whole file is put aside. Both are logged. An error only when the folder cannot be
    // made or used.
    static Result<std::unique_ptr<FilePreferenceStore>> Open(const std::string& folder);

    Result<void> Save() override;
    bool WritesText() const override { return true; }

    const std::string& Path() const { return path_; }
    // The serialised form of the values, as Save writes it.
    std::string Serialise() const;

private:
    explicit FilePreferenceStore(std::string path) : path_(std::move(path)) {}
    std::string SerialiseInto(std::string buffer) const;
    void LoadFile();
    std::string path_;
    // The last text written, kept for its memory.
    std::string written_;
};

// Writes bytes to path so that path holds either its old content or all of bytes, even across a
// crash or a power loss: a temporary file in the same folder, flushed to disk, renamed over
// path, and the folder flushed so that the rename itself is durable.
[[nodiscard]] Result<void> WriteFileAtomically(const std::string& path, std::string_view bytes);

// The folder of the player's data: $XDG_DATA_HOME/tessmoor when that is an absolute path,
// otherwise ~/.local/share/tessmoor. An error when neither can be known.
Result<std::string> DefaultDataFolder();

// Opens the file store in folder (the default data folder when empty) and makes it the app's.
[[nodiscard]] Result<void> UsePreferenceFolder(const std::string& folder);

// The app's store.
class Preferences {
public:
    static PreferenceStore& Get();
    // Installs store as the app's store; null goes back to a fresh in-memory store.
    static void Use(std::unique_ptr<PreferenceStore> store);
};

} // namespace tessmoor
