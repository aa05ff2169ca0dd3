/*
 * Converts integers, floats, strings and raw bytes to and from a byte vector at one shared
 * position. The typed writers end in Write and the integer readers in Read; these two check the
 * bounds, copy and advance the position, while WriteInteger and ReadInteger settle the byte order.
 * ReadString and ReadBytes copy from the buffer themselves. Values carry no type tags, so a reader
 * must ask for them in the order and widths in which they were written.
 */
#include "net/connection/DataStream.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace ZanGame {

DataStream::DataStream(bool isBigEndian) : mBEMode(isBigEndian) {}

// Copies the bytes, so the caller's buffer may go away; fixed_ makes Write throw where a growable
// stream would resize.
DataStream::DataStream(std::span<const std::uint8_t> buffer, bool isBigEndian)
    : buffer_(buffer.begin(), buffer.end()), fixed_(true), mBEMode(isBigEndian) {}

void DataStream::Seek(std::size_t position) {
    if (position > buffer_.size()) throw DataStreamError("DataStream: seek past the end of the stream");
    position_ = position;
}

void DataStream::Write(const std::uint8_t* bytes, std::size_t count) {
    if (count == 0) return;
    // Writing inside existing data overwrites it, and the buffer grows only by the part that
    // passes the end: 4 bytes at position 8 of a 10-byte stream replace two bytes and add two.
    if (position_ + count > buffer_.size()) {
        if (fixed_) throw DataStreamError("DataStream: the stream cannot grow past its fixed length");
        buffer_.resize(position_ + count);
    }
    std::memcpy(buffer_.data() + position_, bytes, count);
    position_ += count;
}

void DataStream::Read(std::uint8_t* bytes, std::size_t count) {
    // The test comes before the copy, so a failed read leaves both the position and the
    // destination as they were.
    if (position_ + count > buffer_.size()) throw DataStreamError("DataStream: read past the end of the stream");
    if (count > 0) std::memcpy(bytes, buffer_.data() + position_, count);
    position_ += count;
}

// Shifting takes the low byte first whatever the host's byte order. The 16-bit value 0x1234
// becomes 34 12, and the reversal in big-endian mode makes it 12 34.
template <class U>
void DataStream::WriteInteger(U value) {
    std::uint8_t bytes[sizeof(U)];
    for (std::size_t i = 0; i < sizeof(U); ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    if (mBEMode) std::reverse(bytes, bytes + sizeof(U));
    Write(bytes, sizeof(U));
}

// Undoes WriteInteger: the bytes are brought to little-endian order, then each is widened to U
// before the shift so that high bytes of a 64-bit value are not lost.
template <class U>
U DataStream::ReadInteger() {
    std::uint8_t bytes[sizeof(U)];
    Read(bytes, sizeof(U));
    if (mBEMode) std::reverse(bytes, bytes + sizeof(U));
    U value = 0;
    for (std::size_t i = 0; i < sizeof(U); ++i) value |= static_cast<U>(static_cast<U>(bytes[i]) << (8 * i));
    return value;
}

void DataStream::WriteByte(std::uint8_t value) { Write(&value, 1); }
void DataStream::WriteSByte(std::int8_t value) { WriteByte(static_cast<std::uint8_t>(value)); }
void DataStream::WriteBoolean(bool value) { WriteByte(value ? 1 : 0); }
void DataStream::WriteUInt16(std::uint16_t value) { WriteInteger(value); }
// The signed writers convert to the unsigned type of the same width, which keeps the two's
// complement bits: -2 becomes 0xFFFE and goes out as FE FF in little-endian mode.
void DataStream::WriteInt16(std::int16_t value) { WriteInteger(static_cast<std::uint16_t>(value)); }
void DataStream::WriteUInt32(std::uint32_t value) { WriteInteger(value); }
void DataStream::WriteInt32(std::int32_t value) { WriteInteger(static_cast<std::uint32_t>(value)); }
void DataStream::WriteUInt64(std::uint64_t value) { WriteInteger(value); }
void DataStream::WriteInt64(std::int64_t value) { WriteInteger(static_cast<std::uint64_t>(value)); }
// The bit pattern is written, not a converted number: 1.0f is 0x3F800000, so it goes out as 00 00
// 80 3F in little-endian mode.
void DataStream::WriteFloat(float value) { WriteInteger(std::bit_cast<std::uint32_t>(value)); }
void DataStream::WriteDouble(double value) { WriteInteger(std::bit_cast<std::uint64_t>(value)); }

void DataStream::WriteRaw(std::span<const std::uint8_t> bytes) { Write(bytes.data(), bytes.size()); }

void DataStream::WriteRaw(std::string_view bytes) {
    Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Seven length bits go into each byte, lowest first, and the top bit says that another follows. A
// length of 300 is written as AC 02. The loop runs at least once, so an empty text still writes a
// single 0 byte.
void DataStream::WriteString(std::string_view text) {
    std::size_t n = text.size();
    do {
        std::uint8_t b = static_cast<std::uint8_t>(n & 0x7F);
        n >>= 7;
        if (n != 0) b |= 0x80;
        WriteByte(b);
    } while (n != 0);
    WriteRaw(text);
}

std::uint8_t DataStream::ReadByte() {
    std::uint8_t b = 0;
    Read(&b, 1);
    return b;
}
std::int8_t DataStream::ReadSByte() { return static_cast<std::int8_t>(ReadByte()); }
bool DataStream::ReadBoolean() { return ReadByte() != 0; }
std::uint16_t DataStream::ReadUInt16() { return ReadInteger<std::uint16_t>(); }
std::int16_t DataStream::ReadInt16() { return static_cast<std::int16_t>(ReadInteger<std::uint16_t>()); }
std::uint32_t DataStream::ReadUInt32() { return ReadInteger<std::uint32_t>(); }
std::int32_t DataStream::ReadInt32() { return static_cast<std::int32_t>(ReadInteger<std::uint32_t>()); }
std::uint64_t DataStream::ReadUInt64() { return ReadInteger<std::uint64_t>(); }
std::int64_t DataStream::ReadInt64() { return static_cast<std::int64_t>(ReadInteger<std::uint64_t>()); }
float DataStream::ReadFloat() { return std::bit_cast<float>(ReadInteger<std::uint32_t>()); }
double DataStream::ReadDouble() { return std::bit_cast<double>(ReadInteger<std::uint64_t>()); }

std::string DataStream::ReadString() {
    std::size_t n = 0;
    for (int shift = 0;; shift += 7) {
        // Shifts 0, 7, 14, 21 and 28 allow five length bytes; a fifth byte that still has its top
        // bit set ends here.
        if (shift > 28) throw DataStreamError("DataStream: bad string length");
        const std::uint8_t b = ReadByte();
        n |= static_cast<std::size_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0) break;
    }
    // Checked before the string is built, so a bad length causes no large allocation. The length
    // bytes are already consumed when this throws.
    if (position_ + n > buffer_.size()) throw DataStreamError("DataStream: read past the end of the stream");
    std::string text(reinterpret_cast<const char*>(buffer_.data() + position_), n);
    position_ += n;
    return text;
}

std::vector<std::uint8_t> DataStream::ReadBytes(int len) {
    if (len <= 0) return {};
    // Clamps to what is left instead of throwing, unlike Read. The position never exceeds the
    // buffer size, so the subtraction cannot wrap.
    const std::size_t count = std::min(static_cast<std::size_t>(len), buffer_.size() - position_);
    std::vector<std::uint8_t> out(buffer_.begin() + static_cast<std::ptrdiff_t>(position_),
                                  buffer_.begin() + static_cast<std::ptrdiff_t>(position_ + count));
    position_ += count;
    return out;
}

// Here len only reduces the count; it is not an offset to start from. In a 20-byte stream a len of
// 8 asks for 12 bytes from the current position: at position 8 that is the whole rest, at position
// 12 only 8 bytes remain.
std::optional<std::vector<std::uint8_t>> DataStream::ReadBytesAfterLength(int len) {
    if (len < 0 || buffer_.size() < static_cast<std::size_t>(len)) return std::nullopt;
    const std::size_t want = buffer_.size() - static_cast<std::size_t>(len);
    return ReadBytes(static_cast<int>(std::min<std::size_t>(want, 0x7FFFFFFF)));
}

}  // namespace ZanGame
