/*
 * Draws a ranked leaderboard as rows split into pages, with the player's own line kept apart below
 * them. Show takes over the entries, has them ranked, builds one row per ranked line and opens the
 * page that holds the own line. Paging creates nothing: ShowPage switches rows on and off and puts
 * them in their slots. The ranking points into entries_, so the entries have to be in place before
 * it is made. The own line's row is built once and filled again by each Show that finds an own
 * entry.
 */
#include "weekly/WeeklyRankedListController.h"

#include "platform/Localization.h"
#include "platform/Node.h"
#include "ui/LocalizedText.h"
#include "ui/Widgets.h"
#include "weekly/WeeklyScreenLook.h"

#include <algorithm>

namespace tessmoor {

namespace look = weeklylook;

namespace {
// Distance from one row to the next; the row panels are 10 less, which leaves the gap between
// them.
constexpr float kLineHeight = 96;
} // namespace

WeeklyChallengeLeaderboardItemController& WeeklyChallengeLeaderboardItemController::Build(Node& parent,
                                                                                       const std::string& name,
                                                                                       int layer) {
    Node& node = look::Panel(parent, name, {}, {1240, kLineHeight - 10}, layer, "panelLight");
    auto& item = node.AddComponent<WeeklyChallengeLeaderboardItemController>();
    item.rankText = &look::Text(node, "Rank", {-500, 0}, {150, 70}, 44, layer + 1, TextAlign::Left);
    item.scoreText = &look::Text(node, "Score", {-310, 0}, {200, 70}, 44, layer + 1, TextAlign::Right);
    item.usernameText = &look::Text(node, "Username", {170, 0}, {680, 60}, 40, layer + 1, TextAlign::Left);
    item.checkedMark =
        &look::Text(node, "Checked", {560, 0}, {70, 70}, 54, layer + 1, TextAlign::Center, look::kCheckedMark);
    item.checkedMark->drawable.text = look::kCheckedMarkText;
    Node& days = node.CreateChild("WeeklyResults");
    days.localPosition = {170, -24};
    item.weeklyResults = &days;
    // The columns run from x -280 to 280, 112 apart and 108 wide. With the parent's offset of 170
    // the sixth ends at 170 + 280 + 54 = 504, just left of the checked mark, whose box begins at
    // 525.
    for (std::size_t d = 0; d < item.dayTexts.size(); ++d)
        item.dayTexts[d] = &look::Text(days, "Day" + std::to_string(d + 1),
                                       {-280 + 112.0f * static_cast<float>(d), 0}, {108, 40}, 34, layer + 1);
    return item;
}

void WeeklyChallengeLeaderboardItemController::Show(const RankedLine& line, bool isEndOfWeekLeaderboard,
                                                     bool own) {
    rankText->drawable.text = RankText(line.rank);
    scoreText->drawable.text = std::to_string(ScoreOf(*line.entry));
    usernameText->drawable.text = widgets::FitToWidth(look::PlainText(line.entry->username),
                                                   usernameText->drawable.fontSize, usernameText->drawable.size.x);
    const Color ink = own ? look::kOwnLine : look::kInk;
    rankText->color = scoreText->color = usernameText->color = ink;
    // Both "0" and an empty text hide the mark.
    checkedMark->SetActive(line.entry->checked == "1");
    // Both branches set the same properties because the own line's row is reused, possibly for the
    // other kind of board.
    if (isEndOfWeekLeaderboard) {
        weeklyResults->SetActive(true);
        usernameText->localPosition.y = 20;
        // Fewer than six fields leave the remaining days blank and further ones are dropped:
        // "90,0,75" fills the first three columns.
        const std::vector<std::string> parts = SplitWeeklyScores(line.entry->weeklyScores);
        for (std::size_t d = 0; d < dayTexts.size(); ++d)
            dayTexts[d]->drawable.text = d < parts.size() ? look::PlainText(parts[d]) : std::string();
    } else {
        weeklyResults->SetActive(false);
        usernameText->localPosition.y = 0;
    }
}

WeeklyRankedListController& WeeklyRankedListController::Build(Node& parent, float top, int linesPerPage, int layer) {
    Node& root = parent.CreateChild("ScrollUI");
    auto& list = root.AddComponent<WeeklyRankedListController>();
    list.top_ = top;
    list.linesPerPage_ = linesPerPage;
    list.layer_ = layer;
    // Just below the last slot: with top 680 and 12 lines, that slot is at 680 - 96 * 11 = -376
    // and this row at 680 - 1152 - 10 = -482.
    const float pageRow = top - kLineHeight * static_cast<float>(linesPerPage) - 10;
    Node& buttons = root.CreateChild("PageButtons");
    buttons.localPosition = {0, pageRow};
    list.pageButtons = &buttons;
    list.pageText = &look::Text(buttons, "PageText", {}, {300, 70}, 40, layer);
    // The arrows may ask for a page before the first or after the last; ShowPage clamps the
    // number.
    look::MakeButton(buttons, "PageUp", {-420, 0}, {200, 90}, layer, look::kPanelButtonTag,
                     [&list] { list.ShowPage(list.page_ - 1); }, 52, look::kPlainButton)
        .label->drawable.text = "\xE2\x97\x80"; // ◀
    look::MakeButton(buttons, "PageDown", {420, 0}, {200, 90}, layer, look::kPanelButtonTag,
                     [&list] { list.ShowPage(list.page_ + 1); }, 52, look::kPlainButton)
        .label->drawable.text = "\xE2\x96\xB6"; // ▶
    buttons.SetActive(false);
    list.playerResultItem = &WeeklyChallengeLeaderboardItemController::Build(root, "PlayerResultItem", layer);
    list.playerResultItem->node().localPosition = {0, pageRow - 120};
    list.playerResultItem->node().SetActive(false);
    list.checkedLegend = &look::Text(root, "CheckedLegend", {0, pageRow - 230}, {1200, 60}, 38, layer,
                                     TextAlign::Center, look::kCheckedMark);
    LocalizedText::Show(*list.checkedLegend, [] {
        return std::string(look::kCheckedMarkText) + " " + Localization::Get("challenge.checkedLegend");
    });
    list.checkedLegend->SetActive(false);
    return list;
}

void WeeklyRankedListController::Show(std::vector<WeeklyChallengeHighscoreData> entries, const std::string& userID,
                                      bool isEndOfWeekLeaderboard) {
    for (WeeklyChallengeLeaderboardItemController* line : lines_)
        line->node().Destroy();
    lines_.clear();
    entries_ = std::move(entries);
    const RankedList ranked = RankEntries(entries_, userID);
    for (std::size_t i = 0; i < ranked.lines.size(); ++i) {
        auto& line = WeeklyChallengeLeaderboardItemController::Build(node(), "Line" + std::to_string(i + 1), layer_);
        // Compared by address, not by user id, so of several entries of the player only the one
        // taken as the own line is coloured.
        const bool own = ranked.ownLine && ranked.ownLine->entry == ranked.lines[i].entry;
        line.Show(ranked.lines[i], isEndOfWeekLeaderboard, own);
        lines_.push_back(&line);
    }
    checkedLegend->SetActive(std::any_of(ranked.lines.begin(), ranked.lines.end(),
                                         [](const RankedLine& line) { return line.entry->checked == "1"; }) ||
                             (ranked.ownLine && ranked.ownLine->entry->checked == "1"));
    hasOwnLine_ = ranked.ownLine.has_value();
    if (hasOwnLine_)
        playerResultItem->Show(*ranked.ownLine, isEndOfWeekLeaderboard, true);
    playerResultItem->node().SetActive(hasOwnLine_);
    // The first page holds the own line when it is among the shown ranks.
    int ownPage = 0;
    // With 12 lines per page, an own line at index 25 opens page 2, shown as 3. One beyond the
    // listed lines matches nothing and page 0 opens.
    for (std::size_t i = 0; hasOwnLine_ && i < ranked.lines.size(); ++i)
        if (ranked.lines[i].entry == ranked.ownLine->entry)
            ownPage = static_cast<int>(i) / linesPerPage_;
    ShowPage(ownPage);
}

int WeeklyRankedListController::PageCount() const {
    // Rounds up: 25 lines at 12 per page give (25 + 11) / 12 = 3. An empty list still counts one
    // page, which keeps the upper bound in ShowPage from falling below 0.
    return std::max(1, (static_cast<int>(lines_.size()) + linesPerPage_ - 1) / linesPerPage_);
}

void WeeklyRankedListController::ShowPage(int page) {
    page_ = std::clamp(page, 0, PageCount() - 1);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const int index = static_cast<int>(i);
        lines_[i]->node().SetActive(index / linesPerPage_ == page_);
        // Index 14 with 12 per page is slot 2 of page 1, at top_ - 192.
        lines_[i]->node().localPosition = {0, top_ - kLineHeight * static_cast<float>(index % linesPerPage_)};
    }
    pageButtons->SetActive(PageCount() > 1);
    pageText->drawable.text = std::to_string(page_ + 1) + " / " + std::to_string(PageCount());
}

} // namespace tessmoor
