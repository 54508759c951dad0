#pragma once
// One game of the cross-promotion list: its icon, name and text, and the store page it
// opens when pressed. The icon is downloaded once and kept on disk in the player's data
// folder ("promo-icons"), so the next opening shows it at once; a download that fails or
// brings something that is not a PNG or JPEG picture leaves the blank icon and is logged.
#include "platform/Component.h"
#include "platform/Math.h"
#include "shell/CrossPromoGameData.h"

#include <string>

namespace tessmoor {

class Node;

class CrossPromoGameListItemController : public Component {
public:
    static constexpr float kIconSize = 220;
    // Larger downloads are not taken as an icon.
    static constexpr std::size_t kMaxIconBytes = 2u * 1024u * 1024u;
    // A download that has not ended by then is given up.
    static constexpr float kDownloadSeconds = 10;

    Node* gameNameText = nullptr;
    Node* gameDescText = nullptr;
    Node* gameIcon = nullptr;
    CrossPromoGameData gameData;

    // Makes an entry of `width` under `parent`; Setup fills it.
    static CrossPromoGameListItemController& Build(Node& parent, Vec3 position, float width, int layer);

    void Setup(const CrossPromoGameData& gD);
    void OpenGame();

    // The icon's address as a web address: an absolute http(s) one as it stands, a path
    // from the root ("/CrossPromo/...") on the web service; empty for anything else.
    static std::string IconAddress(const std::string& gameIconURL);
    // The folder icons are kept in; empty where the player's data has no folder (headless).
    static std::string CacheFolder();
    // The file the icon of a list's address is kept in, within `folder`.
    static std::string CacheFile(const std::string& folder, const std::string& address);

private:
    Co CoLoadIcon(std::string address);
    // Shows a picture file as the icon.
    void ShowIcon(const std::string& path);
};

} // namespace tessmoor
