#include "engine/assets/AudioClip.h"

#include <cstdint>
#include <optional>

namespace engine {

namespace {

uint32_t Le32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t Le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Be32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

struct Mp3Frame {
    int version = 0;  // 1 = MPEG-1, 2 = MPEG-2, 25 = MPEG-2.5
    int layer = 0;    // 1..3
    int sampleRate = 0;
    int samplesPerFrame = 0;
    int length = 0;  // bytes, header included
    bool mono = false;
};

std::optional<Mp3Frame> ParseMp3Header(const unsigned char* p, size_t available) {
    if (available < 4 || p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return std::nullopt;
    static constexpr int kBitrates[5][16] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, -1},  // MPEG-1 layer I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, -1},     // MPEG-1 layer II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, -1},      // MPEG-1 layer III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, -1},     // MPEG-2/2.5 layer I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1},          // MPEG-2/2.5 layer II, III
    };
    static constexpr int kRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    Mp3Frame f;
    const int versionBits = (p[1] >> 3) & 3;
    const int layerBits = (p[1] >> 1) & 3;
    if (versionBits == 1 || layerBits == 0) return std::nullopt;
    f.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    f.layer = 4 - layerBits;
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    if (bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return std::nullopt;  // free format unsupported
    const int table = f.version == 1 ? f.layer - 1 : (f.layer == 1 ? 3 : 4);
    const int bitrate = kBitrates[table][bitrateIndex] * 1000;
    f.sampleRate = kRates[f.version == 1 ? 0 : f.version == 2 ? 1 : 2][rateIndex];
    const int padding = (p[2] >> 1) & 1;
    f.mono = (p[3] >> 6) == 3;
    if (f.layer == 1) {
        f.samplesPerFrame = 384;
        f.length = (12 * bitrate / f.sampleRate + padding) * 4;
    } else {
        f.samplesPerFrame = (f.layer == 3 && f.version != 1) ? 576 : 1152;
        f.length = (f.samplesPerFrame / 8) * bitrate / f.sampleRate + padding;
    }
    if (f.length < 4) return std::nullopt;
    return f;
}

// Frames from a Xing/Info header inside the first frame, or none.
std::optional<uint32_t> XingFrames(const unsigned char* frame, const Mp3Frame& f) {
    if (f.layer != 3) return std::nullopt;
    const int sideInfo = f.version == 1 ? (f.mono ? 17 : 32) : (f.mono ? 9 : 17);
    const size_t at = 4 + static_cast<size_t>(sideInfo);
    if (static_cast<size_t>(f.length) < at + 12) return std::nullopt;
    const unsigned char* tag = frame + at;
    const bool xing = std::char_traits<char>::compare(reinterpret_cast<const char*>(tag), "Xing", 4) == 0 ||
                      std::char_traits<char>::compare(reinterpret_cast<const char*>(tag), "Info", 4) == 0;
    if (!xing) return std::nullopt;
    const uint32_t flags = Be32(tag + 4);
    if ((flags & 1) == 0) return std::nullopt;
    return Be32(tag + 8);
}

}  // namespace

AudioClip::AudioClip(std::string path, const Info& info) : Asset(std::move(path)), info_(info) {}

bool AudioClip::ReadWav(std::string_view bytes, Info& info, std::string& error) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    if (n < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        error = "not a RIFF/WAVE file";
        return false;
    }
    bool haveFmt = false;
    std::optional<uint64_t> dataSize;
    std::optional<uint32_t> factSamples;
    int format = 0;
    int channels = 0;
    uint32_t rate = 0;
    int blockAlign = 0;
    size_t pos = 12;
    while (pos + 8 <= n) {
        const std::string_view id = bytes.substr(pos, 4);
        const uint64_t size = Le32(p + pos + 4);
        const size_t body = pos + 8;
        const uint64_t available = n - body;
        if (id == "fmt ") {
            if (size < 16 || available < 16) {
                error = "WAV \"fmt \" chunk too short";
                return false;
            }
            format = Le16(p + body);
            channels = Le16(p + body + 2);
            rate = Le32(p + body + 4);
            blockAlign = Le16(p + body + 12);
            haveFmt = true;
        } else if (id == "fact" && size >= 4 && available >= 4) {
            factSamples = Le32(p + body);
        } else if (id == "data") {
            dataSize = std::min<uint64_t>(size, available);
            if (haveFmt && size >= available) break;  // the data runs to the end
        }
        if (size >= available) break;
        pos = body + static_cast<size_t>(size) + (size & 1);
    }
    if (!haveFmt) {
        error = "WAV without a \"fmt \" chunk";
        return false;
    }
    if (!dataSize) {
        error = "WAV without a \"data\" chunk";
        return false;
    }
    if (channels <= 0 || rate == 0 || blockAlign <= 0) {
        error = "WAV with an invalid format (channels, rate or block size)";
        return false;
    }
    const bool plain = format == 1 || format == 3 || format == 0xFFFE;
    long long samples = 0;
    if (factSamples && !plain) {
        samples = *factSamples;
    } else {
        samples = static_cast<long long>(*dataSize / static_cast<uint64_t>(blockAlign));
    }
    info.format = Format::Wav;
    info.channels = channels;
    info.frequency = static_cast<int>(rate);
    info.samples = samples;
    info.length = static_cast<float>(static_cast<double>(samples) / rate);
    return true;
}

bool AudioClip::ReadMp3(std::string_view bytes, Info& info, std::string& error) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t pos = 0;
    if (n >= 10 && bytes.substr(0, 3) == "ID3") {
        const size_t tagSize = (size_t(p[6] & 0x7F) << 21) | (size_t(p[7] & 0x7F) << 14) | (size_t(p[8] & 0x7F) << 7) |
                               size_t(p[9] & 0x7F);
        pos = 10 + tagSize + ((p[5] & 0x10) ? 10 : 0);
    }
    // The first frame: a valid header followed by another one (or the end of the file).
    std::optional<Mp3Frame> first;
    const size_t searchEnd = std::min(n, pos + 65536);
    for (; pos < searchEnd; ++pos) {
        first = ParseMp3Header(p + pos, n - pos);
        if (!first) continue;
        const size_t next = pos + static_cast<size_t>(first->length);
        if (next > n) {
            first.reset();
            continue;
        }
        if (next == n || ParseMp3Header(p + next, n - next)) break;
        first.reset();
    }
    if (!first) {
        error = "no MPEG audio frames";
        return false;
    }
    long long frames = 0;
    if (auto xing = XingFrames(p + pos, *first)) {
        frames = *xing;
    } else {
        size_t at = pos;
        while (at < n) {
            auto f = ParseMp3Header(p + at, n - at);
            if (!f || f->sampleRate != first->sampleRate || at + static_cast<size_t>(f->length) > n) break;
            ++frames;
            at += static_cast<size_t>(f->length);
        }
    }
    info.format = Format::Mp3;
    info.channels = first->mono ? 1 : 2;
    info.frequency = first->sampleRate;
    info.samples = frames * first->samplesPerFrame;
    info.length = static_cast<float>(static_cast<double>(info.samples) / first->sampleRate);
    return true;
}

bool AudioClip::LoadFile(const AssetSource& source, LoadedAssets& out, std::string& error) {
    Info info;
    const std::string ext = AssetExtensionOf(source.path);
    const bool ok = ext == ".mp3" ? ReadMp3(source.bytes, info, error) : ReadWav(source.bytes, info, error);
    if (!ok) return false;
    out.main = std::make_unique<AudioClip>(source.path, info);
    return true;
}

}  // namespace engine
