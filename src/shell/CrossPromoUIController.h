#pragma once
// The cross-promotion panel, "CrossPromoUI": the maker's other games as the web service
// lists them ("/CrossPromo/CrossPromoGameDataJson.txt", fetched each time the panel opens),
// and links to the newsletter page (the service's "/newsletter/") and to the players' chat.
// The panel slides down from above the screen and back up when it closes.
//
// A list that cannot be fetched or read shows no entries, only a note, and is logged; the
// panel and the menu behind it never wait for it. Entries fill in as the list and then
// each icon arrive; a panel closed before that leaves nothing behind.
#include "platform/Component.h"
#include "shell/CrossPromoGameData.h"

#include <string>
#include <vector>

namespace tessmoor {

class Node;

class CrossPromoUIController : public Component {
public:
    static constexpr const char* kPanelName = "CrossPromoUI";
    static constexpr const char* kListPath = "/CrossPromo/CrossPromoGameDataJson.txt";
    static constexpr float kEntryHeight = 310;
    // A list download that has not ended by then is given up.
    static constexpr float kDownloadSeconds = 10;

    Node* canvas = nullptr;
    Node* topOverlay = nullptr;
    Node* bottomBg = nullptr;
    Node* topBg = nullptr;
    Node* border = nullptr;
    std::vector<Node*> divider;
    std::vector<Node*> texts;
    Node* scrollUI = nullptr;   // the list's area; its child "content" holds the entries
    Node* emptyNote = nullptr;  // shown while there is nothing to list
    Node* chatButton = nullptr; // only with a chat address
    CrossPromoGameInfo crossPromoGameInfo;

    // The players' chat invitation; empty hides its button. Set from the app's configuration.
    static void SetChatInviteAddress(std::string url);
    static const std::string& ChatInviteAddress();

    static CrossPromoUIController& Build(Node& parent);

    void Display();
    void Close();
    void MoveToLayer(int layer);
    void Newsletter();
    void Discord();

    // Entries shown, in the list's order.
    std::size_t EntryCount() const;

private:
    Co CoDisplay();
    Co CoDownloadList();
    Co CoClose();
    void ShowList(const std::string& text);
    float ParkedY() const;
    bool closing_ = false;
};

} // namespace tessmoor
