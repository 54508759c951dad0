/*
 * Holds the colours of each kingdom and hands them out by KingdomType. The table is built from hex
 * strings on the first lookup and kept from then on, so later lookups only index into it and the
 * references given out stay valid. A kingdom's trail is read from the same table, while the mana
 * gem trail has a fixed pair of its own.
 */
#include "core/view/Palette.h"

#include "ui/UIUtility.h"

#include <array>

namespace tessmoor {
namespace {
KingdomPalette Make(const char* left, const char* bg, const char* icon, const char* affinity,
                    const char* text, const char* right, const char* creature, const char* trailStart,
                    const char* trailEnd) {
    auto c = [](const char* hex) { return UIUtility::HexToColor(hex); };
    // The struct is filled by position and its fields all share one type, so a swapped argument
    // would compile and only show as a wrong colour.
    return {c(left), c(bg), c(icon), c(affinity), c(text), c(right), c(creature), c(trailStart), c(trailEnd)};
}

// In KingdomType order: Fire, Water, Stone, Desert, Snow, Wood.
const std::array<KingdomPalette, 6>& Palettes() {
    static const std::array<KingdomPalette, 6> palettes = {
        Make("#b84620", "#e1653c", "#FF8B64", "#FFE984", "#411506", "#b84620", "#dd4747", "#b84620",
             "#FF8B64"),
        Make("#5F71AB", "#6982d2", "#9EB5FF", "#E5E259", "#171F37", "#5F71AB", "#475cdd", "#5F71AB",
             "#9EB5FF"),
        Make("#80674d", "#ab8c6d", "#CFB69C", "#BFD4C3", "#2C2117", "#80674d", "#747474", "#80674d",
             "#CFB69C"),
        Make("#efa941", "#ffbd4a", "#FFE984", "#FF8B64", "#291F0D", "#efa941", "#e5c325", "#efa941",
             "#FFE984"),
        Make("#667B69", "#91A494", "#BFD4C3", "#CFB69C", "#202521", "#667B69", "#FFFFFF", "#667B69",
             "#BFD4C3"),
        Make("#706f2c", "#8d8c45", "#E5E259", "#9EB5FF", "#24240A", "#706f2c", "#597d2b", "#706f2c",
             "#E5E259"),
    };
    return palettes;
}
} // namespace

const KingdomPalette& PaletteOf(KingdomType kingdom) {
    const auto i = static_cast<std::size_t>(kingdom);
    // An out-of-range kingdom gets the Fire entry; a negative value becomes a huge size_t and ends
    // there too.
    return Palettes()[i < 6 ? i : 0];
}

TrailColors KingdomTrailColors(KingdomType kingdom) {
    const KingdomPalette& p = PaletteOf(kingdom);
    return {p.trailStart, p.trailEnd};
}

TrailColors ManaGemTrailColors() {
    return {UIUtility::HexToColor("#6088fe"), UIUtility::HexToColor("#3642bc")};
}

} // namespace tessmoor
