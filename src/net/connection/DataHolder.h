#pragma once
// The receive buffer of the game-server connection: bytes arrive in
// pieces, whole frames are cut off its head.
//
//     holder.PushData(bytes, n);
//     while (holder.IsFinished()) { queue.push_back(holder.RecvData()); holder.RemoveFromHead(); }
//     if (holder.IsBroken()) { log(holder.BrokenReason()); close the connection; }
//
// A frame starts with its total length T (u32 little-endian, these 4 bytes included),
// then the header length field L = H + 4 (u32 little-endian), then H header bytes
// and the body.
//
// Bounds (the frame format itself sets none): a total length below kMinFrameSize
// (8) or above kMaxFrameSize (205537, CS_MSG_MAX_SIZE), or a header length field that
// does not fit the frame (L < 4 or L - 4 > T - 8), make the buffer broken: no further
// frame completes until Reset, and the receiver closes the connection. PushData takes
// no more bytes than fit below one maximum frame (Room()), so the buffer never grows
// past kMaxFrameSize bytes; the caller pushes the rest after cutting.
//
// One thread at a time (the connection's receive thread).

#include <cstdint>
#include <string>
#include <vector>

namespace ZanGame {

class DataHolder {
public:
    static constexpr std::uint32_t kMinFrameSize = 8;
    static constexpr std::uint32_t kMaxFrameSize = 205537;

    // Appends up to `length` bytes (at most Room()); returns how many were taken.
    // Without a buffer one of the needed size is made; a buffer too small is replaced
    // by one of exactly count + taken bytes, the old bytes copied to its start.
    int PushData(const std::uint8_t* data, int length);
    // True when a whole frame is buffered: it is copied to RecvData(). False with fewer
    // than 4 bytes, with an incomplete frame, or when the buffer is broken.
    bool IsFinished();
    // Drops the frame cut by the last IsFinished() from the head of the buffer.
    void RemoveFromHead();
    // Empties the buffer (its memory is kept) and clears the broken state.
    void Reset();

    // Buffered bytes.
    int Count() const { return mTail + 1; }
    // Size of the buffer's memory (0 before the first PushData).
    std::size_t Capacity() const { return mRecvDataCache.size(); }
    // Bytes PushData may still take.
    int Room() const { return static_cast<int>(kMaxFrameSize) - Count(); }
    // The total length read by the last completeness test.
    std::uint32_t PackLen() const { return packLen; }
    // The frame cut by the last successful IsFinished().
    const std::vector<std::uint8_t>& RecvData() const { return mRecvData; }
    std::vector<std::uint8_t> TakeRecvData() { return std::move(mRecvData); }

    bool IsBroken() const { return !broken_.empty(); }
    const std::string& BrokenReason() const { return broken_; }

private:
    std::vector<std::uint8_t> mRecvDataCache;
    int mTail = -1;
    std::uint32_t packLen = 0;
    std::vector<std::uint8_t> mRecvData;
    std::string broken_;
};

}  // namespace ZanGame
