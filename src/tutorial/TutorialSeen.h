#pragma once
// The stored flag that the tutorial has been shown, set from outside a game: the headless
// tools and the tests that want a normal game from a fresh store start with it.
#include "platform/Result.h"

namespace tessmoor {

class PreferenceStore;

// Sets hasShownTutorialIntroduction in the player data of the store and saves the store,
// keeping every other record as it is; a store without player data gets that of a new
// player with the flag set.
[[nodiscard]] Result<void> StoreTutorialAsShown(PreferenceStore& store);

// Whether the store's player data says the tutorial has been shown; false when it cannot be read.
bool IsTutorialStoredAsShown(const PreferenceStore& store);

} // namespace tessmoor
