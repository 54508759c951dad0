#pragma once
// Reads an Ogg Vorbis file of the assets into float samples, resampled to the mixer's rate
// when the file has another.
#include <string>

#include "platform/AudioMixer.h"

namespace tessmoor {

// `path` is below the asset root.
Result<SampleData> DecodeVorbisAsset(const std::string& path, int sampleRate);

} // namespace tessmoor
