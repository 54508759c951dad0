#pragma once
// The kingdom colours of cards, gods and trails.
#include "core/GameTypes.h"
#include "platform/Math.h"

namespace tessmoor {

struct KingdomPalette {
    Color cardLeftBackground;
    Color cardBackground;
    Color cardIconTint;
    Color affinityIconTint;
    Color abilityText;
    Color rightBackground; // chosen by the card's affinity
    Color creatureIcon;
    Color trailStart;
    Color trailEnd;
};

struct TrailColors {
    Color start;
    Color end;
};

const KingdomPalette& PaletteOf(KingdomType kingdom);
TrailColors KingdomTrailColors(KingdomType kingdom);
// A trail that carries a mana gem.
TrailColors ManaGemTrailColors();

} // namespace tessmoor
