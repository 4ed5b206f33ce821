#include "report_files.hpp"

#include <cerrno>
#include <string>
#include <utility>

#include "console.hpp"

namespace {

bool is_standard_stream_name(const path_char* path) {
    return argument_is(path, "-");
}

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

bool argument_is(const path_char* argument, std::string_view word) {
    for (const char c : word) {
        if (*argument != static_cast<path_char>(static_cast<unsigned char>(c)))
            return false;
        ++argument;
    }
    return *argument == 0;
}

opened_stream open_input(const path_char* path) {
    if (is_standard_stream_name(path))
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

int check_input(std::FILE* input) {
    // Refused here, before the output is emptied, rather than at the read.
    if (open_the_wrong_way(input, false))
        return EBADF;
    return facts_of_stream(input).directory ? EISDIR : 0;
}

bool is_same_file(std::FILE* input, const path_char* output_path) {
    const file_facts in = facts_of_stream(input);
    if (!in.known || !in.regular)
        return false;  // devices and pipes can serve as both ends
    const file_facts out = is_standard_stream_name(output_path)
                               ? facts_of_stream(stdout)
                               : facts_of_path(output_path);
    return out.known && same_file(in.identity, out.identity);
}

opened_stream open_output(const path_char* path) {
    if (is_standard_stream_name(path)) {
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
