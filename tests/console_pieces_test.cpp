// The pieces in which text goes to a console: none longer than 32 KiB, the
// whole text in order, and no character cut in two, whether in UTF-16 (a
// surrogate pair) or UTF-8 (a sequence of two to four bytes).

#include <gtest/gtest.h>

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

}  // namespace
