// Text in a heap block of its own, followed by exactly the slack that the
// vector kernels may read (vector_kernels.hpp) and no more: a read past the
// slack stops the sanitized build.  The slack holds line-feeds, CRs, 0x1A
// and the start of a heading, so that a kernel that lets a byte past the end
// count is caught as well.
#pragma once

#include <cstring>
#include <memory>
#include <string_view>

#include "vector_kernels.hpp"

// What the slack after a text holds.
inline constexpr std::string_view slack_filler = "\n\r\x1A" "COMPONENTS IN SOUNDING FORMAT\n";

// Fills `size` bytes at `at` with `pattern` over and over.
inline void fill_with(char* at, std::size_t size, std::string_view pattern) {
    for (std::size_t i = 0; i != size; ++i)
        at[i] = pattern[i % pattern.size()];
}

// Returns a copy of `text` followed by vector_slack bytes of slack_filler.
inline std::unique_ptr<char[]> padded_copy(std::string_view text) {
    std::unique_ptr<char[]> copy(new char[text.size() + vector_slack]);
    if (!text.empty())
        std::memcpy(copy.get(), text.data(), text.size());
    fill_with(copy.get() + text.size(), vector_slack, slack_filler);
    return copy;
}

// Returns room for `size` bytes of output and the slack after it.
inline std::unique_ptr<char[]> padded_room(std::size_t size) {
    return std::unique_ptr<char[]>(new char[size + vector_slack]);
}
