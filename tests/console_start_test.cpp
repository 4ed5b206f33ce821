// The desktop's rules (desktop.hpp), from the facts of a start: only a
// console window of the program's own, shown in a visible window station,
// whose keyboard is standard input and which shows standard error, opened
// by the shell (Explorer), is a person's desktop, where a drop filters each
// report into a copy beside it, questions are asked and the window waits
// for a key.  Never in a console shared with a Command Prompt, a batch file
// or another program, never in a console without a window or with a hidden
// one, never with input from a file, a pipe or NUL, never where the starter
// takes standard error, never for a shown console of its own that any
// other program opened (Task Scheduler, `start /wait`, a script host).

#include <gtest/gtest.h>

#include <string>

#include "desktop.hpp"

namespace {

struct start_case {
    const char* how;
    console_start start;
    bool at_the_desktop;
};

// Explorer's start: a new console, shown (STARTF_USESHOWWINDOW with
// SW_SHOWNORMAL), the console's own standard handles, the interactive
// user's window station, the shell as the starter, named by its path.
const console_start explorer = {.console_is_own = true,
                                .console_has_window = true,
                                .show_command_given = true,
                                .show_command = 1,
                                .input_is_console = true,
                                .error_is_console = true,
                                .parent_image = "C:\\Windows\\explorer.exe",
                                .window_station_visible = true};

// Returns Explorer's start with one fact changed by `change`.
template <class Change>
console_start explorer_but(Change change) {
    console_start start = explorer;
    change(start);
    return start;
}

const start_case start_cases[] = {
    {"Explorer: a double-click, a drop, a shortcut", explorer, true},
    {"a new console, startup information zeroed (no STARTF_USESHOWWINDOW)",
     explorer_but([](console_start& s) { s.show_command_given = false; s.show_command = 0; }),
     true},
    {"no STARTF_USESHOWWINDOW, wShowWindow left at SW_SHOWNORMAL",
     explorer_but([](console_start& s) { s.show_command_given = false; }), true},
    {"a new console, minimized (SW_SHOWMINNOACTIVE)",
     explorer_but([](console_start& s) { s.show_command = 7; }), true},
    {"Command Prompt, batch file, PowerShell",
     explorer_but([](console_start& s) { s.console_is_own = false; }), false},
    {"a console made without a window (CREATE_NO_WINDOW)",
     explorer_but([](console_start& s) { s.console_has_window = false; }), false},
    {"a hidden console (SW_HIDE): scheduled task, service",
     explorer_but([](console_start& s) { s.show_command = show_hidden; }), false},
    {"own console, input from a file, a pipe or NUL",
     explorer_but([](console_start& s) { s.input_is_console = false; }), false},
    {"own console, standard error taken by the launcher",
     explorer_but([](console_start& s) { s.error_is_console = false; }), false},
    {"the shell named by its file name alone",
     explorer_but([](console_start& s) { s.parent_image = "explorer.exe"; }), true},
    {"the shell's name in capitals", explorer_but([](console_start& s) { s.parent_image = "EXPLORER.EXE"; }),
     true},
    {"the shell's name in mixed case, / between folders",
     explorer_but([](console_start& s) { s.parent_image = "C:/WINDOWS/Explorer.Exe"; }), true},
    {"a shown console of its own from another launcher (Task Scheduler, start /wait)",
     explorer_but([](console_start& s) { s.parent_image = "C:\\Windows\\System32\\taskeng.exe"; }),
     false},
    {"a script host's shown console", explorer_but([](console_start& s) { s.parent_image = "wscript.exe"; }),
     false},
    {"a starter that cannot be told (it has ended)",
     explorer_but([](console_start& s) { s.parent_image.clear(); }), false},
    {"a name that only ends like the shell's",
     explorer_but([](console_start& s) { s.parent_image = "C:\\Tools\\myexplorer.exe"; }), false},
    {"a name that only starts like the shell's",
     explorer_but([](console_start& s) { s.parent_image = "explorer.exe.bak"; }), false},
    {"a folder named like the shell, another program in it",
     explorer_but([](console_start& s) { s.parent_image = "C:\\explorer.exe\\run.exe"; }), false},
    {"the shell's name without its extension",
     explorer_but([](console_start& s) { s.parent_image = "explorer"; }), false},
    {"the shell, but an unseen window station (a task run whether logged on or not)",
     explorer_but([](console_start& s) { s.window_station_visible = false; }), false},
    {"a program's pipes, no console", {}, false},
};

TEST(ConsoleStart, OnlyAShownConsoleOfItsOwnWithItsKeyboardAndScreenIsTheDesktop) {
    for (const start_case& c : start_cases)
        EXPECT_EQ(at_the_desktop(c.start), c.at_the_desktop) << c.how;
}

TEST(ConsoleStart, TheWindowIsHiddenOnlyWhenTheStarterAskedSo) {
    EXPECT_TRUE(window_is_shown(explorer));
    for (const int show : {0, 1, 7}) {
        console_start start = explorer;
        start.show_command = show;
        start.show_command_given = false;  // the value then means nothing
        EXPECT_TRUE(window_is_shown(start)) << show;
        start.show_command_given = true;
        EXPECT_EQ(window_is_shown(start), show != show_hidden) << show;
        start.console_has_window = false;
        EXPECT_FALSE(window_is_shown(start)) << show;
    }
}

TEST(ConsoleStart, TheWorkFollowsHowManyPathsWereGiven) {
    struct { std::size_t paths; bool second_exists; desktop_work work; } const cases[] = {
        {0, false, desktop_work::usage},
        {1, false, desktop_work::copies_beside},
        {2, false, desktop_work::input_to_output},
        {2, true, desktop_work::copies_beside},  // never a question that replaces one
        {3, false, desktop_work::copies_beside},
        {3, true, desktop_work::copies_beside},
        {7, true, desktop_work::copies_beside},
    };
    for (const auto& c : cases)
        EXPECT_EQ(work_at_the_desktop(c.paths, c.second_exists), c.work)
            << c.paths << " paths, second exists " << c.second_exists;
}

TEST(ConsoleStart, TheAnswersAreTypedCharacters) {
    for (const char32_t key : {U'y', U'Y'})
        EXPECT_TRUE(answers_yes(key));
    for (const char32_t key :
         {U'c', U'C', U'n', U'N', U'\r', U' ', U'j', U'\0', U'\x0443', U'\x1B'})
        EXPECT_FALSE(answers_yes(key)) << static_cast<unsigned>(key);
}

TEST(ConsoleStart, AnyKeyClosesTheWindowButModifiersAndLocksAlone) {
    // Letters, Enter, Esc, Space, arrows, Insert, Delete, F1, F12, the
    // numeric keypad.
    for (const unsigned key : {0x41u, 0x59u, 0x0Du, 0x1Bu, 0x20u, 0x25u, 0x26u, 0x27u, 0x28u,
                               0x2Du, 0x2Eu, 0x70u, 0x7Bu, 0x60u})
        EXPECT_TRUE(closes_the_window(key)) << key;
    // Shift, Ctrl, Alt, Caps Lock, the Windows keys, Num Lock, Scroll Lock,
    // and the left and right Shift, Ctrl and Alt.
    for (const unsigned key : {0x10u, 0x11u, 0x12u, 0x14u, 0x5Bu, 0x5Cu, 0x90u, 0x91u, 0xA0u,
                               0xA1u, 0xA2u, 0xA3u, 0xA4u, 0xA5u})
        EXPECT_FALSE(closes_the_window(key)) << key;
}

TEST(ConsoleStart, TheTextsSayWhatADropDoesAndNameEveryFile) {
    const std::string advice = desktop_advice;
    EXPECT_NE(advice.find("drop it on report-filter.exe"), std::string::npos);
    EXPECT_NE(advice.find("run42.filtered.txt"), std::string::npos);
    EXPECT_NE(advice.find("Command Prompt"), std::string::npos);
    EXPECT_EQ(std::string(close_prompt), "\nPress any key to close this window.");

    const std::string question = replace_question("C:\\in\\run42.txt", "C:\\in\\run43.txt");
    const std::size_t input = question.find("C:\\in\\run42.txt");
    const std::size_t output = question.find("C:\\in\\run43.txt");
    ASSERT_NE(input, std::string::npos);
    ASSERT_NE(output, std::string::npos);
    EXPECT_LT(input, output);
    EXPECT_NE(question.find("Replace it?", output), std::string::npos);
    EXPECT_NE(question.back(), '\n');  // the answer is typed on its line
}

TEST(ConsoleStart, TheWrittenLineSaysHowMuchOfTheReportWasKept) {
    EXPECT_EQ(written_line("C:\\a.filtered.txt", 48113, 5210),
              "C:\\a.filtered.txt: written, 5,210 bytes from the report's 48,113 (10%)\n");
    EXPECT_EQ(written_line("a", 1000, 1234567), "a: written, 1,234,567 bytes from the report's 1,000 (123456%)\n");
    EXPECT_EQ(written_line("a", 999, 999), "a: written, 999 bytes from the report's 999 (100%)\n");
    // A copy that keeps nothing of a report says so; an empty report has no
    // part to give.
    EXPECT_EQ(written_line("a", 4080, 0), "a: written, 0 bytes from the report's 4,080 (0%)\n");
    EXPECT_EQ(written_line("a", 0, 0), "a: written, 0 bytes from the report's 0\n");
}

}  // namespace
