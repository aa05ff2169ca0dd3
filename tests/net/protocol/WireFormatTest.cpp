// Bytes on the wire: what peers read from us and what we must accept from them.

#include <gtest/gtest.h>

#include <google/protobuf/message.h>
#include <google/protobuf/util/message_differencer.h>

#include <functional>
#include <memory>
#include <string>

#include "net/protocol/ProtocolTestSupport.h"
#include "net/protocol/auth.pb.h"
#include "net/protocol/base.pb.h"
#include "net/protocol/enum.pb.h"
#include "net/protocol/equip.pb.h"
#include "net/protocol/error.pb.h"
#include "net/protocol/gm.pb.h"
#include "net/protocol/mail.pb.h"
#include "net/protocol/msg_header.pb.h"
#include "net/protocol/task.pb.h"
#include "net/protocol/tavern.pb.h"
#include "net/protocol/user.pb.h"

namespace {

using google::protobuf::Message;
using google::protobuf::util::MessageDifferencer;
using protocol_test::FromHex;
using protocol_test::ToHex;

// Pins the exact bytes of the messages in both directions, written as hex text. Encoding cases
// build a message through Bytes and compare its hex form with the expected string; the parsing
// tests go the other way, turning hex into a message through Parsed and checking the fields, often
// followed by writing it out again. In the hex, each field starts with a tag, number * 8 + wire
// type, so 08 is field 1 as a varint and 12 is field 2 with a length. These bytes are shared with
// peers, so a failure here means a changed protocol even if our own round trip still works.
template <typename T>
std::string Bytes(const std::function<void(T&)>& fill) {
  T message;
  fill(message);
  std::string out;
  EXPECT_TRUE(message.SerializeToString(&out));
  EXPECT_EQ(out.size(), message.ByteSizeLong());
  return out;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
// parse the test therefore goes on with whatever was read, and the message printed here is the
// first to look at.
template <typename T>
T Parsed(const std::string& hex) {
  T message;
  EXPECT_TRUE(message.ParseFromString(FromHex(hex))) << T::descriptor()->name() << " from " << hex;
  return message;
}

// Serialising is deferred to a function so that the checks inside Bytes run within a test and not
// during static initialisation.
struct EncodingCase {
  const char* label;
  std::function<std::string()> serialize;
  const char* hex;
};

// Each case is a message as we build it and the exact bytes it must produce.
const EncodingCase kEncodingCases[] = {
    // Header.
    {"header all zero", [] { return Bytes<protocol::MessageHeader>([](auto&) {}); }, ""},
    {"header id 2", [] { return Bytes<protocol::MessageHeader>([](auto& m) { m.set_msg_id(2); }); }, "08 02"},
    {"header id 1000", [] { return Bytes<protocol::MessageHeader>([](auto& m) { m.set_msg_id(1000); }); },
     "08 E8 07"},
    {"header id 10 errcode 6",
     [] {
       return Bytes<protocol::MessageHeader>([](auto& m) {
         // Fields 1 and 2 are varints with tags 08 and 10, so the values 10 and 6 give 08 0A 10
         // 06.
         m.set_msg_id(10);
         m.set_errcode(6);
       });
     },
     "08 0A 10 06"},
    {"header id 2 session 300",
     [] {
       return Bytes<protocol::MessageHeader>([](auto& m) {
         // Set before msg_id but written after it, since output goes by field number. A varint
         // holds seven bits per byte, lowest first: 300 = 2 * 128 + 44, and 44 with the
         // continuation bit is AC, followed by 02.
         m.set_gateway_session(300);
         m.set_msg_id(2);
       });
     },
     "08 02 18 AC 02"},
    // Ping.
    {"ping request", [] { return Bytes<protocol::req_E_C2S_LOGIC_PING>([](auto&) {}); }, ""},
    {"ping reply", [] { return Bytes<protocol::rep_E_C2S_LOGIC_PING>([](auto&) {}); }, ""},
    // Authentication: field order by number, whatever the declaration order.
    {"guest authentication",
     [] { return Bytes<protocol::req_E_C2S_AUTH_ACCOUNT>([](auto& m) { m.set_account("guest-7"); }); },
     "12 07 67 75 65 73 74 2D 37"},
    {"facebook authentication",
     [] {
       return Bytes<protocol::req_E_C2S_AUTH_ACCOUNT>([](auto& m) {
         // The setters run in reverse order, yet kind, account and passwd come out as fields 1, 2
         // and 3. Strings carry a length after the tag: 1A 01 74 is field 3, one byte, "t".
         m.set_passwd("t");
         m.set_account("a");
         m.set_kind(1);
       });
     },
     "08 01 12 01 61 1A 01 74"},
    {"authentication reply, every field",
     [] {
       return Bytes<protocol::rep_E_C2S_AUTH_ACCOUNT>([](auto& m) {
         m.set_reg(true);
         // Token is field 4 and uid is field 3, so 18 05 precedes 22 01 6B although the proto
         // declares token first.
         m.set_token("k");
         m.set_uid(5);
         m.set_status_msg("s");
         m.set_status_code(1);
       });
     },
     "08 01 12 01 73 18 05 22 01 6B 28 01"},
    // Fight records: proto3 int32 negatives are ten-byte varints, not zigzag.
    {"fight change negative",
     [] { return Bytes<protocol::FightChange>([](auto& m) { m.set_chg(-1); }); },
     "10 FF FF FF FF FF FF FF FF FF 01"},
    {"empty fight movie", [] { return Bytes<protocol::FightMovie>([](auto&) {}); }, ""},
    {"fight change prop 0 not written",
     [] {
       return Bytes<protocol::FightChange>([](auto& m) {
         // FIGHT_HP is 0, the default, so setting it leaves no trace in the bytes; a reader sees
         // prop 0 either way.
         m.set_prop(protocol::FIGHT_HP);
         m.set_chg(2);
       });
     },
     "10 02"},
    // Equipment.
    {"hero equips, objc_id 1",
     [] { return Bytes<protocol::req_E_S2C_HERO_EQUIPS>([](auto& m) { m.set_objc_id(1); }); }, "10 01"},
    {"hero equips, objc_id 0",
     [] { return Bytes<protocol::req_E_S2C_HERO_EQUIPS>([](auto& m) { m.set_objc_id(0); }); }, ""},
    {"dress, is_all only",
     [] { return Bytes<protocol::req_E_C2S_HERO_EQUIP_DRESS>([](auto& m) { m.set_is_all(true); }); },
     "20 01"},
    // Mail: repeated numerics are packed.
    {"mail read 1 and 300",
     [] {
       return Bytes<protocol::req_E_C2S_MAIL_READ>([](auto& m) {
         // Both values share one tag and one length: 0A for field 1, 03 for three bytes, then 01
         // and AC 02.
         m.add_mail_id(1);
         m.add_mail_id(300);
       });
     },
     "0A 03 01 AC 02"},
    {"mail read empty", [] { return Bytes<protocol::req_E_C2S_MAIL_READ>([](auto&) {}); }, ""},
    {"mail info negative uid_send",
     [] { return Bytes<protocol::MailInfo>([](auto& m) { m.set_uid_send(-2); }); },
     "18 FE FF FF FF FF FF FF FF FF 01"},
    // GM: repeated strings are never packed; an empty argument is still written.
    {"gm command with args",
     [] {
       return Bytes<protocol::req_E_C2S_GM_CMD>([](auto& m) {
         m.set_cmd("add");
         m.add_args("x");
         // Appears as 12 00, a tag with length zero. Dropping it would shift the arguments that
         // follow.
         m.add_args("");
         m.add_args("x");
       });
     },
     "0A 03 61 64 64 12 01 78 12 00 12 01 78"},
    {"gm command empty", [] { return Bytes<protocol::req_E_C2S_GM_CMD>([](auto&) {}); }, ""},
    {"gm result err 0", [] { return Bytes<protocol::rep_E_C2S_GM_CMD>([](auto& m) { m.set_err(0); }); }, ""},
    // User, item and hero.
    {"property level",
     [] {
       return Bytes<protocol::PropertyData>([](auto& m) {
         m.set_propid(protocol::PROP_USER_LEVEL);
         // Set to its default and so not written: an explicit 0 and a value that was never set
         // give the same bytes, leaving just 08 02 for propid.
         m.set_propval(0);
       });
     },
     "08 02"},
    {"property value -1", [] { return Bytes<protocol::PropertyData>([](auto& m) { m.set_propval(-1); }); },
     "10 FF FF FF FF FF FF FF FF FF 01"},
    {"equip part -1", [] { return Bytes<protocol::equip_info>([](auto& m) { m.set_part_id(-1); }); },
     "10 FF FF FF FF FF FF FF FF FF 01"},
    {"hero remove 1 and 2",
     [] {
       return Bytes<protocol::rep_E_S2C_HERO_REMOVE>([](auto& m) {
         m.add_objcid(1);
         m.add_objcid(2);
       });
     },
     "0A 02 01 02"},
    {"hero quality spent 1 and 300",
     [] {
       return Bytes<protocol::HeroQuality>([](auto& m) {
         // Zero leaves no bytes here, so the output starts directly with the packed list in field
         // 2.
         m.set_objcid(0);
         m.add_spent(1);
         m.add_spent(300);
       });
     },
     "12 03 01 AC 02"},
    {"equip_info with default item present",
     [] { return Bytes<protocol::equip_info>([](auto& m) { m.mutable_item_info(); }); }, "0A 00"},
    {"equip_info without item", [] { return Bytes<protocol::equip_info>([](auto&) {}); }, ""},
    {"login done", [] { return Bytes<protocol::rep_E_S2C_LOGIN_DONE>([](auto&) {}); }, ""},
    // Level, smelt and role.
    {"level fight without team", [] { return Bytes<protocol::req_E_C2S_LEVEL_FIGHT>([](auto&) {}); }, ""},
    {"level fight with empty team",
     [] { return Bytes<protocol::req_E_C2S_LEVEL_FIGHT>([](auto& m) { m.mutable_team(); }); }, "0A 00"},
    {"smelt enter", [] { return Bytes<protocol::req_E_C2S_SMELT_ENTER>([](auto&) {}); }, ""},
    {"alter role, head only",
     [] { return Bytes<protocol::req_E_C2S_ALTER_ROLE_INFO>([](auto& m) { m.set_head(3); }); }, "10 03"},
    {"alter role, CJK nickname",
     [] {
       return Bytes<protocol::req_E_C2S_ALTER_ROLE_INFO>(
           [](auto& m) { m.set_nickname("\xE5\x90\x8D\xE5\xAD\x97"); });
     },
     "0A 06 E5 90 8D E5 AD 97"},
    {"alter role reply SUCC",
     [] { return Bytes<protocol::rep_E_C2S_ALTER_ROLE_INFO>([](auto& m) { m.set_err(protocol::SUCC); }); },
     ""},
    {"alter role reply ALTER_ROLE_INFO",
     [] {
       // The enum travels as its number in a varint; ALTER_ROLE_INFO is 14, or 0E. SUCC in the
       // case before is 0 and vanishes altogether.
       return Bytes<protocol::rep_E_C2S_ALTER_ROLE_INFO>([](auto& m) { m.set_err(protocol::ALTER_ROLE_INFO); });
     },
     "08 0E"},
    // Task.
    {"task 7 finished",
     [] {
       return Bytes<protocol::TaskObj>([](auto& m) {
         m.set_task_id(7);
         m.set_is_finish(true);
       });
     },
     "08 07 10 01"},
    {"task reward, result false",
     [] { return Bytes<protocol::rep_E_C2S_GET_TASK_REWARD>([](auto& m) { m.set_reward_id(3); }); },
     "10 03"},
    {"tasks list, default task still written",
     [] {
       return Bytes<protocol::rep_E_S2C_TASKS_INFO>([](auto& m) {
         m.add_tasks()->set_task_id(1);
         // List elements are always written, even with nothing in them, so this one becomes 0A 00
         // and the reader still counts three tasks.
         m.add_tasks();
         m.add_tasks()->set_task_id(2);
       });
     },
     "0A 02 08 01 0A 00 0A 02 08 02"},
    // Tavern.
    {"tavern draw senior ten",
     [] {
       return Bytes<protocol::req_E_C2S_TAVERN_DRAW>([](auto& m) {
         m.set_draw_type(protocol::DRAW_TYPE_SENIOR);
         // The field is a plain int32, so the enum constant goes in as its number, 10, which is
         // 0A.
         m.set_draw_count(protocol::DRAW_COUNT_TYPE_TEN);
       });
     },
     "08 01 10 0A"},
    {"tavern draw count -5",
     [] { return Bytes<protocol::req_E_C2S_TAVERN_DRAW>([](auto& m) { m.set_draw_count(-5); }); },
     "10 FB FF FF FF FF FF FF FF FF 01"},
    {"tavern info reset time 300",
     [] { return Bytes<protocol::rep_E_S2C_TAVERN_INFO>([](auto& m) { m.set_three_day_reset_time(300); }); },
     "10 AC 02"},
    {"tavern result hero 4",
     [] { return Bytes<protocol::tavern_result_info>([](auto& m) { m.set_hero_id(4); }); }, "08 04"},
    {"tavern draw reply without heroes", [] { return Bytes<protocol::rep_E_C2S_TAVERN_DRAW>([](auto&) {}); },
     ""},
};

// Runs every case even after a failure, with the label telling which one differs. For a message
// that writes nothing, ToHex gives "", matching the empty strings in the table.
TEST(WireFormatTest, SerialisesToTheExpectedBytes) {
  for (const EncodingCase& c : kEncodingCases) {
    EXPECT_EQ(ToHex(c.serialize()), c.hex) << c.label;
  }
}

TEST(WireFormatTest, NegativeIntsReadBackUnchanged) {
  // An int32 is sign-extended to 64 bits before writing, which takes ten bytes of seven bits each;
  // the reader keeps the low 32 bits and gets -1 again.
  const auto change = Parsed<protocol::FightChange>("10 FF FF FF FF FF FF FF FF FF 01");
  EXPECT_EQ(change.chg(), -1);
  // The low seven bits of -5 are 7B, which becomes FB with the continuation bit; the remaining
  // bytes carry the sign.
  const auto draw = Parsed<protocol::req_E_C2S_TAVERN_DRAW>("10 FB FF FF FF FF FF FF FF FF 01");
  EXPECT_EQ(draw.draw_count(), -5);
  const auto property = Parsed<protocol::PropertyData>("10 FF FF FF FF FF FF FF FF FF 01");
  EXPECT_EQ(property.propval(), -1);
}

// A parser has to accept a repeated number field in either form, whichever one the sender chose.
TEST(WireFormatTest, PackedRepeatedNumericsAlsoParseUnpacked) {
  const auto packed = Parsed<protocol::req_E_C2S_MAIL_READ>("0A 03 01 AC 02");
  // The unpacked form repeats the varint tag 08 for each value, where the packed one has a single
  // 0A with a length.
  const auto unpacked = Parsed<protocol::req_E_C2S_MAIL_READ>("08 01 08 AC 02");
  ASSERT_EQ(unpacked.mail_id_size(), 2);
  EXPECT_EQ(unpacked.mail_id(0), 1u);
  EXPECT_EQ(unpacked.mail_id(1), 300u);
  EXPECT_TRUE(MessageDifferencer::Equals(packed, unpacked));

  const auto heroes = Parsed<protocol::rep_E_S2C_HERO_REMOVE>("08 01 08 02");
  // The form read is not remembered: two separate elements are written back as one packed run.
  EXPECT_EQ(ToHex(heroes.SerializeAsString()), "0A 02 01 02");

  // Mixed forms append in the order read.
  const auto mixed = Parsed<protocol::HeroLock>("10 05 12 02 03 03 10 05");
  // Traced through the input: 10 05 adds 5, the packed run 12 02 03 03 adds 3 and 3, and the last
  // 10 05 adds 5 again, giving four elements.
  ASSERT_EQ(mixed.hero_size(), 4);
  EXPECT_EQ(mixed.hero(0), 5u);
  EXPECT_EQ(mixed.hero(1), 3u);
  EXPECT_EQ(mixed.hero(2), 3u);
  EXPECT_EQ(mixed.hero(3), 5u);
}

// Data from a peer with a newer message set must survive being read and passed on. The price is
// that such a field changes its place in the bytes.
TEST(WireFormatTest, UnknownFieldsAreKeptAndWrittenAgain) {
  // A field 1 that req_E_S2C_HERO_EQUIPS does not declare.
  const auto equips = Parsed<protocol::req_E_S2C_HERO_EQUIPS>("08 07 10 01");
  EXPECT_EQ(equips.objc_id(), 1u);
  // Field 1 arrived first but is written last, behind the declared field 2, so the output differs
  // in order from the input.
  EXPECT_EQ(ToHex(equips.SerializeAsString()), "10 01 08 07");

  // Bytes on a reply without fields.
  const auto dressed = Parsed<protocol::rep_E_C2S_HERO_EQUIP_DRESS>("08 01 12 01 78");
  // A message without declared fields can therefore still serialise to something other than an
  // empty body.
  EXPECT_EQ(ToHex(dressed.SerializeAsString()), "08 01 12 01 78");

  // A known number with another wire type is kept as unknown too.
  const auto header = Parsed<protocol::MessageHeader>("0A 01 41 10 03");
  // The tag 0A is field 1 with a length, while msg_id is a varint, so the value is not taken over
  // and msg_id stays 0. Parsing still succeeds.
  EXPECT_EQ(header.msg_id(), 0u);
  EXPECT_EQ(header.errcode(), 3u);
  EXPECT_EQ(ToHex(header.SerializeAsString()), "10 03 0A 01 41");

  // Known fields go first in number order, unknown ones after them.
  const auto item = Parsed<protocol::ItemInfo>("38 09 08 01 30 02");
  // The tag 38 is field 7, and ItemInfo ends at field 6. Fields 1 and 6 come out first and the
  // unknown 38 09 moves to the end.
  EXPECT_EQ(ToHex(item.SerializeAsString()), "08 01 30 02 38 09");
  const auto plain = Parsed<protocol::ItemInfo>("08 01 30 02");
  // The declared fields are equal in both; the comparison fails because it takes unknown fields
  // into account as well.
  EXPECT_FALSE(MessageDifferencer::Equals(item, plain));
}

// Proto3 enums are open, so code that switches on a received value needs a branch for numbers it
// does not know.
TEST(WireFormatTest, EnumNumbersWithoutNameAreKept) {
  const auto frame = Parsed<protocol::rep_E_C2S_ALTER_ROLE_FRAME>("08 1C");
  // 1C is 28, which falls in the gap between MISSION_PRAM_ERROR=20 and ERROR_MYSQL_FAIL=100. The
  // cast allows comparing it as a plain number.
  EXPECT_EQ(static_cast<int>(frame.err()), 28);
  EXPECT_EQ(ToHex(frame.SerializeAsString()), "08 1C");

  const auto hints = Parsed<protocol::rep_E_S2C_ERROR_HINTS>("08 63");
  EXPECT_EQ(static_cast<int>(hints.err()), 99);
  EXPECT_EQ(ToHex(hints.SerializeAsString()), "08 63");

  // Plain number fields that carry enum numbers keep any number as well.
  const auto header = Parsed<protocol::MessageHeader>("10 1C");
  EXPECT_EQ(header.errcode(), 28u);
  const auto property = Parsed<protocol::PropertyData>("08 0C");
  // PropertyName ends at 9, yet 12 is accepted, because propId is declared as uint32 and is never
  // checked against the enum.
  EXPECT_EQ(property.propid(), 12u);
  EXPECT_EQ(ToHex(property.SerializeAsString()), "08 0C");
  const auto draw = Parsed<protocol::req_E_C2S_TAVERN_DRAW>("08 09");
  EXPECT_EQ(draw.draw_type(), 9);
  EXPECT_EQ(ToHex(draw.SerializeAsString()), "08 09");
}

// Proto parsers must cope with a single field that occurs more than once. Scalars are replaced,
// whereas messages are merged field by field.
TEST(WireFormatTest, SingleFieldsLastWinsAndMessagesMerge) {
  const auto header = Parsed<protocol::MessageHeader>("08 01 08 02");
  EXPECT_EQ(header.msg_id(), 2u);

  // Field 2 twice: one item into which both are merged, later scalars winning.
  const auto update = Parsed<protocol::rep_E_S2C_ITEM_UPDATE>("12 04 08 01 18 05 12 02 18 09");
  ASSERT_TRUE(update.has_item());
  // Only the first occurrence carries itemId, and the second does not reset it. The count goes
  // from 5 to 9 because both carry it.
  EXPECT_EQ(update.item().itemid(), 1u);
  EXPECT_EQ(update.item().count(), 9u);

  // Field 1 twice: the lists of the second are appended after those of the first.
  const auto smelt = Parsed<protocol::rep_E_C2S_SMELT_FIGHT>("0A 04 0A 02 08 01 0A 06 0A 02 08 02 18 01");
  ASSERT_TRUE(smelt.has_play());
  // The first occurrence holds one position with obj 1; the second holds one with obj 2 and also
  // win = 1. Merging gives two positions and the win value.
  ASSERT_EQ(smelt.play().fight_size(), 2);
  EXPECT_EQ(smelt.play().fight(0).obj(), 1u);
  EXPECT_EQ(smelt.play().fight(1).obj(), 2u);
  EXPECT_EQ(smelt.play().win(), 1);
}

// For a nested message, "sent but empty" and "not sent" differ: 0A 00 sets has_team() although the
// team has no members, and no bytes at all leave it false.
TEST(WireFormatTest, PresenceOfSingleMessageFields) {
  const auto withTeam = Parsed<protocol::req_E_C2S_LEVEL_FIGHT>("0A 00");
  EXPECT_TRUE(withTeam.has_team());
  const auto withoutTeam = Parsed<protocol::req_E_C2S_LEVEL_FIGHT>("");
  EXPECT_FALSE(withoutTeam.has_team());
  const auto equip = Parsed<protocol::equip_info>("0A 00");
  EXPECT_TRUE(equip.has_item_info());
}

TEST(WireFormatTest, BoolReadsAnyNonZeroAsTrueAndWritesOne) {
  const auto task = Parsed<protocol::TaskObj>("10 02");
  EXPECT_TRUE(task.is_finish());
  // The original 02 is not kept; the value is stored as true and written as 01, so these bytes do
  // not come back unchanged.
  EXPECT_EQ(ToHex(task.SerializeAsString()), "10 01");
}

// An empty body is a valid message, as proto3 has no required fields. A reader cannot tell it from
// a reply whose scalars were all sent as zero.
TEST(WireFormatTest, EmptyBodyParsesToDefaults) {
  const auto reply = Parsed<protocol::rep_E_C2S_AUTH_ACCOUNT>("");
  EXPECT_EQ(reply.status_code(), 0u);
  EXPECT_TRUE(reply.token().empty());
  EXPECT_EQ(reply.uid(), 0u);
  EXPECT_FALSE(reply.reg());
  const auto login = Parsed<protocol::rep_E_C2S_LOGIN>("");
  EXPECT_EQ(login.num(), 0u);
  EXPECT_TRUE(login.nick().empty());
}

TEST(WireFormatTest, MalformedBytesFailToParse) {
  const char* const malformed[] = {
      "0A 05 61 62",                    // length runs past the end
      "08",                             // truncated varint field
      "08 FF FF FF FF FF FF FF FF FF FF 01",  // varint longer than ten bytes
      "12",                             // tag without its length
  };
  for (const char* hex : malformed) {
    // Field 1 of this message is a uint32, so 0A 05 has the wrong wire type for it. That alone
    // would be kept as unknown; the parse fails because five bytes are announced and two follow.
    protocol::rep_E_C2S_LOGIN login;
    EXPECT_FALSE(login.ParseFromString(FromHex(hex))) << hex;
  }
}

}  // namespace
