#include "filter_run.hpp"

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include "copies.hpp"
#include "report_files.hpp"
#include "section_filter.hpp"
#include "system_errors.hpp"
#include "whole_file.hpp"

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
    "       report-filter --beside [--force] REPORT...\n"
    "       report-filter " REPORT_FILTER_HELP_WORDS "\n"
    "Copies the survey report INPUT to OUTPUT, keeping the opening text and the\n"
    "profile-format sections and leaving out the bodies of the sounding-format\n"
    "and apparent-resistivity sections.  A path of - means standard input\n"
    "(INPUT) or standard output (OUTPUT).  With --beside, each REPORT is copied\n"
    "to NAME.filtered.EXT beside it, whole or not at all; an existing copy is\n"
    "replaced only with --force (-f).\n";

// What --version prints: the version, and the licence as GNU tools name
// theirs.
const char* const version_text =
    "report-filter " REPORT_FILTER_VERSION "\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n";

// Reported against an existing copy that --beside leaves alone.
const char* const kept_without_force = "exists already, not replaced without --force";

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

// Filters the open `input` into `output`, which it leaves open; a failure
// is reported against input_path or output_name.  Returns the exit status.
int filter_into(opened_stream& input, const path_char* input_path, std::FILE* output,
                const path_char* output_name, run_figures& figures) {
    const text_rules rules = prepare_streams(input.stream.get(), output);
    const filter_outcome outcome =
        filter_report(counted(source_of(input.stream.get()), figures.read),
                      counted(sink_of(output), figures.written), {.rules = rules});
    input.stream.reset();
    if (outcome.failure != stream_failure::none) {
        report_failed_pass(outcome, input_path, output_name);
        return exit_failure;
    }
    return exit_success;
}

// Filters the open `input` into `output`, written in place, and closes the
// output, checked.  Returns the exit status.
int filter_in_place(opened_stream& input, const path_char* input_path, stream_ptr output,
                    const path_char* output_name, run_figures& figures) {
    const int status = filter_into(input, input_path, output.get(), output_name, figures);
    const int close_error = close_output(std::move(output));
    if (status != exit_success)
        return status;
    if (close_error != 0) {
        if (!reader_has_gone(close_error))
            report_error(output_name, close_error);
        return exit_failure;
    }
    return exit_success;
}

// Returns the replace_check that says no: --beside without --force.
bool never(const path_char*, const path_char*) {
    return false;
}

// The options that may come before the reports of a --beside run.
struct beside_options {
    bool beside = false;
    bool force = false;
    std::size_t reports_start = 0;  // where the reports start in the paths
};

// Returns the options at the start of `paths`: --beside, --force and -f,
// in any order, and "--", after which every argument is a report.
beside_options options_of(std::span<path_char* const> paths) {
    beside_options options;
    std::size_t i = 0;
    for (; i < paths.size(); ++i) {
        if (argument_is(paths[i], "--beside"))
            options.beside = true;
        else if (argument_is(paths[i], "--force") || argument_is(paths[i], "-f"))
            options.force = true;
        else
            break;
    }
    if (options.beside && i < paths.size() && argument_is(paths[i], "--"))
        ++i;
    options.reports_start = i;
    return options;
}

// Runs --beside with the reports in `paths` (their wildcards expanded on
// Windows).  Returns the exit status.
int run_beside(std::span<path_char* const> paths, bool force) {
    int status = exit_success;
    std::vector<path_string> reports;
    for (const path_char* path : paths) {
        if (const int error = add_paths_named(path, reports); error != 0) {
            report_error(path, error);
            status = exit_failure;
        }
    }
    const replace_check may_replace = force ? replace_check() : replace_check(never);
    if (filter_each_beside(reports, may_replace, kept_without_force, nullptr) != exit_success)
        status = exit_failure;
    return status;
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
        report({}, std::string("standard output: ") + error_text(error));
    return exit_failure;
}

}  // namespace

int filter_file(const path_char* input_path, const path_char* output_path,
                const output_rules& rules, run_figures& figures) {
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
    const bool to_a_file = !argument_is(output_path, "-");
    const bool replaces =
        to_a_file && (rules.may_replace || rules.whole) && facts_of_path(output_path).known;
    if (rules.may_replace && replaces && !rules.may_replace(input_path, output_path)) {
        report(output_path, rules.refusal);
        return exit_failure;
    }
    if (rules.whole && to_a_file) {
        // Asked above where it exists: from here on no file that appears
        // at the output's name may be replaced unless one was agreed to.
        const whole_rules whole = {
            .rule = replaces || !rules.may_replace ? replacing::allowed : replacing::refused,
            .refusal = rules.refusal};
        return write_whole(output_path, whole, facts_of_stream(input.stream.get()),
                           [&](std::FILE* stream) {
                               return filter_into(input, input_path, stream, output_path,
                                                  figures);
                           });
    }
    opened_stream output = open_output(output_path);
    if (output.error != 0) {
        report_error(output_path, output.error);
        return exit_failure;
    }
    return filter_in_place(input, input_path, std::move(output.stream), output_path, figures);
}

int filter_each_beside(const std::vector<path_string>& paths, const replace_check& may_replace,
                       const char* refusal, const written_notice& written) {
    const std::vector<path_view> views(paths.begin(), paths.end());
    const output_rules rules = {.may_replace = may_replace, .refusal = refusal, .whole = true};
    int status = exit_success;
    for (const std::size_t i : reports_to_filter(views, names_ignore_case)) {
        if (argument_is(paths[i].c_str(), "-")) {
            // Standard input lies in no folder to write a copy beside.
            report(paths[i], "standard input has no copy beside it");
            status = exit_failure;
            continue;
        }
        const path_string copy = filtered_copy_path(views[i]);
        run_figures figures;
        if (filter_file(paths[i].c_str(), copy.c_str(), rules, figures) != exit_success)
            status = exit_failure;
        else if (written)
            written(copy.c_str(), figures);
    }
    return status;
}

bool asks_for_help_or_version(std::span<path_char* const> paths) {
    return paths.size() == 1 &&
           (argument_is(paths[0], "--help") || argument_is(paths[0], "-h") ||
            is_system_help_switch(paths[0]) || argument_is(paths[0], "--version"));
}

int run_command_line(std::span<path_char* const> paths) {
    if (asks_for_help_or_version(paths)) {
        if (argument_is(paths[0], "--version"))
            return print_and_close(version_text);
        return print_and_close(usage_text);
    }
    const beside_options options = options_of(paths);
    if (options.beside && options.reports_start < paths.size())
        return run_beside(paths.subspan(options.reports_start), options.force);
    if (options.beside || options.force || paths.size() < 2) {
        std::fputs(usage_text, stderr);
        return exit_usage;
    }
    run_figures ignored;
    return filter_file(paths[0], paths[1], {}, ignored);
}
