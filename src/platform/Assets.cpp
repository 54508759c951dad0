/*
 * Resolves paths below one process-wide asset root and reads or lists what is there.
 * SetRootFromEnvironment picks the root and stores it through SetRoot; until one of them runs the
 * root is the relative folder "assets". ReadText, Exists and SubFolders look the root up afresh on
 * each call, so a changed root applies from the next call on.
 */
#include "platform/Assets.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tessmoor {
namespace {
std::string& RootPath() {
    static std::string root = "assets";
    return root;
}
} // namespace

void Assets::SetRoot(std::string root) { RootPath() = std::move(root); }
void Assets::SetRootFromEnvironment(const char* fallback) {
    const char* value = std::getenv("TESSMOOR_ASSETS");
    // A variable that is set but empty counts as unset.
    if (value && *value) {
        SetRoot(value);
        return;
    }
    // An installed program finds the assets installed beside it: <prefix>/bin/program and
    // <prefix>/share/tessmoor/assets. A program in its build folder uses the source tree's.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        // Two steps up from the program: /usr/bin/game gives /usr/share/tessmoor/assets. The
        // folder is taken only if it holds data/GameData.json.
        const std::filesystem::path installed = program.parent_path().parent_path() / "share" / "tessmoor" / "assets";
        if (std::filesystem::is_regular_file(installed / "data" / "GameData.json", error)) {
            SetRoot(installed.string());
            return;
        }
    }
    SetRoot(fallback);
}

const std::string& Assets::Root() { return RootPath(); }

Result<std::string> Assets::ReadText(const std::string& relativePath) {
    const std::string path = RootPath() + "/" + relativePath;
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return Error{path + ": cannot be opened"};
    // Straight into the text: the size the file tells is only a first guess of its length
    // (files of /proc tell none, a folder any).
    struct stat status {};
    std::size_t block = 1 << 12;
    // The extra byte lets one read take the whole file and leave room over: 100 bytes are read
    // into 101, then a one-byte read returns 0 and ends the loop without the text growing.
    if (::fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 && status.st_size < (1L << 26))
        block = static_cast<std::size_t>(status.st_size) + 1;
    std::string text;
    std::size_t size = 0;
    bool failed = false;
    for (;;) {
        text.resize(size + block);
        const ssize_t got = ::read(file, text.data() + size, block);
        if (got < 0) {
            // An interrupted read has delivered nothing, so size and block stand and the same read
            // is repeated.
            if (errno == EINTR)
                continue;
            failed = true;
            break;
        }
        if (got == 0)
            break;
        size += static_cast<std::size_t>(got);
        // A full buffer means more may follow, so the next block doubles, up to 16 MiB; after a
        // short read only the unfilled rest is asked for.
        if (size == text.size())
            block = std::min<std::size_t>(block * 2, std::size_t{1} << 24);
        else
            block = text.size() - size;
    }
    ::close(file);
    if (failed)
        return Error{path + ": cannot be read"};
    // Cuts off the unfilled tail, which would otherwise remain as zero bytes.
    text.resize(size);
    return text;
}

bool Assets::Exists(const std::string& relativePath) {
    std::error_code error;
    return std::filesystem::exists(RootPath() + "/" + relativePath, error);
}

std::vector<std::string> Assets::SubFolders(const std::string& relativePath) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(RootPath() + "/" + relativePath, error))
        if (entry.is_directory(error))
            names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace tessmoor
