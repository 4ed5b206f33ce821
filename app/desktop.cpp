#include "desktop.hpp"

#include <string>
#include <vector>

#include "console.hpp"
#include "filter_run.hpp"
#include "keys.hpp"
#include "report_files.hpp"

namespace {

// Waits for a key that types a character, pressed after the call, and
// returns that character: a key that types nothing (Shift on the way to a
// capital Y, an arrow) is passed over.  Returns 0 when the console can no
// longer be read.
char32_t read_a_character() {
    forget_earlier_keys();
    for (;;) {
        const key_press key = next_key_press();
        if (!key.read)
            return 0;
        if (key.character != 0)
            return key.character;
    }
}

// Waits for a key that closes the window (closes_the_window), pressed after
// the call, or until the console can no longer be read.
void wait_for_any_key() {
    forget_earlier_keys();
    for (;;) {
        const key_press key = next_key_press();
        if (!key.read || closes_the_window(key.virtual_key))
            return;
    }
}

// Asks `question` and returns the character typed in answer; the answer's
// line is ended, so that what follows starts on a line of its own.
char32_t ask(const std::string& question) {
    write_to_standard_error(question);
    const char32_t key = read_a_character();
    write_to_standard_error("\n");
    return key;
}

// Whether the existing `output` may be replaced by the copy of `input`: the
// person is asked.
bool replacing_agreed(const path_char* input, const path_char* output) {
    return answers_yes(ask(replace_question(path_for_report(input), path_for_report(output))));
}

// Says what was written to `copy`.
void tell_written(const path_char* copy, const run_figures& figures) {
    write_to_standard_error(written_line(path_for_report(copy), figures.read, figures.written));
}

// Filters `input` into `output`, whole or not at all, the person asked
// before an existing output is replaced, and says what was written or what
// failed.  Returns the exit status.
int filter_and_tell(const path_char* input, const path_char* output) {
    run_figures figures;
    const output_rules rules = {.may_replace = replacing_agreed, .whole = true};
    const int status = filter_file(input, output, rules, figures);
    if (status == exit_success && !argument_is(output, "-"))
        tell_written(output, figures);
    return status;
}

// Filters each report into its copy beside it, as --beside does, the
// person asked before an existing copy is replaced.  Returns the exit
// status.
int filter_dropped(std::span<path_char* const> reports) {
    const std::vector<path_string> paths(reports.begin(), reports.end());
    return filter_each_beside(paths, replacing_agreed, "not replaced", tell_written);
}

// Does the work that `paths` ask for at the desktop.  Returns the exit status.
int desktop_work_for(std::span<path_char* const> paths) {
    if (asks_for_help_or_version(paths))
        return run_command_line(paths);
    const bool second_exists = paths.size() == 2 && facts_of_path(paths[1]).known;
    switch (work_at_the_desktop(paths.size(), second_exists)) {
    case desktop_work::usage:
        write_to_standard_error(usage_text);
        write_to_standard_error(desktop_advice);
        return exit_usage;
    case desktop_work::copies_beside:
        return filter_dropped(paths);
    case desktop_work::input_to_output:
        return filter_and_tell(paths[0], paths[1]);
    }
    return exit_usage;
}

}  // namespace

int run_at_the_desktop(std::span<path_char* const> paths) {
    const int status = desktop_work_for(paths);
    // The window closes as the program ends: what was written, or what
    // failed, stays on screen until the person has read it.
    write_to_standard_error(close_prompt);
    wait_for_any_key();
    return status;
}
