// The cross-promotion panel against a web service on a loopback port: the shipped sample
// list with its icons (downloaded, kept on disk, shown from there next time), links opened
// through the system's handler, and lists and icons that are broken in every way we can think
// of, none of which may block the panel or leave a wrong entry.
#include "shell/CrossPromoUIController.h"

#include "CannedHttpServer.h"
#include "platform/Assets.h"
#include "platform/EngineFixture.h"
#include "platform/Http.h"
#include "platform/ImageFiles.h"
#include "platform/Links.h"
#include "platform/Localization.h"
#include "platform/PreferenceStore.h"
#include "shell/CrossPromoGameData.h"
#include "shell/CrossPromoGameListItemController.h"
#include "support/TempFolder.h"
#include "ui/ScrollView.h"
#include "ui/UIUtility.h"
#include "weekly/InternetUtility.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace tessmoor {
namespace {

using server::test::CannedAnswer;
using server::test::CannedHttpServer;

// Reads in binary mode so that PNG bytes arrive unchanged. A file that can't be opened gives an
// empty string and no error, so a wrong path shows up later as an empty answer body or a picture
// that can't be read.
std::string ReadSource(const std::string& relative) {
    // The repository's files, found from its assets folder.
    std::ifstream in(std::string(TESSMOOR_ASSET_DIR) + "/../" + relative, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

CannedAnswer Answer(int status, std::string body) {
    return {status, std::move(body), ""};
}

// Gives each test a menu with one button behind the panel, an empty preference folder and, through
// Serve, a web service of its own. Much of what it sets up is static state shared by the whole
// process, which is why the destructor puts back addresses, preferences and opened links.
class CrossPromoTest : public EngineFixture {
protected:
    CrossPromoTest() {
        Assets::SetRoot(TESSMOOR_ASSET_DIR);
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions return from the function
        // and so can't be used in a constructor.
        EXPECT_TRUE(Localization::Load().ok());
        Localization::SetCurrentLanguage("English");
        Log::SetEnabled(true);
        EXPECT_TRUE(UsePreferenceFolder(data.Path()).ok());
        Links::ClearOpened();
        menu = &Spawn("MainMenu");
        behind = &menu->CreateChild("playButton");
        behind->SetTag(UIUtility::kButtonTag);
        // The tests watch this collider: it must be disabled while the panel is open and enabled
        // again once the panel has closed.
        behind->collider = Collider2D{};
        engine.RunFrame();
    }
    ~CrossPromoTest() override {
        InternetUtility::SetBaseAddress("http://127.0.0.1:8080");
        // The destructor's body runs before the members are destroyed, so the preferences let go
        // of the folder while data still exists.
        Preferences::Use(nullptr);
        Links::ClearOpened();
        // A leftover invitation would give later panels a chat button, and the sample list test
        // expects none.
        CrossPromoUIController::SetChatInviteAddress("");
    }

    void Serve(std::map<std::string, CannedAnswer> answers) {
        // The new server is built before the assignment destroys the old one, so both exist for a
        // moment. The base address has to be taken from the new server afterwards, on each call.
        web = std::make_unique<CannedHttpServer>(std::move(answers));
        InternetUtility::SetBaseAddress(web->BaseUrl());
    }
    // Maps request paths to answers. The icon name "tidewalker", for instance, becomes the path
    // /CrossPromo/icons/tidewalker.png, answered with the bytes of
    // server/data/icons/tidewalker.png.
    static std::map<std::string, CannedAnswer> Sample() {
        std::map<std::string, CannedAnswer> answers{
            {CrossPromoUIController::kListPath, Answer(200, ReadSource("server/data/CrossPromoGameDataJson.txt"))}};
        for (const char* icon : {"ember-orchard", "moss-and-lantern", "tidewalker"})
            answers[std::string("/CrossPromo/icons/") + icon + ".png"] =
                Answer(200, ReadSource(std::string("server/data/icons/") + icon + ".png"));
        return answers;
    }
    // Opens the panel and runs until its list and icons have had time to arrive.
    CrossPromoUIController& Open() {
        // Each call builds a new panel under the menu. The reference is good only until that panel
        // has been closed and its node removed.
        auto& ui = CrossPromoUIController::Build(*menu);
        ui.Display();
        Settle();
        return ui;
    }
    // Runs frames while downloads are under way (the network keeps real time), then lets
    // the panel's slide end.
    void Settle() {
        // The deadline is in real time, so a download that hangs ends the wait after 20 seconds
        // and lets the test's checks fail, instead of blocking the run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (engine.scheduler().HasPolls() && std::chrono::steady_clock::now() < deadline) {
            engine.RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // This is engine time, not real time: it moves the slide on without waiting for the
        // network.
        engine.RunFor(0.6);
    }
    // Lists the entries in the order of the content node's children, inactive ones included, which
    // the scrolling test needs in order to find all twelve. The pointers belong to the panel's
    // nodes and must not be used once it is gone.
    std::vector<CrossPromoGameListItemController*> Entries(CrossPromoUIController& ui) {
        std::vector<CrossPromoGameListItemController*> out;
        for (const auto& child : ui.scrollUI->FindChild("content")->Children())
            out.push_back(child->GetComponent<CrossPromoGameListItemController>());
        return out;
    }
    // Presses and releases at the node's centre, with a frame after each, so that the engine sees
    // the button down in one frame and up in the next. Without the frame between them the press
    // would be overwritten before it was handled.
    void Click(const Node& n) {
        const Vec2 at = engine.camera().WorldToScreen(n.WorldPosition());
        engine.input().FeedMouse(at, true);
        engine.RunFrame();
        engine.input().FeedMouse(at, false);
        engine.RunFrame();
    }

    TempFolder data;
    std::unique_ptr<CannedHttpServer> web;
    // Both nodes belong to the scene; the fixture only keeps their addresses.
    Node* menu = nullptr;
    Node* behind = nullptr;
};

TEST_F(CrossPromoTest, TheSampleListShowsItsGamesWithIconsKeptOnDiskAndOpensTheirPages) {
    Serve(Sample());
    CrossPromoUIController* ui = &Open();
    EXPECT_EQ(ui->node().Name(), "CrossPromoUI");
    EXPECT_FLOAT_EQ(ui->node().localPosition.y, 0);
    EXPECT_FALSE(behind->collider->enabled);

    auto entries = Entries(*ui);
    ASSERT_EQ(entries.size(), 3u);
    const char* names[] = {"Ember Orchard", "Moss and Lantern", "Tidewalker"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(entries[i]->gameNameText->drawable.text, names[i]);
        // The expected file is worked out from the cache folder and the icon's address, the same
        // way for every entry, so this also checks that the sprite shown is the kept file and not
        // a placeholder.
        const std::string kept = CrossPromoGameListItemController::CacheFile(
            data.Path() + "/promo-icons", entries[i]->gameData.gameIconURL);
        EXPECT_EQ(entries[i]->gameIcon->drawable.sprite, ImageFiles::SpriteName(kept));
        EXPECT_FLOAT_EQ(entries[i]->gameIcon->color.a, 1);
        EXPECT_TRUE(std::filesystem::exists(kept));
    }
    EXPECT_FALSE(ui->emptyNote->ActiveSelf());
    EXPECT_EQ(ui->chatButton, nullptr) << "no chat address is configured";

    Click(entries[2]->node());
    ui->Newsletter();
    EXPECT_EQ(Links::Opened(),
              (std::vector<std::string>{"https://games.example.org/tidewalker/android", web->BaseUrl() + "/newsletter/"}));

    ui->Close();
    // Closing takes time, so the node is looked for only after a second. From here on ui and
    // entries point at removed nodes, which is why the second pass opens a panel of its own.
    engine.RunFor(1.0);
    EXPECT_EQ(engine.scenes().SceneRoot().FindChild("CrossPromoUI"), nullptr);
    EXPECT_TRUE(behind->collider->enabled);

    // Next time the icons come from the disk: the service no longer has them.
    auto listOnly = Sample();
    // Erasing invalidates the iterator, so the loop goes on from the one erase returns and has no
    // step in its header.
    for (auto it = listOnly.begin(); it != listOnly.end();)
        it = it->first.starts_with("/CrossPromo/icons/") ? listOnly.erase(it) : std::next(it);
    Serve(listOnly);
    CrossPromoUIController& again = Open();
    for (auto* entry : Entries(again))
        EXPECT_FLOAT_EQ(entry->gameIcon->color.a, 1) << entry->gameData.gameName;
}

TEST_F(CrossPromoTest, BrokenListsShowNoEntriesAndALogLineAndNeverHoldThePanel) {
    const struct {
        const char* name;
        CannedAnswer answer;
        // Null for lists that are readable but hold no games: those cases check the panel only,
        // not the log.
        const char* logged;
    } cases[] = {
        {"missing", Answer(404, "no"), "could not be fetched"},
        {"server error", Answer(500, "oops"), "status 500"},
        {"not JSON", Answer(200, "<html>hello</html>"), "not readable"},
        {"not an object", Answer(200, "[1,2]"), "not a JSON object"},
        {"list not an array", Answer(200, R"({"crossPromoGameData": {"gameName": "X"}})"), "is not an array"},
        {"empty list", Answer(200, R"({"crossPromoGameData": []})"), nullptr},
        {"no list member", Answer(200, R"({"other": 1})"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that a line logged by an earlier list can't satisfy the check
        // of a later one.
        Log::Clear();
        Serve({{CrossPromoUIController::kListPath, c.answer}});
        CrossPromoUIController& ui = Open();
        EXPECT_EQ(ui.EntryCount(), 0u);
        EXPECT_TRUE(ui.emptyNote->ActiveSelf());
        EXPECT_FLOAT_EQ(ui.node().localPosition.y, 0) << "the panel opened all the same";
        if (c.logged) {
            EXPECT_TRUE(Log::Contains(c.logged));
        }
        ui.Close();
        engine.RunFor(1.0);
    }
    // Nothing answers at all.
    InternetUtility::SetBaseAddress("http://127.0.0.1:9");
    CrossPromoUIController& ui = Open();
    EXPECT_EQ(ui.EntryCount(), 0u);
    // The log was last cleared at the start of the final case in the table, so this line can't be
    // left over from the "missing" case.
    EXPECT_TRUE(Log::Contains("could not be fetched"));
}

TEST_F(CrossPromoTest, BadRecordsAndBadIconsAreSkippedOneByOne) {
    // Six records, counted from 0. Records 1, 2 and 3 have no usable name and are dropped; records
    // 0, 4 and 5 stay and become entries 0, 1 and 2. A bad icon costs a record its picture, not
    // its place.
    const std::string list = R"({"crossPromoGameData": [
        {"gameName": "Good", "gameDesc": "d", "gameIconURL": "/icons/html.png", "storeURLAndroid": "https://a.example/g"},
        {"gameName": 7},
        "not a record",
        {"gameDesc": "nameless"},
        {"gameName": "Local file", "gameIconURL": "file:///etc/passwd"},
        {"gameName": "Cut short", "gameIconURL": "/icons/short.png"}
    ]})";
    const std::string png = ReadSource("server/data/icons/tidewalker.png");
    Serve({{CrossPromoUIController::kListPath, Answer(200, list)},
           {"/icons/html.png", Answer(200, "<html>not a picture</html>")},
           {"/icons/short.png", Answer(200, png.substr(0, 20))}});
    CrossPromoUIController& ui = Open();
    auto entries = Entries(ui);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0]->gameNameText->drawable.text, "Good");
    EXPECT_EQ(entries[1]->gameNameText->drawable.text, "Local file");
    EXPECT_EQ(entries[2]->gameNameText->drawable.text, "Cut short");
    for (auto* entry : entries) {
        // An entry without a usable icon keeps the "panel" sprite, drawn partly transparent; a
        // loaded icon has an alpha of 1.
        EXPECT_EQ(entry->gameIcon->drawable.sprite, "panel") << entry->gameData.gameName;
        EXPECT_LT(entry->gameIcon->color.a, 1) << entry->gameData.gameName;
    }
    // The number in the log is the record's place in the list as sent, bad records included, not
    // its place among the entries shown.
    EXPECT_TRUE(Log::Contains("game record 1: member \"gameName\" is not a string"));
    EXPECT_TRUE(Log::Contains("game record 2: not an object"));
    EXPECT_TRUE(Log::Contains("game record 3: no \"gameName\""));
    EXPECT_TRUE(Log::Contains("of Local file is not a web address"));
    EXPECT_TRUE(Log::Contains("The icon of Good from"));
    // The folder may be missing or empty; either way no bad picture was kept, where the next
    // opening would find it.
    EXPECT_FALSE(std::filesystem::exists(data.Path() + "/promo-icons") &&
                 !std::filesystem::is_empty(data.Path() + "/promo-icons"));
    // A store page that is not a web address is not handed on.
    entries[1]->OpenGame();
    EXPECT_TRUE(Links::Opened().empty());
}

TEST_F(CrossPromoTest, ALongListScrollsByDragAndShowsOnlyWholeEntriesAndADragOpensNothing) {
    // Builds the list as text, with a comma before each record but the first. For i = 3 the record
    // is named "Game 3" and its store page ends in /g3.
    std::string list = R"({"crossPromoGameData": [)";
    for (int i = 0; i < 12; ++i)
        list += std::string(i ? "," : "") + R"({"gameName": "Game )" + std::to_string(i) +
                R"(", "gameDesc": "d", "storeURLAndroid": "https://games.example.org/g)" + std::to_string(i) + R"("})";
    list += "]}";
    Serve({{CrossPromoUIController::kListPath, Answer(200, list)}});
    CrossPromoUIController& ui = Open();
    auto entries = Entries(ui);
    ASSERT_EQ(entries.size(), 12u) << "every game is on the list, not only those that fit";
    auto* view = ui.scrollUI->GetComponent<ScrollView>();
    ASSERT_NE(view, nullptr);

    // The shown entries are a run of whole entries inside the list's room.
    auto shown = [&] {
        std::vector<int> out;
        for (int i = 0; i < 12; ++i)
            if (entries[static_cast<std::size_t>(i)]->node().ActiveSelf())
                out.push_back(i);
        return out;
    };
    auto insideRoom = [&] {
        const float top = ui.scrollUI->WorldPosition().y + view->viewTop;
        const float bottom = ui.scrollUI->WorldPosition().y + view->viewBottom;
        for (int i : shown()) {
            const float y = entries[static_cast<std::size_t>(i)]->node().WorldPosition().y;
            // An entry's position is its centre, so half its height is added and taken away to get
            // its edges. One unit of slack allows for rounding.
            EXPECT_LE(y + CrossPromoUIController::kEntryHeight / 2, top + 1) << "Game " << i;
            EXPECT_GE(y - CrossPromoUIController::kEntryHeight / 2, bottom - 1) << "Game " << i;
        }
    };
    const std::vector<int> first = shown();
    ASSERT_GE(first.size(), 3u);
    // If all twelve fitted, there would be nothing to scroll and the rest of the test would prove
    // nothing.
    ASSERT_LT(first.size(), 12u);
    EXPECT_EQ(first.front(), 0);
    // The indices rise, so starting at 0 and ending at size - 1 means there is no gap: 0, 1, 2
    // ends at 2, while 0, 1, 3 would end at 3 with the same size.
    EXPECT_EQ(first.back(), static_cast<int>(first.size()) - 1);
    insideRoom();

    // A drag upwards over the entries, ending on one: the list moves and nothing opens.
    const Vec2 from = engine.camera().WorldToScreen(entries[1]->node().WorldPosition());
    engine.input().FeedMouse(from, true);
    engine.RunFrame();
    // A short drag: the finger stays on the entry it pressed, which moves along under it.
    for (int step = 1; step <= 10; ++step) {
        engine.input().FeedMouse({from.x, from.y - static_cast<float>(step) * 10}, true);
        engine.RunFrame();
    }
    // Released where the tenth step left the pointer, 10 x 10 = 100 pixels from the press, so
    // letting go adds no movement of its own.
    engine.input().FeedMouse({from.x, from.y - 100}, false);
    engine.RunFrame();
    engine.RunFor(3.0);
    EXPECT_TRUE(Links::Opened().empty()) << "a drag that ends on an entry is not a tap";
    EXPECT_GT(view->ScrollPosition(), 0);
    view->SetScrollPosition(view->MaxScroll());
    const std::vector<int> last = shown();
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.back(), 11) << "the end of the list is reachable";
    EXPECT_GT(last.front(), 0);
    insideRoom();

    // A tap still opens the game under it.
    Click(entries[11]->node());
    // The opened links were not cleared after the drag, so a single address here also shows that
    // the tap opened its page just once.
    EXPECT_EQ(Links::Opened(), (std::vector<std::string>{"https://games.example.org/g11"}));
}

// Holds every request until told to answer it, as a slow network would.
class HeldHttp : public HttpBackend {
public:
    explicit HeldHttp(std::string list) : list_(std::move(list)) {}
    // Only stores the request; it stays unfinished until Advance runs with answer set.
    void Begin(std::shared_ptr<HttpRequest> request) override { held.push_back(std::move(request)); }
    void Advance() override {
        if (!answer)
            return;
        for (auto& r : held) {
            r->transferred = true;
            r->status = 200;
            r->response = list_;
            // Set after the status and response, so that a request marked done already carries its
            // whole answer.
            r->done = true;
        }
        // Drops this class's share of the requests, so that a later Advance doesn't answer them
        // twice.
        held.clear();
    }
    bool answer = false;
    std::vector<std::shared_ptr<HttpRequest>> held;

private:
    std::string list_;
};

TEST_F(CrossPromoTest, APanelClosedBeforeTheListArrivesGetsNoEntries) {
    auto held = std::make_unique<HeldHttp>(ReadSource("server/data/CrossPromoGameDataJson.txt"));
    // Taken before the ownership moves to Http, as the test still has to reach the held requests
    // and the answer switch.
    HeldHttp& network = *held;
    Http::SetBackend(std::move(held));
    auto& ui = CrossPromoUIController::Build(*menu);
    ui.Display();
    engine.RunFor(0.3);
    // Proves that the list was asked for and is still waiting; without this the test could pass
    // with no late answer at all.
    ASSERT_EQ(network.held.size(), 1u);
    ui.Close();
    engine.RunFor(0.2);
    // The order matters: the panel is closed first, and only then may the list arrive.
    // AdvanceFrame passes it on to the waiting request.
    network.answer = true;
    Http::AdvanceFrame();
    engine.RunFor(1.0);
    EXPECT_EQ(engine.scenes().SceneRoot().FindChild("CrossPromoUI"), nullptr);
    EXPECT_FALSE(Log::Contains("Cross promo game:"));
    EXPECT_TRUE(behind->collider->enabled);
    // Takes the held network out again so that it doesn't serve later tests. The reference network
    // must not be used after this.
    Http::SetBackend(nullptr);
}

TEST_F(CrossPromoTest, TheChatButtonOpensTheConfiguredInvitation) {
    Serve(Sample());
    // Has to come before Open, because the panel gets its chat button only if an address is
    // configured.
    CrossPromoUIController::SetChatInviteAddress("https://chat.example/invite/tessmoor");
    CrossPromoUIController& ui = Open();
    ASSERT_NE(ui.chatButton, nullptr);
    Click(*ui.chatButton);
    EXPECT_EQ(Links::Opened(), (std::vector<std::string>{"https://chat.example/invite/tessmoor"}));
}

TEST(ImageFiles, PicturesAreToldFromTheirBytes) {
    const std::string png = ReadSource("server/data/icons/ember-orchard.png");
    auto info = ImageFiles::Inspect(png);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, ImageInfo::Kind::Png);
    EXPECT_EQ(info->width, 256);
    EXPECT_EQ(info->height, 256);
    // A JPEG: start, an application segment, then a frame header of 3 x 2 pixels.
    const std::string jpeg("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xC0\x00\x0B\x08\x00\x02\x00\x03\x01\x01\x11\x00", 21);
    // The length 21 is passed along with the literal because its zero bytes would otherwise end
    // the string early. JPEG stores the height before the width, so unequal sides show up a reader
    // that swaps them.
    info = ImageFiles::Inspect(jpeg);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, ImageInfo::Kind::Jpeg);
    EXPECT_EQ(info->width, 3);
    EXPECT_EQ(info->height, 2);

    std::string noSize = png;
    // In a PNG, bytes 16 to 19 are the width and 20 to 23 the height, so this picture is intact
    // but for a size of 0 x 0.
    for (int i = 16; i < 24; ++i)
        noSize[static_cast<std::size_t>(i)] = 0;
    // The 30 bytes of PNG include the size but end inside the first chunk, so a readable size
    // alone is not enough. The 12 bytes of JPEG stop before the frame header's size. The GIF is a
    // real format, but not one of those accepted.
    for (const std::string& bad : {std::string(), std::string("<html>"), png.substr(0, 30), noSize,
                                   jpeg.substr(0, 12), std::string("GIF89a\x01\x00\x01\x00", 10)})
        EXPECT_FALSE(ImageFiles::Inspect(bad)) << bad.size() << " bytes";
}

TEST(Links, OnlyWebAddressesAreOpened) {
    // Plain http passes as well as https, and so does an address with a port.
    for (const char* good : {"https://games.example.org/x", "http://127.0.0.1:8080/newsletter/"})
        EXPECT_TRUE(Links::IsOpenable(good)) << good;
    // Besides other schemes and a relative path, this covers addresses with the right scheme but
    // no host, and ones with a space or line break in them.
    for (const char* bad : {"", "file:///etc/passwd", "javascript:alert(1)", "https://", "http:///x",
                            "https://a.example/x y", "https://a.example/\n", "ftp://a.example", "/relative"})
        EXPECT_FALSE(Links::IsOpenable(bad)) << bad;
}

} // namespace
} // namespace tessmoor
