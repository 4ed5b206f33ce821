// libFuzzer target: the section filter on arbitrary bytes must write exactly
// what the plain line-by-line model in reference_model.hpp writes, whatever
// the block size, and must report no failure on in-memory streams.
//
// An input is one block-size byte followed by the report.  corpus/ holds the
// seeds: the sample report from examples/ and the edge cases of
// filter_test.cpp, each behind such a byte.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "reference_model.hpp"
#include "section_filter.hpp"

namespace {

// Returns the block size that the byte `selector` stands for: mostly small
// sizes, so that blocks end inside lines and headings, and a few large ones.
std::size_t block_size_from(unsigned char selector) {
    constexpr std::size_t large[] = {256, 1000, 4096, 65536, default_block_size};
    constexpr unsigned small_count = 256 - sizeof large / sizeof large[0];
    if (selector < small_count)
        return selector + 1u;
    return large[selector - small_count];
}

// Stops the run when the filter and the model disagree; libFuzzer keeps the
// input that did it.
[[noreturn]] void disagree(const char* what, std::size_t block) {
    std::fprintf(stderr, "filter_fuzz: %s (block size %zu)\n", what, block);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t block = block_size_from(data[0]);
    std::string report(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::FILE* input = fmemopen(report.data(), report.size(), "r");
    char* written = nullptr;
    std::size_t written_size = 0;
    std::FILE* output = open_memstream(&written, &written_size);
    if (input == nullptr || output == nullptr)
        disagree("cannot open memory streams", block);

    const filter_outcome outcome = filter_report(input, output, block);
    std::fclose(input);
    if (std::fclose(output) != 0)
        disagree("the output stream failed", block);
    const std::string copy(written, written_size);
    std::free(written);

    if (outcome.failure != stream_failure::none)
        disagree("filter_report reported a failure", block);
    if (copy != reference_filter(report))
        disagree("the copy differs from the model's", block);
    return 0;
}
