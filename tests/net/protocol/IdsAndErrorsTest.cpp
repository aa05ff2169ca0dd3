// Message ids, the server's error codes and the frame constants, through the
// generated C++ names (a renamed value fails to compile) and their numbers.

#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>

#include <string>

#include "net/protocol/enum.pb.h"
#include "net/protocol/error.pb.h"
#include "net/protocol/user.pb.h"
#include "net/protocol/msg_header.pb.h"

namespace {

using google::protobuf::DescriptorPool;
using google::protobuf::EnumDescriptor;

// Pins the protocol's enums to fixed names and numbers and checks that the message types agree
// with the ids. A table row holds a value's name, its expected number and the generated constant,
// and ExpectEnumIsExactly compares the rows with the enum's descriptor, so additions and removals
// show up as well as changed numbers. The last test goes the other way: it walks the id enum and
// looks up the request and reply types by name in the pool of generated descriptors.
struct EnumCase {
  const char* name;
  int expected;
  int generated;
};

// The count and the lookups together make the match exact: every row must exist in the enum, and
// equal counts leave no room for a value without a row. An eighth message id, for example, fails
// with 8 against 7 although all seven rows still match. Rows must have distinct names, or a
// duplicate could hide a missing value.
void ExpectEnumIsExactly(const EnumDescriptor& enumType, std::initializer_list<EnumCase> cases) {
  EXPECT_EQ(enumType.value_count(), static_cast<int>(cases.size())) << enumType.name();
  for (const EnumCase& c : cases) {
    // Adds the row's name to any failure inside the loop, which would otherwise show just two
    // numbers.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.generated, c.expected);
    const auto* value = enumType.FindValueByName(c.name);
    // Returns from this helper only: the remaining rows are skipped, but the calling test carries
    // on.
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->number(), c.expected);
  }
}

TEST(IdsAndErrorsTest, MessageIds) {
  // Adding an id takes a row here and, for the last test in this file, message types named after
  // it.
  ExpectEnumIsExactly(*protocol::EMsgId_descriptor(),
                      {
                          {"E_C2S_LOGIC_PING", 0, protocol::E_C2S_LOGIC_PING},
                          {"E_C2S_AUTH_ACCOUNT", 2, protocol::E_C2S_AUTH_ACCOUNT},
                          {"E_C2S_BIND_ACCOUNT", 10, protocol::E_C2S_BIND_ACCOUNT},
                          {"E_C2S_BIND_INQUIRE", 11, protocol::E_C2S_BIND_INQUIRE},
                          {"E_C2S_LOGIN", 1000, protocol::E_C2S_LOGIN},
                          {"E_S2C_LOGIN_DONE", 1100, protocol::E_S2C_LOGIN_DONE},
                          {"E_C2S_EXAM_SUBMIT", 1110, protocol::E_C2S_EXAM_SUBMIT},
                      });
}

TEST(IdsAndErrorsTest, ErrorCodes) {
  // The numbers run from 0 to 20 without a gap and then jump to 100, which makes 22 rows. A new
  // code needs its own row, or the count fails.
  ExpectEnumIsExactly(*protocol::ERROR_descriptor(),
                      {
                          {"SUCC", 0, protocol::SUCC},
                          {"DEBUG_CMD_UNKNOWN", 1, protocol::DEBUG_CMD_UNKNOWN},
                          {"DEBUG_CMD_ERROR", 2, protocol::DEBUG_CMD_ERROR},
                          {"DEBUG_CMD_PARAMETER", 3, protocol::DEBUG_CMD_PARAMETER},
                          {"PROTO_PARAMETER", 4, protocol::PROTO_PARAMETER},
                          {"BIND_ERROR_AGAIN", 5, protocol::BIND_ERROR_AGAIN},
                          {"BIND_ERROR_NEEDS", 6, protocol::BIND_ERROR_NEEDS},
                          {"TAVERN_CONSUME_LIMIT", 7, protocol::TAVERN_CONSUME_LIMIT},
                          {"CHANGE_HERO_LOCK", 8, protocol::CHANGE_HERO_LOCK},
                          {"CHANGE_HERO_OBJC", 9, protocol::CHANGE_HERO_OBJC},
                          {"LEVEL_AWARD_FAIL", 10, protocol::LEVEL_AWARD_FAIL},
                          {"CHANGE_HERO_COST", 11, protocol::CHANGE_HERO_COST},
                          {"CHANGE_HERO_EXPS", 12, protocol::CHANGE_HERO_EXPS},
                          {"CHANGE_HERO_STAR", 13, protocol::CHANGE_HERO_STAR},
                          {"ALTER_ROLE_INFO", 14, protocol::ALTER_ROLE_INFO},
                          {"MISSION_TYPE_ERROR", 15, protocol::MISSION_TYPE_ERROR},
                          {"MISSION_CONFIG_ERROR", 16, protocol::MISSION_CONFIG_ERROR},
                          {"MISSION_IS_EMPTY", 17, protocol::MISSION_IS_EMPTY},
                          {"FRONT_MISSION_NOT_FINISH", 18, protocol::FRONT_MISSION_NOT_FINISH},
                          {"CURRENT_MISSION_COMPLETED", 19, protocol::CURRENT_MISSION_COMPLETED},
                          {"MISSION_PRAM_ERROR", 20, protocol::MISSION_PRAM_ERROR},
                          {"ERROR_MYSQL_FAIL", 100, protocol::ERROR_MYSQL_FAIL},
                      });
}

TEST(IdsAndErrorsTest, DisconnectCodeIsOutsideTheErrorEnum) {
  // A header errcode of 28 means a lost connection; it is no ERROR value.
  EXPECT_FALSE(protocol::ERROR_IsValid(28));
  // Asks the descriptor as well as the generated check above, so the number is neither accepted as
  // valid nor given a name.
  EXPECT_EQ(protocol::ERROR_descriptor()->FindValueByNumber(28), nullptr);
}

TEST(IdsAndErrorsTest, MessageConstants) {
  ExpectEnumIsExactly(*protocol::MessageConst_descriptor(),
                      {
                          {"UNKNOWN", 0, protocol::UNKNOWN},
                          {"CS_MSG_MIN_SIZE", 10, protocol::CS_MSG_MIN_SIZE},
                          {"CS_MSG_MAX_SIZE", 205537, protocol::CS_MSG_MAX_SIZE},
                      });
}

// Each id names its exchange: "req_" + id is the request, "rep_" + id the reply.
TEST(IdsAndErrorsTest, EveryIdHasItsReplyAndAllButLoginDoneARequest) {
  // Touch one type of user.proto so its descriptors are linked in and registered.
  ASSERT_NE(protocol::rep_E_S2C_LOGIN_DONE::descriptor(), nullptr);
  // Holds the types of the .proto files linked into this binary, looked up by full name with the
  // package in front, such as protocol.rep_E_C2S_LOGIN.
  const DescriptorPool* pool = DescriptorPool::generated_pool();
  const EnumDescriptor& ids = *protocol::EMsgId_descriptor();
  // Here i is the position in the declaration, not the enum number: the ids reach 1110, but there
  // are only seven positions.
  for (int i = 0; i < ids.value_count(); ++i) {
    const std::string id = ids.value(i)->name();
    SCOPED_TRACE(id);
    EXPECT_NE(pool->FindMessageTypeByName("protocol.rep_" + id), nullptr);
    const bool hasRequest = id != "E_S2C_LOGIN_DONE";
    // Compares in both directions, so a missing request fails for the other ids, and a request
    // type that appears for E_S2C_LOGIN_DONE fails too.
    EXPECT_EQ(pool->FindMessageTypeByName("protocol.req_" + id) != nullptr, hasRequest);
  }
}

}  // namespace
