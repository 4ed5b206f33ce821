// The program at a person's desktop.  A double-click on report-filter.exe in
// Explorer, or reports dropped on it, starts the program in a console window
// of its own, which closes the moment the program ends.  There the program
// works as a desktop user expects:
//  - a double-click shows the usage and how to use the program;
//  - each dropped report is filtered into a copy beside it, named
//    NAME.filtered.EXT, as --beside does, a report dropped with its own
//    copy once, from the report; two paths whose second does
//    not exist (a shortcut that names its output) are input and output;
//  - every copy is written whole or not at all, and an existing file is
//    replaced only after a question that names it;
//  - the window says what was written or what failed, and stays until a key.
// Everywhere else (a Command Prompt, a batch file, PowerShell, another
// program's console or pipes, a console without a window or with a hidden
// one, a launcher that takes standard error, a scheduled task, a service,
// any program but the shell that starts this one in a shown console of its
// own, and every system but Windows) nobody may be there to read or to
// press a key, and the program works as a command-line filter: it never
// waits.
//
// The rules are decided here from plain facts and named here, so that they
// can be tested on any system; start_facts.hpp asks the system for the
// facts, keys.hpp reads the keys; plan.hpp makes a start's plan by the
// rules, and desktop.cpp asks the person and waits for the key.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform.hpp"
#include "start_facts.hpp"

// Whether the console's window is shown: it has one, and the starter did not
// ask for it hidden.
bool window_is_shown(const console_start& start);

// The image name of the Windows shell, Explorer, which starts a program
// for a double-click, a drop, a shortcut or Send To.
inline constexpr std::string_view shell_image = "explorer.exe";

// Whether `image` (a file name or a whole path, / or \ between folders)
// names the Windows shell: its file name is shell_image, in any case.
bool is_the_shell(std::string_view image);

// Whether a person sits at the program's own window, sees what the program
// says and can answer at its keyboard: a console of its own, its window
// shown in a visible window station, with standard input and standard error
// that console, and the program started by the shell.  Only then does the
// program ask, or wait for a key.
bool at_the_desktop(const console_start& start);

// What a start at the desktop does with the paths it was given.
enum class desktop_work {
    usage,            // none: the usage, and how to use the program
    copies_beside,    // each report filtered into NAME.filtered.EXT beside it
    input_to_output,  // the first filtered into the second
};

// Returns the work for `paths` paths given at the desktop, the second of
// which exists when `second_exists` (a file or a folder).  Two files
// dropped together are two reports, each filtered beside itself, whatever
// order Explorer gave them in: no one key may replace a dropped file.
desktop_work work_at_the_desktop(std::size_t paths, bool second_exists);

// Whether the key typed in answer to replace_question means yes: Y in
// either case; every other key, Enter among them, means no.
bool answers_yes(char32_t key);

// Whether a key pressed at the window closes it when it waits for "any
// key": every key (arrows, function keys, Esc, Enter, a letter) but Shift,
// Ctrl, Alt, the Windows keys and the lock keys alone, which are pressed on
// the way to another key or to switch windows.  `virtual_key` is Windows'
// virtual-key code.
bool closes_the_window(unsigned virtual_key);

// What the usage message adds at the desktop, for a person who has
// double-clicked the program.
extern const char* const desktop_advice;

// The last line of every start at the desktop, after which the window waits
// for a key.
extern const char* const close_prompt;

// The question asked before `output` is replaced by the copy of `input`
// (both as an error report shows them), ending where the answer is typed.
std::string replace_question(std::string_view input, std::string_view output);

// The line that tells what a run wrote to `copy`: how many of the report's
// `read` bytes it kept as `written` bytes, and what part of the report that
// is.
std::string written_line(std::string_view copy, std::uint64_t read, std::uint64_t written);

// Asks the person at the desktop whether the existing `output` may be
// replaced by the copy of `input` (replace_question), and waits for the
// answer.
bool replacing_agreed(const path_char* input, const path_char* output);

// Runs a start at the desktop with `paths` (the arguments after the
// program's name): the usage, --help and --version as on a command line,
// the desktop's work as work_at_the_desktop says; then the window says
// what was written or what failed, and waits for a key.  Returns the exit
// status: not 0 when any report failed or was not written.
int run_at_the_desktop(std::span<path_char* const> paths);
