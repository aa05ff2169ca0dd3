// Serialise and parse back a representative message of every file, each with
// every one of its own fields set (repeated and nested ones included).

#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/util/message_differencer.h>

#include <functional>
#include <memory>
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

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::util::MessageDifferencer;

// Builds one filled message per table case, serialises it, parses the bytes into a new object and
// expects the two to be equal. The Fill helpers populate the nested records shared by several
// cases, and Make wraps a typed fill function into a factory for the common Message base, so that
// one loop can handle every type. One test first checks that no case leaves a top-level field
// unset, which the round-trip test relies on when it judges whether the bytes may be empty. The
// last test reads chosen values back through the typed accessors.
void FillItem(protocol::ItemInfo& item, std::uint32_t id) {
  item.set_itemid(id);
  // The base needs more than 32 bits, so a field narrowed to uint32 would lose part of it. Adding
  // the id keeps items distinct: id 5 gives 0x1234567895.
  item.set_objcid(0x1234567890ULL + id);
  item.set_count(3);
  item.set_level(4);
  item.set_exps(500);
  item.set_camp(2);
}

// The part is passed as an enum but stored in a plain int32 field, so it converts implicitly.
// mutable_item_info() creates the nested item if it is not there yet and marks it as present.
void FillEquip(protocol::equip_info& equip, std::uint32_t id, protocol::EquipPart part) {
  FillItem(*equip.mutable_item_info(), id);
  equip.set_part_id(part);
}

// Fills every level of the deepest message in the set, from movie through round, attack and result
// down to change, effect and position. The last test in the file depends on the exact values, so
// the two have to change together.
void FillMovie(protocol::FightMovie& movie) {
  auto* locate = movie.add_fight();
  locate->set_obj(1);
  locate->set_pos(4);
  // Leaves pos at 0, so the list also holds an element with one field missing from the wire.
  movie.add_fight()->set_obj(2);
  for (int r = 1; r <= 2; ++r) {
    auto* round = movie.add_round();
    round->set_round(r);
    auto* attack = round->add_fight();
    attack->set_obj(1);
    attack->set_atk(101);
    attack->set_ang(30);
    auto* result = attack->add_users();
    result->set_obj(2);
    result->set_ang(5);
    // Round 1 gives dead 0 and a change of -250, round 2 gives dead 1 and -500. The rounds differ,
    // so a mix-up in their order is noticed.
    result->set_dead(r == 2 ? 1 : 0);
    auto* change = result->add_chg();
    // FIGHT_HP is 0 and is therefore not written; the change still appears in the list because of
    // its chg value.
    change->set_prop(protocol::FIGHT_HP);
    change->set_chg(-250 * r);
    result->add_chg()->set_prop(protocol::FIGHT_DEF);
    auto* effect = result->add_eff();
    effect->set_buff(-7);
    effect->set_keep(2);
    result->add_sit()->set_pos(3);
  }
  // Negative on purpose of range: a signed int32 has to come back with its sign.
  movie.set_win(-1);
}

// Keeps a factory rather than a finished message, so each test gets a fresh object that it owns
// and no messages are built during static initialisation.
struct RoundTripCase {
  const char* label;
  std::function<std::unique_ptr<Message>()> make;
};

// T must be named by the caller, because it cannot be deduced from a generic lambda. The fill
// function is captured by value since the returned factory outlives this call.
template <typename T>
std::function<std::unique_ptr<Message>()> Make(std::function<void(T&)> fill) {
  return [fill] {
    auto message = std::make_unique<T>();
    fill(*message);
    // Hands ownership over as the base type; the virtual destructor of Message makes deleting
    // through it correct.
    return std::unique_ptr<Message>(std::move(message));
  };
}

// At least one case per proto file. A new case must set every top-level field to something other
// than its default, or the first test below rejects it.
const RoundTripCase kCases[] = {
    {"msg_header: MessageHeader", Make<protocol::MessageHeader>([](auto& m) {
       m.set_msg_id(protocol::E_C2S_BIND_ACCOUNT);
       m.set_errcode(protocol::BIND_ERROR_NEEDS);
       // The highest bit is set, so the value uses the full 64 bits and takes the longest varint,
       // ten bytes.
       m.set_gateway_session(0xFEDCBA9876543210ULL);
     })},
    {"enum: req_E_C2S_LOGIC_PING", Make<protocol::req_E_C2S_LOGIC_PING>([](auto&) {})},
    {"auth: rep_E_C2S_AUTH_ACCOUNT", Make<protocol::rep_E_C2S_AUTH_ACCOUNT>([](auto& m) {
       m.set_status_code(1);
       m.set_status_msg("refused");
       // The explicit length is needed because the first byte is zero; without it the string would
       // end there and the token would be empty.
       m.set_token(std::string("\x00\xFF\x10", 3));
       m.set_uid(40001);
       m.set_reg(true);
     })},
    {"auth: req_E_C2S_BIND_ACCOUNT", Make<protocol::req_E_C2S_BIND_ACCOUNT>([](auto& m) {
       m.set_user_id(40001);
       m.set_account("10203040");
       m.set_passwd("EAAB");
       m.set_kind(1);
     })},
    {"error: rep_E_S2C_ERROR_HINTS", Make<protocol::rep_E_S2C_ERROR_HINTS>([](auto& m) {
       m.set_err(protocol::ERROR_MYSQL_FAIL);
       m.set_msg("try later");
     })},
    {"base: FightMovie", Make<protocol::FightMovie>(FillMovie)},
    {"base: FightTroop", Make<protocol::FightTroop>([](auto& m) {
       // The first member has pos 0, which is not written, yet it must still come back as the
       // first of three.
       for (std::uint32_t pos = 0; pos < 3; ++pos) {
         auto* member = m.add_team();
         member->set_pos(pos);
         member->set_objcid(9000000000ULL + pos);
       }
     })},
    {"equip: req_E_C2S_HERO_EQUIP_DRESS", Make<protocol::req_E_C2S_HERO_EQUIP_DRESS>([](auto& m) {
       m.set_hero_id(12);
       m.set_obj_id(77000000001ULL);
       FillEquip(*m.add_equip_list(), 5, protocol::EQUIP_PART_HEAD);
       FillEquip(*m.add_equip_list(), 6, protocol::EQUIP_PART_FOOT);
       m.set_is_all(true);
     })},
    {"mail: rep_E_S2C_MAIL_LIST", Make<protocol::rep_E_S2C_MAIL_LIST>([](auto& m) {
       auto* mail = m.add_mail_list();
       mail->set_mail_id(5000000000ULL);
       mail->set_mail_type(protocol::MAIL_TYPE_SYS);
       mail->set_uid_send(-1);
       mail->set_nick_send("system");
       mail->set_time_out(1900000000LL);
       mail->set_time_create(1700000000LL);
       mail->set_mail_title("Welcome");
       mail->set_mail_content("A gift.");
       mail->set_is_read(true);
       mail->set_is_reward(true);
       auto* item = mail->add_item_list();
       item->set_item_id(3);
       item->set_item_num(10);
       item->set_item_exp(1);
       m.add_mail_list()->set_mail_id(2);
     })},
    {"mail: req_E_C2S_MAIL_DEL", Make<protocol::req_E_C2S_MAIL_DEL>([](auto& m) {
       // Unsorted and with a duplicate, so the list would not survive being treated as a set: it
       // must return as 3, 1, 3.
       m.add_mail_id(3);
       m.add_mail_id(1);
       m.add_mail_id(3);
     })},
    {"gm: req_E_C2S_GM_CMD", Make<protocol::req_E_C2S_GM_CMD>([](auto& m) {
       m.set_cmd("additem");
       m.add_args("1001");
       // An empty string inside a list is still an element and must keep its place between the
       // other two.
       m.add_args("");
       m.add_args("1001");
     })},
    {"user: rep_E_S2C_USER_HEROS", Make<protocol::rep_E_S2C_USER_HEROS>([](auto& m) {
       // Hero 1 carries items 2 and 3, hero 2 carries items 4 and 5, so no item id occurs twice.
       for (std::uint32_t hero = 1; hero <= 2; ++hero) {
         auto* info = m.add_heros();
         info->set_heroid(hero);
         info->set_objcid(100 + hero);
         info->set_quality(hero + 1);
         info->set_level(hero * 10);
         FillEquip(*info->add_equip_list(), hero * 2, protocol::EQUIP_PART_HAND);
         FillEquip(*info->add_equip_list(), hero * 2 + 1, protocol::EQUIP_PART_BODY);
       }
     })},
    {"user: rep_E_S2C_USER_ITEMS", Make<protocol::rep_E_S2C_USER_ITEMS>([](auto& m) {
       auto* page = m.add_equip();
       page->set_kindid(1);
       FillItem(*page->add_items(), 7);
       FillItem(*page->add_items(), 8);
     })},
    {"user: req_E_C2S_HERO_QUALITY", Make<protocol::req_E_C2S_HERO_QUALITY>([](auto& m) {
       auto* raise = m.add_objc();
       raise->set_objcid(500);
       raise->add_spent(501);
       raise->add_spent(502);
     })},
    {"user: rep_E_C2S_LEVEL_FIGHT", Make<protocol::rep_E_C2S_LEVEL_FIGHT>([](auto& m) {
       FillMovie(*m.mutable_play());
     })},
    {"user: rep_E_S2C_HERO_LOCKS", Make<protocol::rep_E_S2C_HERO_LOCKS>([](auto& m) {
       auto* lock = m.add_locks();
       lock->set_kind(2);
       lock->add_hero(11);
       lock->add_hero(12);
       lock->add_newer(12);
     })},
    {"task: rep_E_S2C_TASKS_INFO", Make<protocol::rep_E_S2C_TASKS_INFO>([](auto& m) {
       auto* task = m.add_tasks();
       task->set_task_id(7);
       task->set_is_finish(true);
       task->set_is_reward(true);
       m.add_tasks()->set_task_id(8);
     })},
    {"tavern: rep_E_S2C_TAVERN_INFO", Make<protocol::rep_E_S2C_TAVERN_INFO>([](auto& m) {
       auto* consume = m.add_consume_list();
       consume->set_draw_type(protocol::DRAW_TYPE_CAMP_WENXUN);
       consume->set_item_id_single(201);
       consume->set_consume_cnt_single(1);
       consume->set_item_id_ten(202);
       consume->set_consume_cnt_ten(9);
       m.add_consume_list()->set_draw_type(protocol::DRAW_TYPE_FRIEND);
       m.set_three_day_reset_time(1700000000000LL);
       m.set_three_day_discount_cnt(2);
       m.set_luck_curr(-3);
       m.set_luck_max(100);
     })},
    {"tavern: rep_E_C2S_TAVERN_DRAW", Make<protocol::rep_E_C2S_TAVERN_DRAW>([](auto& m) {
       auto* first = m.add_hero_list();
       first->set_hero_id(4);
       first->set_is_new(true);
       first->set_obj_id(88);
       m.add_hero_list()->set_hero_id(4);
     })},
};

TEST(RoundTripTest, EveryFieldOfTheCaseIsSet) {
  // Guards the table itself: a case that leaves a field out would not test it.
  for (const RoundTripCase& c : kCases) {
    const std::unique_ptr<Message> message = c.make();
    std::vector<const FieldDescriptor*> set;
    // For scalars without presence ListFields reports only values other than the default, and
    // lists only when they are not empty. A field set to 0 therefore counts as left out. Fields
    // inside nested messages are not counted.
    message->GetReflection()->ListFields(*message, &set);
    EXPECT_EQ(static_cast<int>(set.size()), message->GetDescriptor()->field_count()) << c.label;
  }
}

// Works through reflection and the Message interface alone, so a new table case is covered without
// further code.
TEST(RoundTripTest, ParsedCopyEqualsTheOriginal) {
  for (const RoundTripCase& c : kCases) {
    SCOPED_TRACE(c.label);
    const std::unique_ptr<Message> original = c.make();
    std::string bytes;
    ASSERT_TRUE(original->SerializeToString(&bytes));
    EXPECT_EQ(bytes.size(), original->ByteSizeLong());
    // Only a message type without fields, such as the ping, may produce no bytes; this holds
    // because every case sets all its fields.
    EXPECT_EQ(bytes.empty(), original->GetDescriptor()->field_count() == 0);

    // New() returns an empty message of the same concrete type, which the caller must delete; the
    // unique_ptr takes care of that.
    const std::unique_ptr<Message> parsed(original->New());
    ASSERT_TRUE(parsed->ParseFromString(bytes));
    std::string differences;
    MessageDifferencer differencer;
    // The report target has to be set before Compare runs, and the string is declared first so
    // that it outlives the differencer.
    differencer.ReportDifferencesToString(&differences);
    EXPECT_TRUE(differencer.Compare(*original, *parsed)) << differences;
    // Writing the copy again must give identical bytes, which also covers the order of the fields.
    EXPECT_EQ(parsed->SerializeAsString(), bytes);
  }
}

TEST(RoundTripTest, NestedValuesAndListOrderSurvive) {
  protocol::rep_E_C2S_LEVEL_FIGHT original;
  FillMovie(*original.mutable_play());
  protocol::rep_E_C2S_LEVEL_FIGHT parsed;
  ASSERT_TRUE(parsed.ParseFromString(original.SerializeAsString()));

  ASSERT_TRUE(parsed.has_play());
  const protocol::FightMovie& movie = parsed.play();
  EXPECT_EQ(movie.win(), -1);
  ASSERT_EQ(movie.round_size(), 2);
  EXPECT_EQ(movie.round(0).round(), 1);
  EXPECT_EQ(movie.round(1).round(), 2);
  // Index 1 is the round filled with r = 2, hence the dead flag of 1 and the change of -250 * 2 =
  // -500 expected below.
  const protocol::FightResult& result = movie.round(1).fight(0).users(0);
  EXPECT_EQ(result.dead(), 1u);
  ASSERT_EQ(result.chg_size(), 2);
  EXPECT_EQ(result.chg(0).chg(), -500);
  EXPECT_EQ(result.chg(1).prop(), static_cast<std::uint32_t>(protocol::FIGHT_DEF));
  EXPECT_EQ(result.eff(0).buff(), -7);
  EXPECT_EQ(result.sit(0).pos(), 3u);

  protocol::req_E_C2S_HERO_EQUIP_DRESS dress;
  // Item 6 goes in before item 5, so a list sorted by id on the way would be noticed.
  FillEquip(*dress.add_equip_list(), 6, protocol::EQUIP_PART_FOOT);
  FillEquip(*dress.add_equip_list(), 5, protocol::EQUIP_PART_HEAD);
  protocol::req_E_C2S_HERO_EQUIP_DRESS dressParsed;
  ASSERT_TRUE(dressParsed.ParseFromString(dress.SerializeAsString()));
  ASSERT_EQ(dressParsed.equip_list_size(), 2);
  EXPECT_EQ(dressParsed.equip_list(0).item_info().itemid(), 6u);
  EXPECT_EQ(dressParsed.equip_list(1).part_id(), protocol::EQUIP_PART_HEAD);
}

}  // namespace
