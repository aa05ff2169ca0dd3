#pragma once
// Audio clips (".wav", ".mp3", stored raw in bundles): name, length and the stream's
// shape, read from the file's headers by the decoder libraries. No samples are decoded.
//
// WAV (libsndfile): a RIFF/WAVE file; channels, rate and the sample frames of its data
// (a data size past the end of the file counts up to the end).
// MP3 (libmpg123): optional ID3 tags around MPEG-1/2/2.5 layer I/II/III frames. The
// length is the frame count times the samples per frame over the rate (whole frames, no
// gapless trimming); the frame count comes from a Xing/Info header when the first frame
// carries one.

#include <string>
#include <string_view>

#include "engine/assets/Asset.h"

namespace engine {

class AudioClip final : public Asset {
public:
    enum class Format { Wav, Mp3 };

    struct Info {
        Format format = Format::Wav;
        int frequency = 0;  // samples per second
        int channels = 0;
        long long samples = 0;  // per channel
        float length = 0.0f;    // seconds
    };

    AudioClip(std::string path, const Info& info);

    std::string_view TypeName() const override { return "AudioClip"; }
    float Length() const { return info_.length; }
    int Frequency() const { return info_.frequency; }
    int Channels() const { return info_.channels; }
    long long Samples() const { return info_.samples; }
    Format GetFormat() const { return info_.format; }

    static bool ReadWav(std::string_view bytes, Info& info, std::string& error);
    static bool ReadMp3(std::string_view bytes, Info& info, std::string& error);
    static bool LoadFile(const AssetSource& source, LoadedAssets& out, std::string& error);

private:
    Info info_;
};

}  // namespace engine
