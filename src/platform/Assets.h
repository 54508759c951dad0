#pragma once
// Read access to the app's shipped data (catalogue, layouts, texts). The only place that
// touches the file system for assets.
#include <string>
#include <vector>

#include "platform/Result.h"

namespace tessmoor {

class Assets {
public:
    static void SetRoot(std::string root);
    // The folder named by TESSMOOR_ASSETS when set, else `fallback`.
    static void SetRootFromEnvironment(const char* fallback);
    static const std::string& Root();
    // Reads a file below the asset root, e.g. "data/GameData.json".
    static Result<std::string> ReadText(const std::string& relativePath);
    static bool Exists(const std::string& relativePath);
    // The sub-folders of a folder below the asset root, by name in sorted order; none when
    // the folder does not exist.
    static std::vector<std::string> SubFolders(const std::string& relativePath);
};

} // namespace tessmoor
