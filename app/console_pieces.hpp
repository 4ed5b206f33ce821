// A console before Windows 8 fails a single write of more than about 64 KiB
// ("Not enough space"), and the manifest says the program runs there: so
// text goes to a console in pieces of at most 32 KiB, as other language
// runtimes' console writes do, and reads from one ask for no more.  A piece
// never ends inside a character: a UTF-16 surrogate pair, or a UTF-8
// sequence, cut in two, would show as two wrong characters.
#pragma once

#include <cstddef>
#include <cstdint>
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
