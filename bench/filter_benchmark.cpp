// Throughput of filter_report on generated reports held in memory, so that
// the figures show the filter's own cost without the file system's, beside
// a plain copy through the same streams.  The input is a memory stream; the
// copy goes to /dev/null.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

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

// Filters the report of `kind` with the block size in the benchmark's
// argument, reporting bytes of input per second.
void filter_in_memory(benchmark::State& state, report_kind kind) {
    std::string report = report_of(kind);
    std::FILE* output = std::fopen("/dev/null", "w");
    if (output == nullptr) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    const auto block_size = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        std::FILE* input = fmemopen(report.data(), report.size(), "r");
        if (input == nullptr) {
            state.SkipWithError("fmemopen failed");
            break;
        }
        const filter_outcome outcome = filter_report(input, output, block_size);
        std::fclose(input);
        if (outcome.failure != stream_failure::none) {
            state.SkipWithError("the filter failed");
            break;
        }
    }
    std::fclose(output);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(report.size()));
}

// Copies the report of `kind` through the same streams in blocks of the
// size in the benchmark's argument: what filtering would cost if finding the
// headings were free.
void copy_in_memory(benchmark::State& state, report_kind kind) {
    std::string report = report_of(kind);
    std::FILE* output = std::fopen("/dev/null", "w");
    if (output == nullptr) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    std::string block(static_cast<std::size_t>(state.range(0)), '\0');
    for (auto _ : state) {
        std::FILE* input = fmemopen(report.data(), report.size(), "r");
        if (input == nullptr) {
            state.SkipWithError("fmemopen failed");
            break;
        }
        std::size_t got;
        while ((got = std::fread(block.data(), 1, block.size(), input)) != 0)
            std::fwrite(block.data(), 1, got, output);
        std::fclose(input);
    }
    std::fclose(output);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(report.size()));
}

}  // namespace

BENCHMARK_CAPTURE(copy_in_memory, realistic, report_kind::realistic)
    ->Arg(256 << 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filter_in_memory, realistic, report_kind::realistic)
    ->RangeMultiplier(2)->Range(64 << 10, 1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filter_in_memory, text, report_kind::text)
    ->RangeMultiplier(2)->Range(64 << 10, 1 << 20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
