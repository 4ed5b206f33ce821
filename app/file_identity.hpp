// What names a file itself, whatever name or link reached it, as the same-
// file check compares it, and how Windows' answers give it; plain values,
// so that the rules can be tested on any system, with the answers of every
// Windows version and file system, where a test under wine sees only one.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

// The volume and the file's number on it.  Windows numbers a file in 128
// bits where it can; where a system uses 64, the second half is 0.
struct file_identity {
    std::uint64_t volume = 0;
    std::array<std::uint64_t, 2> index{};
};

// Whether two identities name one file: the volume and all 128 bits (ReFS
// files may differ in the second half alone).
inline bool same_file(const file_identity& a, const file_identity& b) {
    return a.volume == b.volume && a.index[0] == b.index[0] && a.index[1] == b.index[1];
}

// What Windows tells of an open file's identity.
struct windows_file_numbers {
    // FileIdInfo, from Windows 8 on: the 128-bit id, the one that ReFS keeps
    // unique, and its volume's 64-bit serial number.
    bool file_id_answered = false;
    std::uint64_t file_id_volume = 0;
    std::array<unsigned char, 16> file_id{};
    // GetFileInformationByHandle, on every version: a 32-bit volume serial
    // number and a 64-bit index in two halves.
    std::uint32_t volume_serial = 0;
    std::uint32_t index_high = 0;
    std::uint32_t index_low = 0;
};

// Returns the identity that Windows' answers give: the 128-bit id where
// FileIdInfo answered, else the 64-bit index (Windows 7), whose second half
// is 0.
inline file_identity identity_of(const windows_file_numbers& numbers) {
    file_identity identity;
    if (numbers.file_id_answered) {
        identity.volume = numbers.file_id_volume;
        static_assert(sizeof numbers.file_id == sizeof identity.index);
        std::memcpy(identity.index.data(), numbers.file_id.data(), sizeof identity.index);
    } else {
        identity.volume = numbers.volume_serial;
        identity.index[0] = static_cast<std::uint64_t>(numbers.index_high) << 32 | numbers.index_low;
    }
    return identity;
}
