#include "desktop.hpp"

#include "copy_names.hpp"

bool window_is_shown(const console_start& start) {
    // wShowWindow counts only with STARTF_USESHOWWINDOW: a starter that
    // zeroes its startup information leaves a 0 there, which is SW_HIDE's
    // value but asks for nothing, and Windows shows the window.
    const bool asked_hidden = start.show_command_given && start.show_command == show_hidden;
    return start.console_has_window && !asked_hidden;
}

bool is_the_shell(std::string_view image) {
    // Windows' file names match without case; the shell's name is ASCII.
    return same_spelling(image.substr(name_start(image)), shell_image, true);
}

bool at_the_desktop(const console_start& start) {
    // A console shared with another process stays open after this one ends,
    // and a caller that waits for the program would wait for a key nobody
    // sees; a console without a window, or a hidden one, has nobody at it;
    // with input from a file, a pipe or NUL, no key may ever come; and with
    // standard error taken by the starter, a question or a "press any key"
    // would never reach the window, which would wait, blank.  A console of
    // its own, shown, is also what Task Scheduler, `start /wait`, a script
    // host's Run and many a launcher give a program, and each of them waits
    // for it to end: only the shell starts a program for a person at the
    // screen, in a station whose windows someone sees.
    return start.console_is_own && window_is_shown(start) && start.input_is_console &&
           start.error_is_console && start.window_station_visible &&
           is_the_shell(start.parent_image);
}

desktop_work work_at_the_desktop(std::size_t paths, bool second_exists) {
    if (paths == 0)
        return desktop_work::usage;
    // A shortcut that names a new output works as it always did.
    if (paths == 2 && !second_exists)
        return desktop_work::input_to_output;
    return desktop_work::copies_beside;
}

bool answers_yes(char32_t key) {
    return key == U'y' || key == U'Y';
}

bool closes_the_window(unsigned virtual_key) {
    switch (virtual_key) {
    case 0x10:  // VK_SHIFT
    case 0x11:  // VK_CONTROL
    case 0x12:  // VK_MENU (Alt)
    case 0x14:  // VK_CAPITAL
    case 0x5B:  // VK_LWIN
    case 0x5C:  // VK_RWIN
    case 0x90:  // VK_NUMLOCK
    case 0x91:  // VK_SCROLL
    case 0xA0:  // VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU
    case 0xA1:
    case 0xA2:
    case 0xA3:
    case 0xA4:
    case 0xA5:
        return false;
    default:
        return true;
    }
}

const char* const desktop_advice =
    "\n"
    "To filter a report, drop it on report-filter.exe in Explorer: its shorter\n"
    "copy is written beside it, named NAME.filtered.EXT (run42.txt gives\n"
    "run42.filtered.txt).  Several reports dropped together each get their\n"
    "own copy.\n"
    "\n"
    "report-filter is also a console program.  In a Command Prompt (Start,\n"
    "type cmd, press Enter), go to the report's folder with cd, and type, for\n"
    "example:\n"
    "\n"
    "    report-filter run42.txt run42.short.txt\n"
    "\n"
    "(with the full path of report-filter.exe unless its folder is on your\n"
    "Path).  README.txt, beside report-filter.exe, says more.\n";

const char* const close_prompt = "\nPress any key to close this window.";

std::string replace_question(std::string_view input, std::string_view output) {
    std::string question = "report-filter is to write a shorter copy of\n    ";
    question.append(input);
    question.append("\nin place of the existing file\n    ");
    question.append(output);
    question.append("\nwhich would be lost.  Replace it?  Press Y for yes, any other key for no: ");
    return question;
}

namespace {

// Returns `n` in digits grouped by thousands: 1,234,567.
std::string grouped(std::uint64_t n) {
    const std::string digits = std::to_string(n);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 3 == 0)
            text.push_back(',');
        text.push_back(digits[i]);
    }
    return text;
}

}  // namespace

std::string written_line(std::string_view copy, std::uint64_t read, std::uint64_t written) {
    std::string line(copy);
    line.append(": written, ");
    line.append(grouped(written));
    line.append(" bytes from the report's ");
    line.append(grouped(read));
    // The copy's line ends may be longer than the report's (CR LF for LF),
    // so a report kept whole can give more than 100 percent.
    if (read != 0) {
        line.append(" (");
        line.append(std::to_string(written * 100 / read));
        line.append("%)");
    }
    line.push_back('\n');
    return line;
}
