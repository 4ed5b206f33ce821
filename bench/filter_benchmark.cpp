// Throughput of filter_report on generated reports held in memory, so that
// the figures show the filter's own cost without the file system's, beside
// a plain copy of the same blocks; with the best heading search the
// processor runs, over block sizes, and with each table of vector code; and
// the line-end work of the Windows builds, whole and by its parts; reports in
// UTF-16; and one long line, as read and in CR LF.  The input is read from
// memory; the copy goes to /dev/null.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "line_ends.hpp"
#include "kernel_choice.hpp"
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

// `report` followed by the slack that the vector kernels may read past it
// (vector_kernels.hpp), made once for each report; its size is the report's
// and the slack.
const std::string& padded(const std::string& report) {
    static std::map<const std::string*, std::string> copies;
    std::string& copy = copies[&report];
    if (copy.empty())
        copy = report + std::string(vector_slack, '\0');
    return copy;
}

// Returns a source that reads `report` from memory, as a disk file is read.
report_source memory_source(const std::string& report, std::size_t& position) {
    report_source source;
    source.read = [&report, &position](char* buffer, std::size_t size) -> read_result {
        const std::size_t piece = std::min(size, report.size() - position);
        std::memcpy(buffer, report.data() + position, piece);
        position += piece;
        return {piece, 0};
    };
    return source;
}

// The benchmarks' block loop, written once: calls step(position, size) for
// each block of `report` in turn, `block_size` bytes (the last one shorter),
// once per iteration, and reports bytes of the report per second.
template <typename Step>
void for_each_block(benchmark::State& state, const std::string& report, std::size_t block_size,
                    Step step) {
    for (auto _ : state) {
        for (std::size_t position = 0; position < report.size(); position += block_size)
            step(position, std::min(block_size, report.size() - position));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(report.size()));
}

// The table of vector code called `version`; null, with the benchmark
// skipped, where the processor cannot run it.
const vector_kernels* table_or_skip(benchmark::State& state, const char* version) {
    const vector_kernels* table = kernels_named(version);
    if (table == nullptr)
        state.SkipWithError("this processor cannot run this version");
    return table;
}

// Filters `text`, read from memory, into /dev/null once per iteration with
// `options`, reporting bytes of input per second.
void filter_repeatedly(benchmark::State& state, const std::string& text,
                       const filter_options& options) {
    std::FILE* output = std::fopen("/dev/null", "w");
    if (output == nullptr) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    std::setvbuf(output, nullptr, _IONBF, 0);
    const report_sink null_sink{[output](std::string_view bytes, text_encoding) {
        return std::fwrite(bytes.data(), 1, bytes.size(), output) == bytes.size() ? 0 : EIO;
    }};
    for (auto _ : state) {
        std::size_t position = 0;
        const filter_outcome outcome =
            filter_report(memory_source(text, position), null_sink, options);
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

// Filters the report of `kind` as filter_in_memory does, with the table of
// vector code called `search`; skipped where the processor cannot run it.
void filter_with_search(benchmark::State& state, report_kind kind, const char* search) {
    const vector_kernels* table = table_or_skip(state, search);
    if (table == nullptr)
        return;
    filter_repeatedly(state, report_of(kind),
                      {static_cast<std::size_t>(state.range(0)), text_rules::as_read, table});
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
    for_each_block(state, report, block.size(), [&](std::size_t position, std::size_t size) {
        std::memcpy(block.data(), report.data() + position, size);
        std::fwrite(block.data(), 1, size, output);
    });
    std::fclose(output);
}

// Filters the CR LF report of `kind` as the Windows builds do, by Windows'
// text-stream rules, with the best table of vector code, or, with
// `windows_rules` false, as the Linux build does: what the line-end work
// costs is the difference.
void filter_crlf_in_memory(benchmark::State& state, report_kind kind, bool windows_rules) {
    filter_repeatedly(state, crlf_report_of(kind),
                      {default_block_size, windows_rules ? text_rules::windows : text_rules::as_read});
}

// The CR LF report of `kind` in UTF-16 little-endian with its mark, as
// Windows PowerShell writes it: each byte a unit.  Made once.
const std::string& utf16_report_of(report_kind kind) {
    static std::string reports[2];
    std::string& report = reports[kind == report_kind::text ? 1 : 0];
    if (report.empty()) {
        report = "\xFF\xFE";
        for (const char c : crlf_report_of(kind)) {
            report.push_back(c);
            report.push_back('\0');
        }
    }
    return report;
}

// Filters the UTF-16 report of `kind` with `version`, as read or by Windows'
// rules.
void filter_utf16_in_memory(benchmark::State& state, report_kind kind, text_rules rules,
                            const char* version) {
    const vector_kernels* table = table_or_skip(state, version);
    if (table == nullptr)
        return;
    filter_repeatedly(state, utf16_report_of(kind), {default_block_size, rules, table});
}

// Copies the UTF-16 report of `kind` block by block, as copy_in_memory does:
// the floor for the UTF-16 passes.
void copy_utf16_in_memory(benchmark::State& state, report_kind kind) {
    const std::string& report = utf16_report_of(kind);
    std::string block(default_block_size, '\0');
    for_each_block(state, report, block.size(), [&](std::size_t position, std::size_t size) {
        std::memcpy(block.data(), report.data() + position, size);
        benchmark::DoNotOptimize(block.data());
    });
}

// Narrows the units of the UTF-16 report of `kind` block by block, as the
// filter does after each read, with `version`.
void narrowing_of(benchmark::State& state, report_kind kind, const char* version) {
    const vector_kernels* table = table_or_skip(state, version);
    if (table == nullptr)
        return;
    const std::string& report = utf16_report_of(kind);
    const std::string& bytes = padded(report);
    std::string units(default_block_size / 2 + vector_slack, '\0');
    for_each_block(state, report, default_block_size, [&](std::size_t position, std::size_t size) {
        table->narrow_units(bytes.data() + position, size / 2, text_encoding::utf16_little_endian,
                            units.data());
        benchmark::DoNotOptimize(units.data());
    });
}

// Scans the CR LF report of `kind` for 0x1A, block by block from memory as
// the filter does after each read by Windows' rules, with `version`.
void end_of_file_scan(benchmark::State& state, report_kind kind, const char* version) {
    const vector_kernels* table = table_or_skip(state, version);
    if (table == nullptr)
        return;
    const std::string& report = crlf_report_of(kind);
    const std::string& bytes = padded(report);
    for_each_block(state, report, default_block_size, [&](std::size_t position, std::size_t size) {
        const char* block = bytes.data() + position;
        benchmark::DoNotOptimize(find_end_of_file_byte(*table, block, block + size));
    });
}

// Expands the whole CR LF report of `kind` (every line kept), block by block
// into a buffer twice the block's size, as the filter does, with `version`.
void expansion_of(benchmark::State& state, report_kind kind, const char* version) {
    const vector_kernels* table = table_or_skip(state, version);
    if (table == nullptr)
        return;
    const std::string& report = crlf_report_of(kind);
    const std::string& bytes = padded(report);
    std::string expanded(2 * default_block_size + vector_slack, '\0');
    for_each_block(state, report, default_block_size, [&](std::size_t position, std::size_t size) {
        const std::string_view block(bytes.data() + position, size);
        benchmark::DoNotOptimize(
            table->expand_line_ends(block, false, expanded.data(), 2 * default_block_size));
    });
}

// Filters one line of as many MiB as the benchmark's argument, 'x' to its
// line-feed, by the text-stream rules `mode`.  The whole line is kept: by
// Windows' rules it goes through the expansion buffer many times, which must
// cost time in proportion to the line, as it does as read.
void filter_long_line(benchmark::State& state, text_rules mode) {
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

// Each table of vector code, with the default block size.
BENCHMARK_CAPTURE(filter_with_search, realistic/portable, report_kind::realistic,
                  "portable")->Arg(256 << 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filter_with_search, realistic/sse2, report_kind::realistic,
                  "sse2")->Arg(256 << 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filter_with_search, realistic/avx2, report_kind::realistic,
                  "avx2")->Arg(256 << 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filter_with_search, text/portable, report_kind::text,
                  "portable")->Arg(256 << 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filter_with_search, text/sse2, report_kind::text,
                  "sse2")->Arg(256 << 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filter_with_search, text/avx2, report_kind::text,
                  "avx2")->Arg(256 << 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filter_with_search, realistic/neon, report_kind::realistic,
                  "neon")->Arg(256 << 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filter_with_search, text/neon, report_kind::text,
                  "neon")->Arg(256 << 10)->Unit(benchmark::kMillisecond);


// The line-end work of the Windows builds, on the reports in CR LF.
BENCHMARK_CAPTURE(filter_crlf_in_memory, realistic/as_read, report_kind::realistic, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filter_crlf_in_memory, realistic/windows_rules, report_kind::realistic, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filter_crlf_in_memory, text/as_read, report_kind::text, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filter_crlf_in_memory, text/windows_rules, report_kind::text, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(end_of_file_scan, text/portable, report_kind::text, "portable")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(end_of_file_scan, text/sse2, report_kind::text, "sse2")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(end_of_file_scan, text/avx2, report_kind::text, "avx2")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(expansion_of, text/portable, report_kind::text,
                  "portable")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(expansion_of, text/sse2, report_kind::text, "sse2")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(expansion_of, text/avx2, report_kind::text, "avx2")
    ->Unit(benchmark::kMillisecond);

// Reports in UTF-16: the copy, the narrowing by table, and whole passes.
BENCHMARK_CAPTURE(copy_utf16_in_memory, realistic, report_kind::realistic)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(narrowing_of, realistic/portable, report_kind::realistic,
                  "portable")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(narrowing_of, realistic/sse2, report_kind::realistic, "sse2")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(narrowing_of, realistic/avx2, report_kind::realistic, "avx2")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filter_utf16_in_memory, realistic/as_read/sse2, report_kind::realistic,
                  text_rules::as_read, "sse2")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filter_utf16_in_memory, realistic/as_read/avx2, report_kind::realistic,
                  text_rules::as_read, "avx2")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filter_utf16_in_memory, realistic/windows_rules/sse2, report_kind::realistic,
                  text_rules::windows, "sse2")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filter_utf16_in_memory, realistic/windows_rules/avx2, report_kind::realistic,
                  text_rules::windows, "avx2")->Unit(benchmark::kMillisecond);

// One line of 256 MiB, as read and in CR LF: seven runs each, with their
// median and their minimum.
double minimum(const std::vector<double>& runs) {
    return *std::min_element(runs.begin(), runs.end());
}
BENCHMARK_CAPTURE(filter_long_line, as_read, text_rules::as_read)
    ->Arg(256)->Iterations(1)->Repetitions(7)->ComputeStatistics("min", minimum)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filter_long_line, crlf, text_rules::windows)
    ->Arg(256)->Iterations(1)->Repetitions(7)->ComputeStatistics("min", minimum)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
