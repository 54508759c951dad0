// Draws the game's application icon with the game's own art: a board tile with a fire crystal
// on a dark rounded square. `tessmoor-make-icon OUT.png [SIZE]` writes it as a PNG file.
#include "platform/sdl/art/Kingdoms.h"
#include "platform/sdl/art/Paint.h"
#include "platform/sdl/art/SpriteArt.h"

#include <cairo.h>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace tessmoor::art;

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: tessmoor-make-icon OUT.png [SIZE]\n");
        return 2;
    }
    const int size = argc == 3 ? std::atoi(argv[2]) : 256;
    if (size < 16 || size > 1024) {
        std::fprintf(stderr, "tessmoor-make-icon: SIZE must be 16 to 1024\n");
        return 2;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    const double s = size / 256.0;
    cairo_scale(cr, s, s);
    RoundedRect(cr, 8, 8, 240, 240, 44);
    SetVerticalGradient(cr, 8, 248, Hex("#3B4275"), Hex("#1D2140"));
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, 28, 70);
    DrawSprite(cr, "boardTile0", 200, 170);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, 83, 24);
    const bool drawn = DrawSprite(cr, "crystalFire", 90, 130);
    cairo_restore(cr);
    cairo_destroy(cr);
    const cairo_status_t written = cairo_surface_write_to_png(surface, argv[1]);
    cairo_surface_destroy(surface);
    if (!drawn || written != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "tessmoor-make-icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
