#pragma once
// The ranked list of a weekly board as both weekly screens show it: the lines of the first
// 100 ranks a page at a time, with page buttons, and the player's own line apart, also when
// it is beyond the list. Entries whose games the service confirmed by playing them again
// carry a mark, which a line under the list explains.
#include "platform/Component.h"
#include "weekly/WeeklyLeaderboard.h"

#include <array>
#include <vector>

namespace tessmoor {

class Node;

// One line of a board.
class WeeklyChallengeLeaderboardItemController : public Component {
public:
    Node* rankText = nullptr;
    Node* scoreText = nullptr;
    Node* usernameText = nullptr;
    std::array<Node*, 6> dayTexts{};
    // Shown on an entry the service confirmed by playing the game again.
    Node* checkedMark = nullptr;
    // The object holding the day texts.
    Node* weeklyResults = nullptr;

    static WeeklyChallengeLeaderboardItemController& Build(Node& parent, const std::string& name, int layer);
    // Fills the line; an end-of-week line shows the six day scores under the name.
    void Show(const RankedLine& line, bool isEndOfWeekLeaderboard, bool own);
};

class WeeklyRankedListController : public Component {
public:
    // The list's place: lines go down from `top`; the page row and the own line below them.
    static WeeklyRankedListController& Build(Node& parent, float top, int linesPerPage, int layer);

    // Shows `entries` ranked; the lines point into the list's own copy.
    void Show(std::vector<WeeklyChallengeHighscoreData> entries, const std::string& userID,
              bool isEndOfWeekLeaderboard);
    void ShowPage(int page);
    int Page() const { return page_; }
    int PageCount() const;
    const std::vector<WeeklyChallengeLeaderboardItemController*>& Lines() const { return lines_; }
    // The own line, shown only when the player has an entry.
    WeeklyChallengeLeaderboardItemController* playerResultItem = nullptr;
    bool HasOwnLine() const { return hasOwnLine_; }
    // Explains the mark of confirmed entries; shown while a line carries it.
    Node* checkedLegend = nullptr;

private:
    std::vector<WeeklyChallengeHighscoreData> entries_;
    std::vector<WeeklyChallengeLeaderboardItemController*> lines_;
    Node* pageText = nullptr;
    Node* pageButtons = nullptr;
    float top_ = 0;
    int linesPerPage_ = 10;
    int layer_ = 0;
    int page_ = 0;
    bool hasOwnLine_ = false;
};

} // namespace tessmoor
