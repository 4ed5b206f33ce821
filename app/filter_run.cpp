#include "filter_run.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "report_files.hpp"
#include "section_filter.hpp"

#ifndef REPORT_FILTER_VERSION
#define REPORT_FILTER_VERSION "unknown"
#endif

#ifdef _WIN32
#define REPORT_FILTER_HELP_WORDS "--help | -h | /? | --version"
#else
#define REPORT_FILTER_HELP_WORDS "--help | -h | --version"
#endif

const char* const usage_text =
    "usage: report-filter INPUT OUTPUT\n"
    "       report-filter " REPORT_FILTER_HELP_WORDS "\n"
    "Copies the survey report INPUT to OUTPUT, keeping the opening text and the\n"
    "profile-format sections and leaving out the bodies of the sounding-format\n"
    "and apparent-resistivity sections.  A path of - means standard input\n"
    "(INPUT) or standard output (OUTPUT).\n";

namespace {

// Whether a failed write or close, which returned `error`, failed because
// the output is a pipe whose reader has gone: every platform calls that
// EPIPE (platform.hpp).
bool reader_has_gone(int error) {
    return error == EPIPE;
}

// Reports a failed pass; a reader that went away (a closed pipe) is the
// normal end of a filter in a pipeline and is not reported.
void report_failed_pass(const filter_outcome& outcome, const path_char* input_path,
                        const path_char* output_path) {
    if (outcome.failure == stream_failure::reading)
        report_error(input_path, outcome.error);
    else if (!reader_has_gone(outcome.error))
        report_error(output_path, outcome.error);
}

// Returns `source` counting the bytes it delivers into `read`.
report_source counted(report_source source, std::uint64_t& read) {
    return {[source = std::move(source), &read](char* buffer, std::size_t size) {
        const read_result got = source.read(buffer, size);
        read += got.size;
        return got;
    }};
}

// Returns `sink` counting the bytes it takes into `written`.
report_sink counted(report_sink sink, std::uint64_t& written) {
    return {[sink = std::move(sink), &written](std::string_view bytes, text_encoding encoding) {
        const int error = sink.write(bytes, encoding);
        if (error == 0)
            written += bytes.size();
        return error;
    }};
}

// Prints `text` on standard output and closes it; a failure (a full disk,
// a closed standard output) is reported, but for a reader that has gone.
// Returns the exit status.
int print_and_close(const char* text) {
    // The text waits in the C library's buffer: a full disk shows only when
    // the close writes it out.
    errno = 0;
    const bool printed = std::fputs(text, stdout) >= 0;
    const int print_error = errno;
    errno = 0;
    const bool closed = std::fclose(stdout) == 0;
    if (printed && closed)
        return exit_success;
    const int close_error = errno;
    const int error = !printed && print_error != 0 ? print_error
                      : close_error != 0           ? close_error
                                                   : EIO;
    if (!reader_has_gone(error))
        report({}, std::string("standard output: ") + std::strerror(error));
    return exit_failure;
}

}  // namespace

int filter_file(const path_char* input_path, const path_char* output_path,
                const replace_check& may_replace, run_figures& figures) {
    // The input is opened and checked before the output is touched, so a
    // mistyped input path leaves an earlier result in place.
    opened_stream input = open_input(input_path);
    if (input.error == 0)
        input.error = check_input(input.stream.get());
    if (input.error != 0) {
        report_error(input_path, input.error);
        return exit_failure;
    }
    if (*output_path != 0 && is_same_file(input.stream.get(), output_path)) {
        report(output_path, "input and output are the same file");
        return exit_failure;
    }
    if (may_replace && !argument_is(output_path, "-") && facts_of_path(output_path).known &&
        !may_replace(input_path, output_path)) {
        report(output_path, "not replaced");
        return exit_failure;
    }
    opened_stream output = open_output(output_path);
    if (output.error != 0) {
        report_error(output_path, output.error);
        return exit_failure;
    }

    const text_rules rules = prepare_streams(input.stream.get(), output.stream.get());
    const filter_outcome outcome =
        filter_report(counted(source_of(input.stream.get()), figures.read),
                      counted(sink_of(output.stream.get()), figures.written), {.rules = rules});
    input.stream.reset();
    const int close_error = close_output(std::move(output.stream));
    if (outcome.failure != stream_failure::none) {
        report_failed_pass(outcome, input_path, output_path);
        return exit_failure;
    }
    if (close_error != 0) {
        if (!reader_has_gone(close_error))
            report_error(output_path, close_error);
        return exit_failure;
    }
    return exit_success;
}

bool asks_for_help_or_version(std::span<path_char* const> paths) {
    return paths.size() == 1 &&
           (argument_is(paths[0], "--help") || argument_is(paths[0], "-h") ||
            is_system_help_switch(paths[0]) || argument_is(paths[0], "--version"));
}

int run_command_line(std::span<path_char* const> paths) {
    if (asks_for_help_or_version(paths)) {
        if (argument_is(paths[0], "--version"))
            return print_and_close("report-filter " REPORT_FILTER_VERSION "\n");
        return print_and_close(usage_text);
    }
    if (paths.size() < 2) {
        std::fputs(usage_text, stderr);
        return exit_usage;
    }
    run_figures ignored;
    return filter_file(paths[0], paths[1], nullptr, ignored);
}
