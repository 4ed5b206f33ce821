// report-filter INPUT OUTPUT: writes a shorter copy of a survey report.
//
// Exit status: 0 on success, 1 when a file cannot be opened, read, written or
// closed (or input and output are the same file, or the person asked
// before an existing output was replaced said no), 2 for a usage error.

#include <cerrno>
#include <cstdio>
#include <utility>

#include "console_start.hpp"
#include "platform.hpp"
#include "report_files.hpp"
#include "section_filter.hpp"

#ifndef REPORT_FILTER_VERSION
#define REPORT_FILTER_VERSION "unknown"
#endif

namespace {

constexpr int exit_success = 0;
constexpr int exit_failure = 1;
constexpr int exit_usage = 2;

constexpr const char* usage_text =
    "usage: report-filter INPUT OUTPUT\n"
    "       report-filter --help | --version\n"
    "Copies the survey report INPUT to OUTPUT, keeping the opening text and the\n"
    "profile-format sections and leaving out the bodies of the sounding-format\n"
    "and apparent-resistivity sections.  A path of - means standard input\n"
    "(INPUT) or standard output (OUTPUT).\n";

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

// Whether the output may be replaced: always, but where someone at the
// keyboard of a console window of the program's own, as after two reports
// dropped on it in Explorer, is to say so first.
bool replacing_agreed(const path_char* input_path, const path_char* output_path) {
    const bool output_exists = !argument_is(output_path, "-") && facts_of_path(output_path).regular;
    if (!ask_before_replacing(console_start_facts(), output_exists))
        return true;
    write_to_standard_error(
        replace_question(path_for_report(input_path), path_for_report(output_path)));
    std::fflush(stderr);  // a redirected standard error may hold it back
    const bool yes = answers_yes(read_a_key());
    write_to_standard_error("\n");
    return yes;
}

// Filters input_path to output_path.  Returns the exit status.
int run(const path_char* input_path, const path_char* output_path) {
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
    if (!replacing_agreed(input_path, output_path)) {
        report(output_path, "not replaced");
        return exit_failure;
    }
    opened_stream output = open_output(output_path);
    if (output.error != 0) {
        report_error(output_path, output.error);
        return exit_failure;
    }

    const text_rules rules = prepare_streams(input.stream.get(), output.stream.get());
    const filter_outcome outcome = filter_report(source_of(input.stream.get()),
                                                 sink_of(output.stream.get()), {.rules = rules});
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

// Handles the command line; argv holds the arguments in the system's own
// characters.  Returns the exit status.
int program_main(int argc, path_char** argv) {
    reserve_standard_streams();
    if (argc == 2 && (argument_is(argv[1], "--help") || argument_is(argv[1], "-h") ||
                      is_system_help_switch(argv[1]))) {
        std::fputs(usage_text, stdout);
        return std::fclose(stdout) == 0 ? exit_success : exit_failure;
    }
    if (argc == 2 && argument_is(argv[1], "--version")) {
        std::fputs("report-filter " REPORT_FILTER_VERSION "\n", stdout);
        return std::fclose(stdout) == 0 ? exit_success : exit_failure;
    }
    if (argc < 3) {
        std::fputs(usage_text, stderr);
        // Started from Explorer, the window would close before the usage
        // could be read.
        if (explain_and_wait(argc, console_start_facts())) {
            std::fputs(console_program_advice, stderr);
            std::fflush(stderr);  // a redirected standard error may hold it back
            read_a_key();
        }
        return exit_usage;
    }
    return run(argv[1], argv[2]);
}

}  // namespace

#ifdef _WIN32
// The wide entry (linked with -municode) receives the arguments as UTF-16.
int wmain(int argc, wchar_t** argv) {
    return program_main(argc, argv);
}
#else
int main(int argc, char** argv) {
    return program_main(argc, argv);
}
#endif
