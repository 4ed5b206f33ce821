// The names of the new files that a whole output is written in before it
// takes its own name (whole_file.hpp): beside it, in its folder, so that
// the last step is a rename within one volume.  Rules only, on names as
// strings, so that they are tested on every system.
//
// A name is a dot (the file stays out of a plain listing), the output's
// name, a dot and random characters: run42.filtered.txt gives
// .run42.filtered.txt.k3x9q2a7mb.  Random, so that no other program can
// tell the name beforehand and plant a file or a link under it; the new
// file is still created only where no file of that name exists, and a name
// taken is passed over for another, as mkstemp does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// How many random characters a new file's name ends in: 5 bits each, 50
// bits in all.
inline constexpr std::size_t new_name_random_characters = 10;
using new_name_randomness = std::array<unsigned char, new_name_random_characters>;

// What a new file's name adds to the output's: two dots and the random
// characters.
inline constexpr std::size_t new_name_added = 2 + new_name_random_characters;

// The characters the random bytes become: small letters and digits, the
// same file's name on every system and in either case; 32 of them, so that
// each byte's value chooses one as often as any other.
inline constexpr std::string_view new_name_alphabet = "abcdefghijklmnopqrstuvwxyz234567";

// Returns how many of the first `keep` units of `name` are kept so that no
// character is cut: a UTF-8 sequence (of at most four bytes), or a UTF-16
// surrogate pair, is either kept whole or left out.  Bytes that are no
// UTF-8 are cut where they fall but for at most three.
template <class Char>
std::size_t whole_characters(std::basic_string_view<Char> name, std::size_t keep) {
    if (keep >= name.size())
        return name.size();
    if constexpr (sizeof(Char) == 1) {
        for (int back = 0;
             back < 3 && keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80;
             ++back)
            --keep;
    } else {
        const auto unit = static_cast<std::uint32_t>(name[keep]);
        if (keep > 0 && unit >= 0xDC00 && unit <= 0xDFFF)
            --keep;
    }
    return keep;
}

// Returns the name of a new file for the output named `name` (its last
// component only), made from `random`.  A name no longer than `name_max`
// units (the longest the folder takes: NAME_MAX, 255) is kept whole; a
// longer one is cut, so that the new file's name is never longer than
// name_max where the output's own name fits.
template <class Char>
std::basic_string<Char> new_file_name(std::basic_string_view<Char> name,
                                      const new_name_randomness& random, std::size_t name_max) {
    const std::size_t room = name_max > new_name_added ? name_max - new_name_added : 0;
    const std::size_t kept = whole_characters(name, room);
    std::basic_string<Char> made(1, Char('.'));
    made.append(name.substr(0, kept));
    made.push_back(Char('.'));
    for (const unsigned char byte : random)
        made.push_back(static_cast<Char>(new_name_alphabet[byte % new_name_alphabet.size()]));
    return made;
}
