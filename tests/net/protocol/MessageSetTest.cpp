// The shape of the game-server message set as the descriptors report it: files,
// imports, file options, every message with its fields (number, name, label,
// type) in declaration order, and every enum with its values. Peers match these
// names and numbers, so any drift from the agreed set is a fault.

#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include <ostream>
#include <string>
#include <vector>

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

using google::protobuf::Descriptor;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;

// Compares the descriptors compiled into the program with a hand-written table, so a renamed,
// renumbered, reordered or retyped field shows up as a differing line of text. Each table entry
// holds the expected texts for one proto file and a function that fetches the real descriptor. The
// Signature overloads turn live messages and enums into the same notation the table uses, and the
// parameterised tests compare the two file by file. The plain tests at the end check totals taken
// from the descriptors, plus JSON names, which the signature text does not carry.
struct ExpectedFile {
  // Has three uses: it must equal the name stored in the descriptor, it labels failures, and its
  // part before the dot becomes the test name. It therefore has to be unique within the table once
  // the extension is cut off.
  const char* name;
  // Referencing a type of the file keeps its generated code linked in.
  const FileDescriptor* (*file)();
  // Direct imports in the order of the import statements, since the test compares the two lists
  // element by element. An empty list means that the file must import nothing.
  std::vector<std::string> imports;
  // Empty means the option must be absent, not merely set to an empty string; the header test
  // checks both the value and its presence.
  std::string goPackage;
  // "Name{number name [repeated ]type; ...}" in declaration order.
  std::vector<std::string> messages;
  // "Name{VALUE=number; ...}" in declaration order.
  std::vector<std::string> enums;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// ExpectedFile. Without it the parameter would be shown as a dump of its raw bytes.
void PrintTo(const ExpectedFile& file, std::ostream* out) { *out << file.name; }

// Gives the type as it would be written in the proto source. Message and enum fields must be
// tested first, because type_name() would return just the word "message" or "enum" for them and a
// change from one message type to another would go unnoticed.
std::string TypeText(const FieldDescriptor& field) {
  if (field.message_type() != nullptr) {
    // The short name is used, without the package, so the table says "FightObjc" and not
    // "protocol.FightObjc".
    return field.message_type()->name();
  }
  if (field.enum_type() != nullptr) {
    return field.enum_type()->name();
  }
  // Reached for built-in types alone, where it yields the proto keyword, such as "uint64" or
  // "bytes".
  return field.type_name();
}

// Builds one line of text per message. A message with fields 1 and 2 of MailAttachItem would read
// "MailAttachItem{1 item_id uint32; 2 item_num uint32}", and one without fields ends up as
// "Name{}". The table strings depend on this exact spacing and punctuation, so a change here means
// changing every entry.
std::string Signature(const Descriptor& message) {
  std::string text = message.name() + "{";
  // Indexes run in declaration order, not by field number. That is why rep_E_C2S_AUTH_ACCOUNT is
  // expected with "4 token" ahead of "3 uid".
  for (int i = 0; i < message.field_count(); ++i) {
    const FieldDescriptor& field = *message.field(i);
    // The separator goes before each field except the first, which leaves no trailing "; " and
    // keeps empty messages as "{}".
    if (i > 0) {
      text += "; ";
    }
    text += std::to_string(field.number()) + " " + field.name() + " ";
    // Repeated is the one label written out. A field declared with the optional keyword would look
    // the same as a plain one here; the flat-record test catches that through its oneof and
    // presence checks.
    if (field.is_repeated()) {
      text += "repeated ";
    }
    text += TypeText(field);
  }
  return text + "}";
}

// Same notation for enums, with "=" between name and number. Numbers are always spelled out, so
// gaps stay visible: DrawCountType goes from DRAW_COUNT_TYPE_ONE=1 straight to
// DRAW_COUNT_TYPE_TEN=10.
std::string Signature(const EnumDescriptor& enumType) {
  std::string text = enumType.name() + "{";
  // Walks the values as declared, so an alias that reuses a number would appear as an entry of its
  // own.
  for (int i = 0; i < enumType.value_count(); ++i) {
    if (i > 0) {
      text += "; ";
    }
    text += enumType.value(i)->name() + "=" + std::to_string(enumType.value(i)->number());
  }
  return text + "}";
}

// Wrapping the table in a function means it is built on first use, whichever caller comes first,
// and does not depend on the initialisation order of other static objects. The returned reference
// stays valid until the program ends.
const std::vector<ExpectedFile>& ExpectedFiles() {
  // The lambdas capture nothing, which is what lets them convert to the plain function pointer in
  // ExpectedFile. They run when a test calls file(), so building the table touches no descriptors.
  // Any change to a proto file has to be repeated here, and a new message or enum also changes the
  // totals checked further down.
  static const std::vector<ExpectedFile> files = {
      {"msg_header.proto",
       [] { return protocol::MessageHeader::descriptor()->file(); },
       {},
       "",
       {"MessageHeader{1 msg_id uint32; 2 errcode uint32; 3 gateway_session uint64}"},
       {"MessageConst{UNKNOWN=0; CS_MSG_MIN_SIZE=10; CS_MSG_MAX_SIZE=205537}"}},
      {"enum.proto",
       [] { return protocol::req_E_C2S_LOGIC_PING::descriptor()->file(); },
       {},
       "",
       {"req_E_C2S_LOGIC_PING{}", "rep_E_C2S_LOGIC_PING{}"},
       {"EMsgId{E_C2S_LOGIC_PING=0; E_C2S_AUTH_ACCOUNT=2; E_C2S_BIND_ACCOUNT=10; "
        "E_C2S_BIND_INQUIRE=11; E_C2S_LOGIN=1000; E_S2C_LOGIN_DONE=1100; E_C2S_EXAM_SUBMIT=1110}"}},
      {"auth.proto",
       [] { return protocol::req_E_C2S_AUTH_ACCOUNT::descriptor()->file(); },
       {},
       "",
       {"req_E_C2S_AUTH_ACCOUNT{1 kind uint32; 2 account string; 3 passwd string}",
        "rep_E_C2S_AUTH_ACCOUNT{1 status_code uint32; 2 status_msg string; 4 token bytes; "
        "3 uid uint32; 5 reg bool}",
        "req_E_C2S_BIND_ACCOUNT{1 user_id uint32; 2 account string; 3 passwd string; 4 kind uint32}",
        "rep_E_C2S_BIND_ACCOUNT{1 status uint32}",
        "req_E_C2S_BIND_INQUIRE{1 kind uint32; 2 account string}",
        "rep_E_C2S_BIND_INQUIRE{1 kind uint32; 2 account string; 3 user_id uint32}",
        "req_E_C2S_LOGIN{1 uid uint32; 2 zone_id uint32; 3 token bytes}",
        "rep_E_C2S_LOGIN{1 num uint32; 2 uid uint32; 3 zone_id uint32; 4 nick string; 5 head_id uint32}"},
       {}},
      {"error.proto",
       [] { return protocol::rep_E_S2C_ERROR_HINTS::descriptor()->file(); },
       {},
       "",
       {"rep_E_S2C_ERROR_HINTS{1 err ERROR; 2 msg string}"},
       {"ERROR{SUCC=0; DEBUG_CMD_UNKNOWN=1; DEBUG_CMD_ERROR=2; DEBUG_CMD_PARAMETER=3; "
        "PROTO_PARAMETER=4; BIND_ERROR_AGAIN=5; BIND_ERROR_NEEDS=6; TAVERN_CONSUME_LIMIT=7; "
        "CHANGE_HERO_LOCK=8; CHANGE_HERO_OBJC=9; LEVEL_AWARD_FAIL=10; CHANGE_HERO_COST=11; "
        "CHANGE_HERO_EXPS=12; CHANGE_HERO_STAR=13; ALTER_ROLE_INFO=14; MISSION_TYPE_ERROR=15; "
        "MISSION_CONFIG_ERROR=16; MISSION_IS_EMPTY=17; FRONT_MISSION_NOT_FINISH=18; "
        "CURRENT_MISSION_COMPLETED=19; MISSION_PRAM_ERROR=20; ERROR_MYSQL_FAIL=100}"}},
      {"base.proto",
       [] { return protocol::FightMovie::descriptor()->file(); },
       {},
       "",
       {"FightObjc{1 pos uint32; 2 objcId uint64}",
        "FightTroop{1 team repeated FightObjc}",
        "FightChange{1 prop uint32; 2 chg int32}",
        "FightEffect{1 buff int32; 2 keep uint32}",
        "FightLocate{1 obj uint32; 2 pos uint32}",
        "FightResult{1 obj uint32; 2 ang uint32; 3 dead uint32; 4 chg repeated FightChange; "
        "5 eff repeated FightEffect; 6 sit repeated FightLocate}",
        "FightAttack{1 obj uint32; 2 atk uint32; 3 ang uint32; 4 users repeated FightResult}",
        "FightRound{1 round int32; 2 fight repeated FightAttack}",
        "FightMovie{1 fight repeated FightLocate; 2 round repeated FightRound; 3 win int32}"},
       {"FightProp{FIGHT_HP=0; FIGHT_ATK=1; FIGHT_DEF=2; FIGHT_SPEED=3; FIGHT_CRITR=4; FIGHT_AP=5; "
        "FIGHT_BLOCKR=6; FIGHT_HITR=7; FIGHT_CRITD=8; FIGHT_CRITDR=9; FIGHT_PDI=10; FIGHT_PDR=11}"}},
      {"equip.proto",
       [] { return protocol::req_E_S2C_HERO_EQUIPS::descriptor()->file(); },
       {"user.proto"},
       "",
       {"req_E_S2C_HERO_EQUIPS{2 objc_id uint64}",
        "rep_E_S2C_HERO_EQUIPS{1 hero_id uint32; 2 obj_id uint64; 3 equip_list repeated equip_info}",
        "rep_E_S2C_HERO_EQUIP_REMOVE{1 hero_id uint32; 2 obj_id uint64; 3 equip_list repeated equip_info}",
        "req_E_C2S_HERO_EQUIP_DRESS{1 hero_id uint32; 2 obj_id uint64; 3 equip_list repeated equip_info; "
        "4 is_all bool}",
        "rep_E_C2S_HERO_EQUIP_DRESS{}",
        "req_E_C2S_HERO_EQUIP_UNDRESS{1 hero_id uint32; 2 obj_id uint64; 3 equip_list repeated equip_info; "
        "4 is_all bool}",
        "rep_E_C2S_HERO_EQUIP_UNDRESS{}"},
       {"EquipPart{EQUIP_PART_NONE=0; EQUIP_PART_HAND=1; EQUIP_PART_HEAD=2; EQUIP_PART_BODY=3; "
        "EQUIP_PART_FOOT=4; EQUIP_PART_COUNT=5}"}},
      {"mail.proto",
       [] { return protocol::MailInfo::descriptor()->file(); },
       {},
       "",
       {"req_E_S2C_MAIL_LIST{}",
        "MailAttachItem{1 item_id uint32; 2 item_num uint32; 3 item_exp uint32}",
        "MailInfo{1 mail_id uint64; 2 mail_type int32; 3 uid_send int32; 4 nick_send string; "
        "5 time_out int64; 6 time_create int64; 7 mail_title string; 8 mail_content string; "
        "9 is_read bool; 10 is_reward bool; 11 item_list repeated MailAttachItem}",
        "rep_E_S2C_MAIL_LIST{1 mail_list repeated MailInfo}",
        "req_E_C2S_MAIL_READ{1 mail_id repeated uint64}",
        "rep_E_C2S_MAIL_READ{1 mail_id repeated uint64}",
        "req_E_C2S_MAIL_REWARD{1 mail_id repeated uint64}",
        "rep_E_C2S_MAIL_REWARD{1 mail_id repeated uint64}",
        "req_E_C2S_MAIL_DEL{1 mail_id repeated uint64}",
        "rep_E_C2S_MAIL_DEL{1 mail_id repeated uint64}"},
       {"MailType{MAIL_TYPE_NONE=0; MAIL_TYPE_SYS=1; MAIL_TYPE_PLAYER=2; MAIL_TYPE_COUNT=3}"}},
      {"gm.proto",
       [] { return protocol::req_E_C2S_GM_CMD::descriptor()->file(); },
       {},
       "",
       {"req_E_C2S_GM_CMD{1 cmd string; 2 args repeated string}",
        "rep_E_C2S_GM_CMD{1 err uint32}",
        "req_E_C2S_GM_CLEAR_PLAYER_CMD{1 uid uint32}",
        "rep_E_C2S_GM_CLEAR_PLAYER_CMD{1 err uint32}"},
       {}},
      {"user.proto",
       [] { return protocol::ItemInfo::descriptor()->file(); },
       {"base.proto", "error.proto"},
       "",
       {"PropertyData{1 propId uint32; 2 propVal int64}",
        "rep_E_S2C_USER_PROPS{1 props repeated PropertyData}",
        "rep_E_S2C_LOGIN_DONE{}",
        "req_E_C2S_EXAM_SUBMIT{}",
        "rep_E_C2S_EXAM_SUBMIT{}",
        "req_E_S2C_USER_ITEMS{}",
        "ItemInfo{1 itemId uint32; 2 objcId uint64; 3 count uint32; 4 level uint32; 5 exps uint32; "
        "6 camp uint32}",
        "EquipPage{1 kindId uint32; 2 items repeated ItemInfo}",
        "rep_E_S2C_USER_ITEMS{1 equip repeated EquipPage}",
        "rep_E_S2C_ITEM_UPDATE{1 kindId uint32; 2 item ItemInfo}",
        "rep_E_S2C_ITEM_REMOVE{1 kindId uint32; 2 objcId uint64}",
        "req_E_S2C_USER_HEROS{}",
        "equip_info{1 item_info ItemInfo; 2 part_id int32}",
        "HeroInfo{1 heroId uint32; 2 objcId uint64; 3 quality uint32; 4 level uint32; "
        "5 equip_list repeated equip_info}",
        "rep_E_S2C_USER_HEROS{1 heros repeated HeroInfo}",
        "rep_E_S2C_HERO_REMOVE{1 objcId repeated uint64}",
        "HeroLock{1 kind uint32; 2 hero repeated uint32; 3 newer repeated uint32}",
        "rep_E_S2C_HERO_LOCKS{1 locks repeated HeroLock}",
        "req_E_C2S_HERO_PREVIEW{1 heroId uint32}",
        "rep_E_C2S_HERO_PREVIEW{}",
        "req_E_C2S_HERO_CHANGE{1 objcId uint64; 2 heroId uint32}",
        "rep_E_C2S_HERO_CHANGE{1 objcId uint64; 2 heroId uint32}",
        "req_E_C2S_HERO_UPGRADE{1 objcId uint64; 2 levels uint32}",
        "rep_E_C2S_HERO_UPGRADE{1 objcId uint64}",
        "HeroQuality{1 objcId uint64; 2 spent repeated uint64}",
        "req_E_C2S_HERO_QUALITY{1 objc repeated HeroQuality}",
        "rep_E_C2S_HERO_QUALITY{1 objcId repeated uint64}",
        "req_E_C2S_LEVEL_FIGHT{1 team FightTroop}",
        "rep_E_C2S_LEVEL_FIGHT{1 play FightMovie}",
        "req_E_C2S_LEVEL_AWARD{}",
        "rep_E_C2S_LEVEL_AWARD{}",
        "req_E_C2S_LEVEL_TROOP{}",
        "rep_E_C2S_LEVEL_TROOP{1 team FightTroop}",
        "req_E_C2S_SMELT_ENTER{}",
        "req_E_C2S_SMELT_FIGHT{1 team FightTroop}",
        "rep_E_C2S_SMELT_FIGHT{1 play FightMovie}",
        "req_E_C2S_ALTER_ROLE_INFO{1 nickName string; 2 head uint32}",
        "rep_E_C2S_ALTER_ROLE_INFO{1 err ERROR}",
        "req_E_C2S_ALTER_ROLE_FRAME{1 frame uint32}",
        "rep_E_C2S_ALTER_ROLE_FRAME{1 err ERROR}"},
       {"PropertyName{PROP_UNKOWN=0; PROP_HEAD_FRAME=1; PROP_USER_LEVEL=2; PROP_USER_EXPS=3; "
        "PROP_USER_ZONE=4; PROP_VIP_LEVEL=5; PROP_VIP_EXPS=6; PROP_MAP_STAGE=7; PROP_BAG_HEROS=8; "
        "PROP_USR_EXAMS=9}"}},
      {"task.proto",
       [] { return protocol::TaskObj::descriptor()->file(); },
       {},
       ".;pb",
       {"TaskObj{1 task_id uint32; 2 is_finish bool; 3 is_reward bool}",
        "req_E_C2S_GET_TASKS{}",
        "rep_E_S2C_TASKS_INFO{1 tasks repeated TaskObj}",
        "req_E_C2S_GET_TASK_REWARD{1 reward_id uint32}",
        "rep_E_C2S_GET_TASK_REWARD{1 result bool; 2 reward_id uint32}",
        "req_E_C2S_FINISH_TASK{1 task_id uint32}",
        "rep_E_C2S_FINISH_TASK{1 result bool; 2 task_id uint32}"},
       {}},
      {"tavern.proto",
       [] { return protocol::req_E_C2S_TAVERN_DRAW::descriptor()->file(); },
       {},
       "",
       {"req_E_C2S_INIT_TAVERN{}",
        "TavernConsumeInfo{1 draw_type int32; 2 item_id_single int32; 3 consume_cnt_single int32; "
        "4 item_id_ten int32; 5 consume_cnt_ten int32}",
        "rep_E_S2C_TAVERN_INFO{1 consume_list repeated TavernConsumeInfo; 2 three_day_reset_time int64; "
        "3 three_day_discount_cnt int32; 4 luck_curr int32; 5 luck_max int32}",
        "rep_E_C2S_INIT_TAVERN{}",
        "req_E_C2S_TAVERN_DRAW{1 draw_type int32; 2 draw_count int32}",
        "tavern_result_info{1 hero_id uint32; 2 is_new bool; 3 obj_id uint64}",
        "rep_E_C2S_TAVERN_DRAW{1 hero_list repeated tavern_result_info}"},
       {"DrawType{DRAW_TYPE_NONE=0; DRAW_TYPE_SENIOR=1; DRAW_TYPE_CAMP_JIANSHUO=2; DRAW_TYPE_CAMP_XUNJIE=3; "
        "DRAW_TYPE_CAMP_YONGMENG=4; DRAW_TYPE_CAMP_WENXUN=5; DRAW_TYPE_FRIEND=6; DRAW_TYPE_COUNT=7}",
        "DrawCountType{DRAW_COUNT_TYPE_NONE=0; DRAW_COUNT_TYPE_ONE=1; DRAW_COUNT_TYPE_TEN=10; "
        "DRAW_COUNT_TYPE_COUNT=11}",
        "CampType{CAMP_TYPE_NONE=0; CAMP_TYPE_COUNT=1}"}},
  };
  return files;
}

// Holds no state of its own; every TEST_P below runs once per table entry and reads that entry
// through GetParam(). With four such tests and eleven files this gives 44 test runs.
class MessageSetFileTest : public ::testing::TestWithParam<ExpectedFile> {};

// Covers what belongs to the file as a whole. Package and syntax are the same for every entry and
// so are written here instead of in the table.
TEST_P(MessageSetFileTest, FileHeaderIsProto3PackageProtocolWithItsImportsAndOptions) {
  const ExpectedFile& expected = GetParam();
  const FileDescriptor* file = expected.file();
  // A fatal check, because the lines after it dereference the pointer.
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->name(), expected.name);
  EXPECT_EQ(file->syntax(), FileDescriptor::SYNTAX_PROTO3);
  EXPECT_EQ(file->package(), "protocol");

  // Import names are collected first so that one comparison covers count, order and spelling, and
  // a failure prints both lists. For user.proto the result must be base.proto followed by
  // error.proto.
  std::vector<std::string> imports;
  for (int i = 0; i < file->dependency_count(); ++i) {
    imports.push_back(file->dependency(i)->name());
  }
  EXPECT_EQ(imports, expected.imports);
  // dependency_count() includes public and weak imports too, so the list above cannot tell them
  // apart from ordinary ones. These two checks do.
  EXPECT_EQ(file->public_dependency_count(), 0);
  EXPECT_EQ(file->weak_dependency_count(), 0);

  EXPECT_EQ(file->options().go_package(), expected.goPackage);
  // An unset string option also reads as "", so the value alone would not reveal an option
  // explicitly set to nothing. Only task.proto, with ".;pb", is expected to have it.
  EXPECT_EQ(file->options().has_go_package(), !expected.goPackage.empty());
  // The table has no place for services or extensions, so their absence is required here;
  // otherwise an added one would pass unnoticed.
  EXPECT_EQ(file->service_count(), 0);
  EXPECT_EQ(file->extension_count(), 0);
}

// Compares message texts position by position. Swapping two messages in a proto file therefore
// fails at both positions, even though the bytes on the wire would not change.
TEST_P(MessageSetFileTest, MessagesAndFieldsInDeclarationOrder) {
  const ExpectedFile& expected = GetParam();
  const FileDescriptor* file = expected.file();
  ASSERT_NE(file, nullptr);
  std::vector<std::string> actual;
  // Visits top-level messages only. Nested ones would be missed here, which is why the flat-record
  // test requires that there are none.
  for (int i = 0; i < file->message_type_count(); ++i) {
    actual.push_back(Signature(*file->message_type(i)));
  }
  // Must be fatal: the loop below indexes the expected list with positions of the actual one and
  // would read past its end if more messages were found than expected.
  ASSERT_EQ(actual.size(), expected.messages.size()) << expected.name;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    // Comparing one entry at a time keeps a failure down to the message concerned, which matters
    // for user.proto with its forty entries.
    EXPECT_EQ(actual[i], expected.messages[i]) << expected.name << " message #" << i;
  }
}

// Enum lists are short, so they are compared whole, with no separate size check needed. Files
// without enums, such as auth.proto, must give an empty list.
TEST_P(MessageSetFileTest, EnumsAndValuesInDeclarationOrder) {
  const ExpectedFile& expected = GetParam();
  const FileDescriptor* file = expected.file();
  ASSERT_NE(file, nullptr);
  std::vector<std::string> actual;
  for (int i = 0; i < file->enum_type_count(); ++i) {
    actual.push_back(Signature(*file->enum_type(i)));
  }
  EXPECT_EQ(actual, expected.enums) << expected.name;
}

// Holds rules common to every message, so it takes nothing from the table but the descriptor.
// Together they ensure that the signature text leaves out nothing of a message's structure.
TEST_P(MessageSetFileTest, MessagesAreFlatRecordsWithoutOptions) {
  const FileDescriptor* file = GetParam().file();
  ASSERT_NE(file, nullptr);
  for (int i = 0; i < file->message_type_count(); ++i) {
    const Descriptor& message = *file->message_type(i);
    // The traces add the message and, further in, the field to each failure, since the checks
    // themselves print only numbers or booleans.
    SCOPED_TRACE(message.full_name());
    // A map field would also break this rule, because protoc creates a nested entry message for
    // it.
    EXPECT_EQ(message.nested_type_count(), 0);
    EXPECT_EQ(message.enum_type_count(), 0);
    // Also rejects a field declared optional in proto3, for which protoc generates a oneof of its
    // own.
    EXPECT_EQ(message.oneof_decl_count(), 0);
    EXPECT_EQ(message.extension_range_count(), 0);
    for (int f = 0; f < message.field_count(); ++f) {
      const FieldDescriptor& field = *message.field(f);
      SCOPED_TRACE(field.name());
      EXPECT_FALSE(field.is_map());
      // The option must not be written at all, neither as true nor as false, so that packing
      // follows from the syntax alone.
      EXPECT_FALSE(field.options().has_packed());
      // Repeated numeric fields go out packed, as proto3 does by default.
      const bool numeric = field.cpp_type() != FieldDescriptor::CPPTYPE_STRING &&
                           field.cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE;
      // Bytes fields have the string C++ type and enums count as numeric. So mail_id, a repeated
      // uint64, must be packed, args, a repeated string, must not, and a single field never is.
      EXPECT_EQ(field.is_packed(), field.is_repeated() && numeric);
      // A single message field has presence; a single scalar field has none.
      if (!field.is_repeated()) {
        // The item of rep_E_S2C_ITEM_UPDATE can be told apart from a missing one, while its kindId
        // of 0 cannot. Code that reads a plain scalar has no way to ask whether it was sent.
        EXPECT_EQ(field.has_presence(), field.cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE);
      }
    }
  }
}

// Runs the parameterised tests for every table entry. The lambda supplies the last part of each
// test name, which would otherwise be a bare index.
INSTANTIATE_TEST_SUITE_P(Files, MessageSetFileTest, ::testing::ValuesIn(ExpectedFiles()),
                         [](const ::testing::TestParamInfo<ExpectedFile>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so the dot has to go: "msg_header.proto" becomes "msg_header".
                           std::string name = info.param.name;
                           return name.substr(0, name.find('.'));
                         });

// Guards the table as well as the protos. The counts come from the descriptors: 1 + 2 + 8 + 1 + 9
// + 7 + 10 + 4 + 40 + 7 + 7 messages in table order make 96.
TEST(MessageSetTest, HoldsNinetySixMessagesAndTenEnumsInElevenFiles) {
  int messages = 0;
  int enums = 0;
  for (const ExpectedFile& expected : ExpectedFiles()) {
    messages += expected.file()->message_type_count();
    enums += expected.file()->enum_type_count();
  }
  EXPECT_EQ(ExpectedFiles().size(), 11u);
  EXPECT_EQ(messages, 96);
  EXPECT_EQ(enums, 10);
}

TEST(MessageSetTest, UserFileHoldsFortyMessagesWithThePropertyEnumLast) {
  // Any message of user.proto would do; its descriptor is just the way to reach the one of the
  // file.
  const FileDescriptor* user = protocol::ItemInfo::descriptor()->file();
  EXPECT_EQ(user->message_type_count(), 40);
  // Fatal, because enum_type(0) below is valid only if there is at least one enum.
  ASSERT_EQ(user->enum_type_count(), 1);
  EXPECT_EQ(user->enum_type(0)->name(), "PropertyName");
}

// Protoc derives a JSON name by dropping each underscore and capitalising the letter after it, so
// three_day_reset_time becomes threeDayResetTime. Names without underscores, such as objcId, must
// come through unchanged.
TEST(MessageSetTest, JsonNamesAreLowerCamelCase) {
  struct Case {
    const Descriptor* message;
    const char* field;
    const char* jsonName;
  };
  const Case cases[] = {
      {protocol::MessageHeader::descriptor(), "msg_id", "msgId"},
      {protocol::MessageHeader::descriptor(), "gateway_session", "gatewaySession"},
      {protocol::FightObjc::descriptor(), "objcId", "objcId"},
      {protocol::equip_info::descriptor(), "item_info", "itemInfo"},
      {protocol::equip_info::descriptor(), "part_id", "partId"},
      {protocol::HeroInfo::descriptor(), "equip_list", "equipList"},
      {protocol::req_E_C2S_ALTER_ROLE_INFO::descriptor(), "nickName", "nickName"},
      {protocol::rep_E_S2C_TAVERN_INFO::descriptor(), "three_day_reset_time", "threeDayResetTime"},
      {protocol::TaskObj::descriptor(), "is_finish", "isFinish"},
      {protocol::req_E_C2S_GET_TASK_REWARD::descriptor(), "reward_id", "rewardId"},
  };
  for (const Case& c : cases) {
    // Looks the field up by its name in the proto source. A renamed field gives null, and the
    // fatal check then ends the whole test before the pointer is used.
    const FieldDescriptor* field = c.message->FindFieldByName(c.field);
    ASSERT_NE(field, nullptr) << c.message->name() << "." << c.field;
    EXPECT_EQ(field->json_name(), c.jsonName);
  }
}

}  // namespace
