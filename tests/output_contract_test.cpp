// What the filter promises about its output, whichever rules it applies and
// whatever the report's encoding: each block's kept lines go out with one
// write, before the next read; a failed write ends the pass and is reported,
// whichever write it was, and nothing is written or read after it.  Each
// report holds a kept line longer than the blocks, so that by Windows' rules
// the expansion buffer fills and is written early.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "piece_feed.hpp"
#include "reference_model.hpp"
#include "report_forms.hpp"
#include "section_filter.hpp"
#include "test_text.hpp"

namespace {


// A report in mixed line ends, with kept lines of 300 bytes and more: longer
// than the blocks the tests use, and than twice them.
const std::string long_lines = "opening line\r\n" + sounding + "\nunits (m)\r\n10.0 1.5\n" +
                               profile + "\nLine F01\r\n" + std::string(300, 'p') + "\n" +
                               std::string(700, 'q') + "\r\n" + resistivity + "\nrho 1\nrho 2\n" +
                               profile + "\n" + std::string(500, 'r') + "\nlast, unfinished";

// A report whose lines are all shorter than 20 bytes.
const std::string short_lines = "opening\r\n" + std::string("a\nbb\r\nccc\n") + "APPARENT\n" +
                                "x y z\r\n1 2 3\n4 5 6\n7 8 9\n" + "last\n";

// The form of a test's report, given as its parameter.
class OutputContract : public ::testing::TestWithParam<report_form> {
protected:
    // `text` in this test's form.
    std::string report(std::string_view text) const { return in_form(text, GetParam()); }
    // What the filter must write of the report `bytes`.
    std::string expected(std::string_view bytes) const {
        return expected_in_form(bytes, GetParam());
    }
    filter_options options(std::size_t block_size) const {
        return {block_size, GetParam().rules};
    }
};

INSTANTIATE_TEST_SUITE_P(, OutputContract, ::testing::ValuesIn(forms),
                         [](const ::testing::TestParamInfo<report_form>& info) {
                             return std::string(info.param.name);
                         });

// A destination that keeps what its writes deliver and fails one chosen
// write: a disk that is full for a moment, then has room again.
struct failing_sink {
    std::string written;          // what the writes that succeeded delivered
    unsigned writes = 0;          // writes asked for
    unsigned failing_write = 0;   // this one, counted from 1, fails; 0: none does
    int failure = ENOSPC;         // ... with this errno
    unsigned writes_after_failure = 0;
    std::function<void()> when_failing;  // called as the failing write fails

    report_sink sink() {
        return {[this](std::string_view bytes, text_encoding) {
            ++writes;
            if (failing_write != 0 && writes > failing_write)
                ++writes_after_failure;
            if (writes == failing_write) {
                if (when_failing)
                    when_failing();
                return failure;
            }
            written += bytes;
            return 0;
        }};
    }
};

// The lines of `bytes` that have arrived once `delivered` bytes have: the
// ones complete by then, in units for UTF-16.
std::string complete_lines(std::string_view bytes, std::size_t delivered,
                           const report_form& form) {
    std::string_view arrived = bytes.substr(0, delivered);
    if (!form.utf16) {
        const std::size_t last = arrived.rfind('\n');
        return std::string(arrived.substr(0, last == std::string_view::npos ? 0 : last + 1));
    }
    const std::string_view line_feed = form.big_endian ? std::string_view("\0\n", 2)
                                                       : std::string_view("\n\0", 2);
    for (std::size_t end = arrived.size() & ~std::size_t{1}; end >= 2; end -= 2)
        if (arrived.substr(end - 2, 2) == line_feed)
            return std::string(arrived.substr(0, end));
    return "";
}

// A destination that refuses every write fails the pass at its first write,
// and nothing more is read.
TEST_P(OutputContract, ADestinationThatRefusesWritesFailsThePass) {
    const std::string bytes = report(long_lines);
    piece_feed feed{bytes};
    failing_sink output;
    output.failing_write = 1;
    output.failure = EBADF;
    unsigned reads_at_failure = 0;
    output.when_failing = [&] { reads_at_failure = feed.reads; };
    const filter_outcome outcome = filter_report(source_of(feed), output.sink(), options(64));
    EXPECT_EQ(outcome.failure, stream_failure::writing);
    EXPECT_EQ(outcome.error, EBADF);
    EXPECT_EQ(feed.reads, reads_at_failure);
    EXPECT_EQ(output.writes, 1u);
}

// Each write of a run fails in turn, once, and the writes after it would
// succeed.  Whichever it was, the pass ends with that failure and reads no
// more; nothing reaches the output after the failed write, so what the
// output holds is the start of the copy, with no gap.  By Windows' rules the
// early writes of the full expansion buffer are among them.
TEST_P(OutputContract, AFailedWriteEndsThePassWhicheverWriteItWas) {
    const std::string bytes = report(long_lines);
    for (const std::size_t block : {std::size_t{63}, std::size_t{64}, std::size_t{128}}) {
        unsigned writes_in_all = 0;
        {
            piece_feed feed{bytes};
            failing_sink output;
            ASSERT_EQ(filter_report(source_of(feed), output.sink(), options(block)).failure,
                      stream_failure::none);
            ASSERT_EQ(output.written, expected(bytes));
            writes_in_all = output.writes;
        }
        ASSERT_GT(writes_in_all, 3u);
        for (unsigned failing = 1; failing <= writes_in_all; ++failing) {
            const std::string what = "write " + std::to_string(failing) + " of " +
                                     std::to_string(writes_in_all) + ", block " +
                                     std::to_string(block);
            piece_feed feed{bytes};
            failing_sink output;
            output.failing_write = failing;
            unsigned reads_at_failure = 0;
            output.when_failing = [&] { reads_at_failure = feed.reads; };
            const filter_outcome outcome =
                filter_report(source_of(feed), output.sink(), options(block));
            EXPECT_EQ(outcome.failure, stream_failure::writing) << what;
            EXPECT_EQ(outcome.error, ENOSPC) << what;
            EXPECT_EQ(output.writes_after_failure, 0u) << what;
            EXPECT_EQ(feed.reads, reads_at_failure) << what;
            EXPECT_TRUE(expected(bytes).starts_with(output.written)) << what;
        }
    }
}

// Nothing kept is held back while the next read may wait: before every read,
// the output holds exactly what the lines complete so far keep, whatever the
// lengths of the pieces and the block.
TEST_P(OutputContract, KeptLinesReachTheOutputBeforeEveryRead) {
    const std::string bytes = report(long_lines);
    random_picker pick(8);
    for (std::size_t block : {std::size_t{0}, std::size_t{7}, std::size_t{64}, default_block_size}) {
        for (std::size_t longest_piece : {1, 3, 40, 1000}) {
            std::string copy;
            piece_feed feed{bytes};
            feed.piece_size = [&pick, longest_piece] { return pick(1, longest_piece); };
            int mismatches = 0;
            feed.before_read = [&](std::size_t delivered) {
                // Until two bytes have come, the encoding is not known.
                if (delivered >= 2 &&
                    copy != expected(complete_lines(bytes, delivered, GetParam())))
                    ++mismatches;
            };
            const filter_outcome outcome =
                filter_report(source_of(feed), sink_into(copy), options(block));
            EXPECT_EQ(outcome.failure, stream_failure::none);
            EXPECT_EQ(mismatches, 0) << "block " << block << ", pieces up to " << longest_piece;
            EXPECT_EQ(copy, expected(bytes));
        }
    }
}

// A block's kept lines go out with one write: however the report arrives,
// no two writes come between two reads while every line fits in a block,
// and nothing kept means no write.
TEST_P(OutputContract, OneWriteABlock) {
    const std::string bytes = report(short_lines);
    for (const std::size_t block : {std::size_t{40}, std::size_t{64}, default_block_size}) {
        for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
            piece_feed feed{bytes};
            feed.piece_size = [piece] { return piece; };
            failing_sink output;
            unsigned writes_before = 0;
            unsigned most_between_reads = 0;
            feed.before_read = [&](std::size_t) {
                most_between_reads = std::max(most_between_reads, output.writes - writes_before);
                writes_before = output.writes;
            };
            ASSERT_EQ(filter_report(source_of(feed), output.sink(), options(block)).failure,
                      stream_failure::none);
            EXPECT_LE(most_between_reads, 1u) << "block " << block << ", pieces of " << piece;
            EXPECT_EQ(output.written, expected(bytes));
            if (piece == 0 && block == default_block_size) {
                EXPECT_EQ(output.writes, 1u) << "the whole report in one block";
            }
        }
    }
    const std::string rows_left_out = report(resistivity + "\nrow\nrow\n");
    piece_feed nothing_kept{rows_left_out};
    nothing_kept.piece_size = [] { return 1; };
    failing_sink output;
    ASSERT_EQ(filter_report(source_of(nothing_kept), output.sink(), options(64)).failure,
              stream_failure::none);
    EXPECT_EQ(output.written, expected(report(resistivity + "\n")));
    // The heading's line, in one write; the rows, none.
    EXPECT_EQ(output.writes, 1u);
}

// A block too large for the memory at hand fails before anything is read:
// as a read for the block itself, as a write for the CR LF buffer, which is
// twice the block and is had first.
TEST_P(OutputContract, NoMemoryForTheBuffersIsReportedAgainstTheirStream) {
    for (const std::size_t block : {SIZE_MAX, SIZE_MAX / 2 + 1}) {
        const std::string bytes = report(long_lines);
        piece_feed feed{bytes};
        std::string copy;
        const filter_outcome outcome =
            filter_report(source_of(feed), sink_into(copy), options(block));
        EXPECT_EQ(outcome.failure, GetParam().rules == text_rules::windows
                                       ? stream_failure::writing
                                       : stream_failure::reading)
            << "block " << block;
        EXPECT_EQ(outcome.error, ENOMEM) << "block " << block;
        EXPECT_EQ(feed.reads, 0u) << "block " << block;
    }
}

}  // namespace
