// A double-click on report-filter.exe in Explorer, or reports dropped on it,
// starts the program in a console window of its own, which closes the moment
// the program ends: the usage message would flash and vanish, and two
// dropped reports would have the second, in an order of Explorer's choosing,
// replaced without a word.  So where a person can be at that window's
// keyboard, the usage message also says how to run a console program and
// the window waits for a key, and an existing output is replaced only when
// the person says yes.  Everywhere else (a Command Prompt, a batch file,
// another program's console or pipes, a console without a window or with a
// hidden one) nobody may be there to press a key, and the program never
// waits.  Decided here from plain facts, so that the rules can be tested
// anywhere; platform.hpp asks the system for the facts.
#pragma once

#include <string>
#include <string_view>

// What the system tells of the console the program started in.
struct console_start {
    // The console was opened for this process alone, as for a program
    // started from Explorer; one shared with a Command Prompt, a batch file
    // or the program that started this one is not.
    bool console_is_own = false;
    // The console has a window that is shown: not a console made without
    // one, as build tools, editors and scripting languages start console
    // programs, nor one whose window was asked to stay hidden, as a
    // scheduled task that runs whether a user is logged on or not, or a
    // service, starts them.
    bool window_visible = false;
    // Standard input is that console, not a file, a pipe or nothing.
    bool input_is_console = false;
};

// Whether a person can answer at the keyboard: in a console of the
// program's own, its window shown, with standard input that console.
bool someone_at_the_keyboard(console_start start);

// Whether a run that ends in the usage message explains itself and waits for
// a key.  `argc` counts the words of the command line as main receives them,
// the program's own name included: only with 1 or 2 (a double-click, or one
// dropped report), and only where someone is at the keyboard.
bool explain_and_wait(int argc, console_start start);

// Whether a run with both paths asks before it replaces its output, which
// `output_exists` says is a file already: only where someone is at the
// keyboard, as after a drop of two reports.
bool ask_before_replacing(console_start start, bool output_exists);

// What the usage message adds, for a user who has double-clicked the
// program or dropped a report on it.
extern const char* const console_program_advice;

// The question asked before `output` is replaced by the copy of `input`
// (both as an error report shows them), ending where the answer is typed.
std::string replace_question(std::string_view input, std::string_view output);

// Whether the key pressed in answer to replace_question means yes; every
// other key, Enter among them, means no.
bool answers_yes(char32_t key);
