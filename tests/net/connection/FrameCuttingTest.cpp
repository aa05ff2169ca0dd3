// Cutting the received byte stream into frames (DataHolder), over a table of chunkings
// of one stream, and the frame bounds; the DataStream the frame is written with.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "net/connection/DataHolder.h"
#include "net/connection/DataStream.h"
#include "net/gameserver/LoopbackGameServer.h"
#include "net/protocol/auth.pb.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using ZanGame::DataHolder;
using ZanGame::DataStream;

// Feeds byte streams to DataHolder in many different pieces and checks that the same frames come
// out, that impossible lengths are refused and that the buffer stays within one maximum frame.
// Frames come from the loopback server's own builder, Concat joins them into a stream, and Cut
// plays the receive side: push what fits, take out each finished frame, then push the rest.
// Hand-made heads from Le32 supply the lengths a correct builder would not produce. The last tests
// cover DataStream, its byte order, its round trips and its behaviour at the end of the data.
std::string Body(const google::protobuf::Message& m) {
    std::string s;
    m.SerializeToString(&s);
    return s;
}

// Four frames as a server sends them: a ping reply (8 + H bytes, empty body), an
// authentication reply, the login result and an empty-header ping.
std::vector<Bytes> Frames() {
    // The session 0x1234 takes two varint bytes plus a key, so the ping reply has a 3-byte header
    // and is 11 bytes long. The final frame has neither header nor body and is the shortest
    // possible, 8 bytes.
    protocol::rep_E_C2S_AUTH_ACCOUNT auth;
    auth.set_uid(77);
    auth.set_token("tok");
    protocol::rep_E_C2S_LOGIN login;
    login.set_nick("Rider");
    login.set_zone_id(3);
    return {
        gameserver::LoopbackGameServer::Frame(0, 0, 0x1234, ""),
        gameserver::LoopbackGameServer::Frame(2, 0, 0x1234, Body(auth)),
        gameserver::LoopbackGameServer::Frame(1000, 0, 0x1234, Body(login)),
        gameserver::LoopbackGameServer::Frame(0, 0, 0, ""),
    };
}

Bytes Concat(const std::vector<Bytes>& frames) {
    Bytes all;
    for (const Bytes& f : frames) all.insert(all.end(), f.begin(), f.end());
    return all;
}

// Feeds the stream in pieces of the given sizes (the last size repeats), cutting after
// each piece as the receive side does; returns the frames cut.
std::vector<Bytes> Cut(DataHolder& holder, const Bytes& stream, const std::vector<std::size_t>& sizes,
                       std::size_t* largestCapacity = nullptr) {
    std::vector<Bytes> out;
    std::size_t offset = 0;
    std::size_t k = 0;
    while (offset < stream.size()) {
        // The index stops at the last entry, so {2, 4096} means 2 bytes and then 4096 at a time,
        // and the second limit keeps the final piece inside the stream. Sizes must be at least 1:
        // a repeated 0 would never advance the offset.
        const std::size_t want = std::min(sizes[std::min(k++, sizes.size() - 1)], stream.size() - offset);
        std::size_t pushed = 0;
        while (pushed < want) {
            // PushData may take less than it is offered when room is short, so the remainder is
            // offered again once the finished frames are out.
            const int taken = holder.PushData(stream.data() + offset + pushed, static_cast<int>(want - pushed));
            pushed += static_cast<std::size_t>(taken);
            // Sampled straight after the push, before frames are removed, when the buffer is at
            // its fullest.
            if (largestCapacity) *largestCapacity = std::max(*largestCapacity, holder.Capacity());
            // A loop, not an if, since one piece can complete several frames. RecvData reads the
            // frame at the head and RemoveFromHead then drops it, so swapping the two would lose a
            // frame.
            while (holder.IsFinished()) {
                out.push_back(holder.RecvData());
                holder.RemoveFromHead();
            }
            // Without this exit a buffer that accepts nothing more would keep the inner loop
            // running for ever.
            if (holder.IsBroken() || taken == 0) return out;
        }
        offset += want;
    }
    return out;
}

struct Chunking {
    const char* label;
    std::vector<std::size_t> sizes;
};

TEST(FrameCutting, EveryChunkingOfOneStreamGivesTheSameFramesInOrder) {
    const std::vector<Bytes> frames = Frames();
    const Bytes stream = Concat(frames);
    // Taken from the frame itself, so the two rows that split at its end stay right if the first
    // frame changes.
    const std::size_t first = frames[0].size();
    std::vector<Chunking> table = {
        {"single bytes", {1}},
        {"split inside the first length field", {2, 4096}},
        {"split inside the header length field", {6, 4096}},
        {"split inside the first header", {9, 4096}},
        {"first frame exactly, then the rest", {first, 4096}},
        {"first frame and one byte of the next", {first + 1, 4096}},
        {"three bytes at a time (never 4 aligned)", {3}},
        {"several frames in one read", {stream.size()}},
        {"odd sizes", {5, 1, 13, 2, 40, 7}},
    };
    // A fixed seed repeats the same sizes on every run, so a failing row can be reproduced. Each
    // size lies between 1 and 17.
    std::mt19937 rng(12345);
    for (int r = 0; r < 20; ++r) {
        std::vector<std::size_t> sizes;
        for (int i = 0; i < 30; ++i) sizes.push_back(1 + rng() % 17);
        table.push_back({"random sizes", sizes});
    }
    for (const Chunking& c : table) {
        DataHolder holder;
        EXPECT_EQ(Cut(holder, stream, c.sizes), frames) << c.label;
        // The frames must use up the whole stream; a leftover byte would shift the start of
        // whatever is received next.
        EXPECT_EQ(holder.Count(), 0) << c.label;
        EXPECT_FALSE(holder.IsBroken()) << c.label;
    }
}

TEST(FrameCutting, FewerThanFourBytesNeverCompleteAFrame) {
    DataHolder holder;
    const Bytes f = gameserver::LoopbackGameServer::Frame(0, 0, 0, "");
    // Three single bytes leave the total length itself incomplete, so nothing can be decided yet.
    for (int n = 0; n < 3; ++n) {
        holder.PushData(&f[static_cast<std::size_t>(n)], 1);
        EXPECT_FALSE(holder.IsFinished());
    }
    // The other five bytes complete the 8-byte frame in one push. PackLen still reports that
    // length after RecvData, as the frame has not been removed.
    holder.PushData(&f[3], 5);
    ASSERT_TRUE(holder.IsFinished());
    EXPECT_EQ(holder.RecvData(), f);
    EXPECT_EQ(holder.PackLen(), 8u);
}

TEST(FrameCutting, AnEmptyBodyFrameIsEightPlusHeaderBytes) {
    DataHolder holder;
    const Bytes f = gameserver::LoopbackGameServer::Frame(0, 0, 1, "");
    // The session 1 is encoded as 18 01, so the frame is 8 + 2 bytes.
    ASSERT_EQ(f.size(), 10u);
    holder.PushData(f.data(), static_cast<int>(f.size()));
    ASSERT_TRUE(holder.IsFinished());
    EXPECT_EQ(holder.RecvData().size(), 10u);
}

// Makes the first 8 bytes of a frame, the total length and the header length field, low byte
// first: 20 becomes 14 00 00 00.
Bytes Le32(std::uint32_t a, std::uint32_t b) {
    Bytes out;
    for (std::uint32_t v : {a, b}) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    return out;
}

TEST(FrameCutting, LengthsOutsideTheBoundsBreakTheBuffer) {
    struct Case {
        const char* label;
        Bytes head;
    };
    // The total must lie between 8 and 205537, and the header length field, which counts its own 4
    // bytes, between 4 and the total minus 4. For a total of 20 that allows 16 and refuses 17. The
    // values near 2^32 would turn negative or wrap in careless arithmetic. Eight bytes are pushed
    // in each case, so the lengths alone must break the buffer, without waiting for a body.
    const std::vector<Case> cases = {
        {"total length 0", Le32(0, 4)},
        {"total length 7", Le32(7, 4)},
        {"total length 205538", Le32(205538, 4)},
        {"total length 0xFFFFFFFF", Le32(0xFFFFFFFFu, 4)},
        {"header length field 3", Le32(20, 3)},
        {"header length field 0", Le32(20, 0)},
        {"header longer than the frame", Le32(20, 17)},
        {"header length field far beyond", Le32(20, 0xFFFFFFF0u)},
    };
    for (const Case& c : cases) {
        DataHolder holder;
        holder.PushData(c.head.data(), static_cast<int>(c.head.size()));
        EXPECT_FALSE(holder.IsFinished()) << c.label;
        EXPECT_TRUE(holder.IsBroken()) << c.label;
        EXPECT_FALSE(holder.BrokenReason().empty()) << c.label;
        holder.Reset();
        EXPECT_FALSE(holder.IsBroken()) << c.label;
    }
    // The largest header that fits: L - 4 = T - 8 (an empty body).
    DataHolder holder;
    // 16 - 4 = 12 header bytes equal 20 - 8, which leaves no body. Only 8 of the 20 bytes have
    // arrived, so the frame is unfinished but not broken.
    const Bytes ok = Le32(20, 16);
    holder.PushData(ok.data(), static_cast<int>(ok.size()));
    EXPECT_FALSE(holder.IsFinished());
    EXPECT_FALSE(holder.IsBroken());
}

TEST(FrameCutting, TheBufferNeverGrowsPastOneMaximumFrame) {
    // A frame of exactly the maximum, then one more frame, pushed in 64 KiB pieces.
    const std::string body(DataHolder::kMaxFrameSize - 8 - 2, 'x');
    Bytes big = gameserver::LoopbackGameServer::Frame(2, 0, 0, body);
    ASSERT_EQ(big.size(), DataHolder::kMaxFrameSize);
    const Bytes small = gameserver::LoopbackGameServer::Frame(0, 0, 0, "");
    // The small frames in front keep the large ones from starting at a piece boundary, so a push
    // can hold the end of one frame and the start of the next.
    const Bytes stream = Concat({small, big, small, big});
    DataHolder holder;
    std::size_t largest = 0;
    const std::vector<Bytes> got = Cut(holder, stream, {65536}, &largest);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[1], big);
    EXPECT_EQ(got[3], big);
    EXPECT_LE(largest, static_cast<std::size_t>(DataHolder::kMaxFrameSize));
    // Once everything has been cut, the full room is available again.
    EXPECT_EQ(holder.Room(), static_cast<int>(DataHolder::kMaxFrameSize));
}

TEST(FrameCutting, PushDataTakesNoMoreThanTheRoom) {
    DataHolder holder;
    // Announces a frame of the maximum size. With its 8 bytes stored, 205537 - 8 = 205529 remain,
    // and the filler offers 8 more than that; the return value tells the caller how much was left
    // over.
    const Bytes head = Le32(DataHolder::kMaxFrameSize, 4);
    holder.PushData(head.data(), 8);
    const Bytes filler(DataHolder::kMaxFrameSize, 0);
    const int taken = holder.PushData(filler.data(), static_cast<int>(filler.size()));
    EXPECT_EQ(taken, static_cast<int>(DataHolder::kMaxFrameSize) - 8);
    EXPECT_EQ(holder.Room(), 0);
    EXPECT_TRUE(holder.IsFinished());
    holder.RemoveFromHead();
    EXPECT_EQ(holder.Count(), 0);
}

// ---- DataStream ------------------------------------------------------------------------------

TEST(DataStreamTest, IntegersAreLittleEndianUnlessBigEndian) {
    // The constructor's flag is true for big-endian. 0x0506 therefore comes out as 6, 5 here.
    DataStream le(false);
    le.WriteUInt32(0x01020304);
    le.WriteUInt16(0x0506);
    EXPECT_EQ(le.ToByteArray(), (Bytes{4, 3, 2, 1, 6, 5}));
    DataStream be(true);
    be.WriteUInt32(0x01020304);
    be.WriteUInt64(1);
    EXPECT_EQ(be.ToByteArray(), (Bytes{1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 1}));
    // The bytes carry no mark of their order, so the reader has to be given the same flag as the
    // writer.
    DataStream in(be.ToByteArray(), true);
    EXPECT_EQ(in.ReadUInt32(), 0x01020304u);
    EXPECT_EQ(in.ReadUInt64(), 1u);
}

TEST(DataStreamTest, EveryWidthAndStringsRoundTrip) {
    // The negative numbers are too large for the next narrower type (-70000 does not fit 16 bits,
    // -5000000000 does not fit 32), so a truncated write would show. 1.5 and -2.25 are exact in
    // binary and can be compared with ==. Reads must follow the order of the writes, as nothing in
    // the calls names a type.
    DataStream out(false);
    out.WriteByte(200);
    out.WriteSByte(-5);
    out.WriteBoolean(true);
    out.WriteInt16(-300);
    out.WriteInt32(-70000);
    out.WriteInt64(-5000000000LL);
    out.WriteFloat(1.5f);
    out.WriteDouble(-2.25);
    out.WriteString("héllo");
    out.WriteString(std::string(200, 'z'));
    DataStream in(out.ToByteArray(), false);
    EXPECT_EQ(in.ReadByte(), 200);
    EXPECT_EQ(in.ReadSByte(), -5);
    EXPECT_TRUE(in.ReadBoolean());
    EXPECT_EQ(in.ReadInt16(), -300);
    EXPECT_EQ(in.ReadInt32(), -70000);
    EXPECT_EQ(in.ReadInt64(), -5000000000LL);
    EXPECT_EQ(in.ReadFloat(), 1.5f);
    EXPECT_EQ(in.ReadDouble(), -2.25);
    EXPECT_EQ(in.ReadString(), "héllo");
    EXPECT_EQ(in.ReadString(), std::string(200, 'z'));
    // Every byte written was read again: a width that differed between writing and reading would
    // leave the position off the end.
    EXPECT_EQ(in.Position(), in.Length());
}

TEST(DataStreamTest, ReadsAtTheEndAndFixedLengthStreams) {
    DataStream in(Bytes{1, 2, 3, 4, 5}, false);
    EXPECT_EQ(in.ReadBytes(2), (Bytes{1, 2}));
    // ReadBytes shortens its result at the end of the data, whereas a fixed-width read throws, so
    // callers of ReadBytes must check the size they got.
    EXPECT_EQ(in.ReadBytes(10), (Bytes{3, 4, 5}));  // fewer at the end
    EXPECT_THROW(in.ReadUInt32(), ZanGame::DataStreamError);

    DataStream after(Bytes{1, 2, 3, 4, 5, 6}, false);
    EXPECT_FALSE(after.ReadBytesAfterLength(7).has_value());
    after.ReadBytes(1);
    // The argument is taken off the stream's length, not off what is left: 6 - 2 = 4 bytes are
    // read from the current position 1, giving 2 to 5 and leaving the 6. Asking for 7 of 6 gave no
    // value and did not move the position.
    EXPECT_EQ(after.ReadBytesAfterLength(2), (Bytes{2, 3, 4, 5}));

    Bytes four(4);
    // A stream built over an existing array keeps that array's length: the 4-byte write fills it,
    // and one more byte throws instead of growing it, with the contents unchanged.
    DataStream fixed(four, false);
    fixed.WriteUInt32(9);
    EXPECT_THROW(fixed.WriteByte(1), ZanGame::DataStreamError);
    EXPECT_EQ(fixed.ToByteArray(), (Bytes{9, 0, 0, 0}));
}

}  // namespace
