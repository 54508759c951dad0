/*
 * Carries weekly replays between the service and its worker processes as JSON, one object a line.
 * The service's side sends what WriteReplayRequest makes and turns the answer back with
 * ReadReplayOutcome; RunReplayWorker is the loop on the worker's side, which reads, plays and
 * answers in turn. ReadLine and WriteAll move the bytes for both sides. A channel needs one buffer
 * that lives as long as it does, since bytes of the next line may already wait there.
 */
#include "ReplayWorker.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <unistd.h>

namespace tessmoor::server {

namespace {

using nlohmann::json;

// The fault names as they travel between the processes, used for writing and for reading. A fault
// without a row here is sent as gameFault.
constexpr std::pair<sim::ReplayFault, const char*> faultNames[] = {
    {sim::ReplayFault::unreadableMoves, "unreadableMoves"},
    {sim::ReplayFault::impossibleMove, "impossibleMove"},
    {sim::ReplayFault::notEnded, "notEnded"},
    {sim::ReplayFault::gameFault, "gameFault"}};

// A request or an outcome is a few kilobytes at the most (the moves are capped); a longer
// line is no message of ours.
constexpr std::size_t maxLineBytes = 64 * 1024;

} // namespace

// JSON escapes a line break inside a string, so the one added at the end is the only one in the
// message. Bytes that are not UTF-8 are replaced, where dump would otherwise throw.
std::string WriteReplayRequest(const sim::WeeklyReplayRequest& r) {
    return json{{"year", r.year},     {"month", r.month}, {"day", r.day},   {"weekday", r.weekdayIndex},
                {"ticket", r.ticket}, {"seed", r.ticketSeed}, {"moves", r.moves}, {"claimed", r.claimedScore}}
               .dump(-1, ' ', false, json::error_handler_t::replace) +
           "\n";
}

std::optional<sim::WeeklyReplayRequest> ReadReplayRequest(const std::string& line) {
    // Parsing without exceptions gives a discarded value for broken text, and that is no object
    // either.
    const json doc = json::parse(line, nullptr, false);
    if (!doc.is_object())
        return std::nullopt;
    try {
        sim::WeeklyReplayRequest r;
        r.year = doc.at("year").get<int>();
        r.month = doc.at("month").get<int>();
        r.day = doc.at("day").get<int>();
        r.weekdayIndex = doc.at("weekday").get<int>();
        r.ticket = doc.at("ticket").get<std::string>();
        r.ticketSeed = doc.at("seed").get<int32_t>();
        r.moves = doc.at("moves").get<std::string>();
        r.claimedScore = doc.at("claimed").get<int64_t>();
        return r;
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

std::string WriteReplayOutcome(const sim::WeeklyReplayOutcome& outcome) {
    json doc;
    if (const auto* result = std::get_if<sim::WeeklyReplayResult>(&outcome)) {
        doc = {{"score", result->score}, {"moves", result->moves}, {"frames", result->frames}};
    } else {
        const auto& refusal = std::get<sim::ReplayRefusal>(outcome);
        const char* name = "gameFault";
        for (const auto& [fault, text] : faultNames)
            if (fault == refusal.fault)
                name = text;
        doc = {{"fault", name}, {"message", refusal.message}};
    }
    return doc.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

sim::WeeklyReplayOutcome ReadReplayOutcome(const std::string& line) {
    const json doc = json::parse(line, nullptr, false);
    try {
        if (doc.is_object() && doc.contains("score")) {
            return sim::WeeklyReplayResult{doc.at("score").get<int>(), doc.at("moves").get<int>(),
                                           doc.at("frames").get<std::uint64_t>()};
        }
        // A fault name that is not in the table leaves the loop without a return and ends in the
        // general refusal below.
        if (doc.is_object() && doc.contains("fault")) {
            const std::string name = doc.at("fault").get<std::string>();
            for (const auto& [fault, text] : faultNames)
                if (name == text)
                    return sim::ReplayRefusal{fault, doc.at("message").get<std::string>()};
        }
    } catch (const json::exception&) {
    }
    return sim::ReplayRefusal{sim::ReplayFault::gameFault, "the replay worker answered no outcome"};
}

LineRead ReadLine(int fd, std::string& buffer, std::string& line, int timeoutMs) {
    // One deadline for the whole line: bytes that trickle in do not extend it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        // The buffer is searched before anything is read. With "a\nb\nc" in it this call gives
        // "a", the next gives "b" without touching the descriptor, and "c" waits for its end.
        const auto end = buffer.find('\n');
        if (end != std::string::npos) {
            line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            return LineRead::line;
        }
        if (buffer.size() > maxLineBytes)
            return LineRead::ended;
        // Time that has run out is raised to 0, because poll takes a negative timeout as no limit.
        // With 0 it still reports bytes that have already arrived.
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd ready{fd, POLLIN, 0};
            const int polled = poll(&ready, 1, static_cast<int>(std::max<int64_t>(0, left.count())));
            if (polled < 0 && errno == EINTR)
                continue;
            if (polled == 0)
                return LineRead::late;
        }
        char chunk[4096];
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        // An unfinished line left in the buffer is not handed out.
        if (got <= 0)
            return LineRead::ended;
        buffer.append(chunk, static_cast<std::size_t>(got));
    }
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // A socket's peer that has gone must not end this process with SIGPIPE.
        const ssize_t wrote = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

int RunReplayWorker(int channel,
                    const std::function<sim::WeeklyReplayOutcome(const sim::WeeklyReplayRequest&)>& replay) {
    std::string buffer, line;
    while (ReadLine(channel, buffer, line) == LineRead::line) {
        // A line that cannot be read is answered too: the service waits for one outcome a request.
        const std::optional<sim::WeeklyReplayRequest> request = ReadReplayRequest(line);
        const sim::WeeklyReplayOutcome outcome =
            request ? replay(*request)
                    : sim::WeeklyReplayOutcome{sim::ReplayRefusal{sim::ReplayFault::gameFault,
                                                                  "the replay worker got no request it can read"}};
        if (!WriteAll(channel, WriteReplayOutcome(outcome)))
            return 1;
    }
    return 0;
}

} // namespace tessmoor::server
