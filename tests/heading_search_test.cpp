// The heading search by itself, each table that this processor runs on the
// same cases, against a plain search: headings at every offset of a vector
// and of a window, near misses at every byte, and ranges that end before,
// inside and just after a heading.  Each range is searched in a heap block of
// exactly its size and the kernels' slack, the slack holding a heading's
// start and line ends (padded_text.hpp): a read past the slack stops the
// sanitized build, and a heading that runs into the slack is no heading.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "headings.hpp"
#include "kernel_tables.hpp"
#include "padded_text.hpp"
#include "test_text.hpp"

namespace {

const std::vector<std::string> headings = {sounding, profile, resistivity};

// Filler without a heading: dots, and capitals that pass the coarse tests'
// first letters everywhere.
const std::vector<std::string> fillers = {
    std::string(600, '.'),
    [] {
        std::string text;
        while (text.size() < 600)
            text += "CAPITAL CASING APPARENT CONDUCTIVITY COMPONENTS IN TIME DOMAIN\n";
        return text;
    }()};

// The offsets tried: every one across two of the widest windows (their
// positions and the longest heading's last byte read past them), and so
// past every narrower vector several times over.
constexpr std::size_t offsets = 2 * (widest_step + sounding_heading.size() - 1) + 8;

// Where the first heading in `text` starts, or its size: the plain way.
std::size_t first_heading_plainly(std::string_view text) {
    std::size_t first = text.size();
    for (const std::string& heading : headings)
        first = std::min(first, std::min(text.find(heading), text.size()));
    return first;
}

// Where the table `search` finds the first heading in `text`, as an offset
// into it, or its size.  The text is copied into a padded block first.
std::size_t search_offset(const vector_kernels* search, std::string_view text) {
    const std::unique_ptr<char[]> block = padded_copy(text);
    const char* found = search->find_heading(block.get(), block.get() + text.size());
    return static_cast<std::size_t>(found - block.get());
}

// `heading` with the byte at `at` changed: a capital to lower case, a blank
// to a NUL.
std::string near_miss(const std::string& heading, std::size_t at) {
    std::string missed = heading;
    missed[at] = static_cast<char>(missed[at] ^ 0x20);
    return missed;
}

class HeadingSearch : public with_each_table {};
INSTANTIATE_TEST_SUITE_P(, HeadingSearch, ::testing::ValuesIn(available_tables()),
                         name_of_table);

// Each heading at every offset, with text after it of every length from none
// to more than a vector, so that the range ends at every place past it.
TEST_P(HeadingSearch, FindsEachHeadingAtEveryOffset) {
    for (const std::string& filler : fillers)
        for (const std::string& heading : headings)
            for (std::size_t offset = 0; offset < offsets; ++offset)
                for (std::size_t after = 0; after < 40; ++after) {
                    const std::string text =
                        filler.substr(0, offset) + heading + filler.substr(offset, after);
                    ASSERT_EQ(search_offset(GetParam(), text), offset)
                        << heading << " at " << offset << ", " << after << " bytes after it";
                }
}

// A heading with any one byte changed is no heading, wherever it stands; the
// real heading after it is still found.
TEST_P(HeadingSearch, NearMissesAtEveryByteAreNotHeadings) {
    for (const std::string& filler : fillers)
        for (const std::string& heading : headings)
            for (std::size_t at = 0; at < heading.size(); ++at)
                for (std::size_t offset = 0; offset < offsets; ++offset) {
                    const std::string missed =
                        filler.substr(0, offset) + near_miss(heading, at) + filler.substr(0, 40);
                    ASSERT_EQ(search_offset(GetParam(), missed), missed.size())
                        << heading << " changed at byte " << at << ", at offset " << offset;
                    const std::string then_found = missed + heading;
                    ASSERT_EQ(search_offset(GetParam(), then_found), missed.size())
                        << heading << " changed at byte " << at << ", at offset " << offset
                        << ", the heading after it";
                }
}

// A range that ends before a heading, or inside it, holds none; one that ends
// just after it holds it.
TEST_P(HeadingSearch, RangeEndsBeforeInsideAndJustAfterAHeading) {
    for (const std::string& filler : fillers)
        for (const std::string& heading : headings)
            for (std::size_t offset = 0; offset < offsets; ++offset) {
                const std::string text = filler.substr(0, offset) + heading;
                for (std::size_t end = offset; end <= text.size(); ++end) {
                    const std::size_t expected = end == text.size() ? offset : end;
                    ASSERT_EQ(search_offset(GetParam(), std::string_view(text).substr(0, end)),
                              expected)
                        << heading << " at " << offset << ", range ending " << end - offset
                        << " bytes into it";
                }
            }
}

// Of two headings in a range, the first is found, whichever they are.
TEST_P(HeadingSearch, FindsTheFirstOfTwo) {
    for (const std::string& first : headings)
        for (const std::string& second : headings)
            for (std::size_t offset = 0; offset < 70; ++offset)
                for (std::size_t gap = 0; gap < 40; ++gap) {
                    const std::string text = std::string(offset, 'C') + first +
                                             std::string(gap, 'A') + second + "\n";
                    ASSERT_EQ(search_offset(GetParam(), text), offset)
                        << first << " at " << offset << ", then " << second << " after " << gap;
                }
}

// Random text built from headings, near misses, capitals and line ends,
// searched whole and from random starts, agrees with the plain search.
TEST_P(HeadingSearch, AgreesWithAPlainSearchOnRandomText) {
    const std::vector<std::string> pieces = {
        sounding, profile, resistivity, "COMPONENTS IN SOUNDING FORMA",
        "OMPONENTS IN PROFILE FORMAT", "APPARENT  RESISTIVITIES", "COMPONENTS IN SOUNDING FORXAT",
        "CXMPONENTS IN PROFILE FORMAT", "APPARENT RESISTIVITXES", "APPARENT RESISTIVITY S",
        "CONDUCTIVITY APPARENT RESIST", "\n", "\r\n", std::string(1, '\0'), "C", "A", "S", "T",
        " ", "12.5 -3.25e+01", std::string(70, '-')};
    random_picker pick(20261214);
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        for (std::size_t count = pick(0, 30); count != 0; --count)
            text += pieces[pick(0, pieces.size() - 1)];
        const std::size_t start = pick(0, text.size());
        const std::string_view range = std::string_view(text).substr(start);
        ASSERT_EQ(search_offset(GetParam(), range), first_heading_plainly(range))
            << "round " << round << ": \"" << range << "\"";
    }
}

}  // namespace
