#include "console_start.hpp"

bool someone_at_the_keyboard(console_start start) {
    // A console shared with another process stays open after this one ends,
    // and a caller that waits for the program would wait for a key nobody
    // sees; a console without a window, or a hidden one, has nobody at it;
    // with input from a file or pipe, no key may ever come.
    return start.console_is_own && start.window_visible && start.input_is_console;
}

bool explain_and_wait(int argc, console_start start) {
    // Two arguments (argc 3) run the filter: a shortcut that carries both
    // paths works as it always did.
    return argc <= 2 && someone_at_the_keyboard(start);
}

bool ask_before_replacing(console_start start, bool output_exists) {
    // A shortcut that carries both paths asks too, once its copy exists:
    // the system tells it from a drop by nothing.
    return output_exists && someone_at_the_keyboard(start);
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

std::string replace_question(std::string_view input, std::string_view output) {
    std::string question = "report-filter is to write a shorter copy of\n    ";
    question.append(input);
    question.append("\nin place of the existing file\n    ");
    question.append(output);
    question.append("\nwhich would be lost.  Replace it?  Press Y for yes, any other key for no: ");
    return question;
}

bool answers_yes(char32_t key) {
    return key == U'y' || key == U'Y';
}
