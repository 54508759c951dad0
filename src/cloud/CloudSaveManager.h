#pragma once
// The cloud copy of the player's data as the game sees it. No cloud store is reachable from
// the desktop yet, so a save request is logged and nothing else happens.
namespace tessmoor {

class CloudSaveManager {
public:
    // Saves the player's data to the cloud when it holds more progress than the cloud's copy.
    static void SaveCurrentSaveWithProgressCheck();
};

} // namespace tessmoor
