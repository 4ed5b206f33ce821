// Elsewhere than on Windows there is no console that shows text rather than
// storing bytes, nor a window of the program's own: console.hpp writes the
// bytes as they are, start_facts.hpp tells of no such start, and keys.hpp
// is never asked.
#include "console.hpp"
#include "keys.hpp"
#include "platform.hpp"
#include "start_facts.hpp"

bool is_windows_console(std::FILE*) {
    return false;
}

int show_on_console(std::FILE* stream, std::string_view bytes, text_encoding) {
    return write_descriptor(stream, bytes);
}

int finish_on_console(std::FILE*) {
    return 0;
}

void write_to_standard_error(std::string_view text) {
    // One write, so that reports from parallel runs do not interleave.
    std::fwrite(text.data(), 1, text.size(), stderr);
}

console_start console_start_facts() {
    // A terminal is opened by the user, who keeps it open; no window here
    // closes as the program ends.
    return {};
}

void forget_earlier_keys() {}

key_press next_key_press() {
    return {};
}
