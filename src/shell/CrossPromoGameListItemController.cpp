/*
 * Builds one entry of the cross-promotion list, fills it from a game record and brings in its
 * icon. Build lays out the nodes, then Setup stores the record and starts CoLoadIcon, which first
 * looks for a kept file and goes to the network only without a usable one. Both ways end in
 * ShowIcon, which takes a file path, so a downloaded picture has to be written to disk before it
 * can be shown. Every failure is logged and leaves the name, the text and the blank icon in place.
 */
#include "shell/CrossPromoGameListItemController.h"

#include "platform/Engine.h"
#include "platform/Http.h"
#include "platform/ImageFiles.h"
#include "platform/Links.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/PreferenceStore.h"
#include "ui/Button.h"
#include "ui/UIUtility.h"
#include "ui/Widgets.h"
#include "weekly/InternetUtility.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tessmoor {
namespace {
constexpr float kBlankIconAlpha = 0.35f;

// Binary mode keeps the picture's bytes unchanged on every platform. A file that cannot be opened
// gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
} // namespace

// Positions are measured from the entry's centre. With a width of 1240, left is -620, the icon's
// centre lies at -470, and the text starts at -320 and is 900 wide, which leaves 40 free at the
// right edge.
CrossPromoGameListItemController& CrossPromoGameListItemController::Build(Node& parent, Vec3 position, float width,
                                                                          int layer) {
    Node& root = widgets::Sprite(parent, "CrossPromoGameListItem", "panelLight", position, {width, 280}, layer);
    // The whole entry is its button.
    root.SetTag(UIUtility::kPanelButtonTag);
    root.collider = Collider2D{};
    root.collider->size = {width, 280};
    auto& item = root.AddComponent<CrossPromoGameListItemController>();
    // The cross-promotion panel replaces this handler with one that ignores presses that dragged
    // the list.
    root.AddComponent<Button>().onClick = [&item] { item.OpenGame(); };
    const float left = -width / 2;
    item.gameIcon = &widgets::Sprite(root, "gameIcon", "panel", {left + 40 + kIconSize / 2, 0}, {kIconSize, kIconSize},
                                     layer + 2);
    item.gameIcon->color.a = kBlankIconAlpha;
    const float textX = left + 80 + kIconSize;
    const float textWidth = width - 120 - kIconSize;
    item.gameNameText =
        &widgets::Text(root, "gameNameText", {textX + textWidth / 2, 66}, 58, "", layer + 3, {textWidth, 80});
    item.gameNameText->drawable.align = TextAlign::Left;
    item.gameDescText =
        &widgets::Text(root, "gameDescText", {textX + textWidth / 2, -44}, 48, "", layer + 3, {textWidth, 130});
    item.gameDescText->drawable.align = TextAlign::Left;
    item.gameDescText->color = widgets::kTextSoft;
    return item;
}

void CrossPromoGameListItemController::Setup(const CrossPromoGameData& gD) {
    // Stored before the coroutine starts, since CoLoadIcon reads the icon address and the game's
    // name from here.
    gameData = gD;
    Log::Write("Cross promo game: " + gD.gameName);
    gameNameText->drawable.text = gD.gameName;
    gameDescText->drawable.text = gD.gameDesc;
    const std::string address = IconAddress(gD.gameIconURL);
    if (address.empty()) {
        Log::Error("The icon address \"" + gD.gameIconURL + "\" of " + gD.gameName + " is not a web address");
        return;
    }
    Start(CoLoadIcon(address));
}

void CrossPromoGameListItemController::OpenGame() {
    Log::Write("Open game " + gameData.storeURLAndroid);
    Links::Open(gameData.storeURLAndroid);
}

std::string CrossPromoGameListItemController::IconAddress(const std::string& gameIconURL) {
    // A text such as "//host/a.png" names a host of its own in URL syntax, so it is not joined to
    // the service's address.
    if (gameIconURL.starts_with("/") && !gameIconURL.starts_with("//")) {
        const std::string address = InternetUtility::BaseAddress() + gameIconURL;
        return Links::IsOpenable(address) ? address : std::string();
    }
    return Links::IsOpenable(gameIconURL) ? gameIconURL : std::string();
}

std::string CrossPromoGameListItemController::CacheFolder() {
    const auto* store = dynamic_cast<const FilePreferenceStore*>(&Preferences::Get());
    // Only a file-backed store has a path to put the folder beside. The empty result tells
    // CoLoadIcon that there is nowhere to keep icons.
    if (!store)
        return {};
    return (std::filesystem::path(store->Path()).parent_path() / "promo-icons").string();
}

std::string CrossPromoGameListItemController::CacheFile(const std::string& folder, const std::string& address) {
    // FNV-1a: the same name for the same address in every run.
    std::uint64_t hash = 14695981039346656037ull;
    // The unsigned type keeps bytes above 127 from being sign-extended, which would change the
    // hash between platforms.
    for (unsigned char c : address) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char name[32];
    // Sixteen padded hex digits, ".img" and the closing zero take 21 of the 32 bytes.
    std::snprintf(name, sizeof name, "%016llx.img", static_cast<unsigned long long>(hash));
    return (std::filesystem::path(folder) / name).string();
}

void CrossPromoGameListItemController::ShowIcon(const std::string& path) {
    gameIcon->drawable.sprite = ImageFiles::SpriteName(path);
    gameIcon->color.a = 1;
}

// The address is taken by value because the coroutine outlives Setup's local string across its
// wait.
Co CrossPromoGameListItemController::CoLoadIcon(std::string address) {
    const std::string folder = CacheFolder();
    // Kept by the address the list names, so that the same entry finds its icon again even
    // when the service's own address changed.
    const std::string file = folder.empty() ? std::string() : CacheFile(folder, gameData.gameIconURL);
    if (!file.empty() && std::filesystem::exists(file)) {
        if (ImageFiles::Inspect(ReadFile(file))) {
            ShowIcon(file);
            co_return;
        }
        // A kept file that is no picture (cut short, or changed on disk) is fetched again.
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
    const auto request = Http::Get(address);
    // The wait sees the request through a plain pointer (see InternetUtility).
    const HttpRequest* r = request.get();
    // The network runs on the real clock, whatever clock the engine runs on.
    const auto givesUpAt = std::chrono::steady_clock::now() + std::chrono::duration<float>(kDownloadSeconds);
    // The condition also moves the network forward each time it is checked.
    co_await WaitUntil([r, givesUpAt] {
        Http::AdvanceFrame();
        return r->done || std::chrono::steady_clock::now() >= givesUpAt;
    });
    if (!request->done) {
        Log::Error("The icon of " + gameData.gameName + " did not arrive within " +
                   std::to_string(static_cast<int>(kDownloadSeconds)) + " s: " + address);
        co_return;
    }
    if (!request->Succeeded()) {
        Log::Error("The icon of " + gameData.gameName + " could not be downloaded from " + address + ": " +
                   (request->transferred ? "status " + std::to_string(request->status) : request->error));
        co_return;
    }
    const std::string& bytes = request->response;
    // Exactly 2,097,152 bytes still pass; the size is tested first, so a larger response is never
    // inspected.
    if (bytes.size() > kMaxIconBytes || !ImageFiles::Inspect(bytes)) {
        Log::Error("The icon of " + gameData.gameName + " from " + address +
                   " is not a PNG or JPEG picture; the entry keeps its blank icon");
        co_return;
    }
    if (file.empty()) {
        // Nowhere to keep it, and so nothing the window could draw: only headless runs get here.
        Log::Write("Icon of " + gameData.gameName + " received (" + std::to_string(bytes.size()) + " bytes)");
        co_return;
    }
    std::error_code made;
    // The error code is not examined, because a folder that could not be made shows up as a failed
    // write just below.
    std::filesystem::create_directories(folder, made);
    if (Result<void> written = WriteFileAtomically(file, bytes); !written) {
        Log::Error("The icon of " + gameData.gameName + " cannot be kept: " + written.error());
        co_return;
    }
    ShowIcon(file);
}

} // namespace tessmoor
