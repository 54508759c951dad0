#pragma once
// A replay worker: a process of the service's own program, started with `replayWorkerFlag`,
// that plays submitted weekly games again for the service that started it, one at a time. The
// game runs on app-wide state, so a process plays one game at a time; several workers play
// several at once. The worker talks on descriptor `replayWorkerChannel`: one request a line in,
// one outcome a line out, each a JSON object.
#include "sim/WeeklyReplay.h"

#include <functional>
#include <optional>
#include <string>

namespace tessmoor::server {

inline constexpr const char* replayWorkerFlag = "--replay-worker";
inline constexpr int replayWorkerChannel = 3;

std::string WriteReplayRequest(const sim::WeeklyReplayRequest& request);
std::optional<sim::WeeklyReplayRequest> ReadReplayRequest(const std::string& line);
std::string WriteReplayOutcome(const sim::WeeklyReplayOutcome& outcome);
// A line that is no outcome reads as a game fault that says so.
sim::WeeklyReplayOutcome ReadReplayOutcome(const std::string& line);

// Plays every request read from `channel` with `replay` and answers it, until the channel
// ends; the process's exit status.
int RunReplayWorker(int channel, const std::function<sim::WeeklyReplayOutcome(const sim::WeeklyReplayRequest&)>& replay);

// Reads one line (without its end) from `fd`, keeping what came after it in `buffer`: `ended`
// when the descriptor ends or fails first, `late` when no line came within `timeoutMs` (-1
// waits for ever).
enum class LineRead { line, ended, late };
LineRead ReadLine(int fd, std::string& buffer, std::string& line, int timeoutMs = -1);
// Writes all of `text` to `fd`; false when it cannot.
bool WriteAll(int fd, const std::string& text);

} // namespace tessmoor::server
