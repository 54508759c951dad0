/*
 * Asks the weekly web service for its day, a player id and a day ticket, and uploads scores to it,
 * all without a window. Each public call builds its own ServiceSession, starts a sequence on a
 * component and runs engine frames until it has ended. A ticket or an upload needs a player first,
 * so EnsurePlayer comes before SessionWeekly there. Failures are returned as errors that quote the
 * last log line of that session.
 */
#include "sim/ServiceWeek.h"

#include "platform/Engine.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "weekly/InternetUtility.h"
#include "weekly/PlayerIdentity.h"
#include "weekly/WeeklyChallengeManager.h"

namespace tessmoor::sim {

namespace {

constexpr const char* simUserName = "TessmoorSim";
constexpr int maxFrames = 10'000'000;

// A headless engine with one internet utility, for a few requests.
struct ServiceSession {
    // The log is cleared so that LastLogLine cannot quote an earlier session. The address is set
    // before the utility exists, and one frame is run before any request starts.
    explicit ServiceSession(const std::string& serverUrl) {
        // The log holds the reason a request failed, for the message.
        Log::SetEnabled(true);
        Log::Clear();
        InternetUtility::SetBaseAddress(serverUrl);
        Node& node = engine.scenes().PersistentRoot().CreateChild("WebService");
        utility = &node.AddComponent<InternetUtility>();
        engine.RunFrame();
    }
    // A true result says only that the sequence ended within the frame limit, not that the request
    // succeeded; callers therefore test a success flag or a result as well.
    bool Run(Component& owner, Co sequence) {
        const SequenceRef running = owner.Start(std::move(sequence));
        return engine.RunUntil([&] { return !running.Running(); }, maxFrames);
    }
    Engine engine;
    // Points to the component created in the engine above, so it must not be used after the
    // session is gone.
    InternetUtility* utility = nullptr;
};

std::string LastLogLine() {
    return Log::Lines().empty() ? std::string("no answer") : Log::Lines().back();
}

} // namespace

Result<ServiceDay> FetchServiceDay(const std::string& serverUrl) {
    ServiceSession session(serverUrl);
    if (!session.Run(*session.utility, session.utility->CoRequestDate()) ||
        !session.utility->requestingDatehasSucceeded) {
        return Error{"the web service at " + serverUrl + " gave no time (" + LastLogLine() + ")"};
    }
    // A reference into the session's utility, so it is used only while the session lives; the
    // ServiceDay returned holds its own values.
    const LocalDateTime& now = session.utility->currentDate;
    // Weekday 0 is Sunday. Past this test the weekday is 1 to 6, which is also the range of the
    // --day option.
    if (now.weekday == 0) {
        return Error{"it is Sunday by the web service's time, the result day: there is no weekly game"};
    }
    const CalendarDate monday = MondayOfWeek(now);
    return ServiceDay{{monday.year, monday.month, monday.day}, now.weekday};
}

// Does nothing when the current player already has an id, so the name is set only for a player
// newly given one. It must run before a ticket is requested or an upload form is made.
Result<void> EnsurePlayer(ServiceSession& session, const std::string& serverUrl) {
    PlayerIdentity& player = PlayerIdentity::Current();
    if (!player.userID().empty())
        return {};
    session.utility->requestingUserID = true;
    if (!session.Run(*session.utility, session.utility->CoRequestUserID()) ||
        !session.utility->requestingUserIDhasSucceeded) {
        return Error{"the web service at " + serverUrl + " gave no player id (" + LastLogLine() + ")"};
    }
    player.SetUserName(simUserName);
    return {};
}

// The weekly manager of a session, holding the week and day that are played.
WeeklyChallengeManager& SessionWeekly(ServiceSession& session, const ServiceDay& day) {
    // The manager belongs to the session's engine, so the returned reference is valid only as long
    // as the session.
    Node& node = session.engine.scenes().PersistentRoot().CreateChild("WeeklyChallengeManager");
    auto& weekly = node.AddComponent<WeeklyChallengeManager>();
    // Set after its first frame, so that it runs no week check of its own.
    session.engine.RunFrame();
    weekly.internetUtility = session.utility;
    WeeklyChallengeData& week = weekly.weeklyChallengeData();
    week.currentMonday.year = day.monday.year;
    week.currentMonday.month = day.monday.month;
    week.currentMonday.day = day.monday.day;
    week.weekdayIndex = day.weekday;
    return weekly;
}

Result<std::pair<std::string, int32_t>> RequestDayTicket(const std::string& serverUrl, const ServiceDay& day) {
    ServiceSession session(serverUrl);
    if (auto player = EnsurePlayer(session, serverUrl); !player)
        return Error{player.error()};
    WeeklyChallengeManager& weekly = SessionWeekly(session, day);
    if (!session.Run(weekly, weekly.CoRequestDayTicket()) || !weekly.dayTicket)
        return Error{"the web service at " + serverUrl + " gave no day ticket (" + LastLogLine() + ")"};
    // make_pair copies the ticket and seed out of the manager, which ends with the session on
    // return.
    return std::make_pair(weekly.dayTicket->ticket, weekly.dayTicket->seed);
}

// Sends the daily score and, on Saturday, the weekly one after it. The daily upload must be taken
// first; if the weekly one then fails, the call returns an error although the daily score has
// already gone through.
Result<void> UploadScore(const std::string& serverUrl, const ServiceDay& day, int score, std::string ticket,
                         std::string moves) {
    ServiceSession session(serverUrl);
    if (auto player = EnsurePlayer(session, serverUrl); !player)
        return player;
    WeeklyChallengeManager& weekly = SessionWeekly(session, day);
    if (!session.Run(weekly, weekly.CoUpdateWeeklyChallengeDailyLeaderboard(score, std::move(ticket), std::move(moves))) ||
        !weekly.lastUploadDone) {
        return Error{"the daily upload was not taken (" + LastLogLine() + ")"};
    }
    // Day 6 is the last day of play. On days 1 to 5 the first condition is false, so no weekly
    // upload is started.
    if (day.weekday == 6 &&
        (!session.Run(weekly, weekly.CoUpdateWeeklyChallengeLeaderboard()) || !weekly.lastUploadDone)) {
        return Error{"the weekly upload was not taken (" + LastLogLine() + ")"};
    }
    return {};
}

// Builds the daily form as text without uploading it. The service is still asked for a player id
// if there is none yet.
Result<std::string> DailyUploadBody(const std::string& serverUrl, const ServiceDay& day, int score, std::string ticket,
                                    std::string moves) {
    ServiceSession session(serverUrl);
    if (auto player = EnsurePlayer(session, serverUrl); !player)
        return Error{player.error()};
    const WeeklyChallengeManager& weekly = SessionWeekly(session, day);
    return Http::EncodeForm(weekly.DailyUploadForm(score, std::move(ticket), std::move(moves)));
}

} // namespace tessmoor::sim
