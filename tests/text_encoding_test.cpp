// The encodings by themselves: what the first two bytes say, and the
// narrowing of UTF-16 units to one byte each, every unit in both byte orders,
// by each table of vector code, at every length around their steps.

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "text_encoding.hpp"
#include "kernel_tables.hpp"
#include "padded_text.hpp"
#include "utf16_bytes.hpp"

namespace {

TEST(TextEncoding, OnlyAByteOrderMarkMeansUtf16) {
    EXPECT_EQ(encoding_of(0xFF, 0xFE), text_encoding::utf16_little_endian);
    EXPECT_EQ(encoding_of(0xFE, 0xFF), text_encoding::utf16_big_endian);
    for (const auto& [first, second] : {std::pair{0xEF, 0xBB}, {0xFF, 0xFF}, {0xFE, 0xFE},
                                        {0xFE, 0x00}, {0x00, 0xFE}, {'C', 0x00}, {0x00, 'C'}})
        EXPECT_EQ(encoding_of(first, second), text_encoding::eight_bit) << first << " " << second;
}

TEST(TextEncoding, ANarrowedUnitIsItselfOnlyUpToFF) {
    for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
        const unsigned char narrowed = narrowed_unit(unit);
        if (unit <= 0xFF)
            ASSERT_EQ(narrowed, unit);
        else
            ASSERT_TRUE(narrowed == 0x00 || narrowed == 0xFF) << unit;
    }
}

class Narrowing : public with_each_table {};
INSTANTIATE_TEST_SUITE_P(, Narrowing, ::testing::ValuesIn(available_tables()), name_of_table);

// `count` units from `first` on, stepping by `step`, as bytes in a padded
// heap block (padded_text.hpp), so that the sanitizers see a read past its
// slack.
std::unique_ptr<char[]> units_as_bytes(unsigned first, unsigned step, std::size_t count,
                                       bool big_endian) {
    std::u16string units;
    for (std::size_t i = 0; i < count; ++i)
        units += static_cast<char16_t>(first + step * i);
    return padded_copy(utf16_bytes(units, big_endian));
}

// Every unit in one run, and runs of every length up to past two of the
// widest steps, in both byte orders: each byte is the model's.
TEST_P(Narrowing, EveryUnitAsTheModelSays) {
    for (const bool big_endian : {false, true}) {
        const text_encoding encoding =
            big_endian ? text_encoding::utf16_big_endian : text_encoding::utf16_little_endian;
        const char* order = big_endian ? ", big-endian" : ", little-endian";
        std::vector<std::size_t> runs(71);
        std::iota(runs.begin(), runs.end(), 0);
        runs.push_back(0x10000);
        for (const std::size_t run : runs) {
            const bool every_unit = run == 0x10000;
            const unsigned first = every_unit ? 0 : 0xFF - static_cast<unsigned>(run % 3);
            const unsigned step = every_unit ? 1 : 0x7F;
            const std::unique_ptr<char[]> bytes = units_as_bytes(first, step, run, big_endian);
            const std::unique_ptr<char[]> out = padded_room(run);
            GetParam()->narrow_units(bytes.get(), run, encoding, out.get());
            for (std::size_t i = 0; i < run; ++i) {
                const unsigned unit = (first + step * i) & 0xFFFF;
                ASSERT_EQ(static_cast<unsigned char>(out[i]), narrowed_unit(unit))
                    << "unit " << std::hex << unit << std::dec << ", " << i << " of " << run
                    << order;
            }
        }
    }
}

}  // namespace
