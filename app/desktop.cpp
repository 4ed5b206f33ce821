#include "desktop.hpp"

#include <string>

#include "filter_run.hpp"
#include "report_files.hpp"

namespace {

using path_string = std::basic_string<path_char>;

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

// Filters `input` into `output`, with `may_replace` asked before an existing
// output is replaced, and says what was written or what failed.  Returns
// the exit status.
int filter_and_tell(const path_char* input, const path_char* output,
                    const replace_check& may_replace) {
    run_figures figures;
    const int status = filter_file(input, output, may_replace, figures);
    if (status == exit_success && !argument_is(output, "-"))
        write_to_standard_error(
            written_line(path_for_report(output), figures.read, figures.written));
    return status;
}

// Filters each report into its copy beside it; one failure does not stop
// the others.  Returns the exit status: a failure when any report failed.
int filter_each_beside(std::span<path_char* const> reports) {
    int status = exit_success;
    for (const path_char* report : reports) {
        const path_string copy = filtered_copy_path(path_view(report));
        if (filter_and_tell(report, copy.c_str(), replacing_agreed) != exit_success)
            status = exit_failure;
    }
    return status;
}

// Two paths whose second exists: the person chooses.  Returns the exit
// status.
int filter_as_chosen(std::span<path_char* const> paths) {
    const std::string question = ask_which_question(
        path_for_report(paths[0]), path_for_report(paths[1]),
        path_for_report(filtered_copy_path(path_view(paths[0]))),
        path_for_report(filtered_copy_path(path_view(paths[1]))));
    switch (answer_to_pair(ask(question))) {
    case pair_answer::replace_second:
        return filter_and_tell(paths[0], paths[1], nullptr);  // asked already
    case pair_answer::copies_beside:
        return filter_each_beside(paths);
    case pair_answer::nothing:
        break;
    }
    report({}, "Nothing was written.");
    return exit_failure;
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
        return filter_each_beside(paths);
    case desktop_work::input_to_output:
        return filter_and_tell(paths[0], paths[1], replacing_agreed);
    case desktop_work::ask_which:
        return filter_as_chosen(paths);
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
