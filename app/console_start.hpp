// A double-click on report-filter.exe in Explorer, or a report dropped on
// it, starts the program in a console window of its own, which closes the
// moment the program ends: the usage message would flash and vanish.  So
// the usage message then also says how to run a console program, and the
// window waits for a key.  Decided here from plain facts, so that the rule
// can be tested anywhere; platform.hpp asks the system for the facts.
#pragma once

// What the system tells of the console the program started in.
struct console_start {
    // The console window was opened for this process alone, as for a
    // program started from Explorer; one shared with a Command Prompt, a
    // batch file or the program that started this one is not.
    bool console_is_own = false;
    // Standard input is that console, not a file, a pipe or nothing.
    bool input_is_console = false;
};

// Whether a run that ends in the usage message explains itself and waits for
// a key.  `argc` counts the words of the command line as main receives them,
// the program's own name included: only with 1 or 2 (a double-click, or one
// dropped report), in a console of its own that is also standard input.
bool explain_and_wait(int argc, console_start start);

// What the usage message adds, for a user who has double-clicked the
// program or dropped a report on it.
extern const char* const console_program_advice;
