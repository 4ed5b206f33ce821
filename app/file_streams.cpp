#include "file_streams.hpp"

#include <cerrno>
#include <utility>

#include "console.hpp"

namespace {

// Opens a named file with an fopen mode; an empty name is refused with
// EINVAL on every platform, whatever the C library would say.
opened_stream open_named(const path_char* path, const char* mode) {
    if (*path == 0)
        return {nullptr, EINVAL};
    errno = 0;
    std::FILE* stream = open_path(path, mode);
    if (stream == nullptr)
        return {nullptr, errno != 0 ? errno : EINVAL};
    return {stream_ptr(stream), 0};
}

}  // namespace

void stream_closer::operator()(std::FILE* stream) const {
    if (stream != stdin && stream != stdout)
        std::fclose(stream);
}

bool names_a_standard_stream(const path_char* path) {
    return path[0] == '-' && path[1] == 0;
}

opened_stream open_input(const path_char* path) {
    if (names_a_standard_stream(path))
        return {stream_ptr(stdin), 0};
    return open_named(path, "r");
}

report_source source_of(std::FILE* input) {
    return {[input](char* buffer, std::size_t size) {
        return read_descriptor(input, buffer, size);
    }};
}

report_sink sink_of(std::FILE* output) {
    const bool console = is_windows_console(output);
    return {[output, console](std::string_view bytes, text_encoding encoding) {
        if (console)
            return show_on_console(output, bytes, encoding);
        return write_descriptor(output, bytes);
    }};
}

int check_input(std::FILE* input, const file_facts& facts) {
    // Refused here, before the output is emptied, rather than at the read.
    if (open_the_wrong_way(input, false))
        return EBADF;
    return facts.directory ? EISDIR : 0;
}

file_facts facts_of_output(const path_char* path) {
    if (*path == 0)
        return {};
    return names_a_standard_stream(path) ? facts_of_stream(stdout) : facts_of_path(path);
}

bool is_same_file(const file_facts& input, const file_facts& output) {
    if (!input.known || !input.regular)
        return false;  // devices and pipes can serve as both ends
    return output.known && same_file(input.identity, output.identity);
}

opened_stream open_output(const path_char* path) {
    if (names_a_standard_stream(path)) {
        // A closed standard output fails every run alike, before any input
        // is read, not only the runs that have something to write.
        if (open_the_wrong_way(stdout, true))
            return {nullptr, EBADF};
        return {stream_ptr(stdout), 0};
    }
    return open_named(path, "w");
}

int close_output(stream_ptr output) {
    // Nothing is written through the stream's buffer (write_descriptor goes
    // past it), so only the close itself can fail: a failed delayed write
    // on a network share shows up here.  Standard output is closed too, so
    // that it is checked alike.  A console is first shown what it was still
    // to get: a character that the copy's end left unfinished.
    std::FILE* stream = output.release();
    const int shown_error = finish_on_console(stream);
    const int close_error = close_file(stream);
    return close_error != 0 ? close_error : shown_error;
}
