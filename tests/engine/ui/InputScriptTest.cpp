/*
 * Parses short texts of timed input lines and plays the result into the engine's input. The parse
 * tests compare events, times and line numbers, or the error text of a bad line. The playback
 * tests start a script, step frames of 1/60 s and read the outcome through the Input queries, so
 * what they expect depends on how many steps came before.
 */
#include "engine/ui/InputScript.h"

#include <fstream>
#include <string>

#include "engine/core/Time.h"
#include "engine/device/TempFolder.h"
#include "engine/ui/UiTestSupport.h"

namespace {

using engine::InputEvent;
using engine::InputScript;
using engine::InputScriptPlayer;
using engine::KeyCode;
using engine::PointerEventData;

class InputScriptTest : public uitest::UiTest {};

TEST_F(InputScriptTest, ReadsEveryKindOfLine) {
    // The lines mix blanks, tabs, commas, letter case, a trailing comment and a CRLF ending, none
    // of which may change the parsed event.
    const char* text =
        "# a steering swipe\n"
        "0.5 down 640 360\n"
        "0.6, move, 700.5, 360\n"
        "\n"
        "  1.0\tup 700 360 mouse   # trailing comment\n"
        "2 down 10 20 3\n"
        "2.1 up 10 20 3\n"
        "2.2 down 1 2 mouse-right\n"
        "3 scroll 640 360 0 -1\n"
        "4 keydown space\n"
        "4.5 keyup SPACE\r\n";
    std::string error;
    auto script = InputScript::Parse(text, &error);
    ASSERT_TRUE(script) << error;
    const auto& e = script->Events();
    // Eleven lines give nine events: the comment line and the blank one add none.
    ASSERT_EQ(e.size(), 9u);
    EXPECT_EQ(e[0].event, InputEvent::Down({640, 360}));
    EXPECT_DOUBLE_EQ(e[0].time, 0.5);
    EXPECT_EQ(e[0].line, 2);
    EXPECT_EQ(e[1].event, InputEvent::Move({700.5f, 360}));
    // "mouse" names the same pointer that a line without a pointer gets.
    EXPECT_EQ(e[2].event, InputEvent::Up({700, 360}));
    EXPECT_EQ(e[3].event, InputEvent::Down({10, 20}, 3));
    EXPECT_EQ(e[4].event, InputEvent::Up({10, 20}, 3));
    EXPECT_EQ(e[5].event, InputEvent::Down({1, 2}, PointerEventData::kMouseRightId));
    EXPECT_EQ(e[6].event, InputEvent::Scroll({640, 360}, {0, -1}));
    EXPECT_EQ(e[7].event, InputEvent::KeyDown(KeyCode::Space));
    EXPECT_EQ(e[8].event, InputEvent::KeyUp(KeyCode::Space));
    EXPECT_DOUBLE_EQ(script->Duration(), 4.5);
    // A text without events is a valid, empty script and not a parse failure.
    EXPECT_TRUE(InputScript::Parse("# nothing\n\n", &error)->Empty());
}

TEST_F(InputScriptTest, RejectsBadLinesWithTheirNumber) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"x down 1 2", "line 1: bad time 'x'"},
        {"-1 down 1 2", "line 1: bad time '-1'"},
        {"1 down 1 2\n0.5 up 1 2", "line 2: the time goes back"},
        {"1", "line 1: no event kind"},
        {"1 tap 1 2", "line 1: unknown event kind 'tap'"},
        {"1 down 1", "line 1: down takes x, y and a pointer"},
        {"1 down 1 2 3 4", "line 1: down takes x, y and a pointer"},
        {"1 down 1 nan", "line 1: bad position"},
        {"1 up 1 2 -4", "line 1: bad pointer '-4'"},
        {"1 move 1 2 pen", "line 1: bad pointer 'pen'"},
        {"1 scroll 1 2 3", "line 1: scroll takes x, y, dx and dy"},
        {"1 keydown", "line 1: keydown takes one key name"},
        {"\n\n1 keydown hyper", "line 3: unknown key 'hyper'"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::Parse(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST_F(InputScriptTest, PlayerQueuesEventsWhenTheirTimeComes) {
    auto script = InputScript::Parse(
        "0 down 640 360\n"
        "0.05 move 650 360\n"
        "0.05 move 660 360\n"
        "0.5 up 660 360\n");
    // Equal times, as in the two moves at 0.05, are accepted; only a time that goes back is an
    // error.
    ASSERT_TRUE(script);
    InputScriptPlayer::Start(std::move(*script));
    EXPECT_TRUE(InputScriptPlayer::IsPlaying());
    Step();  // t = 1/60
    EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
    EXPECT_EQ(InputScriptPlayer::PlayedCount(), 1);
    // Both moves are due at 0.05 and go out in the same frame, so the later one sets the position.
    Step(2);  // t = 3/60 = 0.05
    EXPECT_EQ(InputScriptPlayer::PlayedCount(), 3);
    EXPECT_EQ(engine::Input::MousePosition(), engine::Vector3(660, 360, 0));
    // Game time slowed down does not slow the script.
    engine::Time::SetTimeScale(0.1f);
    // On scaled time these 27 frames would add only 0.045 s, and the release at 0.5 would not have
    // played.
    Step(27);  // t = 0.5
    EXPECT_TRUE(engine::Input::GetMouseButtonUp(0));
    EXPECT_FALSE(InputScriptPlayer::IsPlaying());
    EXPECT_EQ(InputScriptPlayer::RemainingCount(), 0);
}

TEST_F(InputScriptTest, FilesAndMissingFiles) {
    engine::testing::TempFolder folder;
    const std::string path = folder / "input.txt";
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // StartFile reads it.
    std::ofstream(path) << "0 down 1 1 0\n0 up 1 1 0\n";
    EXPECT_TRUE(InputScriptPlayer::StartFile(path));
    EXPECT_EQ(InputScriptPlayer::RemainingCount(), 2);
    // Both events are due at 0, so this one frame plays the whole script.
    Step();
    EXPECT_TRUE(engine::Input::PrimaryPointerWentDown());

    std::string error;
    EXPECT_FALSE(InputScript::LoadFile(folder / "missing.txt", &error));
    EXPECT_EQ(error, "cannot read " + (folder / "missing.txt"));
    std::ofstream(folder / "bad.txt") << "0 jump 1 1\n";
    EXPECT_FALSE(InputScriptPlayer::StartFile(folder / "bad.txt"));
    EXPECT_FALSE(InputScriptPlayer::IsPlaying());
}

}  // namespace
