/*
 * Resolves asset paths against one root folder that the whole process shares. The root sits in a
 * static string that the setters replace and that the reading, existence and listing calls put
 * before their relative paths. A new root is stored unchecked and nothing is cached, so a change
 * shows in the very next call.
 */
#include "platform/Assets.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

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
    if (value && *value) {
        SetRoot(value);
        return;
    }
    // An installed program finds the assets installed beside it: <prefix>/bin/program and
    // <prefix>/share/tessmoor/assets. A program in its build folder uses the source tree's.
    std::error_code error;
    // Where this link is absent the read fails and `fallback` is used. For /usr/bin/program the
    // folder tried is /usr/share/tessmoor/assets.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path installed = program.parent_path().parent_path() / "share" / "tessmoor" / "assets";
        // A known data file is the test, so a bare folder of that name is not taken for the
        // assets.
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
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Error{path + ": cannot be opened"};
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return Error{path + ": cannot be read"};
    return text.str();
}

bool Assets::Exists(const std::string& relativePath) {
    std::error_code error;
    return std::filesystem::exists(RootPath() + "/" + relativePath, error);
}

std::vector<std::string> Assets::SubFolders(const std::string& relativePath) {
    std::vector<std::string> names;
    std::error_code error;
    // A folder that cannot be opened gives an end iterator through `error`, and the list stays
    // empty.
    for (const auto& entry : std::filesystem::directory_iterator(RootPath() + "/" + relativePath, error))
        if (entry.is_directory(error))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace tessmoor
