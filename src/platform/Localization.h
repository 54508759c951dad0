#pragma once
// The localisation facility: the text of a term in the current language.
//
// Each language has a file under the assets' i18n folder, named after the language
// ("English.json", "German.json"), and each screen or feature may add its own file of the
// same name in a sub-folder ("i18n/tutorial/German.json"), so that one feature's texts stay
// together. A file is an object with the language's name and its terms, each term a key
// and its text a string; a term given by two files of one language is an error. Translators
// edit these files; a term a language lacks shows the term itself, so a gap is seen, never
// a crash.
#include "platform/Result.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tessmoor {

class Localization {
public:
    static constexpr const char* kLanguages[] = {"English", "German"};

    // Reads every language's file; an error names the file and what is wrong in it, and
    // leaves the texts loaded before unchanged.
    static Result<bool> Load();
    // Reads one language's terms from a file's text; `source` names it in errors.
    static Result<std::map<std::string, std::string>> Parse(std::string_view json, const std::string& source);

    static std::string Get(std::string_view term);
    static bool Has(std::string_view term);
    // False for a language that is not loaded; the current language stays then.
    static bool SetCurrentLanguage(std::string_view language);
    static const std::string& CurrentLanguage();
    // Counts every change of what Get answers (a language switch, texts loaded or replaced):
    // a text that remembers the count it was built at knows when to build itself again.
    static std::uint64_t Revision();
    // Called at every change of the revision, once for each listener added.
    static void AddRevisionListener(void (*listener)());
    // The language a system locale such as "de_DE.UTF-8" speaks; English for any other.
    static std::string LanguageForLocale(std::string_view locale);

    // Every term looked up since the start (or the last clear): the term-coverage test checks
    // that each one has a text in every language.
    static const std::set<std::string, std::less<>>& RequestedTerms();
    static void ClearRequestedTerms();

    // The terms of a language, for tests and tools.
    static const std::map<std::string, std::string>* Terms(std::string_view language);
    // Replaces a language's terms (tests).
    static void SetTerms(const std::string& language, std::map<std::string, std::string> terms);
};

} // namespace tessmoor
