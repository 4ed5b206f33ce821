#include "run_plan.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "console.hpp"
#include "desktop.hpp"
#include "exit_status.hpp"
#include "file_streams.hpp"
#include "messages.hpp"
#include "section_filter.hpp"
#include "system_errors.hpp"
#include "whole_file.hpp"

namespace {

// How many bytes a job read from its input and wrote to its output.
struct run_figures {
    std::uint64_t read = 0;
    std::uint64_t written = 0;
};

// Whether a failed write or close, which returned `error`, failed because
// the output is a pipe whose reader has gone: every platform calls that
// EPIPE (platform.hpp).
bool reader_has_gone(int error) {
    return error == EPIPE;
}

// Reports a failed pass; a reader that went away (a closed pipe) is the
// normal end of a filter in a pipeline and is not reported.
void report_failed_pass(const filter_outcome& outcome, const path_string& input,
                        const path_string& output) {
    if (outcome.failure == stream_failure::reading)
        report_error(input, outcome.error);
    else if (!reader_has_gone(outcome.error))
        report_error(output, outcome.error);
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

// Filters the open `input` of `work` into `output`, which it leaves open,
// and closes the input.  Returns the exit status.
int filter_into(opened_stream& input, std::FILE* output, const job& work, run_figures& figures) {
    const text_rules rules = prepare_streams(input.stream.get(), output);
    const filter_outcome outcome =
        filter_report(counted(source_of(input.stream.get()), figures.read),
                      counted(sink_of(output), figures.written), {.rules = rules});
    input.stream.reset();
    if (outcome.failure != stream_failure::none) {
        report_failed_pass(outcome, work.input, work.output);
        return exit_failure;
    }
    return exit_success;
}

// Empties the output of `work` and filters the open `input` into it as it
// goes, then closes it, checked.  Returns the exit status.
int filter_in_place(opened_stream& input, const job& work, run_figures& figures) {
    opened_stream output = open_output(work.output.c_str());
    if (output.error != 0) {
        report_error(work.output, output.error);
        return exit_failure;
    }
    const int status = filter_into(input, output.stream.get(), work, figures);
    const int close_error = close_output(std::move(output.stream));
    if (status != exit_success)
        return status;
    if (close_error != 0) {
        if (!reader_has_gone(close_error))
            report_error(work.output, close_error);
        return exit_failure;
    }
    return exit_success;
}

// Returns the rules by which an output written `how` is written whole;
// `agreed`: the person asked agreed to replace the file at its name.
whole_rules whole_rules_for(writing how, bool agreed) {
    switch (how) {
    case writing::whole_may_replace:
        return {.rule = replacing::allowed};
    case writing::whole_may_not_replace:
        return {.rule = replacing::refused, .refusal = kept_without_force};
    case writing::whole_asks_first:
    case writing::in_place:
        break;
    }
    // No file that appears at the output's name meanwhile is replaced
    // unless the person agreed to replace the one that was there.
    return {.rule = agreed ? replacing::allowed : replacing::refused,
            .refusal = kept_at_the_desktop};
}

// Filters the input of `work` into its output.  Returns the exit status.
int run_job(const job& work, bool tell_written) {
    if (!work.failure.empty()) {
        report(work.input, work.failure);
        return exit_failure;
    }
    // The input is opened and checked before the output is touched, so a
    // mistyped input path leaves an earlier result in place.
    opened_stream input = open_input(work.input.c_str());
    const file_facts input_facts = input.error == 0 ? facts_of_stream(input.stream.get())
                                                    : file_facts{};
    if (input.error == 0)
        input.error = check_input(input.stream.get(), input_facts);
    if (input.error != 0) {
        report_error(work.input, input.error);
        return exit_failure;
    }
    // A file written whole leaves whatever holds its name alone until the
    // rename, and the input with it, however the name leads to it: only an
    // output written in place, or one that a person is asked about, is
    // examined first.
    const bool examined = work.how == writing::in_place || work.how == writing::whole_asks_first;
    const file_facts output_facts = examined ? facts_of_output(work.output.c_str()) : file_facts{};
    if (is_same_file(input_facts, output_facts)) {
        report(work.output, "input and output are the same file");
        return exit_failure;
    }
    // Where the person is to be asked, an answer of no skips the job
    // before anything is written.
    bool agreed = false;
    if (work.how == writing::whole_asks_first && output_facts.known) {
        agreed = replacing_agreed(work.input.c_str(), work.output.c_str());
        if (!agreed) {
            report(work.output, kept_at_the_desktop);
            return exit_failure;
        }
    }
    run_figures figures;
    const int status =
        work.how == writing::in_place
            ? filter_in_place(input, work, figures)
            : write_whole(work.output.c_str(), whole_rules_for(work.how, agreed), input_facts,
                          [&](std::FILE* stream) {
                              return filter_into(input, stream, work, figures);
                          });
    if (status == exit_success && tell_written && !names_a_standard_stream(work.output.c_str()))
        write_to_standard_error(
            written_line(path_for_report(work.output), figures.read, figures.written));
    return status;
}

// Prints `text` on standard output and closes it; a failure (a full disk,
// a closed standard output) is reported, but for a reader that has gone.
// Returns the exit status.
int print_and_close(std::string_view text) {
    // The text waits in the C library's buffer: a full disk shows only when
    // the close writes it out.
    errno = 0;
    const bool printed = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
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

int run_plan(const plan& plan) {
    switch (plan.kind) {
    case plan_kind::help:
        return print_and_close(usage_text());
    case plan_kind::version:
        return print_and_close(version_text);
    case plan_kind::usage_error:
        report_usage_error(plan.usage_error);
        return exit_usage;
    case plan_kind::desktop_usage:
        write_to_standard_error(usage_text());
        write_to_standard_error(desktop_advice);
        return exit_usage;
    case plan_kind::jobs:
        break;
    }
    int status = exit_success;
    for (const job& work : plan.jobs)
        if (run_job(work, plan.tell_written) != exit_success)
            status = exit_failure;
    return status;
}
