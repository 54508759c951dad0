/*
 * Decodes a whole Ogg Vorbis file into interleaved float samples at the rate the caller asks for.
 * DecodeVorbisAsset checks the channels, the rate and the length before it reads any sound, then
 * gathers the blocks and passes them through Resample if the rates differ. Once the file is open,
 * each way out goes through ov_clear.
 */
#include "platform/sdl/VorbisDecoder.h"

#include <vorbis/vorbisfile.h>

#include <cmath>

#include "platform/Assets.h"

namespace tessmoor {
namespace {
// Longer sounds than this are refused rather than filling memory.
constexpr double kMaxSeconds = 600;

// Linear interpolation is enough here: every file of ours is made at the mixer's rate.
SampleData Resample(const SampleData& in, int fromRate, int toRate) {
    SampleData out;
    out.channels = in.channels;
    const std::size_t frames = in.Frames();
    // Input frames per output frame: 22050 to 44100 gives 0.5, so 100 frames become 200.
    const double ratio = static_cast<double>(fromRate) / toRate;
    const auto outFrames = static_cast<std::size_t>(static_cast<double>(frames) / ratio);
    out.samples.resize(outFrames * static_cast<std::size_t>(in.channels));
    for (std::size_t i = 0; i < outFrames; ++i) {
        const double at = static_cast<double>(i) * ratio;
        const auto a = static_cast<std::size_t>(at);
        // The last frame has no successor and is blended with itself: of 100 frames, at = 99.5
        // gives a = b = 99. The subtraction needs at least one frame, which the caller has
        // checked.
        const std::size_t b = std::min(a + 1, frames - 1);
        const auto t = static_cast<float>(at - static_cast<double>(a));
        for (int c = 0; c < in.channels; ++c) {
            const float x = in.samples[a * static_cast<std::size_t>(in.channels) + static_cast<std::size_t>(c)];
            const float y = in.samples[b * static_cast<std::size_t>(in.channels) + static_cast<std::size_t>(c)];
            out.samples[i * static_cast<std::size_t>(in.channels) + static_cast<std::size_t>(c)] = x + (y - x) * t;
        }
    }
    return out;
}
} // namespace

Result<SampleData> DecodeVorbisAsset(const std::string& path, int sampleRate) {
    const std::string file = Assets::Root() + "/" + path;
    OggVorbis_File vf;
    if (ov_fopen(file.c_str(), &vf) != 0)
        return Error{file + ": missing, or not an Ogg Vorbis file"};
    const vorbis_info* info = ov_info(&vf, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0) {
        ov_clear(&vf);
        return Error{file + ": only mono or stereo files are played"};
    }
    const double seconds = ov_time_total(&vf, -1);
    if (seconds > kMaxSeconds) {
        ov_clear(&vf);
        return Error{file + ": longer than " + std::to_string(static_cast<int>(kMaxSeconds)) + " s"};
    }
    SampleData data;
    data.channels = info->channels;
    // Copied out now because info belongs to vf and is gone after ov_clear.
    const int rate = static_cast<int>(info->rate);
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        // A call may yield fewer than 4096 frames, and 0 means the end. The library returns one
        // array per channel, so the loop below interleaves them: left, right, left, right.
        const long frames = ov_read_float(&vf, &pcm, 4096, &section);
        if (frames == 0)
            break;
        if (frames < 0) {
            ov_clear(&vf);
            return Error{file + ": damaged Vorbis data"};
        }
        for (long i = 0; i < frames; ++i)
            for (int c = 0; c < data.channels; ++c)
                data.samples.push_back(pcm[c][i]);
    }
    ov_clear(&vf);
    if (data.samples.empty())
        return Error{file + ": holds no sound"};
    if (rate != sampleRate)
        return Resample(data, rate, sampleRate);
    return data;
}

} // namespace tessmoor
