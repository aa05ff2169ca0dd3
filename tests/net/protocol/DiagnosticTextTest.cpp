// The one-line log text of a message: its proto3 JSON form with credentials
// cleared. Keys and values are compared after parsing the text back, so the
// printer's spacing does not matter.

#include <gtest/gtest.h>

#include <google/protobuf/any.pb.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/struct.pb.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/json_util.h>
#include <google/protobuf/util/message_differencer.h>

#include <memory>
#include <set>
#include <string>

#include "net/protocol/DiagnosticText.h"
#include "net/protocol/auth.pb.h"
#include "net/protocol/base.pb.h"
#include "net/protocol/enum.pb.h"
#include "net/protocol/error.pb.h"
#include "net/protocol/gm.pb.h"
#include "net/protocol/mail.pb.h"
#include "net/protocol/msg_header.pb.h"
#include "net/protocol/task.pb.h"
#include "net/protocol/tavern.pb.h"
#include "net/protocol/user.pb.h"

namespace {

using google::protobuf::Message;
using google::protobuf::Struct;
using google::protobuf::Value;

// Checks what protocol::DiagnosticText writes for a message: which keys appear, how numbers,
// enums, arrays and bytes are printed, and that credentials are gone at any depth. Most tests send
// a message through JsonOf, which parses the text into a Struct, then pick it apart with KeysOf
// and At and compare kind and value with IsNumber and IsString. The all-defaults test compares the
// raw text instead, with spaces removed here. NestedCredentialsTest builds its own message types
// at run time, and the last test covers a message the JSON printer cannot handle.
std::string Compact(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c != ' ') {
      out += c;
    }
  }
  return out;
}

// The diagnostic text of `message`, parsed back as a JSON object.
Struct JsonOf(const Message& message) {
  const std::string text = protocol::DiagnosticText(message);
  // A log entry has to stay on one line, so a pretty-printed form fails here even though it would
  // parse.
  EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  Struct parsed;
  // EXPECT rather than ASSERT, since ASSERT needs a function returning void. After a failed parse
  // the caller goes on with whatever parsed holds, so later checks may fail as well.
  EXPECT_TRUE(google::protobuf::util::JsonStringToMessage(text, &parsed).ok()) << text;
  return parsed;
}

// Comparing the full set catches a key too many as well as one too few, which is how the tests
// show that a field was left out. A set is used because the Struct's map has no fixed order.
std::set<std::string> KeysOf(const Struct& object) {
  std::set<std::string> keys;
  for (const auto& [key, value] : object.fields()) {
    keys.insert(key);
  }
  return keys;
}

// A missing key yields a shared Value with no kind set, so IsNumber and IsString report a failure
// instead of the test crashing. Otherwise the reference points into object, which must outlive it:
// a temporary from JsonOf lasts only to the end of its full expression, so tests that keep a
// reference name the Struct first.
const Value& At(const Struct& object, const std::string& key) {
  static const Value missing;
  const auto it = object.fields().find(key);
  return it == object.fields().end() ? missing : it->second;
}

::testing::AssertionResult IsNumber(const Value& value, double expected) {
  // The kind is checked first because number_value() returns 0 for any other kind, so a string or
  // a missing key would pass as an expected 0. It also tells a bare 2 from a quoted "2".
  if (value.kind_case() != Value::kNumberValue) {
    return ::testing::AssertionFailure() << "not a number: " << value.ShortDebugString();
  }
  if (value.number_value() != expected) {
    return ::testing::AssertionFailure() << value.number_value() << " != " << expected;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult IsString(const Value& value, const std::string& expected) {
  // string_value() is empty for other kinds, so without this check a missing key would match an
  // expected "".
  if (value.kind_case() != Value::kStringValue) {
    return ::testing::AssertionFailure() << "not a string: " << value.ShortDebugString();
  }
  if (value.string_value() != expected) {
    return ::testing::AssertionFailure() << '"' << value.string_value() << "\" != \"" << expected << '"';
  }
  return ::testing::AssertionSuccess();
}

TEST(DiagnosticTextTest, AllDefaultsPrintAnEmptyObject) {
  const protocol::MessageHeader header;
  const protocol::FightMovie movie;
  const protocol::req_E_C2S_LOGIC_PING ping;
  protocol::MailInfo mail;
  // Setting a field to its default value must look the same as never setting it, so mail is
  // expected to print {} like the untouched messages.
  mail.set_is_read(false);
  mail.set_nick_send("");
  const Message* const messages[] = {&header, &movie, &ping, &mail};
  for (const Message* message : messages) {
    EXPECT_EQ(Compact(protocol::DiagnosticText(*message)), "{}") << message->GetTypeName();
  }
}

TEST(DiagnosticTextTest, KeysAreLowerCamelCase) {
  protocol::MessageHeader header;
  header.set_msg_id(2);
  header.set_gateway_session(300);
  EXPECT_EQ(KeysOf(JsonOf(header)), (std::set<std::string>{"msgId", "gatewaySession"}));

  protocol::equip_info equip;
  // The C++ accessors are all lower case and do not show the key's capitals: objcid() is printed
  // as objcId, and set_nickname() below as nickName. The key names therefore have to be checked in
  // the text itself.
  equip.mutable_item_info()->set_objcid(9);
  equip.set_part_id(3);
  const Struct equipJson = JsonOf(equip);
  EXPECT_EQ(KeysOf(equipJson), (std::set<std::string>{"itemInfo", "partId"}));
  EXPECT_EQ(KeysOf(At(equipJson, "itemInfo").struct_value()), (std::set<std::string>{"objcId"}));

  protocol::rep_E_S2C_TAVERN_INFO tavern;
  tavern.set_three_day_reset_time(1);
  tavern.set_three_day_discount_cnt(2);
  tavern.set_luck_curr(3);
  EXPECT_EQ(KeysOf(JsonOf(tavern)),
            (std::set<std::string>{"threeDayResetTime", "threeDayDiscountCnt", "luckCurr"}));

  protocol::TaskObj task;
  task.set_task_id(1);
  task.set_is_finish(true);
  task.set_is_reward(true);
  EXPECT_EQ(KeysOf(JsonOf(task)), (std::set<std::string>{"taskId", "isFinish", "isReward"}));

  protocol::req_E_C2S_ALTER_ROLE_INFO role;
  role.set_nickname("rider");
  EXPECT_TRUE(IsString(At(JsonOf(role), "nickName"), "rider"));
}

// The proto3 JSON mapping writes 64-bit integers as strings, because many readers hold numbers as
// doubles, which are exact only up to 2^53. The field's type decides, not the size of the value:
// gateway_session 300 is quoted while msg_id 2 is not.
TEST(DiagnosticTextTest, SixtyFourBitIntegersAreQuoted) {
  protocol::MessageHeader header;
  header.set_msg_id(2);
  header.set_gateway_session(300);
  const Struct headerJson = JsonOf(header);
  EXPECT_TRUE(IsNumber(At(headerJson, "msgId"), 2));
  EXPECT_TRUE(IsString(At(headerJson, "gatewaySession"), "300"));

  protocol::FightObjc member;
  member.set_pos(1);
  // The largest uint64, 2^64 - 1. Read as a double it would round to 18446744073709551616, so only
  // the quoted form keeps the last digit.
  member.set_objcid(18446744073709551615ULL);
  const Struct memberJson = JsonOf(member);
  EXPECT_TRUE(IsNumber(At(memberJson, "pos"), 1));
  EXPECT_TRUE(IsString(At(memberJson, "objcId"), "18446744073709551615"));

  protocol::MailInfo mail;
  mail.set_mail_id(5000000000ULL);
  // Negative values cover both forms: mail_type prints as the number -1, and time_out as the
  // string "-20".
  mail.set_mail_type(-1);
  mail.set_time_out(-20);
  mail.set_time_create(1700000000);
  const Struct mailJson = JsonOf(mail);
  EXPECT_EQ(KeysOf(mailJson), (std::set<std::string>{"mailId", "mailType", "timeOut", "timeCreate"}));
  EXPECT_TRUE(IsString(At(mailJson, "mailId"), "5000000000"));
  EXPECT_TRUE(IsNumber(At(mailJson, "mailType"), -1));
  EXPECT_TRUE(IsString(At(mailJson, "timeOut"), "-20"));
  EXPECT_TRUE(IsString(At(mailJson, "timeCreate"), "1700000000"));
}

TEST(DiagnosticTextTest, RepeatedFieldsPrintAsArrays) {
  // Quoting applies to each element of an array, so the ids come back as "1" and "300".
  protocol::req_E_C2S_MAIL_READ read;
  read.add_mail_id(1);
  read.add_mail_id(300);
  const Struct readJson = JsonOf(read);
  const auto& ids = At(readJson, "mailId").list_value();
  // Fatal on purpose, since the indexed reads below need two elements.
  ASSERT_EQ(ids.values_size(), 2);
  EXPECT_TRUE(IsString(ids.values(0), "1"));
  EXPECT_TRUE(IsString(ids.values(1), "300"));

  protocol::req_E_C2S_GM_CMD command;
  command.set_cmd("additem");
  command.add_args("7");
  // Defaults are dropped for single fields but not inside an array. The empty argument has to
  // stay, or the count and the positions of the others would change.
  command.add_args("");
  const Struct commandJson = JsonOf(command);
  const auto& args = At(commandJson, "args").list_value();
  ASSERT_EQ(args.values_size(), 2);
  EXPECT_TRUE(IsString(args.values(0), "7"));
  EXPECT_TRUE(IsString(args.values(1), ""));

  protocol::rep_E_S2C_TASKS_INFO tasks;
  tasks.add_tasks()->set_task_id(4);
  // An untouched task still takes its place in the array and prints as an empty object.
  tasks.add_tasks();
  const Struct tasksJson = JsonOf(tasks);
  const auto& list = At(tasksJson, "tasks").list_value();
  ASSERT_EQ(list.values_size(), 2);
  EXPECT_TRUE(IsNumber(At(list.values(0).struct_value(), "taskId"), 4));
  EXPECT_TRUE(list.values(1).struct_value().fields().empty());
}

TEST(DiagnosticTextTest, EnumsPrintTheirNameOrTheBareNumber) {
  protocol::rep_E_S2C_ERROR_HINTS hints;
  hints.set_err(protocol::BIND_ERROR_AGAIN);
  hints.set_msg("bound");
  EXPECT_TRUE(IsString(At(JsonOf(hints), "err"), "BIND_ERROR_AGAIN"));

  protocol::rep_E_S2C_ERROR_HINTS unnamed;
  // Fed as wire bytes because 99 has no generated constant: 0x08 is the tag of field 1 as a
  // varint, and 0x63 is 99. A proto3 enum keeps a number it has no name for, and the printer then
  // writes the number. The explicit length 2 sets the string's size without relying on a
  // terminator.
  ASSERT_TRUE(unnamed.ParseFromString(std::string("\x08\x63", 2)));  // err 99
  EXPECT_TRUE(IsNumber(At(JsonOf(unnamed), "err"), 99));

  protocol::rep_E_C2S_ALTER_ROLE_FRAME frame;
  ASSERT_TRUE(frame.ParseFromString(std::string("\x08\x1C", 2)));  // err 28
  EXPECT_TRUE(IsNumber(At(JsonOf(frame), "err"), 28));

  // errcode is a plain number field: 28 prints as a number.
  protocol::MessageHeader header;
  header.set_msg_id(2);
  header.set_errcode(28);
  EXPECT_TRUE(IsNumber(At(JsonOf(header), "errcode"), 28));
}

TEST(DiagnosticTextTest, AuthenticationRequestsNeverShowThePassword) {
  protocol::req_E_C2S_AUTH_ACCOUNT facebook;
  facebook.set_kind(1);
  facebook.set_account("10203040");
  facebook.set_passwd("EAABsecretAccessToken");
  const std::string facebookText = protocol::DiagnosticText(facebook);
  // Searches the raw text as well as the keys, so the password is found even if it turned up under
  // another key or inside another value.
  EXPECT_EQ(facebookText.find("EAABsecretAccessToken"), std::string::npos) << facebookText;
  const Struct facebookJson = JsonOf(facebook);
  EXPECT_EQ(KeysOf(facebookJson), (std::set<std::string>{"kind", "account"}));
  EXPECT_TRUE(IsNumber(At(facebookJson, "kind"), 1));
  EXPECT_TRUE(IsString(At(facebookJson, "account"), "10203040"));
  // The message itself is left as it was.
  EXPECT_EQ(facebook.passwd(), "EAABsecretAccessToken");

  protocol::req_E_C2S_AUTH_ACCOUNT guest;
  // With kind left at 0 and no password set, the account is the only key.
  guest.set_account("device-1");
  EXPECT_EQ(KeysOf(JsonOf(guest)), (std::set<std::string>{"account"}));

  protocol::req_E_C2S_BIND_ACCOUNT bind;
  bind.set_user_id(40001);
  bind.set_account("10203040");
  bind.set_passwd("EAABsecretAccessToken");
  bind.set_kind(1);
  const std::string bindText = protocol::DiagnosticText(bind);
  EXPECT_EQ(bindText.find("EAABsecretAccessToken"), std::string::npos) << bindText;
  const Struct bindJson = JsonOf(bind);
  EXPECT_EQ(KeysOf(bindJson), (std::set<std::string>{"userId", "account", "kind"}));
  EXPECT_TRUE(IsNumber(At(bindJson, "userId"), 40001));
}

TEST(DiagnosticTextTest, TokensAreClearedToo) {
  protocol::rep_E_C2S_AUTH_ACCOUNT reply;
  // The status code is set but equals the default 0, so its key is missing for that reason; the
  // token's key is missing because it was cleared.
  reply.set_status_code(0);
  reply.set_status_msg("ok");
  reply.set_token("session-token");
  reply.set_uid(40001);
  reply.set_reg(true);
  const Struct replyJson = JsonOf(reply);
  EXPECT_EQ(KeysOf(replyJson), (std::set<std::string>{"statusMsg", "uid", "reg"}));
  EXPECT_EQ(At(replyJson, "reg").kind_case(), Value::kBoolValue);
  EXPECT_TRUE(At(replyJson, "reg").bool_value());
  // Clearing must not reach the caller's message, which still needs its token after being logged.
  EXPECT_EQ(reply.token(), "session-token");

  protocol::req_E_C2S_LOGIN login;
  login.set_uid(1);
  login.set_zone_id(2);
  login.set_token("login-token");
  EXPECT_EQ(KeysOf(JsonOf(login)), (std::set<std::string>{"uid", "zoneId"}));
}

// A schema of our own with credentials below single and repeated message
// fields, since the game's own set holds them only at the top level.
class NestedCredentialsTest : public ::testing::Test {
 protected:
  // Outer puts the names token and passwd on other shapes than Secret does, a message field and a
  // repeated string, so the tests show that clearing goes by field name and not by type. The note
  // and blob fields share the credentials' types and must survive, and deep refers to Outer itself
  // to allow further levels. A fatal failure here keeps the test body from running.
  void SetUp() override {
    google::protobuf::FileDescriptorProto file;
    ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(R"pb(
      name: "diagnostic_nesting.proto"
      package: "nesting"
      syntax: "proto3"
      message_type {
        name: "Secret"
        field { name: "passwd" number: 1 type: TYPE_STRING label: LABEL_OPTIONAL json_name: "passwd" }
        field { name: "token" number: 2 type: TYPE_BYTES label: LABEL_OPTIONAL json_name: "token" }
        field { name: "note" number: 3 type: TYPE_STRING label: LABEL_OPTIONAL json_name: "note" }
        field { name: "blob" number: 4 type: TYPE_BYTES label: LABEL_OPTIONAL json_name: "blob" }
      }
      message_type {
        name: "Outer"
        field { name: "inner" number: 1 type: TYPE_MESSAGE type_name: ".nesting.Secret" label: LABEL_OPTIONAL json_name: "inner" }
        field { name: "items" number: 2 type: TYPE_MESSAGE type_name: ".nesting.Secret" label: LABEL_REPEATED json_name: "items" }
        field { name: "token" number: 3 type: TYPE_MESSAGE type_name: ".nesting.Secret" label: LABEL_OPTIONAL json_name: "token" }
        field { name: "passwd" number: 4 type: TYPE_STRING label: LABEL_REPEATED json_name: "passwd" }
        field { name: "deep" number: 5 type: TYPE_MESSAGE type_name: ".nesting.Outer" label: LABEL_OPTIONAL json_name: "deep" }
        field { name: "id" number: 6 type: TYPE_UINT64 label: LABEL_OPTIONAL json_name: "id" }
      }
    )pb", &file));
    // BuildFile returns null when the schema is invalid, for instance when a type_name does not
    // resolve.
    ASSERT_NE(pool_.BuildFile(file), nullptr);
  }

  // Fills a new nesting.Outer from protobuf text format. The caller owns the result, but its type
  // information belongs to pool_ and factory_, so it must not outlive the fixture; the tests hold
  // it in locals, which are gone before the members are destroyed.
  std::unique_ptr<Message> Outer(const std::string& text) {
    const auto* descriptor = pool_.FindMessageTypeByName("nesting.Outer");
    EXPECT_NE(descriptor, nullptr);
    std::unique_ptr<Message> message(factory_.GetPrototype(descriptor)->New());
    EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, message.get())) << text;
    return message;
  }

  // Declared before factory_, which keeps a pointer to it. Members are destroyed in reverse order,
  // so the factory goes first while its pool still exists.
  google::protobuf::DescriptorPool pool_;
  google::protobuf::DynamicMessageFactory factory_{&pool_};
};

TEST_F(NestedCredentialsTest, ClearedAtAnyDepthOthersKept) {
  const std::unique_ptr<Message> outer = Outer(R"pb(
    inner { passwd: "p1" token: "t1" note: "n1" }
    items { passwd: "p2" note: "n2" }
    items { token: "t3" blob: "\x00\xff\x10" }
    token { note: "whole message named token" }
    passwd: "p4"
    passwd: "p5"
    deep { id: 7 inner { passwd: "p6" note: "n6" } items { token: "t7" note: "n7" } }
  )pb");
  const std::string text = protocol::DiagnosticText(*outer);
  // "whole message" is the note inside the field named token. Notes are kept elsewhere, but this
  // one has to go with the field that holds it.
  for (const char* secret : {"p1", "t1", "p2", "t3", "whole message", "p4", "p5", "p6", "t7"}) {
    EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << text;
  }

  Struct json;
  ASSERT_TRUE(google::protobuf::util::JsonStringToMessage(text, &json).ok()) << text;
  // The outer token and passwd vanish with their keys instead of staying as empty values, and id
  // is absent because it was never set at this level.
  EXPECT_EQ(KeysOf(json), (std::set<std::string>{"inner", "items", "deep"}));
  EXPECT_EQ(KeysOf(At(json, "inner").struct_value()), (std::set<std::string>{"note"}));
  const auto& items = At(json, "items").list_value();
  // Clearing works inside the elements and removes none of them, so both items remain.
  ASSERT_EQ(items.values_size(), 2);
  EXPECT_TRUE(IsString(At(items.values(0).struct_value(), "note"), "n2"));
  EXPECT_EQ(KeysOf(items.values(0).struct_value()), (std::set<std::string>{"note"}));
  // Bytes print as base64.
  EXPECT_EQ(KeysOf(items.values(1).struct_value()), (std::set<std::string>{"blob"}));
  // The bytes 00 ff 10 split into the 6-bit groups 0, 15, 60 and 16, which are A, P, 8 and Q. A
  // zero byte and a byte that is not valid UTF-8 both come through this way.
  EXPECT_TRUE(IsString(At(items.values(1).struct_value(), "blob"), "AP8Q"));

  // One level further down the same rules hold, for the single inner message as well as for the
  // repeated items.
  const Struct& deep = At(json, "deep").struct_value();
  EXPECT_EQ(KeysOf(deep), (std::set<std::string>{"id", "inner", "items"}));
  EXPECT_TRUE(IsString(At(deep, "id"), "7"));
  EXPECT_EQ(KeysOf(At(deep, "inner").struct_value()), (std::set<std::string>{"note"}));
  EXPECT_TRUE(IsString(At(At(deep, "items").list_value().values(0).struct_value(), "note"), "n7"));
}

TEST_F(NestedCredentialsTest, RedactionInPlaceMatchesClearingByHand) {
  std::unique_ptr<Message> redacted = Outer(R"pb(
    inner { passwd: "p1" note: "n1" }
    items { token: "t2" note: "n2" }
    passwd: "p3"
    id: 9
  )pb");
  // Changes the message itself, unlike DiagnosticText, which leaves its argument as it was.
  protocol::RedactCredentials(*redacted);
  const std::unique_ptr<Message> expected = Outer(R"pb(
    inner { note: "n1" }
    items { note: "n2" }
    id: 9
  )pb");
  // Compares all fields, so losing a note or the id fails just as a leftover credential does. Both
  // messages come from the same factory and so share a descriptor, which the comparison requires.
  EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(*redacted, *expected))
      << redacted->ShortDebugString();
}

TEST(DiagnosticTextTest, UnprintableMessageGivesAShortFallback) {
  // An Any whose type cannot be resolved makes the JSON printer fail.
  google::protobuf::Any any;
  // No message type of this name is linked in, so the printer cannot expand the value to JSON.
  any.set_type_url("type.googleapis.com/nowhere.Missing");
  any.set_value("\x08\x01");
  std::string text;
  // A log call must not bring down its caller, so the printer's failure has to end in some text
  // and not in an exception.
  EXPECT_NO_THROW(text = protocol::DiagnosticText(any));
  EXPECT_FALSE(text.empty());
  // The fallback still names the message type, which takes 19 characters; the limit below leaves
  // at most 60 for everything else.
  EXPECT_NE(text.find("google.protobuf.Any"), std::string::npos) << text;
  EXPECT_LT(text.size(), 80u);
}

}  // namespace
