#pragma once
// A small binary reader and writer over a memory buffer, used for the
// integers of the game-server frame.
//
//     ZanGame::DataStream out(false);            // growable, little-endian
//     out.WriteUInt32(6);
//     out.WriteRaw(headerBytes);
//     std::vector<std::uint8_t> bytes = out.ToByteArray();
//
//     ZanGame::DataStream in(frame, false);      // fixed length, positioned at 0
//     std::uint32_t total = in.ReadUInt32();
//
// Little-endian unless made big-endian; in big-endian mode every multi-byte integer is
// byte-reversed after conversion. The frame code always uses little-endian mode.
// A stream over a given buffer has that buffer's fixed length: writing past its end,
// like reading a whole integer past the end of any stream, throws DataStreamError.
// Strings are UTF-8 with a 7-bit encoded length in front (the .NET BinaryWriter form).

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ZanGame {

class DataStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DataStream {
public:
    // An empty growable stream.
    explicit DataStream(bool isBigEndian = false);
    // A stream over a copy of the given bytes, of that fixed length, positioned at 0.
    DataStream(std::span<const std::uint8_t> buffer, bool isBigEndian);
    DataStream(const std::vector<std::uint8_t>& buffer, bool isBigEndian)
        : DataStream(std::span<const std::uint8_t>(buffer), isBigEndian) {}

    bool IsBigEndian() const { return mBEMode; }
    bool IsFixedLength() const { return fixed_; }
    std::size_t Length() const { return buffer_.size(); }
    std::size_t Position() const { return position_; }
    // Moves the position (0..Length()); throws beyond the end.
    void Seek(std::size_t position);

    // ---- writing, at the position (a growable stream grows) ----
    void WriteByte(std::uint8_t value);
    void WriteSByte(std::int8_t value);
    void WriteBoolean(bool value);
    void WriteUInt16(std::uint16_t value);
    void WriteInt16(std::int16_t value);
    void WriteUInt32(std::uint32_t value);
    void WriteInt32(std::int32_t value);
    void WriteUInt64(std::uint64_t value);
    void WriteInt64(std::int64_t value);
    void WriteFloat(float value);
    void WriteDouble(double value);
    // The bytes as they are.
    void WriteRaw(std::span<const std::uint8_t> bytes);
    void WriteRaw(std::string_view bytes);
    // 7-bit encoded byte length, then the UTF-8 bytes.
    void WriteString(std::string_view text);

    // ---- reading, from the position ----
    std::uint8_t ReadByte();
    std::int8_t ReadSByte();
    bool ReadBoolean();
    std::uint16_t ReadUInt16();
    std::int16_t ReadInt16();
    std::uint32_t ReadUInt32();
    std::int32_t ReadInt32();
    std::uint64_t ReadUInt64();
    std::int64_t ReadInt64();
    float ReadFloat();
    double ReadDouble();
    std::string ReadString();
    // The next `len` bytes (fewer at the end of the stream; none for len <= 0).
    std::vector<std::uint8_t> ReadBytes(int len);
    // None when the stream is shorter than `len` bytes; otherwise (stream length - len)
    // bytes read from the current position (fewer at the end of the stream).
    std::optional<std::vector<std::uint8_t>> ReadBytesAfterLength(int len);

    // A copy of the whole stream.
    std::vector<std::uint8_t> ToByteArray() const { return buffer_; }

private:
    void Write(const std::uint8_t* bytes, std::size_t count);
    void Read(std::uint8_t* bytes, std::size_t count);
    template <class U>
    void WriteInteger(U value);
    template <class U>
    U ReadInteger();

    std::vector<std::uint8_t> buffer_;
    std::size_t position_ = 0;
    bool fixed_ = false;
    bool mBEMode = false;
};

}  // namespace ZanGame
