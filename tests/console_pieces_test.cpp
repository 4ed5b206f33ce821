// The pieces in which text goes to a console: none longer than 32 KiB, the
// whole text in order, and no character cut in two, whether in UTF-16 (a
// surrogate pair) or UTF-8 (a sequence of two to four bytes); the loop that
// every console write goes through; the UTF-16 of a report carried across
// the filter's writes, which may end inside a character; and reads that
// ask a console, but not a file or pipe, for a piece at most.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "console_pieces.hpp"

namespace {

// Returns the sizes of the pieces that `text` goes out in.
template <class Unit>
std::vector<std::size_t> pieces_of(std::basic_string_view<Unit> text) {
    std::vector<std::size_t> sizes;
    while (!text.empty()) {
        const std::size_t size = console_piece(text);
        if (size == 0)
            break;  // a piece that takes nothing would never end
        sizes.push_back(size);
        text.remove_prefix(size);
    }
    return sizes;
}

constexpr std::size_t unit_room = console_piece_bytes / 2;  // UTF-16 units a piece holds

TEST(ConsolePieces, AreAtMost32KiBAndTakeTheWholeText) {
    EXPECT_EQ(console_piece_bytes, 32768u);
    const std::string bytes(100000, 'a');
    const std::u16string units(50000, u'a');
    struct { std::size_t size; std::vector<std::size_t> bytes, units; } const cases[] = {
        {0, {}, {}},
        {1, {1}, {1}},
        {unit_room, {unit_room}, {unit_room}},
        {unit_room + 1, {unit_room + 1}, {unit_room, 1}},
        {console_piece_bytes, {console_piece_bytes}, {unit_room, unit_room}},
        {console_piece_bytes + 1, {console_piece_bytes, 1}, {unit_room, unit_room, 1}},
        {50000, {console_piece_bytes, 50000 - console_piece_bytes},
         {unit_room, unit_room, unit_room, 50000 - 3 * unit_room}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pieces_of(std::string_view(bytes).substr(0, c.size)), c.bytes) << c.size;
        EXPECT_EQ(pieces_of(std::u16string_view(units).substr(0, c.size)), c.units) << c.size;
    }
}

TEST(ConsolePieces, KeepASurrogatePairWhole) {
    // U+1F600 as a pair, placed so that the piece's room ends after its
    // first unit, after its second, or before it.
    const std::u16string pair = u"\xD83D\xDE00";
    struct { std::size_t pair_at; std::size_t first_piece; } const cases[] = {
        {unit_room - 1, unit_room - 1},  // the room would cut it: it waits
        {unit_room - 2, unit_room},      // ends the piece whole
        {unit_room, unit_room},          // starts the next one
    };
    for (const auto& c : cases) {
        std::u16string text(unit_room + 10, u'a');
        text.replace(c.pair_at, 2, pair);
        const std::vector<std::size_t> sizes = pieces_of(std::u16string_view(text));
        ASSERT_FALSE(sizes.empty());
        EXPECT_EQ(sizes.front(), c.first_piece) << c.pair_at;
    }
    // A text that fits goes whole, even one that ends in a first half:
    // nothing follows to finish it.
    std::u16string fitting(unit_room, u'a');
    fitting.back() = u'\xD83D';
    EXPECT_EQ(pieces_of(std::u16string_view(fitting)), (std::vector<std::size_t>{unit_room}));
    // First halves with no second ones: each piece is one unit short, and
    // the text still goes out whole.
    std::u16string lone(unit_room + 1, u'\xD83D');
    EXPECT_EQ(pieces_of(std::u16string_view(lone)),
              (std::vector<std::size_t>{unit_room - 1, 2}));
}

TEST(ConsolePieces, KeepAUtf8SequenceWhole) {
    // Each character placed so that the room ends after each of its bytes
    // but the last: the piece ends before the character.
    for (const std::string character : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
        for (std::size_t inside = 1; inside < character.size(); ++inside) {
            std::string text(console_piece_bytes + 10, 'a');
            const std::size_t at = console_piece_bytes - inside;
            text.replace(at, character.size(), character);
            const std::vector<std::size_t> sizes = pieces_of(std::string_view(text));
            ASSERT_FALSE(sizes.empty());
            EXPECT_EQ(sizes.front(), at) << character.size() << " bytes, cut after " << inside;
        }
    }
    // Bytes that no UTF-8 reader would take as one character (a code page's
    // accented letters) are cut where the room ends.
    const std::string latin(console_piece_bytes + 10, '\xA9');
    EXPECT_EQ(console_piece(std::string_view(latin)), console_piece_bytes);
}

// Writes `text` through write_in_pieces, to a console that takes at most
// `takes` units of each write; returns the writes it made.
template <class Unit>
std::vector<std::basic_string<Unit>> written_pieces(std::basic_string_view<Unit> text,
                                                    std::size_t takes = SIZE_MAX) {
    std::vector<std::basic_string<Unit>> writes;
    const bool done = write_in_pieces(text, [&](std::basic_string_view<Unit> piece) {
        writes.emplace_back(piece);
        return std::min(piece.size(), takes);
    });
    EXPECT_TRUE(done);
    return writes;
}

// Whether a write ends in the first half of a surrogate pair.
bool ends_inside_a_pair(const std::u16string& write) {
    return !write.empty() && write.back() >= 0xD800 && write.back() <= 0xDBFF;
}

TEST(ConsolePieces, EveryWriteIsAPieceAndAPairIsNeverSplitBetweenTwo) {
    // 64 KiB of UTF-16 with U+1F600 across each place where a piece's room
    // ends: 32,768 units cut anywhere would end a write inside it.
    std::u16string text;
    while (text.size() < 2 * unit_room + 10)
        text += u"a\xD83D\xDE00";
    for (const std::size_t takes : {SIZE_MAX, std::size_t{1000}}) {
        const auto writes = written_pieces(std::u16string_view(text), takes);
        std::u16string joined;
        for (const std::u16string& write : writes) {
            EXPECT_LE(write.size() * 2, console_piece_bytes);
            if (takes == SIZE_MAX) {  // a console that takes part leaves the cut to us
                EXPECT_FALSE(ends_inside_a_pair(write)) << "write at " << joined.size();
            }
            joined += write.substr(0, std::min(write.size(), takes));
        }
        EXPECT_EQ(joined, text) << takes;
    }
    // 8-bit text: an é across the room's end waits for the next write.
    std::string bytes(console_piece_bytes - 1, 'a');
    bytes += "\xC3\xA9tail";
    const auto writes = written_pieces(std::string_view(bytes));
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].size(), console_piece_bytes - 1);
    EXPECT_EQ(writes[1], "\xC3\xA9tail");
    // A failed write ends the loop.
    EXPECT_FALSE(write_in_pieces(std::string_view(bytes), [](std::string_view) { return 0; }));
}

TEST(ConsolePieces, OnlyACharacterDeviceIsReadInPieces) {
    EXPECT_EQ(read_request(1 << 20, true), console_piece_bytes);
    EXPECT_EQ(read_request(100, true), 100u);
    EXPECT_EQ(read_request(1 << 20, false), std::size_t{1} << 20);
    // Beyond the largest count a read takes, on 32-bit and 64-bit alike.
    EXPECT_EQ(read_request(std::numeric_limits<std::size_t>::max(), false, 0x7FFFFFFF), 0x7FFFFFFFu);
    EXPECT_EQ(read_request(std::size_t{0x80000000}, false, 0x7FFFFFFF), 0x7FFFFFFFu);
}

// Returns the units that a console gets for `bytes` (UTF-16 in `big_endian`
// order or not), handed over in writes cut after each of `cuts` bytes.
std::u16string units_shown(const std::string& bytes, bool big_endian,
                           const std::vector<std::size_t>& cuts, std::vector<std::u16string>* writes = nullptr) {
    console_units state;
    state.big_endian = big_endian;
    std::u16string all;
    std::size_t from = 0;
    std::vector<std::size_t> ends = cuts;
    ends.push_back(bytes.size());
    for (const std::size_t end : ends) {
        std::u16string out;
        take_units(state, std::string_view(bytes).substr(from, end - from), out);
        if (writes != nullptr)
            writes->push_back(out);
        all += out;
        from = end;
    }
    std::u16string rest;
    finish_units(state, rest);
    if (writes != nullptr)
        writes->push_back(rest);
    return all + rest;
}

TEST(ConsolePieces, AReportsUnitsAreCarriedWholeAcrossTheFiltersWrites) {
    // "a", U+1F600, "b", little-endian, with the byte-order mark.
    const std::string little("\xFF\xFE" "a\0" "\x3D\xD8" "\x00\xDE" "b\0", 10);
    const std::string big("\xFE\xFF" "\0a" "\xD8\x3D" "\xDE\x00" "\0b", 10);
    const std::u16string shown = u"a\xD83D\xDE00" "b";
    for (std::size_t cut = 0; cut <= little.size(); ++cut) {
        std::vector<std::u16string> writes;
        EXPECT_EQ(units_shown(little, false, {cut}, &writes), shown) << "cut " << cut;
        for (const std::u16string& write : writes)
            EXPECT_FALSE(ends_inside_a_pair(write)) << "cut " << cut;
        EXPECT_EQ(units_shown(big, true, {cut}), shown) << "big-endian, cut " << cut;
    }
    // Every cut at once: a write of one byte at a time.
    std::vector<std::size_t> every;
    for (std::size_t cut = 1; cut < little.size(); ++cut)
        every.push_back(cut);
    EXPECT_EQ(units_shown(little, false, every), shown);
    // Only the report's first unit is a mark to hide; a last odd byte and a
    // first half that nothing completed are shown at the end.
    EXPECT_EQ(units_shown(std::string("a\0\xFF\xFE", 4), false, {2}), u"a\xFEFF");
    EXPECT_EQ(units_shown(std::string("a\0b", 3), false, {}), u"a\xFFFD");
    EXPECT_EQ(units_shown(std::string("a\0\x3D\xD8", 4), false, {}), u"a\xD83D");
}

}  // namespace
