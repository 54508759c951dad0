#pragma once
// The keys of the preference store, with their types and values when absent:
//   persistenData        text  ""     the envelope of the player's records
//   gameMode             text  ""     the mode of the next game: "normal", "weekly" or "chaos"
//   language             text  ""     "English" or "German"
//   setup                bool  false  the first start-up is done
//   soundVolume          float 0      0 to 1
//   musicVolume          float 0      0 to 1
//   energySave           bool  false  30 frames per second instead of 60
//   authBefore           bool  false  the player has signed in to the games service before
//   autoConnectDisabled  bool  false  no automatic sign-in
//   version              text  ""     copied into the cloud save
//   fullScreen           bool  false  the desktop window fills the screen
// Text of the player's records that could not be read is kept under the envelope's key with
// ".unreadable." and the member's name after it, so that nothing stored is lost unseen.
namespace tessmoor::prefs {

inline constexpr const char* persistenData = "persistenData";
inline constexpr const char* gameMode = "gameMode";
inline constexpr const char* language = "language";
inline constexpr const char* setup = "setup";
inline constexpr const char* soundVolume = "soundVolume";
inline constexpr const char* musicVolume = "musicVolume";
inline constexpr const char* energySave = "energySave";
inline constexpr const char* authBefore = "authBefore";
inline constexpr const char* autoConnectDisabled = "autoConnectDisabled";
inline constexpr const char* version = "version";
inline constexpr const char* fullScreen = "fullScreen";

} // namespace tessmoor::prefs
