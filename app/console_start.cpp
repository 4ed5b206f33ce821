#include "console_start.hpp"

bool explain_and_wait(int argc, console_start start) {
    // Two arguments (argc 3) run the filter: a shortcut that carries both
    // paths works as it always did.  A console shared with another process
    // stays open after this one ends, so there is no need to wait, and a
    // caller that waits for the program would wait for a key nobody sees.
    // With input from a file or pipe, no key may ever come.
    return argc <= 2 && start.console_is_own && start.input_is_console;
}

const char* const console_program_advice =
    "\n"
    "report-filter is a console program: it does its work when run from a\n"
    "Command Prompt, and a double-click or a report dropped on it does not\n"
    "filter anything.  Open a Command Prompt (Start, type cmd, press Enter),\n"
    "go to the report's folder with cd, and type, for example:\n"
    "\n"
    "    report-filter run42.txt run42.short.txt\n"
    "\n"
    "(with the full path of report-filter.exe unless its folder is on your\n"
    "Path).  README.txt, beside report-filter.exe, says more.\n"
    "\n"
    "Press any key to close this window.\n";
