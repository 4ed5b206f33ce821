// When the program waits for a person at the keyboard: started from Explorer
// (a console window of its own, shown, that is also its standard input),
// with no argument or one it explains that report-filter is a console
// program and waits for a key; with both paths and an existing output it
// asks before replacing it.  Never in a console shared with a Command
// Prompt, a batch file or another program, never in a console without a
// window or with a hidden one, never with input from a file or pipe.

#include <gtest/gtest.h>

#include <string>

#include "console_start.hpp"

namespace {

struct start_case {
    const char* how;
    console_start start;
    bool someone_there;
};

constexpr console_start explorer = {
    .console_is_own = true, .window_visible = true, .input_is_console = true};

const start_case start_cases[] = {
    {"Explorer: a double-click, a drop, a shortcut", explorer, true},
    {"Command Prompt, batch file, PowerShell",
     {.console_is_own = false, .window_visible = true, .input_is_console = true}, false},
    {"a console made without a window (CREATE_NO_WINDOW) or hidden: scheduled task, service",
     {.console_is_own = true, .window_visible = false, .input_is_console = true}, false},
    {"own console, input from a file or pipe",
     {.console_is_own = true, .window_visible = true, .input_is_console = false}, false},
    {"a program's pipes, no console", {}, false},
    {"a shared console without a window",
     {.console_is_own = false, .window_visible = false, .input_is_console = true}, false},
};

TEST(ConsoleStart, SomeoneIsAtTheKeyboardOnlyInAShownConsoleOfItsOwnThatIsItsInput) {
    for (const start_case& c : start_cases)
        EXPECT_EQ(someone_at_the_keyboard(c.start), c.someone_there) << c.how;
}

TEST(ConsoleStart, ExplainsAndWaitsWithFewerThanTwoArgumentsWhereSomeoneIsThere) {
    for (const start_case& c : start_cases) {
        for (int argc = 1; argc <= 4; ++argc)
            EXPECT_EQ(explain_and_wait(argc, c.start), c.someone_there && argc <= 2)
                << c.how << ", argc " << argc;
    }
}

TEST(ConsoleStart, AsksBeforeReplacingAnExistingOutputWhereSomeoneIsThere) {
    for (const start_case& c : start_cases) {
        EXPECT_EQ(ask_before_replacing(c.start, true), c.someone_there) << c.how;
        EXPECT_FALSE(ask_before_replacing(c.start, false)) << c.how << ", no output yet";
    }
}

TEST(ConsoleStart, TheAdviceSaysHowToRunAConsoleProgramAndThatItWaits) {
    const std::string advice = console_program_advice;
    EXPECT_NE(advice.find("console program"), std::string::npos);
    EXPECT_NE(advice.find("Command Prompt"), std::string::npos);
    EXPECT_NE(advice.find("report-filter run42.txt run42.short.txt"), std::string::npos);
    EXPECT_NE(advice.find("dropped"), std::string::npos);
    // Its last line asks for the key that the window waits for.
    EXPECT_EQ(advice.substr(advice.rfind('\n', advice.size() - 2) + 1),
              "Press any key to close this window.\n");
}

TEST(ConsoleStart, TheQuestionNamesBothFilesAndOnlyYMeansYes) {
    const std::string question = replace_question("C:\\in\\run42.txt", "C:\\in\\run43.txt");
    const std::size_t input = question.find("C:\\in\\run42.txt");
    const std::size_t output = question.find("C:\\in\\run43.txt");
    ASSERT_NE(input, std::string::npos);
    ASSERT_NE(output, std::string::npos);
    EXPECT_LT(input, output);
    EXPECT_NE(question.find("Replace it?", output), std::string::npos);
    EXPECT_NE(question.back(), '\n');  // the answer is typed on its line
    for (const char32_t key : {U'y', U'Y'})
        EXPECT_TRUE(answers_yes(key));
    for (const char32_t key : {U'n', U'N', U'\r', U' ', U'j', U'\0', U'\x0443'})
        EXPECT_FALSE(answers_yes(key)) << static_cast<unsigned>(key);
}

}  // namespace
