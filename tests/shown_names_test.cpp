// Names as messages show them (shown_names.hpp): as they are when every
// character is printable; quoted as the shell reads them back when one is
// a control character or no text at all.  Pure rules, tested on every
// system, for names in bytes and names in UTF-16 alike.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "shown_names.hpp"

namespace {

// Returns `text`, ASCII, or UTF-8 given as bytes, widened unit for unit when
// ASCII; the UTF-16 cases spell their units out.
std::u16string units_of(std::string_view ascii) {
    // Each char is converted to one char16_t by the iterator-range constructor, with no decoding.
    // Where char is signed, a byte such as 0xE9 would widen to 0xFFE9, so a caller must pass ASCII
    // only, as the last loop of NamesInUtf16 makes sure.
    return std::u16string(ascii.begin(), ascii.end());
}

// One row: a name in bytes and the exact text expected for it. NamesInBytes runs every row, and
// NamesInUtf16 runs the ASCII ones again after widening them.
struct shown_case {
    const char* what;
    // Built from a plain literal, so it would end at the first NUL; a row written this way cannot
    // hold a name with a NUL inside.
    std::string name;
    // A quoted name alternates '...' pieces with $'...' pieces and begins with a plain piece even
    // when that is empty: "\nx" gives ''$'\n''x'. No empty piece is added after a final escape:
    // "x\n" gives 'x'$'\n'.
    std::string shown;
};

// Octal escapes have three digits, one escape per byte: 0x1B is \033, and the lone 0xE9 is \351.
// Some literals are split, as in "a\x01" "b\x7f", because a C++ hex escape takes every hex digit
// that follows and would swallow the b.
const shown_case byte_cases[] = {
    {"an ordinary name", "survey.txt", "survey.txt"},
    {"a path with folders", "d/sub/run42.txt", "d/sub/run42.txt"},
    {"spaces and shell characters, as they were", "my run $1 (old)*.txt",
     "my run $1 (old)*.txt"},
    {"a single quote alone", "it's.txt", "it's.txt"},
    {"a backslash alone", "a\\b.txt", "a\\b.txt"},
    {"UTF-8 letters", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80.txt",
     "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80.txt"},
    {"a newline", "x\ny.txt", "'x'$'\\n''y.txt'"},
    {"a newline first", "\nx", "''$'\\n''x'"},
    {"a newline last", "x\n", "'x'$'\\n'"},
    {"a run of controls in one escape", "a\r\n\tb", "'a'$'\\r\\n\\t''b'"},
    {"the lettered escapes", "\a\b\t\n\v\f\r", "''$'\\a\\b\\t\\n\\v\\f\\r'"},
    {"an escape byte, in octal", "\x1b[31mred", "''$'\\033''[31mred'"},
    {"a NUL-free C0 byte and DEL", "a\x01" "b\x7f", "'a'$'\\001''b'$'\\177'"},
    {"a C1 control, its UTF-8 bytes in octal", "a\xc2\x9b" "b", "'a'$'\\302\\233''b'"},
    {"a byte that is no UTF-8", "caf\xe9.txt", "'caf'$'\\351''.txt'"},
    {"a stray continuation byte", "a\x80", "'a'$'\\200'"},
    {"a character cut short", "a\xe2\x82", "'a'$'\\342\\202'"},
    {"an overlong form", "\xc0\xaf", "''$'\\300\\257'"},
    {"an encoded surrogate", "\xed\xa0\x80", "''$'\\355\\240\\200'"},
    {"past U+10FFFF", "\xf4\x90\x80\x80", "''$'\\364\\220\\200\\200'"},
    {"the ends of each length of UTF-8",
     "\xc2\xa0\xdf\xbf\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf",
     "\xc2\xa0\xdf\xbf\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"},
    {"the last C0 control and the first character after it", "\x1f\x20", "''$'\\037'' '"},
    {"the last C1 control and the first character after it", "\xc2\x9f\xc2\xa0",
     "''$'\\302\\237''\xc2\xa0'"},
    {"the first C1 control", "\xc2\x80", "''$'\\302\\200'"},
    {"a tilde, before DEL", "~\x7f", "'~'$'\\177'"},
    {"overlong leads", "\xc1\xbf\xe0\x9f\xbf", "''$'\\301\\277\\340\\237\\277'"},
    {"overlong four-byte form", "\xf0\x8f\xbf\xbf", "''$'\\360\\217\\277\\277'"},
    {"leads no UTF-8 has", "\xf5\x80\xff", "''$'\\365\\200\\377'"},
    {"stray continuation bytes in a row", "\x80\x81\x82\x83", "''$'\\200\\201\\202\\203'"},
    {"an old five-byte form", "\xf8\x88\x80\x80\x80", "''$'\\370\\210\\200\\200\\200'"},
    {"an old six-byte form's lead", "\xfc\x84\x80\x80\x80\x80",
     "''$'\\374\\204\\200\\200\\200\\200'"},
    {"a lead followed by no continuation", "\xe2\x28\xa1", "''$'\\342''('$'\\241'"},
    {"a four-byte character cut short", "\xf0\x9f\x98", "''$'\\360\\237\\230'"},
    {"a quote in a quoted name", "it's\n", "'it'\\''s'$'\\n'"},
    {"a quote after an escape", "\n'", "''$'\\n'\\'''"},
    {"a backslash in a quoted name, as it is", "a\\\n", "'a\\'$'\\n'"},
    {"letters kept in a quoted name", "\xc3\xa9\n", "'\xc3\xa9'$'\\n'"},
};

TEST(ShownNames, NamesInBytes) {
    for (const shown_case& c : byte_cases)
        EXPECT_EQ(shown_name(std::string_view(c.name)), c.shown) << c.what;
    // A name's last byte is its view's: a character it cuts is no text,
    // whatever follows it in memory.
    EXPECT_EQ(shown_name(std::string_view("\xc3\xa9", 1)), "''$'\\303'");
    // The literal's fourth byte, 0x80, lies just past the view. Code that read it would find a
    // whole character and return it unquoted, instead of escaping the three bytes F0 9F 98.
    EXPECT_EQ(shown_name(std::string_view("\xf0\x9f\x98\x80", 3)), "''$'\\360\\237\\230'");
}

TEST(ShownNames, NamesInUtf16) {
    struct utf16_case {
        const char* what;
        std::u16string name;
        std::string shown;
    } const cases[] = {
        {"an ordinary name", u"C:\\Reports\\survey.txt", "C:\\Reports\\survey.txt"},
        {"letters in UTF-8", u"\u00e9t\u00e9 \u20ac.txt", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac.txt"},
        {"a surrogate pair, one character", u"\U0001F600.txt", "\xf0\x9f\x98\x80.txt"},
        {"the ends of each length of UTF-8", u"~\u00a0\u07ff\u0800\ud7ff\ue000\uffff\U00010000\U0010FFFF",
         "~\xc2\xa0\xdf\xbf\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"},
        {"the ends of the surrogates, alone",
         std::u16string{char16_t(0xD7FF), char16_t(0xD800), u'x', char16_t(0xDBFF), u'y',
                        char16_t(0xDC00), char16_t(0xDFFF), char16_t(0xE000)},
         "'\xed\x9f\xbf'$'\\uD800''x'$'\\uDBFF''y'$'\\uDC00\\uDFFF''\xee\x80\x80'"},
        {"the ends of a pair", std::u16string{char16_t(0xD800), char16_t(0xDC00), char16_t(0xDBFF),
                                              char16_t(0xDFFF)},
         "\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"},
        {"a first half before a unit past the second halves",
         std::u16string{char16_t(0xDBFF), char16_t(0xE000)}, "''$'\\uDBFF''\xee\x80\x80'"},
        {"a second half before a first", std::u16string{char16_t(0xDC00), char16_t(0xD800)},
         "''$'\\uDC00\\uD800'"},
        {"a C1 control's ends", u"\u0080\u009f", "''$'\\302\\200\\302\\237'"},
        {"a newline", u"x\ny.txt", "'x'$'\\n''y.txt'"},
        {"an escape", u"\x1b[2J", "''$'\\033''[2J'"},
        {"a C1 control", u"a\u0085", "'a'$'\\302\\205'"},
        {"a lone first half", std::u16string{u'a', char16_t(0xD800), u'b'},
         "'a'$'\\uD800''b'"},
        {"a lone second half", std::u16string(1, char16_t(0xDC7F)), "''$'\\uDC7F'"},
        {"two first halves, the second paired",
         std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)},
         "''$'\\uD83D''\xf0\x9f\x98\x80'"},
        {"a first half at the end", std::u16string{u'x', char16_t(0xDBFF)}, "'x'$'\\uDBFF'"},
        {"a quote in a quoted name", u"'\t", "''\\'''$'\\t'"},
    };
    // Halves pair from left to right: in D83D D83D DE00 the first unit is followed by another
    // first half and so is escaped alone, and the second joins DE00 as one character.
    for (const utf16_case& c : cases)
        EXPECT_EQ(shown_name(std::u16string_view(c.name)), c.shown) << c.what;
    // A name's last unit is its view's: a first half there is alone, whatever
    // follows it in memory.
    const std::u16string pair = u"\U0001F600";
    EXPECT_EQ(shown_name(std::u16string_view(pair.data(), 1)), "''$'\\uD83D'");
    // ASCII names are shown alike in either form.
    for (const shown_case& c : byte_cases) {
        const std::string_view name(c.name);
        bool ascii = true;
        // Without the cast, a byte from 0x80 up would be negative where char is signed and would
        // pass as ASCII.
        for (const char ch : name)
            ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
        // Other rows are skipped because widening byte by byte changes the name: C3 A9 would
        // become two units instead of the single U+00E9.
        if (ascii) {
            // The string from units_of is a temporary that lives until the full expression ends,
            // so the view is valid during the call; a view kept in a variable would dangle.
            EXPECT_EQ(shown_name(std::u16string_view(units_of(name))), c.shown) << c.what;
        }
    }
}

// A process's image name from the system is text, not quoted: a lone
// surrogate is U+FFFD.
TEST(ShownNames, Utf8OfUtf16) {
    EXPECT_EQ(utf8_of(u"explorer.exe"), "explorer.exe");
    // The surrogate pair must come out as one four-byte character, not as two replaced halves.
    EXPECT_EQ(utf8_of(u"\u00c9\U0001F600"), "\xc3\x89\xf0\x9f\x98\x80");
    EXPECT_EQ(utf8_of(std::u16string{u'a', char16_t(0xDC00), u'b'}), "a\xef\xbf\xbd" "b");
    // The newline comes back raw, where shown_name would quote the name as 'a'$'\n''b'.
    EXPECT_EQ(utf8_of(u"a\nb"), "a\nb");
}

}  // namespace
