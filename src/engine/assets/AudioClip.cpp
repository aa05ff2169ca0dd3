/*
 * Reads the format, rate, channel count and length of a WAV or MP3 clip from bytes already in
 * memory. LoadFile picks the reader by extension, and the reader fills an Info from which the
 * AudioClip is made. Both decoder libraries expect a file, so MemoryFile plays that part and the
 * small Sf and Mpg functions adapt it to each library's callback signatures. The MemoryFile lives
 * on the reader's stack and must outlast the decoder handle that points to it.
 */
#include "engine/assets/AudioClip.h"

#include <mpg123.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace engine {

namespace {

// The bytes of a clip as a seekable file for the decoders.
struct MemoryFile {
    // A view, not a copy: the source bytes must stay alive while a decoder reads.
    std::string_view bytes;
    int64_t at = 0;

    // A whence other than SEEK_SET or SEEK_CUR counts from the end: with 100 bytes, offset -10
    // from the end gives 90. A target before the start returns -1 and leaves the position alone;
    // one past the end is accepted, as with a real file.
    int64_t Seek(int64_t offset, int whence) {
        int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? at : static_cast<int64_t>(bytes.size());
        const int64_t target = base + offset;
        if (target < 0) return -1;
        at = target;
        return at;
    }
    size_t Read(void* out, size_t count) {
        // Seek may have left the position past the end, where the subtraction below would wrap to
        // a huge count.
        if (at >= static_cast<int64_t>(bytes.size())) return 0;
        const size_t n = std::min(count, bytes.size() - static_cast<size_t>(at));
        std::memcpy(out, bytes.data() + at, n);
        at += static_cast<int64_t>(n);
        return n;
    }
};

// libsndfile's view of a MemoryFile.
sf_count_t SfLength(void* file) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(file)->bytes.size()); }
sf_count_t SfSeek(sf_count_t offset, int whence, void* file) {
    return static_cast<MemoryFile*>(file)->Seek(offset, whence);
}
sf_count_t SfRead(void* out, sf_count_t count, void* file) {
    // A negative count would turn into an enormous size_t, so it reads nothing.
    return count <= 0 ? 0 : static_cast<sf_count_t>(static_cast<MemoryFile*>(file)->Read(out, static_cast<size_t>(count)));
}
// The callback table has a slot for writing; the file is opened for reading, so this reports zero
// bytes written.
sf_count_t SfWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t SfTell(void* file) { return static_cast<MemoryFile*>(file)->at; }

// libmpg123's view of a MemoryFile.
mpg123_ssize_t MpgRead(void* file, void* out, size_t count) {
    return static_cast<mpg123_ssize_t>(static_cast<MemoryFile*>(file)->Read(out, count));
}
off_t MpgSeek(void* file, off_t offset, int whence) {
    return static_cast<off_t>(static_cast<MemoryFile*>(file)->Seek(offset, whence));
}

}  // namespace

AudioClip::AudioClip(std::string path, const Info& info) : Asset(std::move(path)), info_(info) {}

bool AudioClip::ReadWav(std::string_view bytes, Info& info, std::string& error) {
    // libsndfile recognises many formats by content, so this check keeps the others out. The 12
    // bytes are the RIFF tag, a 4-byte size and the WAVE tag.
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        error = "not a RIFF/WAVE file";
        return false;
    }
    MemoryFile file{bytes};
    SF_VIRTUAL_IO io{&SfLength, &SfSeek, &SfRead, &SfWrite, &SfTell};
    // Zeroed because libsndfile wants the format field to be 0 when opening for reading; the open
    // call then fills the struct.
    SF_INFO sf{};
    SNDFILE* handle = sf_open_virtual(&io, SFM_READ, &sf, &file);
    if (handle == nullptr) {
        // There is no handle after a failed open, and passing null asks the library for that
        // error.
        error = std::string("WAV not readable: ") + sf_strerror(nullptr);
        return false;
    }
    sf_close(handle);
    if (sf.channels <= 0 || sf.samplerate <= 0 || sf.frames < 0) {
        error = "WAV with an invalid format (channels, rate or length)";
        return false;
    }
    info.format = Format::Wav;
    info.channels = sf.channels;
    info.frequency = sf.samplerate;
    info.samples = static_cast<long long>(sf.frames);
    // Divided as doubles before narrowing, so long clips keep their precision: 66150 frames at
    // 44100 give 1.5 seconds.
    info.length = static_cast<float>(static_cast<double>(sf.frames) / sf.samplerate);
    return true;
}

bool AudioClip::ReadMp3(std::string_view bytes, Info& info, std::string& error) {
    MemoryFile file{bytes};
    int code = MPG123_OK;
    // The deleter frees the decoder on each early return below.
    std::unique_ptr<mpg123_handle, void (*)(mpg123_handle*)> handle(mpg123_new(nullptr, &code), &mpg123_delete);
    if (!handle) {
        error = std::string("MP3 decoder: ") + mpg123_plain_strerror(code);
        return false;
    }
    mpg123_handle* h = handle.get();
    // Whole frames as the file holds them (no gapless trimming), nothing on stderr.
    mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    // The reader callbacks have to be in place before the handle is opened on the MemoryFile.
    // Asking for the format makes the decoder search for the first frame, so data without audio
    // fails here.
    if (mpg123_replace_reader_handle(h, &MpgRead, &MpgSeek, nullptr) != MPG123_OK ||
        mpg123_open_handle(h, &file) != MPG123_OK || mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK ||
        rate <= 0 || channels <= 0) {
        error = "no MPEG audio frames";
        return false;
    }
    // A VBR header's frame count is taken as it stands; otherwise the frames are counted
    // (an estimate from the file size would count tags as audio).
    mpg123_frameinfo frame{};
    // The scan walks the whole stream and so needs the seek callback; it also runs when the frame
    // info cannot be read.
    if (mpg123_info(h, &frame) != MPG123_OK || frame.vbr == MPG123_CBR) mpg123_scan(h);
    const off_t samples = mpg123_length(h);
    mpg123_close(h);
    if (samples < 0) {
        error = "no MPEG audio frames";
        return false;
    }
    info.format = Format::Mp3;
    info.channels = channels;
    info.frequency = static_cast<int>(rate);
    info.samples = static_cast<long long>(samples);
    // Samples count per channel, so the channel number plays no part: 100 frames of 1152 samples
    // at 44100 Hz last about 2.61 seconds.
    info.length = static_cast<float>(static_cast<double>(samples) / static_cast<double>(rate));
    return true;
}

bool AudioClip::LoadFile(const AssetSource& source, LoadedAssets& out, std::string& error) {
    Info info;
    const std::string ext = AssetExtensionOf(source.path);
    // Anything but .mp3 goes to the WAV reader, whose tag check turns other content away.
    const bool ok = ext == ".mp3" ? ReadMp3(source.bytes, info, error) : ReadWav(source.bytes, info, error);
    if (!ok) return false;
    out.main = std::make_unique<AudioClip>(source.path, info);
    return true;
}

}  // namespace engine
