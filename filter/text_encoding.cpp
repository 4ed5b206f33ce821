/*
 * Compares a report's two leading bytes with both UTF-16 byte-order marks.
 */
#include "text_encoding.hpp"

text_encoding encoding_of(unsigned char first, unsigned char second) {
    // The mark U+FEFF, stored low byte first, reads FF FE.
    if (first == 0xFF && second == 0xFE)
        return text_encoding::utf16_little_endian;
    if (first == 0xFE && second == 0xFF)
        return text_encoding::utf16_big_endian;
    return text_encoding::eight_bit;
}
