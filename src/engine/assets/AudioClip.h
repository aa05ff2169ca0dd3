#pragma once
// Audio clips (".wav", ".mp3", stored raw in bundles): name, length and the stream's
// shape, read from the file's headers. No samples are decoded.
//
// WAV: a RIFF/WAVE file; "fmt " gives channels, rate and block size, "data" the sample
// bytes (a "fact" chunk's sample count wins for compressed formats). A data size past
// the end of the file counts up to the end.
// MP3: optional ID3v2 tag, then MPEG-1/2/2.5 layer I/II/III frames. The length is the
// frame count times the samples per frame over the rate; the frame count comes from a
// Xing/Info header when the first frame carries one, else from walking the frames (an
// ID3v1 tag or other trailing bytes end the walk).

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
