/*
 * Keeps the texts of the loaded languages in one shared state and answers lookups from it, giving
 * back the term itself where no text is found. Load reads the files through Assets, checks each
 * with Parse and replaces the whole set once all have passed. Changes of the texts or the current
 * language end in NextRevision, which counts up and calls the listeners. Before a first Load or
 * SetTerms no language is there, so SetCurrentLanguage refuses.
 */
#include "platform/Localization.h"

#include "platform/Assets.h"

#include <nlohmann/json.hpp>

namespace tessmoor {
namespace {

struct State {
    std::map<std::string, std::map<std::string, std::string>, std::less<>> languages;
    std::string current = "English";
    std::uint64_t revision = 1;
};

State& Texts() {
    static State state;
    return state;
}

std::vector<void (*)()>& RevisionListeners() {
    static std::vector<void (*)()> listeners;
    return listeners;
}

// The count goes up before the listeners run, so a listener that reads Revision or calls Get sees
// the new state. A listener must not add another one: the vector could move under the loop.
void NextRevision() {
    ++Texts().revision;
    for (void (*listener)() : RevisionListeners())
        listener();
}

} // namespace

Result<std::map<std::string, std::string>> Localization::Parse(std::string_view json,
                                                               const std::string& source) {
    // The false turns exceptions off: broken text gives a discarded value instead.
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded())
        return Error{source + ": not valid JSON"};
    if (!doc.is_object() || !doc.contains("terms"))
        return Error{source + ": missing member \"terms\""};
    const nlohmann::json& terms = doc["terms"];
    if (!terms.is_object())
        return Error{source + ": \"terms\" is not an object"};
    std::map<std::string, std::string> out;
    for (auto it = terms.begin(); it != terms.end(); ++it) {
        if (!it.value().is_string())
            return Error{source + ": the text of term \"" + it.key() + "\" is not a string"};
        out.emplace(it.key(), it.value().get<std::string>());
    }
    return out;
}

Result<bool> Localization::Load() {
    std::map<std::string, std::map<std::string, std::string>, std::less<>> loaded;
    // The empty folder stands for the main file, i18n/German.json; a sub-folder tutorial adds
    // i18n/tutorial/German.json, which may be absent.
    std::vector<std::string> folders{""};
    for (const std::string& sub : Assets::SubFolders("i18n"))
        folders.push_back(sub + "/");
    for (const char* language : kLanguages) {
        auto& into = loaded[language];
        // Which file gave each term, to name both files of a term given twice.
        std::map<std::string, std::string> from;
        for (const std::string& folder : folders) {
            const std::string path = "i18n/" + folder + language + ".json";
            const bool required = folder.empty();
            if (!required && !Assets::Exists(path))
                continue;
            Result<std::string> text = Assets::ReadText(path);
            if (!text)
                return Error{text.error()};
            const std::string source = Assets::Root() + "/" + path;
            auto terms = Parse(text.value(), source);
            if (!terms)
                return Error{terms.error()};
            for (auto& [term, value] : terms.value()) {
                // Checked by hand, as emplace would quietly keep the first text and drop the
                // second.
                if (auto earlier = from.find(term); earlier != from.end())
                    return Error{source + ": term \"" + term + "\" is also given by " + earlier->second};
                from.emplace(term, source);
                into.emplace(term, std::move(value));
            }
        }
    }
    // The shared state is untouched until here, so an early return above leaves the old texts in
    // use. Terms put in by SetTerms go with the old set.
    Texts().languages = std::move(loaded);
    NextRevision();
    return true;
}

static std::set<std::string, std::less<>>& Asked() {
    static std::set<std::string, std::less<>> asked;
    return asked;
}

const std::set<std::string, std::less<>>& Localization::RequestedTerms() {
    return Asked();
}

void Localization::ClearRequestedTerms() {
    Asked().clear();
}

std::string Localization::Get(std::string_view term) {
    if (auto& asked = Asked(); asked.find(term) == asked.end())
        asked.emplace(term);
    const State& s = Texts();
    if (auto lang = s.languages.find(s.current); lang != s.languages.end())
        if (auto it = lang->second.find(std::string(term)); it != lang->second.end())
            return it->second;
    return std::string(term);
}

// Unlike Get, this does not record the term as requested.
bool Localization::Has(std::string_view term) {
    const State& s = Texts();
    auto lang = s.languages.find(s.current);
    return lang != s.languages.end() && lang->second.count(std::string(term)) > 0;
}

bool Localization::SetCurrentLanguage(std::string_view language) {
    State& s = Texts();
    if (s.languages.find(language) == s.languages.end())
        return false;
    // Choosing the current language again succeeds without a new revision, so texts are not
    // rebuilt for nothing.
    if (s.current != language) {
        s.current = std::string(language);
        NextRevision();
    }
    return true;
}

const std::string& Localization::CurrentLanguage() {
    return Texts().current;
}

std::uint64_t Localization::Revision() {
    return Texts().revision;
}

void Localization::AddRevisionListener(void (*listener)()) {
    RevisionListeners().push_back(listener);
}

std::string Localization::LanguageForLocale(std::string_view locale) {
    return locale.starts_with("de") ? "German" : "English";
}

// Null for a language that is not loaded. The pointer lasts until a Load succeeds and replaces the
// maps; SetTerms for the same language changes the map it points to.
const std::map<std::string, std::string>* Localization::Terms(std::string_view language) {
    const State& s = Texts();
    auto it = s.languages.find(language);
    return it == s.languages.end() ? nullptr : &it->second;
}

void Localization::SetTerms(const std::string& language, std::map<std::string, std::string> terms) {
    Texts().languages[language] = std::move(terms);
    NextRevision();
}

} // namespace tessmoor
