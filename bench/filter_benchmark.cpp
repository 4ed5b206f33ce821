// Throughput of filter_report on generated reports held in memory, so that
// the figures show the filter's own cost without the file system's, beside
// a plain copy of the same blocks; with the best heading search the
// processor runs, over block sizes, and with each version of the search; and
// the line-end work of the Windows builds, whole and by its parts; and on one
// long line, as read and in CR LF.  The input is read from memory; the copy
// goes to /dev/null.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "heading_search.hpp"
#include "line_ends.hpp"
#include "report_generator.hpp"
#include "section_filter.hpp"

namespace {

constexpr std::size_t report_size = 64u << 20;

// A generated report of report_size bytes or a line less, made once.
const std::string& report_of(report_kind kind) {
    static std::string reports[2];
    std::string& report = reports[kind == report_kind::text ? 1 : 0];
    if (report.empty()) {
        report_generator generator = start_report(kind);
        while (report.size() < report_size)
            append_report_piece(generator, report);
    }
    return report;
}

// The report of `kind` with CR LF line ends, as written on Windows, made once.
const std::string& crlf_report_of(report_kind kind) {
    static std::string reports[2];
    std::string& report = reports[kind == report_kind::text ? 1 : 0];
    if (report.empty()) {
        for (const char c : report_of(kind)) {
            if (c == '\n')
                report.push_back('\r');
            report.push_back(c);
        }
    }
    return report;
}

// Returns a source that reads `report` from memory, as a disk file is read.
report_source memory_source(const std::string& report, std::size_t& position) {
    report_source source;
    source.may_wait = false;
    source.read = [&report, &position](char* buffer, std::size_t size) -> read_result {
        const std::size_t piece = std::min(size, report.size() - position);
        std::memcpy(buffer, report.data() + position, piece);
        position += piece;
        return {piece, 0};
    };
    return source;
}

// Filters `text`, read from memory, into /dev/null once per iteration with
// `options`, reporting bytes of input per second.  In CR LF it reads through
// the text-stream rules, as the Windows builds do.
void filter_repeatedly(benchmark::State& state, const std::string& text,
                       const filter_options& options) {
    std::FILE* output = std::fopen("/dev/null", "w");
    if (output == nullptr) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    for (auto _ : state) {
        std::size_t position = 0;
        const report_source memory = memory_source(text, position);
        const filter_outcome outcome = filter_report(
            options.output_line_ends == line_ends::crlf ? text_stream_source(memory) : memory,
            output, options);
        if (outcome.failure != stream_failure::none) {
            state.SkipWithError("the filter failed");
            break;
        }
    }
    std::fclose(output);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

// Filters the report of `kind` with the block size in the benchmark's
// argument.
void filter_in_memory(benchmark::State& state, report_kind kind) {
    filter_repeatedly(state, report_of(kind), {static_cast<std::size_t>(state.range(0))});
}

// Filters the report of `kind` as filter_in_memory does, with the version
// `search` of the heading search; skipped where the processor cannot run it.
void filter_with_search(benchmark::State& state, report_kind kind, vector_version search) {
    if (!choose_search(search)) {
        state.SkipWithError("this processor cannot run this search");
        return;
    }
    filter_in_memory(state, kind);
    choose_search(best_vector_version());
}

// Copies the report of `kind` from memory to the same output in blocks of
// the size in the benchmark's argument: what filtering would cost if finding
// the headings were free.
void copy_in_memory(benchmark::State& state, report_kind kind) {
    std::string report = report_of(kind);
    std::FILE* output = std::fopen("/dev/null", "w");
    if (output == nullptr) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    std::string block(static_cast<std::size_t>(state.range(0)), '\0');
    for (auto _ : state) {
        for (std::size_t position = 0; position < report.size(); position += block.size()) {
            const std::size_t piece = std::min(block.size(), report.size() - position);
            std::memcpy(block.data(), report.data() + position, piece);
            std::fwrite(block.data(), 1, piece, output);
        }
    }
    std::fclose(output);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(report.size()));
}

// Filters the CR LF report of `kind` as the Windows builds do, reading
// through text_stream_source and writing in CR LF, with the best versions of
// the search and of the line-end scans, or, with `windows_rules` false, as the
// Linux build does: what the line-end work costs is the difference.
void filter_crlf_in_memory(benchmark::State& state, report_kind kind, bool windows_rules) {
    filter_repeatedly(state, crlf_report_of(kind),
                      windows_rules ? filter_options{default_block_size, line_ends::crlf}
                                    : filter_options{});
}

// Scans the CR LF report of `kind` for 0x1A, block by block from memory as
// text_stream_source does after each read, with `version`.
void end_of_file_scan(benchmark::State& state, report_kind kind, vector_version version) {
    if (!vector_version_available(version)) {
        state.SkipWithError("this processor cannot run this version");
        return;
    }
    const std::string& report = crlf_report_of(kind);
    for (auto _ : state) {
        for (std::size_t position = 0; position < report.size(); position += default_block_size) {
            const char* block = report.data() + position;
            const std::size_t size = std::min(default_block_size, report.size() - position);
            benchmark::DoNotOptimize(find_end_of_file_byte_with(version, block, block + size));
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(report.size()));
}

// Expands the whole CR LF report of `kind` (every line kept), block by block
// into a buffer twice the block's size, as the filter does, with `version`.
void expansion_of(benchmark::State& state, report_kind kind, vector_version version) {
    if (!vector_version_available(version)) {
        state.SkipWithError("this processor cannot run this version");
        return;
    }
    const std::string& report = crlf_report_of(kind);
    std::string expanded(2 * default_block_size, '\0');
    for (auto _ : state) {
        for (std::size_t position = 0; position < report.size(); position += default_block_size) {
            const std::size_t size = std::min(default_block_size, report.size() - position);
            const std::string_view block(report.data() + position, size);
            benchmark::DoNotOptimize(
                expand_line_ends_with(version, block, false, expanded.data(), expanded.size()));
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(report.size()));
}

// Filters one line of as many MiB as the benchmark's argument, 'x' to its
// line-feed, with the line ends `mode`, read through the text-stream rules
// in CR LF as the Windows builds read.  The whole line is kept: in CR LF it
// goes through the expansion buffer many times, which must cost time in
// proportion to the line, as it does as read.
void filter_long_line(benchmark::State& state, line_ends mode) {
    static std::string line;
    const auto size = static_cast<std::size_t>(state.range(0)) << 20;
    if (line.size() != size) {
        line.assign(size - 1, 'x');
        line.push_back('\n');
    }
    filter_repeatedly(state, line, {default_block_size, mode});
}

}  // namespace

BENCHMARK_CAPTURE(copy_in_memory, realistic, report_kind::realistic)
    ->Arg(256 << 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filter_in_memory, realistic, report_kind::realistic)
    ->RangeMultiplier(2)->Range(64 << 10, 1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filter_in_memory, text, report_kind::text)
    ->RangeMultiplier(2)->Range(64 << 10, 1 << 20)->Unit(benchmark::kMillisecond);

// Each version of the heading search, with the default block size.
BENCHMARK_CAPTURE(filter_with_search, realistic/portable, report_kind::realistic,
                  vector_version::portable)->Arg(256 << 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filter_with_search, realistic/sse2, report_kind::realistic,
                  vector_version::sse2)->Arg(256 << 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filter_with_search, realistic/avx2, report_kind::realistic,
                  vector_version::avx2)->Arg(256 << 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filter_with_search, text/portable, report_kind::text,
                  vector_version::portable)->Arg(256 << 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filter_with_search, text/sse2, report_kind::text,
                  vector_version::sse2)->Arg(256 << 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filter_with_search, text/avx2, report_kind::text,
                  vector_version::avx2)->Arg(256 << 10)->Unit(benchmark::kMillisecond);


// The line-end work of the Windows builds, on the reports in CR LF.
BENCHMARK_CAPTURE(filter_crlf_in_memory, realistic/as_read, report_kind::realistic, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filter_crlf_in_memory, realistic/windows_rules, report_kind::realistic, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filter_crlf_in_memory, text/as_read, report_kind::text, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filter_crlf_in_memory, text/windows_rules, report_kind::text, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(end_of_file_scan, text/portable, report_kind::text, vector_version::portable)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(end_of_file_scan, text/sse2, report_kind::text, vector_version::sse2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(end_of_file_scan, text/avx2, report_kind::text, vector_version::avx2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(expansion_of, text/portable, report_kind::text,
                  vector_version::portable)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(expansion_of, text/sse2, report_kind::text, vector_version::sse2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(expansion_of, text/avx2, report_kind::text, vector_version::avx2)
    ->Unit(benchmark::kMillisecond);

// One line of 256 MiB, as read and in CR LF: seven runs each, with their
// median and their minimum.
double minimum(const std::vector<double>& runs) {
    return *std::min_element(runs.begin(), runs.end());
}
BENCHMARK_CAPTURE(filter_long_line, as_read, line_ends::as_read)
    ->Arg(256)->Iterations(1)->Repetitions(7)->ComputeStatistics("min", minimum)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filter_long_line, crlf, line_ends::crlf)
    ->Arg(256)->Iterations(1)->Repetitions(7)->ComputeStatistics("min", minimum)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
