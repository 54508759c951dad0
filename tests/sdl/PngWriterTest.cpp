// The game's own PNG writer, read back by SDL_image (libpng): the pixels come back as written,
// also for a picture larger than one stored deflate block.
#include "platform/PngWriter.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

namespace tessmoor {
namespace {

// Encodes generated pictures of three sizes, decodes them from memory and compares every byte; the
// largest has 90000 bytes of pixels, above the 65535 a stored block can hold.
TEST(PngWriterTest, APictureReadsBackPixelForPixel) {
    IMG_Init(IMG_INIT_PNG);
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{200, 150}}) {
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
        // The i / 7 term keeps the pattern from repeating every 256 bytes: byte 0 is 0 but byte
        // 256 is 36, so shifted data shows.
        for (std::size_t i = 0; i < rgb.size(); ++i)
            rgb[i] = static_cast<std::uint8_t>((i * 37 + i / 7) & 0xFF);
        const std::string bytes = png::EncodeRgb(width, height, rgb);
        // Reads bytes in place, so the string must outlive the stream.
        SDL_RWops* in = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        SDL_Surface* loaded = IMG_LoadPNG_RW(in);
        SDL_RWclose(in);
        ASSERT_NE(loaded, nullptr) << width << "x" << height << ": " << IMG_GetError();
        // Brings whatever format the loader chose to R, G, B bytes, as in rgb.
        SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->w, width);
        EXPECT_EQ(surface->h, height);
        // Counted, so a bad picture gives one message.
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width * 3; ++x)
                wrong += static_cast<const std::uint8_t*>(surface->pixels)[y * surface->pitch + x] !=
                         rgb[static_cast<std::size_t>(y) * width * 3 + static_cast<std::size_t>(x)];
        EXPECT_EQ(wrong, 0) << width << "x" << height;
        SDL_FreeSurface(surface);
    }
    IMG_Quit();
}

} // namespace
} // namespace tessmoor
