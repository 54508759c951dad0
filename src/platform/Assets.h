#pragma once
// Read access to the app's shipped data (catalogue, layouts, texts). The only place that
// touches the file system for assets.
#include <string>

#include "platform/Result.h"

namespace tessmoor {

class Assets {
public:
    static void SetRoot(std::string root);
    static const std::string& Root();
    // Reads a file below the asset root, e.g. "data/GameData.json".
    static Result<std::string> ReadText(const std::string& relativePath);
};

} // namespace tessmoor
