// UTF-16 units as the bytes of a report: for the tests that write reports,
// and the kernels' inputs, in UTF-16.
#pragma once

#include <string>
#include <string_view>

// `units` as UTF-16 bytes in the given byte order, without a mark.
inline std::string utf16_bytes(std::u16string_view units, bool big_endian) {
    std::string bytes;
    for (const char16_t unit : units) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += big_endian ? high : low;
        bytes += big_endian ? low : high;
    }
    return bytes;
}
