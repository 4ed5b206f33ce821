// The names of the new files that whole outputs are written in: a dot, the
// output's name, a dot and ten random characters, never longer than the
// folder takes where the output's name fits, and no character cut.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "new_file_names.hpp"

namespace {

// Randomness of the bytes first, first + step, ...
new_name_randomness counting(unsigned first, unsigned step) {
    new_name_randomness random{};
    for (std::size_t i = 0; i < random.size(); ++i)
        random[i] = static_cast<unsigned char>(first + i * step);
    return random;
}

// The name a new file gets that keeps `kept` of its output's name, with
// the randomness counting(0, 1).
template <class Char>
std::basic_string<Char> expected_name(std::basic_string<Char> kept) {
    std::basic_string<Char> name(1, Char('.'));
    name += kept;
    for (const char c : std::string_view(".abcdefghij"))
        name.push_back(Char(c));
    return name;
}

TEST(NewFileNames, AreADotTheNameADotAndTenRandomCharacters) {
    EXPECT_EQ(new_file_name(std::string_view("a.filtered.txt"), counting(0, 1), 255),
              ".a.filtered.txt.abcdefghij");
    // Each byte's value chooses one of 32 characters: 31 and 255 the last,
    // 32 the first again.
    EXPECT_EQ(new_file_name(std::string_view("r"), counting(26, 1), 255), ".r.234567abcd");
    EXPECT_EQ(new_file_name(std::string_view("r"), counting(255, 32), 255), ".r.7777777777");
    EXPECT_EQ(new_file_name(std::wstring_view(L"a.filtered"), counting(3, 2), 255),
              L".a.filtered.dfhjlnprtv");
}

TEST(NewFileNames, ALongNameIsCutToWhatTheFolderTakes) {
    struct {
        std::size_t size;  // of the output's name
        std::size_t kept;  // of it in the new file's name
    } const cases[] = {
        {243, 243},  // 243 + 12 = 255: kept whole
        {244, 243},
        {249, 243},  // the copy of a 240-byte report's name
        {255, 243},
    };
    for (const auto& c : cases) {
        const std::string name(c.size, 'n');
        const std::string made = new_file_name(std::string_view(name), counting(0, 1), 255);
        EXPECT_EQ(made, expected_name(name.substr(0, c.kept))) << c.size;
        EXPECT_LE(made.size(), 255u) << c.size;
    }
    // A folder that takes shorter names (143 bytes on some encrypted ones).
    EXPECT_EQ(new_file_name(std::string_view(std::string(200, 'n')), counting(0, 1), 143).size(),
              143u);
}

TEST(NewFileNames, NoCharacterIsCut) {
    // UTF-8: "é" is two bytes; 243 bytes would end inside the 122nd.
    std::string accents;
    for (int i = 0; i < 125; ++i)
        accents += "\xc3\xa9";
    const std::string made = new_file_name(std::string_view(accents), counting(0, 1), 255);
    EXPECT_EQ(made, expected_name(accents.substr(0, 242)));
    // UTF-16: a surrogate pair (U+1F600) whose first half would be the last
    // unit kept.
    std::wstring wide(242, L'n');
    wide += L"\xd83d\xde00";
    wide += L"tail";
    EXPECT_EQ(new_file_name(std::wstring_view(wide), counting(0, 1), 255),
              expected_name(std::wstring(242, L'n')));
    // The pair's first half the last unit kept, the second U+DC00 (U+10000).
    std::wstring first_pair(242, L'n');
    first_pair += L"\xd800\xdc00";
    EXPECT_EQ(new_file_name(std::wstring_view(first_pair), counting(0, 1), 255),
              expected_name(std::wstring(242, L'n')));
    // The last pair there is, U+10FFFF: its second half U+DFFF.
    std::wstring last_pair(242, L'n');
    last_pair += L"\xdbff\xdfff";
    EXPECT_EQ(new_file_name(std::wstring_view(last_pair), counting(0, 1), 255),
              expected_name(std::wstring(242, L'n')));
    // A four-byte UTF-8 sequence (U+1F600) cut after its first byte, and
    // bytes that are no UTF-8, all continuations: three given back at most.
    const std::string four = std::string(242, 'n') + "\xf0\x9f\x98\x80" + "tail";
    EXPECT_EQ(new_file_name(std::string_view(four), counting(0, 1), 255),
              expected_name(std::string(242, 'n')));
    const std::string no_utf8(250, '\x80');
    EXPECT_EQ(new_file_name(std::string_view(no_utf8), counting(0, 1), 255),
              expected_name(std::string(240, '\x80')));
    std::wstring whole_pair(241, L'n');
    whole_pair += L"\xd83d\xde00";
    whole_pair += L"tail";
    EXPECT_EQ(new_file_name(std::wstring_view(whole_pair), counting(0, 1), 255),
              expected_name(whole_pair.substr(0, 243)));
}

}  // namespace
