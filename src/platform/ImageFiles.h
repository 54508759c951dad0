#pragma once
// Pictures that come from outside the game's art (downloaded icons): what kind a picture is,
// told from its bytes before anything decodes it, and the sprite name under which the
// window backend draws a picture file. Only PNG and JPEG pictures are taken.
#include <optional>
#include <string>
#include <string_view>

namespace tessmoor {

struct ImageInfo {
    enum class Kind { Png, Jpeg } kind = Kind::Png;
    int width = 0;
    int height = 0;
};

class ImageFiles {
public:
    static constexpr int kMaxSide = 4096;
    static constexpr const char* kSpritePrefix = "file:";

    // The kind and size of a PNG or JPEG picture; nothing for anything else, for a size of
    // 0 or above kMaxSide, or for a picture cut short before its size.
    static std::optional<ImageInfo> Inspect(std::string_view bytes);
    // The sprite name of a picture file: the window draws the file itself there.
    static std::string SpriteName(const std::string& path) { return kSpritePrefix + path; }
};

} // namespace tessmoor
