// Telling which table of vector code a pass used: a table that counts its
// calls before handing each to a real one.  A pass given it that used any
// other table for a kernel leaves that kernel's count at zero.
#pragma once

#include <cstddef>
#include <string_view>

#include "vector_kernels.hpp"

// How often each kernel of the counting table was called.
struct kernel_calls {
    std::size_t find_byte = 0;
    std::size_t find_heading = 0;
    std::size_t expand_line_ends = 0;
    std::size_t expand_unit_line_ends = 0;
    std::size_t narrow_units = 0;

    std::size_t total() const {
        return find_byte + find_heading + expand_line_ends + expand_unit_line_ends + narrow_units;
    }
};

// The counting table's counts, and the table it hands its calls to.
inline kernel_calls counted_calls;
inline const vector_kernels* counted_table = nullptr;

// Returns a table that counts every call in counted_calls and hands it to
// `table`; the counts start from zero.  One at a time: the tests run in one
// thread.
inline const vector_kernels* counting(const vector_kernels* table) {
    static const vector_kernels counter = {
        "counting",
        [](const char* begin, const char* end, char byte) {
            ++counted_calls.find_byte;
            return counted_table->find_byte(begin, end, byte);
        },
        [](const char* begin, const char* end) {
            ++counted_calls.find_heading;
            return counted_table->find_heading(begin, end);
        },
        [](std::string_view text, bool after_cr, char* out, std::size_t room) {
            ++counted_calls.expand_line_ends;
            return counted_table->expand_line_ends(text, after_cr, out, room);
        },
        [](std::string_view units, std::string_view bytes, text_encoding encoding, bool after_cr,
           char* out, std::size_t room) {
            ++counted_calls.expand_unit_line_ends;
            return counted_table->expand_unit_line_ends(units, bytes, encoding, after_cr, out,
                                                        room);
        },
        [](const char* bytes, std::size_t count, text_encoding encoding, char* out) {
            ++counted_calls.narrow_units;
            counted_table->narrow_units(bytes, count, encoding, out);
        }};
    counted_calls = {};
    counted_table = table;
    return &counter;
}
