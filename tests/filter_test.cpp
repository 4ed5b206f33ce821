// The section filter on in-memory reports, fed in pieces of many lengths
// with many block sizes, so that every line, heading, piece and block
// boundary is crossed: in 8-bit text and in UTF-16 of both byte orders, as
// read and by Windows' rules, with each table of vector code, each pass
// telling that it used the table it was given.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "piece_feed.hpp"
#include "reference_model.hpp"
#include "report_forms.hpp"
#include "section_filter.hpp"
#include "kernel_tables.hpp"
#include "test_text.hpp"
#include "utf16_bytes.hpp"

namespace {


// Besides the small sizes, 91 to 93 put a block's end on either side of the
// last position the coarse search of one 64-byte window reads.  A size of 0
// is documented to be taken as 1.
const std::vector<std::size_t> block_sizes = {0, 1, 2, 3, 7, 64, 91, 92, 93, 127, 4096,
                                              default_block_size};

// Runs the filter over `feed`, through a table that counts the calls made
// of the one the options name; returns the copy.  A pass over a report that
// has bytes must have used that table.
std::string filtered(piece_feed& feed, const filter_options& options) {
    filter_options counted = options;
    counted.kernels = counting(options.kernels);
    std::string copy;
    const filter_outcome outcome = filter_report(source_of(feed), sink_into(copy), counted);
    EXPECT_EQ(outcome.failure, stream_failure::none);
    if (!feed.report.empty()) {
        EXPECT_GT(counted_calls.total(), 0u) << "the pass did not use the table it was given";
    }
    return copy;
}

// Runs the filter over `report` with the given options, delivered in pieces
// of at most `piece` bytes (0: as much as each read asks for).
std::string filtered(std::string_view report, const filter_options& options,
                     std::size_t piece = 0) {
    piece_feed feed{report};
    feed.piece_size = [piece] { return piece; };
    return filtered(feed, options);
}

struct filter_case {
    const char* name;
    std::string report;
    std::string expected;
};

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

// The tests of this fixture run once with each table of vector code that
// the processor runs: SectionFilter/TEST/portable, .../avx2.
class SectionFilter : public with_each_table {};
INSTANTIATE_TEST_SUITE_P(, SectionFilter, ::testing::ValuesIn(available_tables()),
                         name_of_table);

TEST_P(SectionFilter, EdgeCasesWithEveryBlockSizeInEveryForm) {
    for (const filter_case& c : cases) {
        ASSERT_EQ(reference_filter(c.report), c.expected) << "model disagrees: " << c.name;
        for (const report_form& form : forms) {
            const std::string report = in_form(c.report, form);
            const std::string expected = reference_copy(report, form.rules == text_rules::windows);
            if (!form.utf16 && form.rules == text_rules::as_read) {
                ASSERT_EQ(expected, c.expected) << c.name;
            }
            for (std::size_t block : block_sizes)
                for (std::size_t piece : {0, 1, 2, 5})
                    EXPECT_EQ(filtered(report, {block, form.rules, GetParam()}, piece), expected)
                        << c.name << ", " << form.name << ", block " << block << ", pieces of "
                        << piece;
        }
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
TEST_P(SectionFilter, LinesEndingOnTheLastByteOfABlock) {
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
            ASSERT_EQ(filtered(report, {block, text_rules::as_read, GetParam()}),
                      reference_filter(report))
                << "block " << block << ", lines of " << line_size << ", starting " << texts[0];
        }
    }
}

// Random reports built from headings, near misses, line ends, NULs and long
// runs, in a random form, filtered with random block sizes and delivered in
// random pieces with reads now and then interrupted, must match the model
// exactly.
TEST_P(SectionFilter, AgreesWithLineModelOnRandomReports) {
    const std::vector<std::string> pieces = {
        sounding, profile, resistivity, "COMPONENTS IN TIME DOMAIN", "APPARENT CONDUCTIVITY",
        "COMPONENTS IN SOUNDING FORMA", "OMPONENTS IN PROFILE FORMAT", "APPARENT  RESISTIVITIES",
        // The coarse search's three bytes in place, the heading still broken.
        "COMPONENTS IN SOUNDING FORXAT", "CXMPONENTS IN PROFILE FORMAT", "APPARENT RESISTIVITXES",
        "\n", "\n", "\n", "\r\n", "\r", std::string(1, '\0'), "x", "C", "A", "S", " ",
        "12.5 -3.25e+01", repeat('-', 131), repeat('q', 400)};
    random_picker pick(20261213);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (std::size_t count = pick(0, 40); count != 0; --count)
            text += pieces[pick(0, pieces.size() - 1)];
        const report_form& form = forms[pick(0, forms.size() - 1)];
        const std::string report = in_form(text, form);
        const std::size_t block = pick(1, 300);
        // Pieces from one byte up, or whatever each read asks for.
        const std::size_t longest_piece = pick(0, 2 * block);
        piece_feed feed{report};
        feed.piece_size = [&pick, longest_piece] {
            return longest_piece == 0 ? 0 : pick(1, longest_piece);
        };
        feed.interrupt_every = static_cast<unsigned>(pick(0, 4));
        ASSERT_EQ(filtered(feed, {block, form.rules, GetParam()}),
                  reference_copy(report, form.rules == text_rules::windows))
            << "round " << round << ", " << form.name << ", block " << block
            << ", pieces up to " << longest_piece << ", interrupt every " << feed.interrupt_every;
    }
}

// Each heading at every offset from a block's start across three search
// windows, and near the block's end, where the search runs out of room for a
// whole window.
TEST_P(SectionFilter, FindsHeadingsAtEveryOffset) {
    for (const std::string& heading : {sounding, profile, resistivity}) {
        for (std::size_t offset = 0; offset < 200; ++offset) {
            const std::string report = "kept\n" + std::string(offset, '.') + heading +
                                       "\nnext\n" + resistivity + "\nleft out\n";
            for (std::size_t block : {std::size_t{256}, default_block_size})
                ASSERT_EQ(filtered(report, {block, text_rules::as_read, GetParam()}),
                          reference_filter(report))
                    << heading << " at offset " << offset << ", block " << block;
        }
    }
}

// A read that fails ends the pass as the end of the input would, with the
// failure reported: what arrived before it, an unfinished last line
// included, is filtered and written.  In UTF-16 too, where the failure may
// come between the two bytes of a unit.
TEST(SectionFilterFailure, ReportsAFailedReadAfterWritingWhatCameBefore) {
    const std::string text =
        "opening\n" + sounding + "\nunits\nrow 1\n" + profile + "\nprofile row\n";
    for (const report_form& form : forms) {
        const std::string report = in_form(text, form);
        for (std::size_t fail_at = 0; fail_at <= report.size(); fail_at += form.utf16 ? 3 : 1) {
            for (std::size_t piece : {0, 1, 4}) {
                piece_feed feed{report};
                feed.piece_size = [piece] { return piece; };
                feed.fail_at = fail_at;
                feed.failure = EIO;
                std::string copy;
                const filter_outcome outcome =
                    filter_report(source_of(feed), sink_into(copy), {16, form.rules});
                EXPECT_EQ(outcome.failure, stream_failure::reading) << "fail at " << fail_at;
                EXPECT_EQ(outcome.error, EIO) << "fail at " << fail_at;
                // Fewer than two bytes before the failure: 8-bit text.
                const std::string arrived = report.substr(0, fail_at);
                EXPECT_EQ(copy, reference_copy(arrived, form.rules == text_rules::windows))
                    << form.name << ", fail at " << fail_at << ", pieces of " << piece;
            }
        }
    }
}

// The first two bytes decide the encoding, whether they come in one read
// or two; nothing is guessed without a mark.
TEST_P(SectionFilter, TheFirstTwoBytesTellTheEncoding) {
    const std::string text = "a\n" + resistivity + "\nleft out\n";
    const std::string utf8_mark = "\xEF\xBB\xBF";
    const struct {
        const char* name;
        std::string report;
        std::string expected;
    } table[] = {
        {"FF FE: little-endian", in_utf16(text, false),
         in_utf16("a\n" + resistivity + "\n", false)},
        {"FE FF: big-endian", in_utf16(text, true), in_utf16("a\n" + resistivity + "\n", true)},
        {"a UTF-8 mark: 8-bit text", utf8_mark + text, utf8_mark + "a\n" + resistivity + "\n"},
        {"no mark, zero bytes between: 8-bit text, unfiltered",
         in_utf16(text, false).substr(2), in_utf16(text, false).substr(2)},
        {"FF FE alone", "\xFF\xFE", "\xFF\xFE"},
        {"FF alone", "\xFF", "\xFF"},
        {"FE FE: 8-bit text", "\xFE\xFE" + text, "\xFE\xFE" "a\n" + resistivity + "\n"},
        {"the mark, then an odd byte", "\xFF\xFE" "a", "\xFF\xFE" "a"},
    };
    for (const auto& row : table)
        for (std::size_t piece : {0, 1, 3})
            for (std::size_t block : {1, 2, 3, 64})
                EXPECT_EQ(filtered(row.report, {block, text_rules::as_read, GetParam()}, piece),
                          row.expected)
                    << row.name << ", block " << block << ", pieces of " << piece;
}

// Random reports in UTF-16, both byte orders, both rules, built of units
// whose bytes look like line ends, CRs or 0x1A in the other order, lone
// surrogates, headings with a letter swapped for one above U+00FF, and
// sometimes an odd last byte, filtered with odd block sizes so that units
// split across reads: the copy is the model's, unit for unit.
TEST_P(SectionFilter, AgreesWithTheUnitModelOnRandomUtf16Reports) {
    const std::vector<std::u16string> pieces = {
        u"COMPONENTS IN SOUNDING FORMAT", u"COMPONENTS IN PROFILE FORMAT",
        u"APPARENT RESISTIVITIES", u"COMPONENTS IN SOUNDING FORM\u0100T",
        u"COMPONENTS IN PROFILE FORMA\u0154", u"\u0141PPARENT RESISTIVITIES",
        u"\n", u"\n", u"\r\n", u"\r", u"\u0A0D", u"\u0D0A", u"\u0A00", u"\u1A00", u"\u010A",
        u"\u011A", u"\u0D00", u"\u000D\u0A00", u"\x1A", std::u16string(1, 0xD800),
        std::u16string(1, 0xDFFF), u"\U0001F600", u"\uFEFF", u"\u00C9t\u00E9", u"x", u"12.5",
        std::u16string(150, u'q')};
    random_picker pick(20261214);
    for (int round = 0; round < 3000; ++round) {
        std::u16string units;
        for (std::size_t i = pick(0, 40); i != 0; --i)
            units += pieces[pick(0, pieces.size() - 1)];
        const bool big_endian = pick(0, 1) == 1;
        std::string report = (big_endian ? "\xFE\xFF" : "\xFF\xFE") + utf16_bytes(units, big_endian);
        if (pick(0, 4) == 0)
            report += '\x0A';  // an odd last byte
        const bool windows = pick(0, 1) == 1;
        const std::size_t block = 2 * pick(0, 150) + 1;
        const std::size_t longest_piece = pick(0, 9);
        piece_feed feed{report};
        feed.piece_size = [&] { return longest_piece == 0 ? 0 : pick(1, longest_piece); };
        feed.interrupt_every = static_cast<unsigned>(pick(0, 4));
        ASSERT_EQ(filtered(feed, {block, windows ? text_rules::windows : text_rules::as_read,
                                  GetParam()}),
                  reference_copy(report, windows))
            << "round " << round << (big_endian ? ", big-endian" : ", little-endian")
            << (windows ? ", Windows" : ", as read") << ", block " << block << ", pieces up to "
            << longest_piece;
    }
}

// Units whose bytes are a line-feed, a CR or 0x1A are ordinary units: by
// Windows' rules nothing is cut or gains a CR but the U+000A units.
TEST_P(SectionFilter, LookAlikeUnitsPassUnchanged) {
    const std::u16string line = u"\u0A0D\u0D0A\u0A00\u1A00\u010A\u011A\u0D00";
    for (const bool big_endian : {false, true}) {
        const std::string mark = big_endian ? "\xFE\xFF" : "\xFF\xFE";
        const std::string report =
            mark + utf16_bytes(line + u"\n" + line + u"\r\n" + line, big_endian);
        const std::string expected =
            mark + utf16_bytes(line + u"\r\n" + line + u"\r\n" + line, big_endian);
        for (std::size_t block : {1, 3, 64})
            EXPECT_EQ(filtered(report, {block, text_rules::windows, GetParam()}), expected)
                << (big_endian ? "big-endian" : "little-endian") << ", block " << block;
    }
}

// Each kernel of a pass comes from the table its options carry: a pass that
// used another table for any of them, the best one say, would leave a count
// of the counting table at zero.
TEST_P(SectionFilter, EveryKernelComesFromTheTableGiven) {
    const std::string text = "opening\n" + sounding + "\nunits\nrow\n" + profile + "\nP1\n" +
                             resistivity + "\nR1\n";
    for (const report_form& form : forms) {
        const std::string report = in_form(text, form);
        for (std::size_t block : {std::size_t{8}, default_block_size}) {
            EXPECT_EQ(filtered(report, {block, form.rules, GetParam()}),
                      reference_copy(report, form.rules == text_rules::windows));
            const kernel_calls& calls = counted_calls;
            const std::string where = std::string(form.name) + ", block " + std::to_string(block);
            EXPECT_GT(calls.find_heading, 0u) << where;
            EXPECT_GT(calls.find_byte, 0u) << where << ": line ends, and 0x1A by Windows' rules";
            EXPECT_EQ(calls.narrow_units > 0, form.utf16) << where;
            const bool windows = form.rules == text_rules::windows;
            EXPECT_EQ(calls.expand_line_ends > 0, windows && !form.utf16) << where;
            EXPECT_EQ(calls.expand_unit_line_ends > 0, windows && form.utf16) << where;
        }
    }
}

// The tables this processor runs, printed for the record in one line that
// CI reads under emulated processors; a pass uses the best unless its
// options name another.  Every x86-64 runs SSE2, and every 64-bit ARM NEON.
TEST(VectorVersions, APassUsesTheBestByDefault) {
    std::string available;
    for (const vector_kernels* table : available_tables())
        available += std::string(" ") + table->name;
    std::printf("vector versions: %s chosen; available here:%s\n", filter_options{}.kernels->name,
                available.c_str());
    EXPECT_EQ(filter_options{}.kernels, &best_kernels());
    EXPECT_EQ(available_tables().back(), &best_kernels());
    EXPECT_EQ(available_tables().front(), kernels_named("portable"));
    for (const vector_kernels* table : available_tables())
        EXPECT_EQ(kernels_named(table->name), table);
    EXPECT_EQ(kernels_named("counting"), nullptr);
#if defined(__x86_64__)
    EXPECT_NE(kernels_named("sse2"), nullptr);
#endif
#if defined(__aarch64__)
    EXPECT_EQ(&best_kernels(), kernels_named("neon"));
#endif
}

// AVX-512 code runs only where the processor has F, BW and VL and the
// system saves every register they use: each row takes one of them away
// from a processor and system that have them all.
TEST(VectorVersions, Avx512OnlyWithTheInstructionsAndTheSavedRegisters) {
    constexpr std::uint32_t osxsave = 1u << 27;
    constexpr std::uint32_t f = 1u << 16, bw = 1u << 30, vl = 1u << 31;
    constexpr std::uint64_t sse = 1 << 1, avx = 1 << 2, opmask = 1 << 5, zmm_upper = 1 << 6,
                            zmm_high = 1 << 7, all_state = 0b11 | avx | opmask | zmm_upper | zmm_high;
    struct facts_case {
        const char* name;
        x86_facts facts;
        bool runs;
    };
    const facts_case cases[] = {
        {"all of them", {osxsave, f | bw | vl, all_state}, true},
        {"and more state saved (AMX, ...)", {osxsave, f | bw | vl, all_state | 0x60000}, true},
        {"no OSXSAVE", {0, f | bw | vl, all_state}, false},
        {"no AVX-512 F", {osxsave, bw | vl, all_state}, false},
        {"no BW", {osxsave, f | vl, all_state}, false},
        {"no VL", {osxsave, f | bw, all_state}, false},
        {"SSE state not saved", {osxsave, f | bw | vl, all_state & ~sse}, false},
        {"AVX state not saved", {osxsave, f | bw | vl, all_state & ~avx}, false},
        {"opmask state not saved", {osxsave, f | bw | vl, all_state & ~opmask}, false},
        {"upper halves of ZMM0-15 not saved", {osxsave, f | bw | vl, all_state & ~zmm_upper}, false},
        {"ZMM16-31 not saved", {osxsave, f | bw | vl, all_state & ~zmm_high}, false},
        {"AVX2 only", {osxsave, 1u << 5, sse | avx}, false},
    };
    for (const facts_case& c : cases)
        EXPECT_EQ(runs_avx512(c.facts), c.runs) << c.name;
}

// Whether the AVX-512 table is tested here: on a processor that runs it,
// every test run with each table (every room, guard pages, the counting
// table) runs with it too, and a pass chooses it; elsewhere this test says
// so in the output (CI fails a run that says so where /proc/cpuinfo names
// AVX-512 F, BW and VL).  It says so rather than skipping: the 32-bit
// Windows test program ends in a crash at a skipped test under wine32 on
// qemu.  The 32-bit build holds no AVX-512 table at all (instruction_sets.hpp).
TEST(VectorVersions, Avx512IsTestedWhereTheProcessorRunsIt) {
#if defined(__i386__)
    EXPECT_EQ(kernels_named("avx512"), nullptr);
    std::printf("the 32-bit build holds no avx512 table: AVX2 is its widest\n");
#elif defined(__x86_64__)
    if (kernels_named("avx512") == nullptr) {
        std::printf("this processor or its system does not run AVX-512 (F, BW, VL): "
                    "the avx512 table is not tested here\n");
        return;
    }
    EXPECT_EQ(&best_kernels(), kernels_named("avx512"));
    EXPECT_NE(kernels_named("avx2"), nullptr);
#else
    std::printf("no AVX-512 on this kind of processor\n");
#endif
}

}  // namespace
