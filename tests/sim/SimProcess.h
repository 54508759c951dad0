#pragma once
// Runs the simulator program as a separate process, the way a person at a shell would.
#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace tessmoor {

struct SimRun {
    // The exit status; -1 when the program did not exit normally.
    int status = -1;
    std::string out;
};

enum class SimErrors { Dropped, Kept };

// `tessmoor-sim <arguments>` with `environment` ("NAME=value ...") in front; its standard
// output is kept, its error stream dropped or kept after the output.
inline SimRun RunSim(const std::string& arguments, SimErrors errors = SimErrors::Dropped,
                     const std::string& environment = "") {
    SimRun run;
    const std::string command = environment + " " + TESSMOOR_SIM_PATH + " " + arguments +
                                (errors == SimErrors::Kept ? " 2>&1" : " 2>/dev/null");
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer{};
    while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        run.out.append(buffer.data(), n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace tessmoor
