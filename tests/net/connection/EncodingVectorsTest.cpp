// Golden bytes of the reference encodings of headers, bodies and frames, in one table,
// through the frame builder the transport sends with; and the descriptors of the
// messages whose layout is on the wire in every session.

#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/connection/ConnectionTestSupport.h"
#include "net/connection/SocketHelper.h"
#include "net/protocol/auth.pb.h"
#include "net/protocol/enum.pb.h"
#include "net/protocol/error.pb.h"
#include "net/protocol/msg_header.pb.h"

namespace {

using nettest::HexOf;

// Compares protobuf headers, bodies and complete frames with fixed hex text, so that a change in
// the schema or the frame builder shows up as a changed byte. Small helpers turn each message into
// a byte string, a table pairs those encoders with the expected hex, and one test walks the table.
// Further tests cover the parsing side, with unknown code numbers and empty bodies, and compare
// the generated descriptors with a written-out list of fields. A deliberate protocol change
// therefore has to be made in the schema and in the tables here.
std::string Bytes(const google::protobuf::Message& m) {
    std::string out;
    EXPECT_TRUE(m.SerializeToString(&out));
    return out;
}

// Proto3 leaves out fields that hold zero, so Header(0, 0, 0) yields no bytes at all and Header(2,
// 0, 0) yields just the id.
std::string Header(std::uint32_t id, std::uint32_t errcode, std::uint64_t session) {
    protocol::MessageHeader h;
    h.set_msg_id(id);
    h.set_errcode(errcode);
    h.set_gateway_session(session);
    return Bytes(h);
}

// Goes through the transport's own BuildFrame, so the table checks the real framing; the copy into
// a string gives it the same return type as the other encoders.
std::string Frame(std::uint32_t id, std::uint64_t session, const google::protobuf::Message& body) {
    const std::vector<std::uint8_t> f = ZanGame::SocketHelper::BuildFrame(id, session, body);
    return std::string(f.begin(), f.end());
}

// Setting kind to 0 leaves no trace on the wire, which is why the guest bodies in the table begin
// with the account's key 12.
protocol::req_E_C2S_AUTH_ACCOUNT GuestAuth(const std::string& account) {
    protocol::req_E_C2S_AUTH_ACCOUNT m;
    m.set_kind(0);
    m.set_account(account);
    return m;
}

// The encoder is stored as a function, so serializing happens inside the running test, where a
// failed EXPECT in Bytes is reported against it.
struct Vector {
    const char* label;
    std::function<std::string()> bytes;
    std::string hex;  // upper-case pairs separated by one space
};

const std::string kGuest = "0123456789abcdef0123456789abcdef";  // a device identifier, 32 hex digits

// Expected hex for an authentication body holding just kGuest. 12 is the key of field 2 with a
// length-delimited value (2 * 8 + 2 = 18), and 20 is the length 32. Each character follows as its
// ASCII code, so '0' becomes 30 and 'a' becomes 61.
std::string GuestHex() {
    std::string hex = "12 20";
    for (char c : kGuest) {
        static const char* digits = "0123456789ABCDEF";
        hex += ' ';
        hex += digits[static_cast<unsigned char>(c) >> 4];
        hex += digits[static_cast<unsigned char>(c) & 15];
    }
    return hex;
}

// Integers are varints, seven bits per byte with the low group first: 1000 = 7 * 128 + 104 becomes
// E8 07, and 300 = 2 * 128 + 44 becomes AC 02. A frame is a little-endian total length T, a length
// L that counts itself plus the header, then header and body. With id 2 and session 300 the header
// has 5 bytes and the body 4, so L = 4 + 5 = 9 and T = 8 + 5 + 4 = 17, written 11.
const std::vector<Vector>& Vectors() {
    static const std::vector<Vector> v = {
        // Headers.
        {"header, all fields 0", [] { return Header(0, 0, 0); }, ""},
        {"header msg_id 2", [] { return Header(2, 0, 0); }, "08 02"},
        {"header msg_id 1000", [] { return Header(1000, 0, 0); }, "08 E8 07"},
        {"header msg_id 10, errcode 6", [] { return Header(10, 6, 0); }, "08 0A 10 06"},
        {"header msg_id 2, gateway_session 300", [] { return Header(2, 0, 300); }, "08 02 18 AC 02"},
        // Bodies.
        {"ping request: empty body", [] { return Bytes(protocol::req_E_C2S_LOGIC_PING()); }, ""},
        {"ping reply: empty body", [] { return Bytes(protocol::rep_E_C2S_LOGIC_PING()); }, ""},
        {"guest authentication: the account field alone", [] { return Bytes(GuestAuth(kGuest)); }, GuestHex()},
        {"guest authentication, short account", [] { return Bytes(GuestAuth("g1")); }, "12 02 67 31"},
        {"Facebook authentication begins 08 01",
         [] {
             // A non-zero kind is written, and first, because it is field 1. The comparison covers
             // those two bytes and leaves account and passwd aside.
             protocol::req_E_C2S_AUTH_ACCOUNT m;
             m.set_kind(1);
             m.set_account("fb");
             m.set_passwd("tk");
             return Bytes(m).substr(0, 2);
         },
         "08 01"},
        {"authentication reply, every field: status_code, status_msg, uid, token, reg",
         [] {
             // The setters run in a different order from the expected bytes: output follows the
             // field numbers, so uid (key 18) comes before token (key 22) although token is set
             // first.
             protocol::rep_E_C2S_AUTH_ACCOUNT m;
             m.set_status_code(1);
             m.set_status_msg("a");
             m.set_token("b");
             m.set_uid(2);
             m.set_reg(true);
             return Bytes(m);
         },
         "08 01 12 01 61 18 02 22 01 62 28 01"},
        // Frames as the transport sends them.
        {"ping frame, no session", [] { return Frame(0, 0, protocol::req_E_C2S_LOGIC_PING()); },
         "08 00 00 00 04 00 00 00"},
        {"ping frame, session 1", [] { return Frame(0, 1, protocol::req_E_C2S_LOGIC_PING()); },
         "0A 00 00 00 06 00 00 00 18 01"},
        {"id 2 frame, no session: L = 6, T = 10 + B", [] { return Frame(2, 0, GuestAuth("g1")); },
         "0E 00 00 00 06 00 00 00 08 02 12 02 67 31"},
        {"id 2 frame, session 300", [] { return Frame(2, 300, GuestAuth("g1")); },
         "11 00 00 00 09 00 00 00 08 02 18 AC 02 12 02 67 31"},
    };
    return v;
}

TEST(EncodingVectors, EveryReferenceEncodingHasItsGoldenBytes) {
    for (const Vector& v : Vectors()) {
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the label
        // tells which row failed.
        EXPECT_EQ(HexOf(v.bytes()), v.hex) << v.label;
    }
}

TEST(EncodingVectors, HeaderCodesOutsideTheEnumParseAndKeepTheirNumber) {
    // errcode is a plain uint32 in the schema, so a number without a name in the enum travels
    // unchanged.
    for (std::uint32_t code : {28u, 6u, 99999u}) {
        protocol::MessageHeader h;
        ASSERT_TRUE(h.ParseFromString(Header(2, code, 0))) << code;
        EXPECT_EQ(h.errcode(), code);
    }
    protocol::rep_E_S2C_ERROR_HINTS hints;
    // Field 1 with the value 42. Here the field is an enum, and proto3 enums are open: an unknown
    // number is kept instead of failing the parse.
    ASSERT_TRUE(hints.ParseFromString(std::string("\x08\x2A", 2)));
    EXPECT_EQ(static_cast<int>(hints.err()), 42);
}

// No bytes means that every field is absent, which is valid proto3. A receiver therefore cannot
// tell an empty reply from one whose fields are all zero, and status 0 must not be read as proof
// that the server filled it in.
TEST(EncodingVectors, AnEmptyBodyParsesAsEveryReplyTypeAtItsDefaults) {
    protocol::rep_E_C2S_AUTH_ACCOUNT auth;
    protocol::rep_E_C2S_BIND_ACCOUNT bind;
    protocol::rep_E_C2S_LOGIN login;
    protocol::rep_E_C2S_LOGIC_PING ping;
    EXPECT_TRUE(auth.ParseFromString(""));
    EXPECT_TRUE(bind.ParseFromString(""));
    EXPECT_TRUE(login.ParseFromString(""));
    EXPECT_TRUE(ping.ParseFromString(""));
    EXPECT_EQ(auth.status_code(), 0u);
    EXPECT_EQ(bind.status(), 0u);
    EXPECT_EQ(login.num(), 0u);
}

// ---- descriptors of the wire-critical messages -------------------------------------------

struct FieldSpec {
    int number;
    const char* name;
    google::protobuf::FieldDescriptor::Type type;
};

// The descriptor is borrowed: generated descriptors belong to protobuf and live as long as the
// program, so nothing here frees them.
struct MessageSpec {
    const google::protobuf::Descriptor* descriptor;
    const char* file;
    std::vector<FieldSpec> fields;  // in declaration order
};

TEST(EncodingVectors, WireCriticalMessagesHaveExactlyTheirFields) {
    using F = google::protobuf::FieldDescriptor;
    // Fields are listed as declared, not by number, because field(i) below indexes by declaration.
    // In the authentication reply token (4) therefore stands before uid (3); sorting the rows
    // would break the comparison.
    const std::vector<MessageSpec> specs = {
        {protocol::MessageHeader::descriptor(),
         "msg_header.proto",
         {{1, "msg_id", F::TYPE_UINT32}, {2, "errcode", F::TYPE_UINT32}, {3, "gateway_session", F::TYPE_UINT64}}},
        {protocol::req_E_C2S_LOGIC_PING::descriptor(), "enum.proto", {}},
        {protocol::rep_E_C2S_LOGIC_PING::descriptor(), "enum.proto", {}},
        {protocol::req_E_C2S_AUTH_ACCOUNT::descriptor(),
         "auth.proto",
         {{1, "kind", F::TYPE_UINT32}, {2, "account", F::TYPE_STRING}, {3, "passwd", F::TYPE_STRING}}},
        {protocol::rep_E_C2S_AUTH_ACCOUNT::descriptor(),
         "auth.proto",
         {{1, "status_code", F::TYPE_UINT32},
          {2, "status_msg", F::TYPE_STRING},
          {4, "token", F::TYPE_BYTES},
          {3, "uid", F::TYPE_UINT32},
          {5, "reg", F::TYPE_BOOL}}},
        {protocol::req_E_C2S_BIND_ACCOUNT::descriptor(),
         "auth.proto",
         {{1, "user_id", F::TYPE_UINT32},
          {2, "account", F::TYPE_STRING},
          {3, "passwd", F::TYPE_STRING},
          {4, "kind", F::TYPE_UINT32}}},
        {protocol::rep_E_C2S_BIND_ACCOUNT::descriptor(), "auth.proto", {{1, "status", F::TYPE_UINT32}}},
        {protocol::req_E_C2S_LOGIN::descriptor(),
         "auth.proto",
         {{1, "uid", F::TYPE_UINT32}, {2, "zone_id", F::TYPE_UINT32}, {3, "token", F::TYPE_BYTES}}},
        {protocol::rep_E_C2S_LOGIN::descriptor(),
         "auth.proto",
         {{1, "num", F::TYPE_UINT32},
          {2, "uid", F::TYPE_UINT32},
          {3, "zone_id", F::TYPE_UINT32},
          {4, "nick", F::TYPE_STRING},
          {5, "head_id", F::TYPE_UINT32}}},
    };
    for (const MessageSpec& s : specs) {
        const google::protobuf::Descriptor* d = s.descriptor;
        // Adds the message's name to any failure in this pass, since most of the checks below do
        // not name it themselves.
        SCOPED_TRACE(d->full_name());
        EXPECT_EQ(d->file()->name(), s.file);
        EXPECT_EQ(d->file()->package(), "protocol");
        // The syntax matters to the bytes: the golden encodings rely on proto3 leaving out zero
        // values.
        EXPECT_EQ(d->file()->syntax(), google::protobuf::FileDescriptor::SYNTAX_PROTO3);
        EXPECT_EQ(d->nested_type_count(), 0);
        EXPECT_EQ(d->enum_type_count(), 0);
        // An explicit "optional" in proto3 also counts here, as a synthetic oneof, and would make
        // a set zero appear on the wire.
        EXPECT_EQ(d->oneof_decl_count(), 0);
        // Must be an ASSERT: the loop indexes s.fields by the descriptor's count, and a longer
        // message would read past the end of the list.
        ASSERT_EQ(d->field_count(), static_cast<int>(s.fields.size()));
        for (int i = 0; i < d->field_count(); ++i) {
            const F* f = d->field(i);
            EXPECT_EQ(f->number(), s.fields[static_cast<std::size_t>(i)].number) << f->name();
            EXPECT_EQ(f->name(), s.fields[static_cast<std::size_t>(i)].name);
            EXPECT_EQ(f->type(), s.fields[static_cast<std::size_t>(i)].type) << f->name();
            EXPECT_FALSE(f->is_repeated()) << f->name();
        }
    }
    // The ids and the frame limits the connection relies on.
    EXPECT_EQ(protocol::E_C2S_LOGIC_PING, 0);
    // The ids go into every header as numbers, so renumbering the enum would change the wire
    // format even though the code still compiled.
    EXPECT_EQ(protocol::E_C2S_AUTH_ACCOUNT, 2);
    EXPECT_EQ(protocol::E_C2S_BIND_ACCOUNT, 10);
    EXPECT_EQ(protocol::E_C2S_LOGIN, 1000);
    // The limit is held twice, in the protocol's enum and in DataHolder; this keeps the two from
    // drifting apart.
    EXPECT_EQ(static_cast<std::uint32_t>(protocol::CS_MSG_MAX_SIZE), ZanGame::DataHolder::kMaxFrameSize);
}

}  // namespace
