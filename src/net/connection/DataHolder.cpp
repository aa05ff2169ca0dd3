/*
 * Rebuilds whole frames from bytes that arrive in arbitrary pieces. PushData appends at the tail,
 * IsFinished checks the two length fields and copies a complete frame out, and RemoveFromHead
 * slides the remaining bytes to the front, so the next frame starts at offset 0 again. They share
 * mTail, the index of the last valid byte (-1 when empty), and packLen, which IsFinished sets and
 * RemoveFromHead clears.
 */
#include "net/connection/DataHolder.h"

#include <algorithm>
#include <cstring>

namespace ZanGame {

namespace {

std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

int DataHolder::PushData(const std::uint8_t* data, int length) {
    if (data == nullptr || length <= 0) return 0;
    const int taken = std::min(length, Room());
    if (taken <= 0) return 0;
    const std::size_t count = static_cast<std::size_t>(Count());
    const std::size_t needed = count + static_cast<std::size_t>(taken);
    // The vector's size is the capacity, not the fill level: bytes beyond mTail are leftovers that
    // later pushes overwrite.
    if (mRecvDataCache.size() < needed) {
        std::vector<std::uint8_t> bigger(needed);
        if (!mRecvDataCache.empty()) std::memcpy(bigger.data(), mRecvDataCache.data(), mRecvDataCache.size());
        mRecvDataCache = std::move(bigger);
    }
    std::memcpy(mRecvDataCache.data() + count, data, static_cast<std::size_t>(taken));
    mTail += taken;
    return taken;
}

bool DataHolder::IsFinished() {
    if (IsBroken()) return false;
    const int count = Count();
    if (count < 4) return false;
    packLen = ReadU32(mRecvDataCache.data());
    if (packLen < kMinFrameSize || packLen > kMaxFrameSize) {
        broken_ = "frame length " + std::to_string(packLen) + " is outside " + std::to_string(kMinFrameSize) + ".." +
                  std::to_string(kMaxFrameSize);
        return false;
    }
    if (count >= 8) {
        const std::uint32_t headerField = ReadU32(mRecvDataCache.data() + 4);
        // The lower bound is tested first because the unsigned subtraction would wrap for a field
        // below 4. With packLen 20 the field may be 4 to 16, that is 0 to 12 header bytes after
        // the two length fields.
        if (headerField < 4 || headerField - 4 > packLen - 8) {
            broken_ = "header length field " + std::to_string(headerField) + " does not fit a frame of " +
                      std::to_string(packLen) + " bytes";
            return false;
        }
    }
    if (static_cast<std::uint32_t>(count) < packLen) return false;
    mRecvData.assign(mRecvDataCache.begin(), mRecvDataCache.begin() + packLen);
    return true;
}

void DataHolder::RemoveFromHead() {
    if (packLen == 0) return;
    const int count = Count();
    const int frame = static_cast<int>(std::min<std::uint32_t>(packLen, static_cast<std::uint32_t>(count)));
    const int rest = count - frame;
    if (rest > 0) std::memmove(mRecvDataCache.data(), mRecvDataCache.data() + frame, static_cast<std::size_t>(rest));
    mTail -= frame;
    packLen = 0;
}

void DataHolder::Reset() {
    mTail = -1;
    packLen = 0;
    broken_.clear();
}

}  // namespace ZanGame
