// The two encodings a report comes in: 8-bit text (ASCII, a code page or
// UTF-8: the headings and line ends are the same bytes in all of them) or
// UTF-16, as Windows PowerShell and Notepad write it, which starts with a
// byte-order mark.  The filter reads a UTF-16 report through a narrowed copy
// of its units, one byte per unit, so that the search and the line logic of
// 8-bit text serve both.
#pragma once

#include <cstddef>

enum class text_encoding { eight_bit, utf16_little_endian, utf16_big_endian };

// Returns the encoding that a report's first two bytes announce: FF FE is
// UTF-16 little-endian, FE FF big-endian, and anything else, a UTF-8 mark
// included, 8-bit text; nothing is guessed without a mark.
text_encoding encoding_of(unsigned char first, unsigned char second);

// Bytes per unit.
inline std::size_t unit_size(text_encoding encoding) {
    return encoding == text_encoding::eight_bit ? 1 : 2;
}

// The byte that stands for a unit: the unit itself from U+0000 to U+00FF,
// 0x00 from U+8000 up and 0xFF between, as the vector pack instructions
// saturate.  A unit above U+00FF is no part of a heading or a line end, and
// neither 0x00 nor 0xFF is either.  The vector kernels narrow whole blocks
// of units so (vector_kernels.hpp).
constexpr unsigned char narrowed_unit(unsigned unit) {
    if (unit >= 0x8000)
        return 0x00;
    return unit > 0xFF ? 0xFF : static_cast<unsigned char>(unit);
}
