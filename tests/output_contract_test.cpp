// What the filter promises about its output, whichever way it writes the line
// ends: a failed write or flush ends the pass and is reported, whichever
// write it was; what was kept reaches the output before every read that may
// wait, and a disk file costs no flushes; a block size of 0 is taken as 1.
// Each test runs as read and in CR LF, and each report holds a kept line
// longer than the block, so that in CR LF the expansion buffer fills and is
// written early.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

#include "failing_stream.hpp"
#include "line_ends.hpp"
#include "piece_feed.hpp"
#include "reference_model.hpp"
#include "scratch_file.hpp"
#include "section_filter.hpp"
#include "test_files.hpp"

namespace {

const std::string sounding = "COMPONENTS IN SOUNDING FORMAT";
const std::string profile = "COMPONENTS IN PROFILE FORMAT";
const std::string resistivity = "APPARENT RESISTIVITIES";

// A report in mixed line ends, with kept lines of 300 bytes and more: longer
// than the blocks the tests use, and than twice them.
const std::string report = "opening line\r\n" + sounding + "\nunits (m)\r\n10.0 1.5\n" + profile +
                           "\nLine F01\r\n" + std::string(300, 'p') + "\n" +
                           std::string(700, 'q') + "\r\n" + resistivity + "\nrho 1\nrho 2\n" +
                           profile + "\n" + std::string(500, 'r') + "\nlast, unfinished";

// The test's line-end mode, given as its parameter.
class OutputContract : public ::testing::TestWithParam<line_ends> {
protected:
    // A source reading from `feed` the way the program reads in this mode.
    report_source source(piece_feed& feed, bool may_wait = true) const {
        const report_source raw = source_of(feed, may_wait);
        return GetParam() == line_ends::crlf ? text_stream_source(raw) : raw;
    }
    // What the filter must write of `text` in this mode.
    std::string expected(std::string_view text) const {
        return GetParam() == line_ends::crlf ? crlf_written(reference_filter(text_mode_read(text)))
                                             : reference_filter(text);
    }
    filter_options options(std::size_t block_size) const { return {block_size, GetParam()}; }
};

INSTANTIATE_TEST_SUITE_P(, OutputContract, ::testing::Values(line_ends::as_read, line_ends::crlf),
                         [](const ::testing::TestParamInfo<line_ends>& info) {
                             return info.param == line_ends::crlf ? "crlf" : "as_read";
                         });

// The lines of `text` that have arrived once `delivered` bytes have: the
// ones complete by then.
std::string_view complete_lines(std::string_view text, std::size_t delivered) {
    const std::size_t last = text.substr(0, delivered).rfind('\n');
    return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

// A stream open only for reading refuses every write, on every system.
TEST_P(OutputContract, AStreamThatRefusesWritesFailsThePass) {
    scratch_file read_only("wb");
    read_only.reopen("rb");
    ASSERT_NE(read_only.stream, nullptr);
    piece_feed feed{report};
    const filter_outcome outcome = filter_report(source(feed), read_only.stream, options(64));
    EXPECT_EQ(outcome.failure, stream_failure::writing);
    EXPECT_NE(outcome.error, 0);
}

#ifdef REPORT_FILTER_FAILING_STREAM
// Each write of a run fails in turn, once, and the writes after it would
// succeed.  Whichever it was, the pass ends with that failure and reads no
// more; nothing reaches the output after the failed write, so what the
// output holds is the start of the copy, with no gap.  In CR LF the early
// writes of the full expansion buffer are among them.
TEST_P(OutputContract, AFailedWriteEndsThePassWhicheverWriteItWas) {
    for (const bool may_wait : {false, true}) {
        for (const std::size_t block : {std::size_t{64}, std::size_t{128}}) {
            unsigned writes_in_all = 0;
            {
                piece_feed feed{report};
                failing_stream output(0);
                ASSERT_NE(output.stream, nullptr);
                ASSERT_EQ(filter_report(source(feed, may_wait), output.stream, options(block)).failure,
                          stream_failure::none);
                ASSERT_EQ(output.written, expected(report));
                writes_in_all = output.writes;
            }
            ASSERT_GT(writes_in_all, 3u);
            for (unsigned failing = 1; failing <= writes_in_all; ++failing) {
                const std::string what = "write " + std::to_string(failing) + " of " +
                                         std::to_string(writes_in_all) + ", block " +
                                         std::to_string(block) +
                                         (may_wait ? ", pipe" : ", disk file");
                piece_feed feed{report};
                failing_stream output(0);
                ASSERT_NE(output.stream, nullptr);
                output.failing_write = failing;
                unsigned reads_at_failure = 0;
                output.when_failing = [&] { reads_at_failure = feed.reads; };
                const filter_outcome outcome =
                    filter_report(source(feed, may_wait), output.stream, options(block));
                EXPECT_EQ(outcome.failure, stream_failure::writing) << what;
                EXPECT_EQ(outcome.error, ENOSPC) << what;
                EXPECT_EQ(output.writes_after_failure, 0u) << what;
                EXPECT_EQ(feed.reads, reads_at_failure) << what;
                EXPECT_TRUE(expected(report).starts_with(output.written)) << what;
            }
        }
    }
}

// A flush before a read that may wait fails (the output is a pipe or a
// terminal on a full disk): the pass ends with it and reads no more.
TEST_P(OutputContract, AFailedFlushEndsThePass) {
    for (const std::size_t piece : {std::size_t{0}, std::size_t{40}}) {
        piece_feed feed{report};
        feed.piece_size = [piece] { return piece; };
        // A stdio buffer larger than the report: only the flushes write.
        failing_stream output(1 << 16);
        ASSERT_NE(output.stream, nullptr);
        output.failing_write = 1;
        unsigned reads_at_failure = 0;
        output.when_failing = [&] { reads_at_failure = feed.reads; };
        const filter_outcome outcome = filter_report(source(feed), output.stream, options(64));
        EXPECT_EQ(outcome.failure, stream_failure::writing) << "pieces of " << piece;
        EXPECT_EQ(outcome.error, ENOSPC) << "pieces of " << piece;
        EXPECT_NE(reads_at_failure, 0u) << "pieces of " << piece;
        EXPECT_EQ(feed.reads, reads_at_failure) << "pieces of " << piece;
    }
}
#endif

// Nothing kept is held back while the next read may wait: before every read
// from a pipe-like source, the file holds exactly what the lines complete so
// far keep, whatever the lengths of the pieces and the block.
TEST_P(OutputContract, KeptLinesReachTheOutputBeforeEveryRead) {
    std::mt19937 random(8);
    for (std::size_t block : {std::size_t{0}, std::size_t{7}, std::size_t{64}, default_block_size}) {
        for (std::size_t longest_piece : {1, 3, 40, 1000}) {
            scratch_file output("w+b");
            ASSERT_NE(output.stream, nullptr);
            piece_feed feed{report};
            feed.piece_size = [&random, longest_piece] {
                return std::uniform_int_distribution<std::size_t>(1, longest_piece)(random);
            };
            int mismatches = 0;
            feed.before_read = [&](std::size_t delivered) {
                if (read_file(output.path) != expected(complete_lines(report, delivered)))
                    ++mismatches;
            };
            const filter_outcome outcome = filter_report(source(feed), output.stream, options(block));
            EXPECT_EQ(outcome.failure, stream_failure::none);
            EXPECT_EQ(mismatches, 0) << "block " << block << ", pieces up to " << longest_piece;
            std::fflush(output.stream);
            EXPECT_EQ(read_file(output.path), expected(report));
        }
    }
}

// A disk file never makes a read wait, so reading one costs no flushes: the
// kept lines stay in the stream's buffer until the caller closes it.
TEST_P(OutputContract, ADiskFileIsNotFlushedBetweenReads) {
    for (std::size_t block : {std::size_t{0}, std::size_t{8}, std::size_t{64}}) {
        scratch_file output("w+b");
        ASSERT_NE(output.stream, nullptr);
        ASSERT_EQ(std::setvbuf(output.stream, nullptr, _IOFBF, 1 << 16), 0);
        piece_feed feed{report};
        std::string seen;
        feed.before_read = [&](std::size_t) { seen += read_file(output.path); };
        const filter_outcome outcome =
            filter_report(source(feed, false), output.stream, options(block));
        EXPECT_EQ(outcome.failure, stream_failure::none);
        EXPECT_GT(feed.reads, 3u);
        EXPECT_EQ(seen, "") << "block " << block;
        std::fflush(output.stream);
        EXPECT_EQ(read_file(output.path), expected(report)) << "block " << block;
    }
}

// A block size of 0 is taken as 1: the copy is whole, however it arrives.
TEST_P(OutputContract, ABlockSizeOfZeroIsTakenAsOne) {
    for (std::size_t piece : {0, 1, 5}) {
        piece_feed feed{report};
        feed.piece_size = [piece] { return piece; };
        scratch_file output("w+b");
        ASSERT_NE(output.stream, nullptr);
        EXPECT_EQ(filter_report(source(feed), output.stream, options(0)).failure,
                  stream_failure::none);
        std::fflush(output.stream);
        EXPECT_EQ(read_file(output.path), expected(report)) << "pieces of " << piece;
    }
}

// A block too large for the memory at hand fails before anything is read:
// as a read for the block itself, as a write for the CR LF buffer, which is
// twice the block and is had first.
TEST_P(OutputContract, NoMemoryForTheBuffersIsReportedAgainstTheirStream) {
    for (const std::size_t block : {SIZE_MAX, SIZE_MAX / 2 + 1}) {
        piece_feed feed{report};
        scratch_file output("w+b");
        ASSERT_NE(output.stream, nullptr);
        const filter_outcome outcome = filter_report(source(feed), output.stream, options(block));
        EXPECT_EQ(outcome.failure, GetParam() == line_ends::crlf ? stream_failure::writing
                                                                 : stream_failure::reading)
            << "block " << block;
        EXPECT_EQ(outcome.error, ENOMEM) << "block " << block;
        EXPECT_EQ(feed.reads, 0u) << "block " << block;
    }
}

}  // namespace
