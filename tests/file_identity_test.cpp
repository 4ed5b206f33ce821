// The identity of a file as Windows' answers give it, and the same-file
// check that compares two: the 128-bit id where Windows has one (Windows 8
// on; ReFS keeps it unique, and two files may differ in its second half
// alone), the 64-bit index where it has not (Windows 7).  Under wine
// FileIdInfo always answers, with a second half of 0, so neither the
// fallback nor the second half can be reached by running the program: they
// are tested here from the answers themselves.

#include <gtest/gtest.h>

#include <cstring>

#include "file_identity.hpp"

namespace {

// Answers from a system with FileIdInfo: an id whose every byte differs,
// and an index and serial that disagree with it, as they may.
windows_file_numbers with_file_id() {
    windows_file_numbers numbers;
    numbers.file_id_answered = true;
    numbers.file_id_volume = 0x1122334455667788;
    for (unsigned char i = 0; i < 16; ++i)
        numbers.file_id[i] = static_cast<unsigned char>(0xA0 + i);
    numbers.volume_serial = 0x99;
    numbers.index_high = 0x01020304;
    numbers.index_low = 0x05060708;
    return numbers;
}

TEST(FileIdentity, TheWholeIdWhereFileIdInfoAnswers) {
    const file_identity identity = identity_of(with_file_id());
    EXPECT_EQ(identity.volume, 0x1122334455667788u);
    unsigned char bytes[16];
    std::memcpy(bytes, identity.index.data(), sizeof bytes);
    for (unsigned char i = 0; i < 16; ++i)
        EXPECT_EQ(bytes[i], 0xA0 + i) << "byte " << int(i);
}

TEST(FileIdentity, TheIndexWhereFileIdInfoDoesNot) {
    windows_file_numbers numbers = with_file_id();
    numbers.file_id_answered = false;  // the id's bytes were never set
    const file_identity identity = identity_of(numbers);
    EXPECT_EQ(identity.volume, 0x99u);
    EXPECT_EQ(identity.index[0], 0x0102030405060708u);
    EXPECT_EQ(identity.index[1], 0u);
}

TEST(FileIdentity, TwoFilesDifferingInAnyPartAreNotOne) {
    const file_identity one = identity_of(with_file_id());
    EXPECT_TRUE(same_file(one, one));
    for (int part = 0; part < 3; ++part) {
        file_identity other = one;
        if (part == 0)
            other.volume ^= 1;
        else
            other.index[static_cast<std::size_t>(part - 1)] ^= 1;
        EXPECT_FALSE(same_file(one, other)) << "part " << part;
    }
    // Ids that differ in their last byte alone, as ReFS may give.
    windows_file_numbers numbers = with_file_id();
    numbers.file_id[15] ^= 0x40;
    EXPECT_FALSE(same_file(one, identity_of(numbers)));
}

}  // namespace
