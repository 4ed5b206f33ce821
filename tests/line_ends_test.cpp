// The line-end rules of Windows' text streams as the program applies them
// itself: whole passes by Windows' rules with each table of vector code, and the
// scans and expansions by themselves, against the plain models of those
// rules in reference_model.hpp.  On Windows the whole pass is also compared with one
// through the C runtime's own text mode, from files and from pipes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "line_ends.hpp"
#include "piece_feed.hpp"
#include "reference_model.hpp"
#include "scratch_file.hpp"
#include "section_filter.hpp"
#include "text_encoding.hpp"
#include "kernel_tables.hpp"
#include "padded_text.hpp"
#include "test_text.hpp"
#include "utf16_bytes.hpp"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {


// Filters `feed` by Windows' rules with `table` and the given block size.
std::string filtered_crlf(piece_feed& feed, const vector_kernels* table, std::size_t block) {
    std::string copy;
    const filter_outcome outcome =
        filter_report(source_of(feed), sink_into(copy), {block, text_rules::windows, table});
    EXPECT_EQ(outcome.failure, stream_failure::none);
    return copy;
}

// The same over `raw`, delivered in pieces of at most `piece` bytes (0: whole
// requests), with reads interrupted every `interrupt` reads.
std::string filtered_crlf(std::string_view raw, const vector_kernels* table, std::size_t block,
                          std::size_t piece, unsigned interrupt = 0) {
    piece_feed feed{raw};
    feed.piece_size = [piece] { return piece; };
    feed.interrupt_every = interrupt;
    return filtered_crlf(feed, table, block);
}

// What the program must write of the raw report: the kept lines of what a
// text stream reads, written through a text stream.
std::string expected_copy(std::string_view raw) {
    return crlf_written(reference_filter(text_mode_read(raw)));
}

struct reading_case {
    const char* name;
    std::string raw;
    std::string read;
};

const std::vector<reading_case> reading_cases = {
    {"empty", "", ""},
    {"CR LF becomes a line-feed", "a\r\nbb\r\nccc\r\ndddd\r\n", "a\nbb\nccc\ndddd\n"},
    {"bare line-feeds stay", "a\nb\n", "a\nb\n"},
    {"a CR alone stays", "a\rb\n\r", "a\rb\n\r"},
    {"CR CR LF: the first CR stays", "a\r\r\nb", "a\r\nb"},
    {"LF CR", "a\n\rb\n\r\n", "a\n\rb\n\n"},
    {"CRs only", "\r\r\r", "\r\r\r"},
    {"a lone CR at the end", "line\r\nlast\r", "line\nlast\r"},
    {"0x1A first ends the input", "\x1a" "after\r\n", ""},
    {"0x1A right after a CR: the CR stays", "a\r\nb\r\x1a\nc\r\n", "a\nb\r"},
    {"0x1A inside a line longer than the block",
     repeat('x', 300) + "\x1a" + "rest\r\n", repeat('x', 300)},
    {"0x1A just after a block edge", "1234567\x1a" "89\r\n", "1234567"},
    {"0x1A in the last 16 of 128 bytes", repeat('x', 120) + "\x1a" + repeat('y', 20) + "\r\n",
     repeat('x', 120)},
    {"CR LF at every offset of a run",
     "\r\n1\r\n12\r\n123\r\n1234\r\n12345\r\n123456\r\n1234567\r\n12345678\r\n",
     "\n1\n12\n123\n1234\n12345\n123456\n1234567\n12345678\n"},
    {"a report in CR LF",
     "opening\r\n" + sounding + "\r\nunits\r\nrow\r\n" + profile + "\r\nP1\r\n" + resistivity +
         "\r\nR1\r\n",
     "opening\n" + sounding + "\nunits\nrow\n" + profile + "\nP1\n" + resistivity + "\nR1\n"},
};

const std::vector<std::size_t> block_sizes = {0, 1, 2, 3, 7, 64, 127, 4096, default_block_size};

// A test run once with each table, named after it: ".../avx2".
class LineEndTable : public with_each_table {};
INSTANTIATE_TEST_SUITE_P(, LineEndTable, ::testing::ValuesIn(available_tables()),
                         name_of_table);

// Every case filtered with many block sizes, the raw input arriving in pieces
// of many lengths (a CR then ends a piece or a read at every offset), with
// and without interrupted reads.
TEST_P(LineEndTable, ReadingRulesAtEveryBlockAndPieceSize) {
    for (const reading_case& c : reading_cases) {
        ASSERT_EQ(text_mode_read(c.raw), c.read) << "model disagrees: " << c.name;
        for (std::size_t block : block_sizes)
            for (std::size_t piece : {0, 1, 2, 5})
                for (unsigned interrupt : {0u, 3u}) {
                    piece_feed feed{c.raw};
                    feed.piece_size = [piece] { return piece; };
                    feed.interrupt_every = interrupt;
                    EXPECT_EQ(filtered_crlf(feed, GetParam(), block), expected_copy(c.raw))
                        << c.name << ", block " << block << ", pieces of " << piece
                        << ", interrupt every " << interrupt;
                    // Nothing is asked for past a 0x1A, which on a pipe or a
                    // terminal might never come.
                    if (piece == 1 && c.raw.find('\x1a') != std::string::npos) {
                        EXPECT_EQ(feed.delivered, c.raw.find('\x1a') + 1) << c.name;
                    }
                }
    }
}

// Random input heavy in CRs, line-feeds and 0x1A, filtered with random sizes
// of block and piece, must match the models.
TEST_P(LineEndTable, AgreeWithTheModelsOnRandomInput) {
    const std::vector<std::string> pieces = {"\r", "\r", "\n", "\r\n", "\r\n", "\r\r\n", "\n\r",
                                             "x", "12.5", std::string(1, '\0'), sounding, profile,
                                             resistivity, repeat('q', 150), "\x1a"};
    random_picker pick(1214);
    for (int round = 0; round < 3000; ++round) {
        std::string raw;
        const std::size_t count = pick(0, 40);
        // 0x1A, the last piece, is rare: most reports go on past their
        // first line-feeds before one ends them.
        for (std::size_t i = 0; i < count; ++i)
            raw += pick(0, 99) == 0 ? pieces.back() : pieces[pick(0, pieces.size() - 2)];
        const std::size_t longest_piece = pick(0, 40);
        const std::size_t block = pick(1, 300);
        const auto interrupt = static_cast<unsigned>(pick(0, 4));
        ASSERT_EQ(filtered_crlf(raw, GetParam(), block, longest_piece == 0 ? 0 : pick(1, longest_piece),
                                interrupt),
                  expected_copy(raw))
            << "round " << round << ", block " << block << ", pieces up to " << longest_piece;
    }
}

// A failed read ends the input as its end does, after what came before it,
// an unfinished last line ending in a CR included; the failure is reported.
TEST_P(LineEndTable, AFailedReadComesAfterWhatPrecededIt) {
    const std::string raw =
        "opening\r\n" + resistivity + "\r\nrow\r\n" + profile + "\r\nab\r\ncd\r";
    for (std::size_t fail_at = 0; fail_at <= raw.size(); ++fail_at) {
        for (std::size_t piece : {0, 1, 3}) {
            for (std::size_t block : {1, 4, 64}) {
                piece_feed feed{raw};
                feed.piece_size = [piece] { return piece; };
                feed.fail_at = fail_at;
                std::string copy;
                const filter_outcome outcome = filter_report(
                    source_of(feed), sink_into(copy), {block, text_rules::windows, GetParam()});
                EXPECT_EQ(outcome.failure, stream_failure::reading) << "fail at " << fail_at;
                EXPECT_EQ(outcome.error, EIO) << "fail at " << fail_at;
                EXPECT_EQ(copy, expected_copy(raw.substr(0, fail_at)))
                    << "fail at " << fail_at << ", pieces of " << piece << ", block " << block;
            }
        }
    }
}

// One call of an expansion: of the units, standing for the bytes, after a CR
// or not, into out[0, room).
using expand_call = std::function<expansion(std::string_view units, std::string_view bytes,
                                            bool after_cr, char* out, std::size_t room)>;

// Expands all of `units`, standing for `bytes` (`width` bytes a unit, the
// last perhaps fewer), with `expand` into an output of `room` bytes and its
// slack, calling again where a call stopped, as the filter does.  Returns
// what was put out.
std::string expanded_in_pieces(const expand_call& expand, std::string_view units,
                               std::string_view bytes, std::size_t width, bool after_cr,
                               std::size_t room) {
    const std::unique_ptr<char[]> out = padded_room(room);
    std::string written;
    while (!units.empty()) {
        const expansion done = expand(units, bytes, after_cr, out.get(), room);
        EXPECT_GT(done.taken, 0u) << "no progress, room " << room;
        EXPECT_LE(done.put, room);
        if (done.taken == 0 || done.put > room)
            return written + "<stopped>";
        written.append(out.get(), done.put);
        after_cr = units[done.taken - 1] == '\r';
        units.remove_prefix(done.taken);
        bytes.remove_prefix(std::min(width * done.taken, bytes.size()));
    }
    return written;
}

// Expands all of 8-bit `text` with `table`, the text padded in a heap block
// of its own, so that the sanitizers see a byte read past the slack.
std::string expanded_in_pieces(const vector_kernels* table, std::string_view text, bool after_cr,
                               std::size_t room) {
    const std::unique_ptr<char[]> in = padded_copy(text);
    const std::string_view copy(in.get(), text.size());
    const expand_call expand = [table](std::string_view units, std::string_view, bool cr,
                                       char* out, std::size_t size) {
        return table->expand_line_ends(units, cr, out, size);
    };
    return expanded_in_pieces(expand, copy, copy, 1, after_cr, room);
}

// Texts for the expansion: short ones for the byte-at-a-time way, and ones
// long enough for the 16- and 64-byte steps, with a line-feed without a CR at
// each place of a step, and CR LF pairs that straddle every step's edge.
std::vector<std::string> expansion_texts() {
    std::vector<std::string> texts = {"",
                                      "\n",
                                      "abc",
                                      "a\nbc\n\n",
                                      "\n\nxyz\nw",
                                      "\r\n\r",
                                      "a\r\r\n\r\nb\n\r",
                                      "\r\n\n\r\r\n",
                                      repeat('\n', 40),
                                      repeat('x', 47) + "\r\n",
                                      std::string("\r") + repeat('\n', 33),
                                      repeat('\n', 140),
                                      repeat('\r', 70) + repeat('\n', 70)};
    for (std::size_t at = 0; at < 16; ++at)
        texts.push_back(repeat('y', at) + "\n" + repeat('z', 40 - at) + "\r\n" + repeat('w', at));
    std::string crlf_lines;  // lines in CR LF of every length from 0 to 9
    for (std::size_t length = 0; crlf_lines.size() < 150; length = (length + 1) % 10)
        crlf_lines += repeat('c', length) + "\r\n";
    for (std::size_t at = 0; at < 130; at += at < 70 ? 1 : 7) {
        // A line-feed alone at `at` among lines in CR LF, and one after a CR
        // that ends a step.
        texts.push_back(crlf_lines.substr(0, at) + "\n" + crlf_lines);
        texts.push_back(repeat('d', at) + "\r\n" + repeat('e', 64) + "\n" + repeat('f', 70));
    }
    return texts;
}

// The expansion puts out as much as fits, never a line-feed without its CR,
// and goes on where it stopped; with room for twice the text, it takes all of
// it.  Read and then written by the rules, text without 0x1A comes out as the
// expansion puts it.  Each buffer is a heap block of its exact size, so that
// the sanitizers see a byte read or put past it.
TEST_P(LineEndTable, ExpansionFillsTheRoomItHas) {
    for (const std::string& text : expansion_texts()) {
        const std::size_t most_room = 2 * text.size() + 2;
        for (std::size_t room = 2; room <= most_room; room += room < 200 ? 1 : 13) {
            for (const bool after_cr : {false, true})
                ASSERT_EQ(expanded_in_pieces(GetParam(), text, after_cr, room),
                          expected_expansion(text, after_cr))
                    << "\"" << text << "\", room " << room << (after_cr ? ", after a CR" : "");
        }
        const std::unique_ptr<char[]> in = padded_copy(text);
        const std::unique_ptr<char[]> out = padded_room(2 * text.size());
        for (const bool after_cr : {false, true}) {
            const expansion done = GetParam()->expand_line_ends(
                {in.get(), text.size()}, after_cr, out.get(), 2 * text.size());
            EXPECT_EQ(done.taken, text.size());
            EXPECT_EQ(std::string(out.get(), done.put), expected_expansion(text, after_cr));
        }
    }
}

// One call of an expansion, in 8-bit text and in UTF-16 of both byte
// orders, at every room from none to past two of the widest steps
// (widest_step): it takes exactly what the rules let fit, puts no more than its
// room, and puts what the rules say.  A line-feed, bare or after a CR, stands
// at every place of two steps, so that a step meets the room's end at every
// place of a line end: a room counted one unit short for a CR and a
// line-feed puts a unit past it.
TEST_P(LineEndTable, OneCallTakesWhatFitsInEveryRoom) {
    constexpr std::size_t step = widest_step;
    for (const text_encoding encoding : {text_encoding::eight_bit,
                                         text_encoding::utf16_little_endian,
                                         text_encoding::utf16_big_endian}) {
        const std::size_t width = unit_size(encoding);
        const bool big_endian = encoding == text_encoding::utf16_big_endian;
        // The units as bytes in the encoding; each unit is a byte's value.
        const auto encoded = [&](std::string_view text) {
            return width == 1 ? std::string(text) : in_utf16(text, big_endian).substr(2);
        };
        for (std::size_t at = 0; at < 2 * step / width + 3; ++at)
            for (const char* line_end : {"\n", "\r\n"}) {
                const std::string units = repeat('x', at) + line_end + repeat('y', 2 * step);
                const std::string bytes = encoded(units);
                const std::unique_ptr<char[]> units_in = padded_copy(units);
                const std::unique_ptr<char[]> bytes_in = padded_copy(bytes);
                const std::string_view units_view(units_in.get(), units.size());
                const std::string_view bytes_view(bytes_in.get(), bytes.size());
                for (std::size_t room = 0; room <= 2 * step + 8; ++room)
                    for (const bool after_cr : {false, true}) {
                        const std::unique_ptr<char[]> out = padded_room(room);
                        const expansion done =
                            width == 1
                                ? GetParam()->expand_line_ends(units_view, after_cr, out.get(),
                                                               room)
                                : GetParam()->expand_unit_line_ends(units_view, bytes_view,
                                                                    encoding, after_cr,
                                                                    out.get(), room);
                        const expected_take expected =
                            expected_call(units, after_cr, room, width);
                        const std::string where =
                            std::string(width == 1  ? "8-bit"
                                        : big_endian ? "UTF-16BE"
                                                     : "UTF-16LE") +
                            ", line end at " + std::to_string(at) +
                            (line_end[0] == '\r' ? " after a CR" : "") + ", room " +
                            std::to_string(room) + (after_cr ? ", after a CR" : "");
                        ASSERT_EQ(done.taken, expected.taken) << where;
                        ASSERT_EQ(done.put, expected.put) << where;
                        const std::string_view taken = std::string_view(units).substr(0, done.taken);
                        ASSERT_EQ(std::string(out.get(), done.put),
                                  encoded(expected_expansion(taken, after_cr)))
                            << where;
                    }
            }
    }
}

// Random text heavy in CRs and line-feeds, in runs long and short, expanded
// into random room, matches the rules.
TEST_P(LineEndTable, ExpansionAgreesWithTheModelOnRandomText) {
    const std::vector<std::string> pieces = {"\r\n", "\r\n", "\r\n", "\n", "\r", "\r\r\n", "\n\r",
                                             "x", repeat('y', 30), repeat('z', 70), "\r\n\r\n"};
    random_picker pick(19);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const std::size_t count = pick(0, 60);
        for (std::size_t i = 0; i < count; ++i)
            text += pieces[pick(0, pieces.size() - 1)];
        const std::size_t room = pick(2, 2 * text.size() + 2);
        const bool after_cr = pick(0, 1) == 1;
        ASSERT_EQ(expanded_in_pieces(GetParam(), text, after_cr, room),
                  expected_expansion(text, after_cr))
            << "round " << round << ", room " << room << (after_cr ? ", after a CR" : "");
    }
}

// The narrowed units of UTF-16 `bytes`, one byte each, by the model: an odd
// last byte stands as a unit of 0xFF.
std::string narrowed_by_the_model(std::string_view bytes, bool big_endian) {
    std::string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        units += static_cast<char>(
            narrowed_unit(big_endian ? first << 8 | second : second << 8 | first));
    }
    if (bytes.size() % 2 != 0)
        units += static_cast<char>(0xFF);
    return units;
}

// Expands all of a UTF-16 text with `table`, its units narrowed and its
// bytes padded in heap blocks of their own.
std::string units_expanded_in_pieces(const vector_kernels* table, std::string_view bytes,
                                     text_encoding encoding, std::size_t room) {
    const std::string units =
        narrowed_by_the_model(bytes, encoding == text_encoding::utf16_big_endian);
    const std::size_t count = units.size();
    const std::unique_ptr<char[]> in = padded_copy(bytes);
    const std::unique_ptr<char[]> narrowed = padded_copy(units);
    const expand_call expand = [table, encoding](std::string_view units_left,
                                                 std::string_view bytes_left, bool cr, char* out,
                                                 std::size_t size) {
        return table->expand_unit_line_ends(units_left, bytes_left, encoding, cr, out, size);
    };
    return expanded_in_pieces(expand, {narrowed.get(), count}, {in.get(), bytes.size()}, 2,
                              false, room);
}

// Random UTF-16 text heavy in CR and line-feed units and in units that look
// like them in the other byte order, in runs long and short, some ending in
// an odd byte, expanded into random room: a CR unit before every line-feed
// unit without one, in the text's byte order, and nothing else changed.
TEST_P(LineEndTable, UnitExpansionAgreesWithTheModelOnRandomText) {
    const std::vector<std::u16string> pieces = {u"\r\n", u"\r\n", u"\r\n", u"\n", u"\r",
                                                u"\r\r\n", u"\n\r", u"\u0A0D", u"\u0D0A",
                                                u"\u0D00\n", u"x", std::u16string(30, u'y'),
                                                std::u16string(70, u'z')};
    random_picker pick(2016);
    for (int round = 0; round < 3000; ++round) {
        const bool big_endian = pick(0, 1) == 1;
        std::string bytes;
        for (std::size_t i = pick(0, 60); i != 0; --i)
            bytes += utf16_bytes(pieces[pick(0, pieces.size() - 1)], big_endian);
        if (pick(0, 3) == 0)
            bytes += '\n';  // an odd last byte, no line-feed
        const std::size_t room = pick(4, 2 * bytes.size() + 4);
        const text_encoding encoding =
            big_endian ? text_encoding::utf16_big_endian : text_encoding::utf16_little_endian;
        ASSERT_EQ(units_expanded_in_pieces(GetParam(), bytes, encoding, room),
                  crlf_written_utf16(bytes, big_endian))
            << "round " << round << ", room " << room << (big_endian ? ", big-endian" : "");
    }
}

// Returns where `table` finds the first 0x1A in `text`, as an offset, or
// its size; the text is padded in a heap block of its own.
std::size_t end_of_file_byte_offset(const vector_kernels* table, std::string_view text) {
    const std::unique_ptr<char[]> block = padded_copy(text);
    const char* found = find_end_of_file_byte(*table, block.get(), block.get() + text.size());
    return static_cast<std::size_t>(found - block.get());
}

// A 0x1A at every offset across several of the widest steps, in ranges that
// end at every place after it; bytes next to 0x1A in value around it.
TEST_P(LineEndTable, FindsTheEndOfFileByteAtEveryOffset) {
    for (const char filler : {'x', '\x1b', '\x19', '\x9a'}) {
        for (std::size_t size = 0; size <= 300; ++size) {
            const std::string none(size, filler);
            ASSERT_EQ(end_of_file_byte_offset(GetParam(), none), size)
                << "none in " << size << " bytes of " << int(filler);
            for (std::size_t at = 0; at < size; ++at) {
                std::string text = none;
                text[at] = '\x1a';
                if (at + 1 < size && at % 3 == 0)
                    text[size - 1] = '\x1a';  // the first of two
                ASSERT_EQ(end_of_file_byte_offset(GetParam(), text), at)
                    << "at " << at << " of " << size << ", filler " << int(filler);
            }
        }
    }
}

// Random text with now and then a 0x1A, searched from random starts, agrees
// with a plain search.
TEST_P(LineEndTable, FindsTheEndOfFileByteInRandomText) {
    random_picker pick(1926);
    for (int round = 0; round < 3000; ++round) {
        std::string text(pick(0, 700), '\0');
        const std::size_t rarity = pick(1, 1000);
        for (char& c : text)
            c = pick(0, rarity) == 0 ? '\x1a' : static_cast<char>(pick(0, 255));
        const std::string_view range = std::string_view(text).substr(pick(0, text.size()));
        ASSERT_EQ(end_of_file_byte_offset(GetParam(), range),
                  std::min(range.find('\x1a'), range.size()))
            << "round " << round;
    }
}

#ifdef _WIN32
// A source reading a C runtime descriptor as the program does, with _read.
report_source descriptor_source(int descriptor) {
    report_source source;
    source.read = [descriptor](char* buffer, std::size_t size) -> read_result {
        const int got = _read(descriptor, buffer, static_cast<unsigned>(size));
        if (got < 0)
            return {0, errno};
        return {static_cast<std::size_t>(got), 0};
    };
    return source;
}

// Returns the reading end of a new pipe, in the C runtime mode `mode`, that
// holds `raw` and then ends; -1 when it cannot be made.  Written whole before
// it is read, with no thread to feed it: the reads end wherever their sizes
// say, so a CR ends one now and then, and the C runtime has to look past it.
int pipe_holding(const std::string& raw, int mode) {
    int ends[2];
    if (_pipe(ends, 65536, mode | _O_NOINHERIT) != 0)
        return -1;
    _setmode(ends[1], _O_BINARY);
    const bool written = _write(ends[1], raw.data(), static_cast<unsigned>(raw.size())) ==
                         static_cast<int>(raw.size());
    _close(ends[1]);
    if (!written) {
        _close(ends[0]);
        return -1;
    }
    return ends[0];
}

// Filters what `descriptor` holds into a new scratch file, the way the
// program did before it applied the line-end rules itself: through the C
// runtime's text mode, for reading and for writing.  Returns the copy.
std::string copy_in_text_mode(int descriptor, std::size_t block) {
    scratch_file copy("w");
    EXPECT_NE(copy.stream, nullptr);
    const report_sink text_stream{[&copy](std::string_view bytes, text_encoding) {
        return std::fwrite(bytes.data(), 1, bytes.size(), copy.stream) == bytes.size() ? 0 : EIO;
    }};
    EXPECT_EQ(filter_report(descriptor_source(descriptor), text_stream, {block}).failure,
              stream_failure::none);
    copy.reopen("rb");
    return rest_of(copy.stream);
}

// The same, the way the program does now: binary streams, and the rules
// applied by the program.
std::string copy_in_binary_mode(int descriptor, std::size_t block) {
    std::string copy;
    EXPECT_EQ(filter_report(descriptor_source(descriptor), sink_into(copy),
                            {block, text_rules::windows})
                  .failure,
              stream_failure::none);
    return copy;
}

// The program's own rules against the C runtime's text mode, on the same
// random input, from a file and from a pipe, with blocks of random sizes.
TEST(LineEnds, AgreeWithTheCRuntimesTextMode) {
    const std::vector<std::string> pieces = {"\r", "\n", "\r\n", "\r\r\n", "ab", sounding,
                                             profile, resistivity, repeat('z', 70), "\x1a"};
    random_picker pick(20261214);
    for (int round = 0; round < 200; ++round) {
        std::string raw;
        const std::size_t count = pick(0, 60);
        for (std::size_t i = 0; i < count; ++i)
            raw += pieces[pick(0, round % 4 == 0 ? pieces.size() - 1 : pieces.size() - 2)];
        const std::size_t block = pick(1, 100);
        scratch_file input("wb");
        ASSERT_NE(input.stream, nullptr);
        std::fwrite(raw.data(), 1, raw.size(), input.stream);
        std::fclose(input.stream);
        input.stream = nullptr;

        const int text_file = _wopen(input.path.c_str(), _O_RDONLY | _O_TEXT);
        const int binary_file = _wopen(input.path.c_str(), _O_RDONLY | _O_BINARY);
        ASSERT_GE(text_file, 0);
        ASSERT_GE(binary_file, 0);
        const std::string runtime_copy = copy_in_text_mode(text_file, block);
        EXPECT_EQ(copy_in_binary_mode(binary_file, block), runtime_copy)
            << "file, round " << round << ", block " << block;
        _close(text_file);
        _close(binary_file);

        const int text_pipe = pipe_holding(raw, _O_TEXT);
        const int binary_pipe = pipe_holding(raw, _O_BINARY);
        ASSERT_GE(text_pipe, 0);
        ASSERT_GE(binary_pipe, 0);
        EXPECT_EQ(copy_in_text_mode(text_pipe, block), runtime_copy)
            << "pipe in text mode, round " << round << ", block " << block;
        EXPECT_EQ(copy_in_binary_mode(binary_pipe, block), runtime_copy)
            << "pipe, round " << round << ", block " << block;
        _close(text_pipe);
        _close(binary_pipe);
    }
}
#endif

}  // namespace
