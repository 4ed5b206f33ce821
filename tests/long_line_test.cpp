// Long lines stay linear.  A line of many mebibytes reaches the filter in
// many reads and leaves it, in CR LF, through a buffer far smaller than
// itself; any scan that each read or each buffer's worth repeated over the
// whole line so far would make its cost the square of its length.  No timer
// can tell that reliably, so the tests put the bytes that a scan must not
// look at behind unreadable pages (guard_page.hpp): a scan that goes too far
// stops the test program with a segmentation fault (an access violation on
// Windows), which fails the test.  The kernels' padded contract
// (vector_kernels.hpp) lets a call read one step past what it takes; the
// guard stands exactly there.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "guard_page.hpp"
#include "kernel_tables.hpp"
#include "padded_text.hpp"
#include "piece_feed.hpp"
#include "reference_model.hpp"
#include "report_forms.hpp"
#include "section_filter.hpp"
#include "text_encoding.hpp"
#include "utf16_bytes.hpp"

namespace {

struct long_line_text {
    const char* name;
    std::string pattern;  // repeated to the length wanted
};

// Texts with no line-feed, where nothing but the room can stop the search for
// one, and one where line-feeds without a CR make the output outgrow the text.
const std::vector<long_line_text> long_line_texts = {
    {"letters", "survey"},
    {"crs_without_line_feeds", "COMPONENTS IN PROFILE FORMA\r\r7.5 "},
    {"short_lines", "ab\nc\r\n"},
};

class ExpansionOfALongLine : public with_each_table {};
INSTANTIATE_TEST_SUITE_P(, ExpansionOfALongLine, ::testing::ValuesIn(available_tables()),
                         name_of_table);

// One call of the expansion looks at no more of the text than its room and
// one vector step past it.  The filter expands a long line through its
// buffer one buffer's worth at a time, so a call that searched the rest of
// the line for its next line-feed would read the whole line again for every
// buffer's worth.  Here the text goes on, far past that bound, into
// unreadable pages: a text of a line longer than memory, as far as the call
// can tell.  The call must also take exactly what fits.  Its output has the
// kernels' slack after the room, and no more.
TEST_P(ExpansionOfALongLine, LooksNoFurtherThanItsRoomAndOneStep) {
    const vector_kernels* table = GetParam();
    const std::size_t guarded_size = std::size_t{1} << 20;
    for (const std::size_t room : {0, 1, 2, 15, 16, 17, 31, 32, 33, 63, 64, 65, 66, 127, 128, 129,
                                   130, 200, 4095, 4096, 4097, 65536 + 65}) {
        const std::size_t readable = room + widest_step;
        guarded_block block(readable, guarded_size);
        ASSERT_TRUE(block.ready()) << "no guarded memory to be had";
        const std::string_view text(block.usable(), readable + guarded_size);
        const std::unique_ptr<char[]> out = padded_room(room);
        for (const long_line_text& kind : long_line_texts) {
            fill_with(block.usable(), readable, kind.pattern);
            for (const bool after_cr : {false, true}) {
                const expected_take expected = expected_call(text, after_cr, room, 1);
                const expansion done = table->expand_line_ends(text, after_cr, out.get(), room);
                const std::string where = std::string(kind.name) + ", room " +
                                          std::to_string(room) + (after_cr ? ", after a CR" : "");
                EXPECT_EQ(done.taken, expected.taken) << where;
                ASSERT_EQ(done.put, expected.put) << where;
                EXPECT_EQ(std::string(out.get(), done.put),
                          expected_expansion(text.substr(0, done.taken), after_cr))
                    << where;
            }
        }
    }
}

// The same for UTF-16 units: one call looks at no more of the narrowed units
// than half its room and a step's 32, nor of the bytes than its room and a
// step's 64, and takes exactly what fits, a CR unit going out before every
// line-feed unit without one.
TEST_P(ExpansionOfALongLine, UnitsLookNoFurtherThanTheRoomAndOneStep) {
    const vector_kernels* table = GetParam();
    const std::size_t guarded_size = std::size_t{1} << 20;
    const std::vector<std::u16string> patterns = {u"survey \u0A0D\u1A00", u"ab\nc\r\n",
                                                  u"\r\r7.5 \u0D0A"};
    for (const std::size_t room : {0, 1, 2, 3, 4, 5, 63, 64, 65, 66, 67, 68, 130, 131, 132, 4096,
                                   65536 + 65}) {
        const std::size_t readable_units = room / 2 + widest_step / 2;
        const std::size_t readable_bytes = room + widest_step;
        guarded_block units_block(readable_units, guarded_size);
        guarded_block bytes_block(readable_bytes, 2 * guarded_size);
        ASSERT_TRUE(units_block.ready() && bytes_block.ready()) << "no guarded memory to be had";
        const std::size_t count = readable_units + guarded_size;
        const std::string_view units(units_block.usable(), count);
        const std::string_view bytes(bytes_block.usable(), 2 * count);
        const std::unique_ptr<char[]> out = padded_room(room);
        for (const std::u16string& pattern : patterns) {
            for (std::size_t i = 0; i != readable_units; ++i)
                units_block.usable()[i] = static_cast<char>(narrowed_unit(pattern[i % pattern.size()]));
            fill_with(bytes_block.usable(), readable_bytes, utf16_bytes(pattern, false));
            // As many units as the room takes, by the rules.
            std::string expected;
            std::size_t taken = 0;
            for (; taken != count; ++taken) {
                const char16_t unit = pattern[taken % pattern.size()];
                const bool bare = unit == u'\n' &&
                                  (taken == 0 || pattern[(taken - 1) % pattern.size()] != u'\r');
                if (room - expected.size() < (bare ? 4u : 2u))
                    break;
                if (bare)
                    expected += std::string("\r\0", 2);
                expected += bytes.substr(2 * taken, 2);
            }
            const expansion done = table->expand_unit_line_ends(
                units, bytes, text_encoding::utf16_little_endian, false, out.get(), room);
            const std::string where = "room " + std::to_string(room);
            EXPECT_EQ(done.taken, taken) << where;
            ASSERT_EQ(done.put, expected.size()) << where;
            EXPECT_EQ(std::string(out.get(), done.put), expected) << where;
        }
    }
}

// The padded contract itself: every kernel reads no further than the slack
// after its range.  Each range ends exactly vector_slack bytes before
// unreadable pages, its slack full of line-feeds and heading letters, at
// every length from none to past two of the widest steps: a kernel that read
// one byte further would fault.
class PaddedContract : public with_each_table {};
INSTANTIATE_TEST_SUITE_P(, PaddedContract, ::testing::ValuesIn(available_tables()),
                         name_of_table);

TEST_P(PaddedContract, EveryKernelReadsNoFurtherThanTheSlack) {
    const vector_kernels* table = GetParam();
    for (std::size_t size = 0; size <= 2 * widest_step + 9; ++size) {
        guarded_block block(2 * size + vector_slack, page_size());
        ASSERT_TRUE(block.ready()) << "no guarded memory to be had";
        // The range at the end of the readable part, and a range of units
        // twice its size for the narrowing.
        char* const units = block.usable() + size;
        fill_with(block.usable(), 2 * size, "COMPONENTS \n");
        fill_with(block.usable() + 2 * size, vector_slack, slack_filler);
        EXPECT_EQ(table->find_byte(units, units + size, '\x7F'), units + size) << size;
        EXPECT_EQ(table->find_heading(units, units + size), units + size) << size;
        const std::unique_ptr<char[]> out = padded_room(size);
        table->narrow_units(block.usable(), size, text_encoding::utf16_little_endian, out.get());
        table->narrow_units(block.usable(), size, text_encoding::utf16_big_endian, out.get());
    }
}

// A report whose first line is long and arrives in small pieces, as through a
// pipe, delivered into the filter's own buffer.  Before each read that brings
// no line-feed, the pages of the buffer that hold the line so far are made
// unreadable: the filter must look at each read's new bytes only, until the
// line-feed arrives.  Then they are readable again, for the line is whole and
// is filtered once.
struct guarding_feed {
    std::string_view report;
    std::size_t line_size = 0;   // bytes before the first line-feed
    std::size_t piece = 0;       // bytes a read delivers at most
    std::size_t delivered = 0;
    char* line_start = nullptr;  // where the first read put the line
    std::size_t most_guarded = 0;  // the longest stretch of the line guarded
    bool moved = false;  // the line so far was not where the next read went on
    bool refused = false;  // the system refused to guard or unguard pages
};

// Makes the line's bytes readable again.  Returns false when the system
// refuses, as it does once the filter has returned its buffer.
bool unguard(guarding_feed& feed) {
    return feed.line_start == nullptr ||
           guard_pages_within(feed.line_start, feed.line_start + feed.line_size, false);
}

// One read from the feed into the filter's buffer.
read_result read_guarded(guarding_feed& feed, char* buffer, std::size_t size) {
    const std::size_t n = std::min({size, feed.piece, feed.report.size() - feed.delivered});
    if (feed.delivered == 0)
        feed.line_start = buffer;
    else if (feed.delivered <= feed.line_size && buffer != feed.line_start + feed.delivered)
        feed.moved = true;  // the guard would cover the wrong bytes
    if (!feed.moved && feed.delivered + n <= feed.line_size) {
        if (!guard_pages_within(feed.line_start, buffer, true))
            feed.refused = true;
        feed.most_guarded = feed.delivered;
    } else if (!unguard(feed)) {
        feed.refused = true;
    }
    std::memcpy(buffer, feed.report.data() + feed.delivered, n);
    feed.delivered += n;
    return {n, 0};
}

// Each read of a long line is searched for a line-feed, and for anything
// else, in its new bytes alone: searched from the line's start every time,
// a line of N bytes arriving in pieces of P would cost N * N / P.  As read
// and by Windows' rules (where the reads pass through the scan for 0x1A
// first), in 8-bit text and in UTF-16 (where the new units are narrowed).
// The block is larger than the line, so that the buffer never grows while
// guarded.
TEST(LongLine, EachReadIsSearchedInItsNewBytesAlone) {
    std::string line;
    while (line.size() < (std::size_t{640} << 10))
        line += "COMPONENTS IN PROFILE FORMA 12.5 \r -3.25e+01 APPARENT RESISTIVITIE ";
    const std::string report =
        line + "\nCOMPONENTS IN SOUNDING FORMAT\nunits\nsounding row\nAPPARENT RESISTIVITIES\n";
    for (const report_form& form : forms) {
        const char* const how = form.name;
        // In UTF-16 the reads stay even, so that no unit is split across a
        // guarded page and the next read.
        const std::string bytes = in_form(report, form);
        guarding_feed feed;
        feed.report = bytes;
        feed.line_size = form.utf16 ? 2 + 2 * line.size() : line.size();
        feed.piece = 1000;  // less than a page, so that pieces end anywhere in one
        const report_source source{[&feed](char* buffer, std::size_t size) {
            return read_guarded(feed, buffer, size);
        }};
        std::string copy;
        const filter_outcome outcome =
            filter_report(source, sink_into(copy), {2 * bytes.size(), form.rules});
        // In case the filter stopped before the line-feed came; its buffer
        // may be gone by now, and then there is nothing to unguard.
        unguard(feed);

        EXPECT_FALSE(feed.refused) << how << ": the system refused to guard the buffer";
        EXPECT_FALSE(feed.moved) << how << ": the line so far was not where the next read "
                                           "went on, so this test could not guard it";
        // The guard covered the line nearly whole before its line-feed came.
        EXPECT_GE(feed.most_guarded, feed.line_size - 2 * feed.piece) << how;
        EXPECT_EQ(outcome.failure, stream_failure::none) << how;
        EXPECT_TRUE(copy == expected_in_form(bytes, form))
            << how << ": the copy differs";
    }
}

}  // namespace
