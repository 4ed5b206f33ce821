// libFuzzer target: the section filter on arbitrary bytes must write exactly
// what the plain line-by-line model in reference_model.hpp writes, whatever
// the block size and however the report arrives: in pieces of any length,
// with reads interrupted by signals, or failing part-way, and whichever
// table of vector code it is given, which it must be seen to use; and, read
// and written with Windows' line-end rules, exactly what the models of those
// rules give.  A report
// that starts with a UTF-16 byte-order mark is checked against the model in
// units.
//
// An input is a block-size byte, a delivery byte and a table byte, followed
// by the report.  corpus/ holds the seeds: the sample report from examples/
// and the edge cases of filter_test.cpp, each behind three such bytes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kernel_tables.hpp"
#include "piece_feed.hpp"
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

// Sets up `feed` as the byte `selector` says.  The low five bits give the
// longest piece (0: as much as each read asks for; the lengths then vary from
// one byte up), bit 5 interrupts every third read, and bit 6 makes reads fail
// once half the report has arrived.  (Bit 7 asks for Windows' line-end rules:
// see LLVMFuzzerTestOneInput.)
void plan_delivery(piece_feed& feed, unsigned char selector, unsigned& seed) {
    const std::size_t longest = selector & 31u;
    if (longest != 0)
        feed.piece_size = [&seed, longest] {
            seed = seed * 1103515245u + 12345u;
            return 1 + (seed >> 16) % longest;
        };
    if ((selector & 32u) != 0)
        feed.interrupt_every = 3;
    if ((selector & 64u) != 0)
        feed.fail_at = feed.report.size() / 2;
}

// Returns the table of vector code that the byte `selector` names: its
// value modulo the number of tables this processor runs.
const vector_kernels* table_from(unsigned char selector) {
    const auto tables = available_kernels();
    return tables[selector % tables.size()];
}

// Stops the run when the filter and the model disagree; libFuzzer keeps the
// input that did it.
[[noreturn]] void disagree(const char* what, std::size_t block) {
    std::fprintf(stderr, "filter_fuzz: %s (block size %zu)\n", what, block);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    const std::size_t block = block_size_from(data[0]);
    const std::string report(reinterpret_cast<const char*>(data) + 3, size - 3);
    piece_feed feed{report};
    unsigned seed = data[1];
    plan_delivery(feed, data[1], seed);

    // Bit 7 of the delivery byte: Windows' text-stream rules.
    const bool crlf = (data[1] & 128u) != 0;
    std::string copy;
    const filter_outcome outcome =
        filter_report(source_of(feed), sink_into(copy),
                      {block, crlf ? text_rules::windows : text_rules::as_read,
                       counting(table_from(data[2]))});

    const std::string_view arrived = std::string_view(report).substr(0, feed.fail_at);
    // Bytes that arrived are looked at through the table, and only that one.
    if (!arrived.empty() && counted_calls.total() == 0)
        disagree("the pass did not use the table it was given", block);
    // A 0x1A ends 8-bit text by Windows' rules before a failure that
    // follows it.
    const bool utf16 = arrived.starts_with("\xFF\xFE") || arrived.starts_with("\xFE\xFF");
    const bool fails = feed.fail_at != std::string_view::npos &&
                       !(crlf && !utf16 && arrived.find('\x1a') != std::string_view::npos);
    if (outcome.failure != (fails ? stream_failure::reading : stream_failure::none))
        disagree("filter_report reported the wrong outcome", block);
    if (copy != reference_copy(arrived, crlf))
        disagree("the copy differs from the model's", block);
    return 0;
}
