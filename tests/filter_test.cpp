// The section filter on in-memory reports, through real streams, with many
// block sizes so that every line, heading and block boundary is crossed.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "reference_model.hpp"
#include "section_filter.hpp"

namespace {

const std::string sounding = "COMPONENTS IN SOUNDING FORMAT";
const std::string profile = "COMPONENTS IN PROFILE FORMAT";
const std::string resistivity = "APPARENT RESISTIVITIES";

const std::vector<std::size_t> block_sizes = {1, 2, 3, 7, 64, 127, 4096, default_block_size};

// A temporary file holding `text`, rewound for reading.
std::FILE* file_holding(std::string_view text) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr)
        return nullptr;
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    return file;
}

// Everything from the current position of `file` to its end.
std::string rest_of(std::FILE* file) {
    std::string text;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) != 0)
        text.append(chunk, got);
    return text;
}

// Runs the filter over `report` with the given block size; returns the copy.
std::string filtered(std::string_view report, std::size_t block_size) {
    std::FILE* input = file_holding(report);
    std::FILE* output = std::tmpfile();
    EXPECT_NE(input, nullptr);
    EXPECT_NE(output, nullptr);
    if (input == nullptr || output == nullptr)
        return "<no temporary file>";
    const filter_outcome outcome = filter_report(input, output, block_size);
    EXPECT_EQ(outcome.failure, stream_failure::none);
    std::rewind(output);
    std::string copy = rest_of(output);
    std::fclose(input);
    std::fclose(output);
    return copy;
}

struct filter_case {
    const char* name;
    std::string report;
    std::string expected;
};

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

const std::vector<filter_case> cases = {
    {"empty report", "", ""},
    {"no headings: copied byte for byte",
     "title\r\n 100%  %s %n \\n \\\\ \t\"q\"\r\nbare CR\rhere\nlast without line end",
     "title\r\n 100%  %s %n \\n \\\\ \t\"q\"\r\nbare CR\rhere\nlast without line end"},
    {"a whole station",
     "opening\n" + sounding + "\nunits\nS1\nS2\n" + profile + "\nP1\nP2\n" + resistivity +
         "\nR1\nR2\n",
     "opening\n" + sounding + "\nunits\n" + profile + "\nP1\nP2\n" + resistivity + "\n"},
    {"headings in lower case or with two blanks are text",
     "a\ncomponents in sounding format\nCOMPONENTS  IN PROFILE FORMAT\nAPPARENT  RESISTIVITIES\nb\n",
     "a\ncomponents in sounding format\nCOMPONENTS  IN PROFILE FORMAT\nAPPARENT  RESISTIVITIES\nb\n"},
    {"a heading anywhere in its line", "x\n== " + resistivity + " ==\ny\n",
     "x\n== " + resistivity + " ==\n"},
    {"sounding wins over profile in one line",
     "a\n" + profile + " " + sounding + "\nnext\nskipped\n",
     "a\n" + profile + " " + sounding + "\nnext\n"},
    {"profile wins over resistivity in one line",
     resistivity + "\nskipped\n" + resistivity + " " + profile + "\nkept\n",
     resistivity + "\n" + resistivity + " " + profile + "\nkept\n"},
    {"the line after a sounding heading passes unexamined",
     sounding + "\n" + profile + "\nskipped\n" + sounding + "\n" + sounding + "\nskipped too\n",
     sounding + "\n" + profile + "\n" + sounding + "\n"},
    {"sounding heading on the last line", "a\n" + sounding + "\n", "a\n" + sounding + "\n"},
    {"sounding heading on a last line without line end", "a\n" + sounding,
     "a\n" + sounding},
    {"sounding heading met while suppressing is itself skipped",
     resistivity + "\n" + sounding + "\nunits\ndata\n", resistivity + "\nunits\n"},
    {"profile heading while copying is written once", "a\n" + profile + "\nb\n",
     "a\n" + profile + "\nb\n"},
    {"resistivity heading while suppressing writes nothing",
     resistivity + "\nx\n" + resistivity + "\ny\n", resistivity + "\n"},
    {"long sounding heading line: the next whole line passes",
     repeat('s', 150) + sounding + repeat('t', 150) + "\nunits\ndata\n",
     repeat('s', 150) + sounding + repeat('t', 150) + "\nunits\n"},
    {"a heading across byte 127 of a long line counts",
     repeat('x', 110) + resistivity + "\nskipped\n", repeat('x', 110) + resistivity + "\n"},
    {"long lines are written and skipped whole",
     repeat('a', 300) + "\n" + resistivity + "\n" + repeat('b', 300) + "\n" + repeat('c', 200) +
         profile + "\n" + repeat('d', 300),
     repeat('a', 300) + "\n" + resistivity + "\n" + repeat('c', 200) + profile + "\n" +
         repeat('d', 300)},
    {"NUL bytes are ordinary bytes",
     std::string("a\0b\n", 4) + std::string("\0", 1) + resistivity + std::string("\0\n", 2) + "c\n",
     std::string("a\0b\n", 4) + std::string("\0", 1) + resistivity + std::string("\0\n", 2)},
    {"a NUL inside a heading breaks it",
     std::string("COMPONENTS IN\0SOUNDING FORMAT\nkept\n", 35),
     std::string("COMPONENTS IN\0SOUNDING FORMAT\nkept\n", 35)},
    {"CR LF line ends pass unchanged",
     "a\r\n" + resistivity + "\r\nb\r\n" + profile + "\r\nc\r\n",
     "a\r\n" + resistivity + "\r\n" + profile + "\r\nc\r\n"},
    {"headings cut short are text",
     "COMPONENTS IN SOUNDING FORMA\nAPPARENT RESISTIVITIE\nCOMPONENTS IN PROFILE\n",
     "COMPONENTS IN SOUNDING FORMA\nAPPARENT RESISTIVITIE\nCOMPONENTS IN PROFILE\n"},
};

TEST(SectionFilter, EdgeCasesWithEveryBlockSize) {
    for (const filter_case& c : cases) {
        ASSERT_EQ(reference_filter(c.report), c.expected) << "model disagrees: " << c.name;
        for (std::size_t block : block_sizes)
            EXPECT_EQ(filtered(c.report, block), c.expected) << c.name << ", block " << block;
    }
}

// Random reports built from headings, near misses, line ends, NULs and long
// runs, filtered with random block sizes, must match the model exactly.
TEST(SectionFilter, AgreesWithLineModelOnRandomReports) {
    const std::vector<std::string> pieces = {
        sounding, profile, resistivity, "COMPONENTS IN TIME DOMAIN", "APPARENT CONDUCTIVITY",
        "COMPONENTS IN SOUNDING FORMA", "OMPONENTS IN PROFILE FORMAT", "APPARENT  RESISTIVITIES",
        "\n", "\n", "\n", "\r\n", "\r", std::string(1, '\0'), "x", "C", "A", "S", " ",
        "12.5 -3.25e+01", repeat('-', 131), repeat('q', 400)};
    std::mt19937 random(20261213);
    for (int round = 0; round < 3000; ++round) {
        std::string report;
        const int count = std::uniform_int_distribution<int>(0, 40)(random);
        for (int i = 0; i < count; ++i)
            report += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
        const std::size_t block = std::uniform_int_distribution<std::size_t>(1, 300)(random);
        ASSERT_EQ(filtered(report, block), reference_filter(report))
            << "round " << round << ", block " << block;
    }
}

TEST(SectionFilter, ReportsAFailedWrite) {
    std::FILE* input = file_holding("line\n");
    std::FILE* scratch = std::tmpfile();  // opened for update, so read-only below
    ASSERT_NE(input, nullptr);
    ASSERT_NE(scratch, nullptr);
    // A stream open only for reading refuses every write.
    std::FILE* read_only = std::freopen(nullptr, "r", scratch);
    if (read_only == nullptr)
        GTEST_SKIP() << "this C library cannot reopen a temporary file";
    const filter_outcome outcome = filter_report(input, read_only, 1);
    EXPECT_EQ(outcome.failure, stream_failure::writing);
    EXPECT_NE(outcome.error, 0);
    std::fclose(input);
    std::fclose(read_only);
}

TEST(SectionFilter, ReportsAFailedRead) {
    std::FILE* output = std::tmpfile();
    std::FILE* scratch = std::tmpfile();
    ASSERT_NE(output, nullptr);
    ASSERT_NE(scratch, nullptr);
    // A stream open only for writing refuses every read.
    std::FILE* write_only = std::freopen(nullptr, "w", scratch);
    if (write_only == nullptr)
        GTEST_SKIP() << "this C library cannot reopen a temporary file";
    const filter_outcome outcome = filter_report(write_only, output);
    EXPECT_EQ(outcome.failure, stream_failure::reading);
    EXPECT_NE(outcome.error, 0);
    std::fclose(output);
    std::fclose(write_only);
}

}  // namespace
