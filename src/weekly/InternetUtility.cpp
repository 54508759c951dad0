/*
 * Runs the requests to the web service as coroutines that report through public flags. A request
 * for the date or for a player id first goes through the connectivity check, then sends its own
 * GET, waits until that is done, and lowers its "requesting" flag on success and failure alike, so
 * that a polling caller never hangs on an early exit. Update has to run each frame, as it moves
 * the transfers on that these waits depend on.
 */
#include "weekly/InternetUtility.h"

#include "platform/Log.h"
#include "weekly/PlayerIdentity.h"

#include <algorithm>
#include <cctype>

namespace tessmoor {

namespace {
// A function-local static is built on first use, so the address is there even for a caller that
// runs during static initialisation.
std::string& Base() {
    static std::string base = "http://127.0.0.1:8080";
    return base;
}
} // namespace

const std::string& InternetUtility::BaseAddress() {
    return Base();
}

void InternetUtility::SetBaseAddress(std::string url) {
    // Paths are appended with their own leading slash, so "host//" is cut to "host" and "/health"
    // joins with a single one.
    while (!url.empty() && url.back() == '/') {
        url.pop_back();
    }
    Base() = std::move(url);
}

void InternetUtility::Update(float) {
    Http::AdvanceFrame();
}

void InternetUtility::CheckInternetConnection() {
    hasInternetConnection = false;
    Start(CoConnectivityCheck());
}

Co InternetUtility::CoConnectivityCheck() {
    const auto request = Http::Get(BaseAddress() + "/health");
    // The frame holds the request; the wait sees it through a plain pointer, because g++ 12
    // can destroy a closure of a co_await expression twice, which a captured shared_ptr
    // does not survive.
    co_await WaitUntil([r = request.get()] { return r->done; });
    // The result is written before the flag falls, because a waiting sequence reads
    // hasInternetConnection as soon as it sees the flag down.
    hasInternetConnection = request->Succeeded();
    checkingInternetConnection = false;
}

Co InternetUtility::CoCheckConnection() {
    // Raised before the check starts: raised afterwards, it could cover up a check that had
    // already finished, and the wait would not end.
    checkingInternetConnection = true;
    CheckInternetConnection();
    co_await WaitUntil([this] { return !checkingInternetConnection; });
}

void InternetUtility::RequestUserID() {
    requestingUserID = true;
    requestingUserIDhasSucceeded = false;
    Start(CoRequestUserID());
}

Co InternetUtility::CoRequestDate() {
    isRequestingDate = true;
    requestingDatehasSucceeded = false;
    co_await CoCheckConnection();
    if (!hasInternetConnection) {
        Log::Write("internet error");
        isRequestingDate = false;
        co_return;
    }
    const auto request = Http::Get(BaseAddress() + "/time.php");
    co_await WaitUntil([r = request.get()] { return r->done; });
    bool succeeded = false;
    if (!request->Succeeded()) {
        Log::Write("server request error");
    } else if (const auto utc = ParseServiceTime(request->response); !utc) {
        Log::Write("server time text error");
    } else {
        currentDate = ToLocalDateTime(*utc);
        succeeded = true;
    }
    // No co_await lies between these two writes, so a sequence polling once per frame sees the end
    // of the request and its outcome together.
    isRequestingDate = false;
    requestingDatehasSucceeded = succeeded;
}

Co InternetUtility::CoRequestUserID() {
    co_await CoCheckConnection();
    if (!hasInternetConnection) {
        Log::Write("internet error");
        requestingUserID = false;
        requestingUserIDhasSucceeded = false;
        co_return;
    }
    const auto request = Http::Get(BaseAddress() + "/id/getID.php");
    co_await WaitUntil([r = request.get()] { return r->done; });
    bool succeeded = false;
    // The lookup needs an exact key, and this one is in lower case, so the constant is lowered
    // first.
    std::string secretHeader = protocol::playerSecretHeader;
    std::transform(secretHeader.begin(), secretHeader.end(), secretHeader.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto secret = request->responseHeaders.find(secretHeader);
    std::string id = request->response;
    // White space goes before the checks, so a line break after the id does not make it fail the
    // letters-and-digits test. The unsigned char keeps isspace defined for bytes above 127.
    id.erase(std::remove_if(id.begin(), id.end(), [](unsigned char c) { return std::isspace(c) != 0; }), id.end());
    // An id without its secret could never upload, and one the service would not take back
    // (or too long for the default name) is no id, so neither is kept.
    const bool idFits = !id.empty() && id.size() <= protocol::maxUserIdLength &&
                        std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
    if (!request->Succeeded() || secret == request->responseHeaders.end() || !idFits) {
        Log::Write("user ID request error");
    } else {
        PlayerIdentity& identity = PlayerIdentity::Current();
        // Id and secret are set together and stored by one Save, so that a secret always belongs
        // to the id beside it.
        identity.SetUserID(std::move(id));
        identity.SetUserSecret(secret->second);
        identity.Save();
        succeeded = true;
    }
    requestingUserID = false;
    requestingUserIDhasSucceeded = succeeded;
}

std::shared_ptr<const HttpRequest> InternetUtility::PostForm(const std::string& path,
                                                             const HttpForm& fields) const {
    return Http::PostForm(BaseAddress() + path, fields, {std::string("User-Agent: ") + webServiceUserAgent});
}

} // namespace tessmoor
