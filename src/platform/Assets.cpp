#include "platform/Assets.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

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
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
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
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return Error{path + ": cannot be opened"};
    // Read straight into the text; the file's size is only a first guess of its length.
    std::size_t block = 1 << 12;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        // (A folder may tell any size at all.)
        if (const long end = std::ftell(file); end > 0 && end < (1L << 26))
            block = static_cast<std::size_t>(end) + 1;
        std::rewind(file);
    }
    std::string text;
    std::size_t size = 0;
    bool failed = false;
    for (;;) {
        text.resize(size + block);
        const std::size_t got = std::fread(text.data() + size, 1, block, file);
        size += got;
        if (got < block) {
            failed = std::ferror(file) != 0;
            break;
        }
        block = std::min<std::size_t>(block * 2, std::size_t{1} << 24);
    }
    std::fclose(file);
    if (failed)
        return Error{path + ": cannot be read"};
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
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace tessmoor
