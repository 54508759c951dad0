#include "platform/Assets.h"

#include <cstdlib>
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
    SetRoot(value && *value ? value : fallback);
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

} // namespace tessmoor
