#pragma once
// The languages the game speaks, in the order of the language menu's slider. The current one
// is stored by name under "language" and handed to the localisation by name.
#include <optional>
#include <string>
#include <string_view>

namespace tessmoor {

enum class Languages { English = 0, German = 1 };
inline constexpr int kLanguageCount = 2;

std::string_view ToString(Languages language);
std::optional<Languages> LanguageFromName(std::string_view name);
// The language of a slider index; a fraction is cut off, anything outside the list is English.
Languages LanguageFromIndex(float index);

// The stored language: a name that is not one of ours is logged and read as English.
Languages StoredLanguage();
// Stores the language, saves the store and makes it the current one of every text shown.
void ApplyLanguage(Languages language);

} // namespace tessmoor
