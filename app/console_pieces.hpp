// A console before Windows 8 fails a single write of more than about 64 KiB
// ("Not enough space"), and the manifest says the program runs there: so
// text goes to a console in pieces of at most 32 KiB, as other language
// runtimes' console writes do, and reads from one ask for no more.  A piece
// never ends inside a character: a UTF-16 surrogate pair, or a UTF-8
// sequence, cut in two, would show as two wrong characters.  Every console
// write goes through write_in_pieces, standard output's and standard
// error's alike; a report in UTF-16, which the filter hands over in writes
// that may end inside a character, is carried whole across them by
// console_units.  Plain values and callables, so that the rules are tested
// on any system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::size_t console_piece_bytes = 32 * 1024;

// Returns how many of the first units of `text` (bytes, or UTF-16 units in
// the machine's order) go to a console in one write: all of them when they
// fit in console_piece_bytes, else as many as fit, less the start of a
// character that the next piece would finish.
template <class Unit>
constexpr std::size_t console_piece(std::basic_string_view<Unit> text) {
    const std::size_t fits = console_piece_bytes / sizeof(Unit);
    if (text.size() <= fits)
        return text.size();
    const auto unit = [&text](std::size_t i) { return static_cast<std::uint32_t>(text[i]); };
    if constexpr (sizeof(Unit) == 2) {
        const bool first_of_a_pair = unit(fits - 1) >= 0xD800 && unit(fits - 1) <= 0xDBFF;
        return first_of_a_pair ? fits - 1 : fits;
    } else {
        // A UTF-8 character is a lead byte and at most three continuation
        // bytes (10xxxxxx); more in a row are no UTF-8, and are cut anywhere.
        const auto continues = [&unit](std::size_t i) { return (unit(i) & 0xC0) == 0x80; };
        std::size_t cut = fits;
        while (cut > fits - 3 && continues(cut))
            --cut;
        return continues(cut) ? fits : cut;
    }
}

// Writes `text` to a console through `write`, in console_piece's pieces, each
// starting where the console's last write ended: the one loop through which
// every console write goes.  `write` takes a piece and returns how many of
// its units the console took, 0 when the write failed.  Returns false when
// a write failed.
template <class Unit, class Write>
bool write_in_pieces(std::basic_string_view<Unit> text, Write&& write) {
    while (!text.empty()) {
        const std::size_t taken = write(text.substr(0, console_piece(text)));
        if (taken == 0)
            return false;
        text.remove_prefix(taken < text.size() ? taken : text.size());
    }
    return true;
}

// Returns how much a read of at most `size` bytes asks the system for: a
// console, or another character device, no more than a console piece;
// a file or a pipe the whole buffer (up to the largest count a read takes),
// since every read costs a call.
constexpr std::size_t read_request(std::size_t size, bool from_character_device,
                                   std::size_t most = 0x7FFFFFFF) {
    const std::size_t room = from_character_device ? console_piece_bytes : most;
    return size < room ? size : room;
}

// UTF-16 text of a report on its way to a console, which takes whole units
// in the machine's order, across the filter's writes: a write may end inside
// a unit (an odd byte) or inside a character (the first half of a surrogate
// pair), and what it cut is held until the next write completes it.
struct console_units {
    bool big_endian = false;
    bool mark_passed = false;    // the report's first unit has gone by
    int held_byte = -1;          // an odd byte, or -1
    std::uint32_t held_unit = 0; // the first half of a pair, or 0
};

// Appends to `out` the units that `bytes` gives or completes, but for a
// byte-order mark at the report's start, which is shown as nothing; holds
// back a last odd byte and a last first half of a pair.
template <class Unit>
void take_units(console_units& state, std::string_view bytes, std::basic_string<Unit>& out) {
    const auto byte = [&bytes](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
    std::size_t i = 0;
    const auto next_unit = [&]() {
        std::uint32_t first = 0;
        if (state.held_byte >= 0) {
            first = static_cast<std::uint32_t>(state.held_byte);
            state.held_byte = -1;
        } else {
            first = byte(i++);
        }
        const std::uint32_t second = byte(i++);
        return state.big_endian ? (first << 8 | second) : (second << 8 | first);
    };
    while (bytes.size() - i + (state.held_byte >= 0 ? 1 : 0) >= 2) {
        const std::uint32_t unit = next_unit();
        if (!state.mark_passed) {
            state.mark_passed = true;
            if (unit == 0xFEFF)
                continue;
        }
        if (state.held_unit != 0) {
            out.push_back(static_cast<Unit>(state.held_unit));
            state.held_unit = 0;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF)
            state.held_unit = unit;
        else
            out.push_back(static_cast<Unit>(unit));
    }
    if (i < bytes.size())
        state.held_byte = static_cast<int>(byte(i));
}

// Appends what `state` still holds at the end of the text: a first half of
// a pair as itself (the console shows a lone half as U+FFFD), an odd byte,
// which no character holds, as U+FFFD.
template <class Unit>
void finish_units(console_units& state, std::basic_string<Unit>& out) {
    if (state.held_unit != 0)
        out.push_back(static_cast<Unit>(state.held_unit));
    if (state.held_byte >= 0)
        out.push_back(static_cast<Unit>(0xFFFD));
    state.held_unit = 0;
    state.held_byte = -1;
}
