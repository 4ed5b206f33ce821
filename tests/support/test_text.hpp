// What the suites build their reports from: the three headings as strings,
// runs of one byte, and random choices of a seeded generator.
#pragma once

#include <cstddef>
#include <random>
#include <string>

#include "headings.hpp"

inline const std::string sounding{sounding_heading};
inline const std::string profile{profile_heading};
inline const std::string resistivity{resistivity_heading};

// `n` bytes of `c`.
inline std::string repeat(char c, std::size_t n) {
    return std::string(n, c);
}

// Random numbers from a seed of the test's own, so that a run repeats.
struct random_picker {
    std::mt19937 random;

    explicit random_picker(unsigned seed) : random(seed) {}

    // Returns a number from low to high, both included.
    std::size_t operator()(std::size_t low, std::size_t high) {
        return std::uniform_int_distribution<std::size_t>(low, high)(random);
    }
};
