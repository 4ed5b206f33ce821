// When a run that ends in the usage message explains that report-filter is a
// console program and waits for a key: started from Explorer (a console
// window of its own that is also its standard input) with no argument or
// one; never in a console shared with a Command Prompt, a batch file or
// another program, never with input from a file or pipe, and never with two
// arguments or more, which run the filter.

#include <gtest/gtest.h>

#include <string>

#include "console_start.hpp"

namespace {

struct start_case {
    const char* how;
    int argc;  // the program's name included
    console_start start;
    bool waits;
};

const start_case start_cases[] = {
    {"double-click", 1, {.console_is_own = true, .input_is_console = true}, true},
    {"one report dropped on it", 2, {.console_is_own = true, .input_is_console = true}, true},
    {"a shortcut with both paths", 3, {.console_is_own = true, .input_is_console = true}, false},
    {"a shortcut with three arguments", 4, {.console_is_own = true, .input_is_console = true},
     false},
    {"Command Prompt, no argument", 1, {.console_is_own = false, .input_is_console = true},
     false},
    {"Command Prompt, one argument", 2, {.console_is_own = false, .input_is_console = true},
     false},
    {"own console, input from a file", 1, {.console_is_own = true, .input_is_console = false},
     false},
    {"own console, input from a pipe, one argument", 2,
     {.console_is_own = true, .input_is_console = false}, false},
    {"a program's pipes, no console", 1, {.console_is_own = false, .input_is_console = false},
     false},
};

TEST(ConsoleStart, WaitsOnlyWhenStartedFromExplorerWithFewerThanTwoArguments) {
    for (const start_case& c : start_cases)
        EXPECT_EQ(explain_and_wait(c.argc, c.start), c.waits) << c.how;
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

}  // namespace
