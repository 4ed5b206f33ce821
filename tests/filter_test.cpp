// The section filter on in-memory reports, fed in pieces of many lengths
// with many block sizes, so that every line, heading, piece and block
// boundary is crossed; the copy goes to a real stream.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "piece_feed.hpp"
#include "reference_model.hpp"
#include "scratch_file.hpp"
#include "search_choice.hpp"
#include "section_filter.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;

namespace {

const std::string sounding = "COMPONENTS IN SOUNDING FORMAT";
const std::string profile = "COMPONENTS IN PROFILE FORMAT";
const std::string resistivity = "APPARENT RESISTIVITIES";

// Besides the small sizes, 91 to 93 put a block's end on either side of the
// last position the coarse search of one 64-byte window reads.  A size of 0
// is documented to be taken as 1.
const std::vector<std::size_t> block_sizes = {0, 1, 2, 3, 7, 64, 91, 92, 93, 127, 4096,
                                              default_block_size};

// Runs the filter over `feed` into a scratch file; returns the copy.
std::string filtered(piece_feed& feed, std::size_t block_size, bool may_wait = true) {
    scratch_file output("w+b");
    EXPECT_NE(output.stream, nullptr);
    if (output.stream == nullptr)
        return "<no temporary file>";
    const filter_outcome outcome = filter_report(source_of(feed, may_wait), output.stream, {block_size});
    EXPECT_EQ(outcome.failure, stream_failure::none);
    std::rewind(output.stream);
    return rest_of(output.stream);
}

// Runs the filter over `report` with the given block size, delivered in
// pieces of at most `piece` bytes (0: as much as each read asks for).
std::string filtered(std::string_view report, std::size_t block_size, std::size_t piece = 0) {
    piece_feed feed{report};
    feed.piece_size = [piece] { return piece; };
    return filtered(feed, block_size);
}

struct filter_case {
    const char* name;
    std::string report;
    std::string expected;
};

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

const std::vector<filter_case> cases = {
    {"empty report", "", ""},
    {"no headings: copied byte for byte",
     "title\r\n 100%  %s %n \\n \\\\ \t\"q\"\r\nbare CR\rhere\nlast without line end",
     "title\r\n 100%  %s %n \\n \\\\ \t\"q\"\r\nbare CR\rhere\nlast without line end"},
    {"a whole station",
     "opening\n" + sounding + "\nunits\nS1\nS2\n" + profile + "\nP1\nP2\n" + resistivity +
         "\nR1\nR2\n",
     "opening\n" + sounding + "\nunits\n" + profile + "\nP1\nP2\n" + resistivity + "\n"},
    {"headings in lower case or with two blanks are text",
     "a\ncomponents in sounding format\nCOMPONENTS  IN PROFILE FORMAT\nAPPARENT  RESISTIVITIES\nb\n",
     "a\ncomponents in sounding format\nCOMPONENTS  IN PROFILE FORMAT\nAPPARENT  RESISTIVITIES\nb\n"},
    {"a heading anywhere in its line", "x\n== " + resistivity + " ==\ny\n",
     "x\n== " + resistivity + " ==\n"},
    {"sounding wins over profile in one line",
     "a\n" + profile + " " + sounding + "\nnext\nskipped\n",
     "a\n" + profile + " " + sounding + "\nnext\n"},
    {"profile wins over resistivity in one line",
     resistivity + "\nskipped\n" + resistivity + " " + profile + "\nkept\n",
     resistivity + "\n" + resistivity + " " + profile + "\nkept\n"},
    {"the line after a sounding heading passes unexamined",
     sounding + "\n" + profile + "\nskipped\n" + sounding + "\n" + sounding + "\nskipped too\n",
     sounding + "\n" + profile + "\n" + sounding + "\n"},
    {"sounding heading on the last line", "a\n" + sounding + "\n", "a\n" + sounding + "\n"},
    {"sounding heading on a last line without line end", "a\n" + sounding,
     "a\n" + sounding},
    {"sounding heading met while suppressing is itself skipped",
     resistivity + "\n" + sounding + "\nunits\ndata\n", resistivity + "\nunits\n"},
    {"profile heading while copying is written once", "a\n" + profile + "\nb\n",
     "a\n" + profile + "\nb\n"},
    {"resistivity heading while suppressing writes nothing",
     resistivity + "\nx\n" + resistivity + "\ny\n", resistivity + "\n"},
    {"long sounding heading line: the next whole line passes",
     repeat('s', 150) + sounding + repeat('t', 150) + "\nunits\ndata\n",
     repeat('s', 150) + sounding + repeat('t', 150) + "\nunits\n"},
    {"a heading across byte 127 of a long line counts",
     repeat('x', 110) + resistivity + "\nskipped\n", repeat('x', 110) + resistivity + "\n"},
    {"long lines are written and skipped whole",
     repeat('a', 300) + "\n" + resistivity + "\n" + repeat('b', 300) + "\n" + repeat('c', 200) +
         profile + "\n" + repeat('d', 300),
     repeat('a', 300) + "\n" + resistivity + "\n" + repeat('c', 200) + profile + "\n" +
         repeat('d', 300)},
    {"NUL bytes are ordinary bytes",
     std::string("a\0b\n", 4) + std::string("\0", 1) + resistivity + std::string("\0\n", 2) + "c\n",
     std::string("a\0b\n", 4) + std::string("\0", 1) + resistivity + std::string("\0\n", 2)},
    {"a NUL inside a heading breaks it",
     std::string("COMPONENTS IN\0SOUNDING FORMAT\nkept\n", 35),
     std::string("COMPONENTS IN\0SOUNDING FORMAT\nkept\n", 35)},
    {"CR LF line ends pass unchanged",
     "a\r\n" + resistivity + "\r\nb\r\n" + profile + "\r\nc\r\n",
     "a\r\n" + resistivity + "\r\n" + profile + "\r\nc\r\n"},
    {"headings cut short are text",
     "COMPONENTS IN SOUNDING FORMA\nAPPARENT RESISTIVITIE\nCOMPONENTS IN PROFILE\n",
     "COMPONENTS IN SOUNDING FORMA\nAPPARENT RESISTIVITIE\nCOMPONENTS IN PROFILE\n"},
};

// The tests of this fixture run once with each version of the heading search
// that the processor runs: SectionFilterWithSearch/TEST/portable, .../avx2.
class SectionFilterWithSearch : public with_each_search {};
INSTANTIATE_TEST_SUITE_P(, SectionFilterWithSearch, ::testing::ValuesIn(available_versions()),
                         name_of_version);

TEST_P(SectionFilterWithSearch, EdgeCasesWithEveryBlockSize) {
    for (const filter_case& c : cases) {
        ASSERT_EQ(reference_filter(c.report), c.expected) << "model disagrees: " << c.name;
        for (std::size_t block : block_sizes)
            for (std::size_t piece : {0, 1, 2, 5})
                EXPECT_EQ(filtered(c.report, block, piece), c.expected)
                    << c.name << ", block " << block << ", pieces of " << piece;
    }
}

// Lines that end exactly on the last byte of a block, each heading and the
// line after a sounding heading among them, while copying and while
// suppressing.  Every line is as long as the block the reads fill: the
// block size itself, or, for the smallest sizes, the block the first line
// grows it to.  The lines are padded with near misses, so that the coarse
// search tests every window in full.  A search that reads one byte past the
// block gives the same copy, so only the sanitizer build shows that mistake;
// every other build checks the copy.
TEST(SectionFilter, LinesEndingOnTheLastByteOfABlock) {
    const std::string near_misses = "COMPONENTS IN SOUNDING FORXAT APPARENT RESISTIVITXES ";
    const std::vector<std::vector<std::string>> reports = {
        {"text", "text", "text"},
        {"opening", resistivity, "left out", profile, "kept", sounding, "passes", "left out",
         resistivity, sounding, "passes too", "left out"},
    };
    for (const std::size_t block : block_sizes) {
        // The block doubles until one line fills it; a heading and a few
        // bytes before it must fit in the line.
        std::size_t line_size = std::max<std::size_t>(block, 1);
        while (line_size < 64)
            line_size *= 2;
        for (const std::vector<std::string>& texts : reports) {
            // Each text ends its line, where the search runs out of room.
            std::string report;
            for (const std::string& text : texts) {
                const std::size_t pad = line_size - 1 - text.size();
                for (std::size_t i = 0; i < pad; ++i)
                    report += near_misses[i % near_misses.size()];
                report += text + "\n";
            }
            ASSERT_EQ(filtered(report, block), reference_filter(report))
                << "block " << block << ", lines of " << line_size << ", starting " << texts[0];
        }
    }
}

// Random reports built from headings, near misses, line ends, NULs and long
// runs, filtered with random block sizes and delivered in random pieces with
// reads now and then interrupted, must match the model exactly.
TEST_P(SectionFilterWithSearch, AgreesWithLineModelOnRandomReports) {
    const std::vector<std::string> pieces = {
        sounding, profile, resistivity, "COMPONENTS IN TIME DOMAIN", "APPARENT CONDUCTIVITY",
        "COMPONENTS IN SOUNDING FORMA", "OMPONENTS IN PROFILE FORMAT", "APPARENT  RESISTIVITIES",
        // The coarse search's three bytes in place, the heading still broken.
        "COMPONENTS IN SOUNDING FORXAT", "CXMPONENTS IN PROFILE FORMAT", "APPARENT RESISTIVITXES",
        "\n", "\n", "\n", "\r\n", "\r", std::string(1, '\0'), "x", "C", "A", "S", " ",
        "12.5 -3.25e+01", repeat('-', 131), repeat('q', 400)};
    std::mt19937 random(20261213);
    for (int round = 0; round < 3000; ++round) {
        std::string report;
        const int count = std::uniform_int_distribution<int>(0, 40)(random);
        for (int i = 0; i < count; ++i)
            report += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
        const std::size_t block = std::uniform_int_distribution<std::size_t>(1, 300)(random);
        // Pieces from one byte up, or whatever each read asks for.
        const std::size_t longest_piece = std::uniform_int_distribution<std::size_t>(0, 2 * block)(random);
        piece_feed feed{report};
        feed.piece_size = [&random, longest_piece] {
            return longest_piece == 0
                       ? 0
                       : std::uniform_int_distribution<std::size_t>(1, longest_piece)(random);
        };
        feed.interrupt_every = std::uniform_int_distribution<unsigned>(0, 4)(random);
        ASSERT_EQ(filtered(feed, block), reference_filter(report))
            << "round " << round << ", block " << block << ", pieces up to " << longest_piece
            << ", interrupt every " << feed.interrupt_every;
    }
}

// Each heading at every offset from a block's start across three search
// windows, and near the block's end, where the search runs out of room for a
// whole window.
TEST_P(SectionFilterWithSearch, FindsHeadingsAtEveryOffset) {
    for (const std::string& heading : {sounding, profile, resistivity}) {
        for (std::size_t offset = 0; offset < 200; ++offset) {
            const std::string report = "kept\n" + std::string(offset, '.') + heading +
                                       "\nnext\n" + resistivity + "\nleft out\n";
            for (std::size_t block : {std::size_t{256}, default_block_size})
                ASSERT_EQ(filtered(report, block), reference_filter(report))
                    << heading << " at offset " << offset << ", block " << block;
        }
    }
}

// A read that fails ends the pass as the end of the input would, with the
// failure reported: what arrived before it, an unfinished last line
// included, is filtered and written.
TEST(SectionFilter, ReportsAFailedReadAfterWritingWhatCameBefore) {
    const std::string report =
        "opening\n" + sounding + "\nunits\nrow 1\n" + profile + "\nprofile row\n";
    for (const std::size_t fail_at : {std::size_t{0}, std::size_t{3}, std::size_t{8},
                                      report.find("units"), report.find("profile row") + 4,
                                      report.size()}) {
        for (std::size_t piece : {0, 1, 4}) {
            piece_feed feed{report};
            feed.piece_size = [piece] { return piece; };
            feed.fail_at = fail_at;
            feed.failure = EIO;
            scratch_file output("w+b");
            ASSERT_NE(output.stream, nullptr);
            const filter_outcome outcome = filter_report(source_of(feed), output.stream, {16});
            EXPECT_EQ(outcome.failure, stream_failure::reading) << "fail at " << fail_at;
            EXPECT_EQ(outcome.error, EIO) << "fail at " << fail_at;
            std::rewind(output.stream);
            EXPECT_EQ(rest_of(output.stream), reference_filter(report.substr(0, fail_at)))
                << "fail at " << fail_at << ", pieces of " << piece;
        }
    }
}

}  // namespace
