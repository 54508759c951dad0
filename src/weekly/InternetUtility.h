#pragma once
// Access to the game's web service: the connectivity check, the time request and the
// player-id request, each reporting through flags that the calling sequences poll once per
// frame, and the form posts of the leaderboards. The utility advances the HTTP transfers
// once per frame while it is active.
//
// The connectivity check asks the service's own health address, so it tells whether our
// service, not some other site, can be reached.
#include "platform/Co.h"
#include "platform/Component.h"
#include "platform/Http.h"
#include "protocol/WeeklyLimits.h"
#include "weekly/ServiceTime.h"

#include <memory>
#include <string>

namespace tessmoor {

// The User-Agent of the leaderboard requests.
inline constexpr const char* webServiceUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:69.0) Gecko/20100101 Firefox/69.0";
using protocol::userSecretField;

class InternetUtility : public Component {
public:
    bool checkingInternetConnection = false;
    bool hasInternetConnection = false;
    bool requestingUserID = false;
    bool requestingUserIDhasSucceeded = false;
    bool isRequestingDate = false;
    bool requestingDatehasSucceeded = false;
    // The service's time from the last successful time request, in the device's time zone.
    LocalDateTime currentDate;

    // The service's base address, "http://127.0.0.1:8080" unless set (the --server setting).
    static const std::string& BaseAddress();
    static void SetBaseAddress(std::string url);

    void Update(float deltaTime) override;

    // Sets hasInternetConnection false and starts the check; the caller has set
    // checkingInternetConnection and waits until the check clears it.
    void CheckInternetConnection();
    // Sets the flags and starts CoRequestUserID.
    void RequestUserID();
    // The time request; callers set isRequestingDate, then wait until it is false.
    Co CoRequestDate();
    Co CoRequestUserID();
    // Sets checkingInternetConnection, runs the check and waits for it.
    Co CoCheckConnection();

    // A leaderboard form post to `path` under the base address, with the user agent.
    std::shared_ptr<const HttpRequest> PostForm(const std::string& path, const HttpForm& fields) const;

private:
    Co CoConnectivityCheck();
};

} // namespace tessmoor
