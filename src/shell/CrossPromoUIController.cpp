#include "shell/CrossPromoUIController.h"

#include "platform/Engine.h"
#include "platform/Http.h"
#include "platform/Links.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Tween.h"
#include "shell/CrossPromoGameListItemController.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"
#include "ui/UIUtility.h"
#include "ui/Widgets.h"
#include "weekly/InternetUtility.h"

#include <algorithm>
#include <chrono>

namespace tessmoor {
namespace {
constexpr float kWidth = 1400;
// The list area's height on the reference canvas; tall screens give it their extra height.
constexpr float kListHeight = 1500;
constexpr int kBaseLayer = 300;

std::string& ChatAddress() {
    static std::string address;
    return address;
}
} // namespace

void CrossPromoUIController::SetChatInviteAddress(std::string url) {
    ChatAddress() = std::move(url);
}

const std::string& CrossPromoUIController::ChatInviteAddress() {
    return ChatAddress();
}

CrossPromoUIController& CrossPromoUIController::Build(Node& parent) {
    const int L = kBaseLayer;
    Node& panel = parent.CreateChild(kPanelName);
    auto& ui = panel.AddComponent<CrossPromoUIController>();
    ui.canvas = &panel;
    const float offset = UIUtility::GetScreenOffset();
    const float height = UIUtility::GetScreenHeight() + offset;

    // The whole screen: the dark ground catches every touch meant for the menu behind.
    ui.bottomBg = &widgets::Sprite(panel, "bottomBg", "veil", {0, 0}, {UIUtility::kBackdropWidth, height + 400}, L);
    ui.bottomBg->collider = Collider2D{};
    ui.bottomBg->collider->size = {UIUtility::kBackdropWidth, height + 400};
    ui.border = &widgets::Sprite(panel, "border", "menuFrame", {0, -40}, {kWidth + 40, height - 160}, L + 1);

    // The head: a band with the headline and the close button.
    ui.topOverlay = &panel.CreateChild("topOverlay");
    ui.topOverlay->localPosition = {0, height / 2 - 250, 0};
    ui.topBg = &widgets::Sprite(*ui.topOverlay, "topBg", "panelLight", {0, 0}, {kWidth - 40, 200}, L + 2);
    ui.texts.push_back(
        &widgets::TermText(*ui.topOverlay, "headline", {-60, 0}, 76, "crosspromo.headline", L + 3, {1000, 120}));
    widgets::IconButton(*ui.topOverlay, "closeButton", {kWidth / 2 - 120, 0}, "closeIcon", [&ui] { ui.Close(); },
                        L + 3, 120);

    // The list between the head and the links at the bottom.
    ui.scrollUI = &panel.CreateChild("scrollUI");
    ui.scrollUI->localPosition = {0, height / 2 - 400, 0};
    ui.scrollUI->CreateChild("content");
    ui.emptyNote = &widgets::TermText(panel, "emptyNote", {0, 200}, 50, "crosspromo.empty", L + 15, {1100, 120});
    ui.emptyNote->color = widgets::kTextSoft;
    ui.emptyNote->SetActive(false);
    ui.texts.push_back(ui.emptyNote);

    const float linksY = -height / 2 + 200;
    ui.divider.push_back(&widgets::Sprite(panel, "divider", "sliderTrack", {0, linksY + 130}, {kWidth - 200, 10}, L + 4));
    const bool chat = !ChatInviteAddress().empty();
    widgets::ButtonLook look{{chat ? 600.0f : 760.0f, 140}};
    ui.texts.push_back(&widgets::Label(widgets::LabelButton(panel, "newsletterButton", {chat ? -330.0f : 0.0f, linksY},
                                                            "crosspromo.newsletter", [&ui] { ui.Newsletter(); },
                                                            L + 5, look)));
    if (chat) {
        ui.chatButton = &widgets::LabelButton(panel, "chatButton", {330, linksY}, "crosspromo.chat",
                                              [&ui] { ui.Discord(); }, L + 5, look);
        ui.texts.push_back(&widgets::Label(*ui.chatButton));
    }
    return ui;
}

float CrossPromoUIController::ParkedY() const {
    return UIUtility::GetScreenHeight() + UIUtility::GetScreenOffset();
}

void CrossPromoUIController::Display() {
    node().SetName(kPanelName);
    node().localPosition = {0, ParkedY(), 0};
    // Tall screens: the head moves down out of the notch's way and the list takes the rest.
    const float a = UIUtility::GetScreenRatio() >= 1.9f ? 120 : 0;
    topOverlay->localPosition.y -= a;
    scrollUI->localPosition.y -= a;
    Start(CoDownloadList());
    MoveToLayer(kBaseLayer);
    Start(CoDisplay());
}

Co CrossPromoUIController::CoDisplay() {
    UIUtility::ToggleButtons(false, UIUtility::kButtonTag);
    DoLocalMove(node(), {0, 0, 0}, 0.5f).SetEase(Ease::InOutSine);
    co_await Wait(0.5f);
}

void CrossPromoUIController::MoveToLayer(int layer) {
    widgets::ShiftLayers(node(), layer - bottomBg->sortingOrder);
}

Co CrossPromoUIController::CoDownloadList() {
    const std::string address = InternetUtility::BaseAddress() + kListPath;
    const auto request = Http::Get(address);
    // The wait sees the request through a plain pointer (see InternetUtility).
    const HttpRequest* r = request.get();
    // The network runs on the real clock, whatever clock the engine runs on.
    const auto givesUpAt = std::chrono::steady_clock::now() + std::chrono::duration<float>(kDownloadSeconds);
    co_await WaitUntil([r, givesUpAt] {
        Http::AdvanceFrame();
        return r->done || std::chrono::steady_clock::now() >= givesUpAt;
    });
    if (!request->Succeeded())
        emptyNote->SetActive(true);
    if (!request->done) {
        Log::Error("The cross-promotion list did not arrive within " +
                   std::to_string(static_cast<int>(kDownloadSeconds)) + " s from " + address);
        co_return;
    }
    if (!request->Succeeded()) {
        Log::Error("The cross-promotion list could not be fetched from " + address + ": " +
                   (request->transferred ? "status " + std::to_string(request->status) : request->error));
        co_return;
    }
    Log::Write("Cross promo list: " + request->response);
    ShowList(request->response);
}

void CrossPromoUIController::ShowList(const std::string& text) {
    std::vector<std::string> skipped;
    Result<CrossPromoGameInfo> info = ParseCrossPromoGameInfo(text, &skipped);
    for (const std::string& why : skipped)
        Log::Error("The cross-promotion list's " + why + "; it is left out");
    if (!info) {
        Log::Error(info.error());
        emptyNote->SetActive(true);
        return;
    }
    crossPromoGameInfo = std::move(info).value();
    Node& content = *scrollUI->FindChild("content");
    const float room = kListHeight + UIUtility::GetScreenOffset() - (UIUtility::GetScreenRatio() >= 1.9f ? 120 : 0);
    const auto& games = crossPromoGameInfo.crossPromoGameData;
    // The list scrolls within the room between the head and the links; entries cut by its
    // edges are not shown, so that none covers the head or the links.
    ScrollView& view = scrollUI->AddComponent<ScrollView>();
    view.content = &content;
    view.viewTop = 0;
    view.viewBottom = -room;
    view.viewLeft = -kWidth / 2;
    view.viewRight = kWidth / 2;
    view.contentHeight = static_cast<float>(games.size()) * kEntryHeight;
    view.rowHalfHeight = kEntryHeight / 2;
    view.wholeRowsOnly = true;
    const int layer = bottomBg->sortingOrder + 15;
    for (std::size_t i = 0; i < games.size(); ++i) {
        const float y = -kEntryHeight / 2 - static_cast<float>(i) * kEntryHeight;
        auto& item = CrossPromoGameListItemController::Build(content, {0, y, 0}, kWidth - 160, layer);
        item.Setup(games[i]);
        // A drag of the list that ends on an entry scrolls; only a tap opens the game.
        Button& button = *item.node().GetComponent<Button>();
        button.onClick = [&item, &view] {
            if (!view.PressDragged())
                item.OpenGame();
        };
    }
    view.SetScrollPosition(0);
    emptyNote->SetActive(EntryCount() == 0);
}

std::size_t CrossPromoUIController::EntryCount() const {
    return scrollUI->FindChild("content")->Children().size();
}

void CrossPromoUIController::Newsletter() {
    Log::Write("Newsletter");
    Links::Open(InternetUtility::BaseAddress() + "/newsletter/");
}

void CrossPromoUIController::Discord() {
    Log::Write("Discord");
    Links::Open(ChatInviteAddress());
}

void CrossPromoUIController::Close() {
    if (closing_)
        return;
    closing_ = true;
    Log::Write("Close");
    // The list may still be on its way: nothing of it is shown any more.
    StopAllSequences();
    Start(CoClose());
}

Co CrossPromoUIController::CoClose() {
    // On its way out the panel takes no more touches.
    UIUtility::StopTouches(node());
    DoLocalMove(node(), {0, ParkedY(), 0}, 0.5f).SetEase(Ease::InSine);
    co_await Wait(0.5f);
    UIUtility::ToggleButtons(true, UIUtility::kButtonTag);
    node().Destroy();
}

} // namespace tessmoor
