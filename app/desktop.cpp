#include "desktop.hpp"

#include <string>

#include "console.hpp"
#include "keys.hpp"
#include "messages.hpp"
#include "plan.hpp"
#include "run_plan.hpp"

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

}  // namespace

bool replacing_agreed(const path_char* input, const path_char* output) {
    return answers_yes(ask(replace_question(path_for_report(input), path_for_report(output))));
}

int run_at_the_desktop(std::span<path_char* const> paths) {
    const int status = run_plan(plan_at_the_desktop(paths));
    // The window closes as the program ends: what was written, or what
    // failed, stays on screen until the person has read it.
    write_to_standard_error(close_prompt);
    wait_for_any_key();
    return status;
}
