// Live reports: the built program fed a report piece by piece, the way a
// modelling run writes it, through a pipe or a terminal.  After each piece
// the test waits until the lines it makes the program keep have come out,
// and only then writes the next: a line held back makes its wait run out
// and the test fail.  The waits are generous; nothing here measures speed.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "reference_model.hpp"
#include "run_program.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// How long a kept line may take to come out before the test gives up on it.
constexpr auto patience = 10s;

// One write to the running program, and what it must make come out.
struct live_step {
    const char* what;
    std::string piece;
    std::string arrives;  // the kept text that this piece completes
};

const std::vector<live_step> steps = {
    {"the opening text is copied", "SURVEY MODEL RUN\nstation 1\n", "SURVEY MODEL RUN\nstation 1\n"},
    {"a sounding heading and its unexamined next line",
     "   COMPONENTS IN SOUNDING FORMAT\n   COMPONENTS IN PROFILE FORMAT (units)\n",
     "   COMPONENTS IN SOUNDING FORMAT\n   COMPONENTS IN PROFILE FORMAT (units)\n"},
    {"a suppressed table", "   10.0  -176.167\n   20.0   150.934\n", ""},
    {"a profile heading starts copying", "   COMPONENTS IN PROFILE FORMAT\n Line  F01\n",
     "   COMPONENTS IN PROFILE FORMAT\n Line  F01\n"},
    {"a resistivity heading is kept and stops copying",
     "    1  -150.81\n   APPARENT RESISTIVITIES\n   Spacing (m)  Rho-a\n",
     "    1  -150.81\n   APPARENT RESISTIVITIES\n"},
    {"the first half of a line waits", "   COMPONENTS IN PRO", ""},
    {"the line's second half completes it", "FILE FORMAT\n",
     "   COMPONENTS IN PROFILE FORMAT\n"},
    {"copying goes on", "    2   653.05\n", "    2   653.05\n"},
};

// The report that the steps write, all of it, with CR LF line ends or not.
std::string whole_report(bool crlf = false) {
    std::string report;
    for (const live_step& step : steps)
        report += step.piece;
    return crlf ? crlf_written(report) : report;
}

// What the program shows of the report written to it so far: the kept ones
// of its complete lines, or of all of it once it has ended, as its text
// streams read and write them.
std::string shown(const std::string& written, bool ended = false) {
    const std::string complete = ended ? written : written.substr(0, written.rfind('\n') + 1);
    return on_windows ? crlf_written(reference_filter(text_mode_read(complete)))
                      : reference_filter(complete);
}

// The piece as written to the program: with CR LF line ends, a piece that
// ends a line is written in two, its last line-feed alone, so that the CR
// before it ends a write and waits for the line-feed that decides it.
std::vector<std::string> writes_of(const std::string& piece, bool crlf) {
    if (!crlf)
        return {piece};
    const std::string written = crlf_written(piece);
    if (written.ends_with("\r\n"))
        return {written.substr(0, written.size() - 1), "\n"};
    return {written};
}

// Waits until `fetch` yields at least `size` bytes, or patience runs out;
// returns the last that it yielded.
std::string wait_for(std::size_t size, const std::function<std::string()>& fetch) {
    const auto give_up = std::chrono::steady_clock::now() + patience;
    std::string seen = fetch();
    while (seen.size() < size && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(20ms);
        seen = fetch();
    }
    return seen;
}

// Writes the steps one by one to `program`, with CR LF line ends or not,
// checking after each write that `fetch` shows exactly the kept lines so far.
void feed_steps(live_program& program, const std::function<std::string()>& fetch,
                const std::string& label, bool crlf = false) {
    std::string report;
    std::string kept;
    for (const live_step& step : steps) {
        for (const std::string& piece : writes_of(step.piece, crlf)) {
            ASSERT_TRUE(write_live(program, piece)) << label << ": " << step.what;
            report += piece;
            const std::string expected = shown(report);
            EXPECT_EQ(wait_for(expected.size(), fetch), expected) << label << ": " << step.what;
        }
        kept += step.arrives;
    }
    // The table itself must follow the rules.
    EXPECT_EQ(kept, reference_filter(whole_report().substr(0, whole_report().rfind('\n') + 1)));
}

class LiveReport : public ::testing::Test {
protected:
    void SetUp() override { folder = make_scratch_folder("report-filter-live-"); }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
};

// Feeds the steps to the program, started with `input`, and follows its
// standard output: a pipe, or for a console the terminal itself.
void follow_output_pipe(const fs::path& folder, live_input input, const std::string& label,
                        bool crlf = false,
                        const std::vector<std::string>& arguments = {"-", "-"}) {
    live_handle program = start_live(arguments, folder, input);
    ASSERT_NE(program, nullptr);
    std::string out;
    feed_steps(*program, [&] {
        read_live(*program, out, 10ms);
        return out;
    }, label, crlf);
    const program_run end = finish_live(*program);
    EXPECT_EQ(end.status, 0) << label;
    EXPECT_EQ(end.err, "") << label;
    EXPECT_EQ(out + end.out, shown(whole_report(crlf), true)) << label;
}

TEST_F(LiveReport, KeptLinesComeOutOfAPipeAsTheyArrive) {
    follow_output_pipe(folder, live_input::pipe, "pipe");
}

// On Windows the program reads CR LF as a line-feed itself: a CR that ends
// one write waits for the next, and nothing else does.
TEST_F(LiveReport, CrLfLinesComeOutOfAPipeAsTheyArrive) {
    follow_output_pipe(folder, live_input::pipe, "pipe, CR LF", true);
}

// No path at all: a report that comes through a pipe is filtered to
// standard output as it arrives, as with "- -".
TEST_F(LiveReport, WithoutPathsAPipeIsFilteredAsItArrives) {
    follow_output_pipe(folder, live_input::pipe, "pipe, no path", false, {});
}

// The complete lines of a report in UTF-16 that has arrived so far: up to
// its last U+000A unit.
std::string complete_units(const std::string& written, bool big_endian) {
    for (std::size_t end = written.size() & ~std::size_t{1}; end >= 2; end -= 2) {
        const char low = written[end - (big_endian ? 1 : 2)];
        const char high = written[end - (big_endian ? 2 : 1)];
        if (low == '\n' && high == '\0')
            return written.substr(0, end);
    }
    return "";
}

// A report in UTF-16 through a pipe, in pieces of seven bytes, so that the
// mark and the units are split between writes: each kept line comes out as
// its last unit arrives, in the report's encoding.
TEST_F(LiveReport, Utf16LinesComeOutOfAPipeAsTheyArrive) {
    for (const bool big_endian : {false, true}) {
        const std::string label = big_endian ? "UTF-16BE" : "UTF-16LE";
        const std::string bytes = in_utf16(whole_report(), big_endian);
        live_handle program = start_live({"-", "-"}, folder);
        ASSERT_NE(program, nullptr);
        std::string out;
        std::string written;
        for (std::size_t at = 0; at < bytes.size(); at += 7) {
            const std::string piece = bytes.substr(at, 7);
            ASSERT_TRUE(write_live(*program, piece)) << label << ", at " << at;
            written += piece;
            const std::string expected =
                reference_copy(complete_units(written, big_endian), on_windows);
            EXPECT_EQ(wait_for(expected.size(), [&] {
                          read_live(*program, out, 10ms);
                          return out;
                      }),
                      expected)
                << label << ", at " << at;
        }
        const program_run end = finish_live(*program);
        EXPECT_EQ(end.status, 0) << label;
        EXPECT_EQ(end.err, "") << label;
        EXPECT_EQ(out + end.out, reference_copy(bytes, on_windows)) << label;
    }
}

TEST_F(LiveReport, ANamedOutputFileCanBeFollowed) {
    live_handle program = start_live({"-", "copy.txt"}, folder);
    ASSERT_NE(program, nullptr);
    feed_steps(*program, [&] { return read_file(folder / "copy.txt"); }, "file");
    const program_run end = finish_live(*program);
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.err, "");
    EXPECT_EQ(end.out, "");
}

#ifndef _WIN32
// No path, and standard input a terminal: nobody is to send a report
// there, and the program says what is missing at once, rather than wait
// for the lines of one; "-" still reads the terminal (below).
TEST_F(LiveReport, WithoutPathsATerminalGetsTheUsage) {
    for (const live_input input : {live_input::terminal, live_input::console}) {
        live_handle program = start_live({}, folder, input);
        ASSERT_NE(program, nullptr);
        const program_run end = finish_live(*program);
        const std::string first_line = end.err.substr(0, end.err.find('\n') + 1);
        EXPECT_EQ(end.status, 2);
        EXPECT_EQ(end.out, "");
        EXPECT_EQ(first_line, "report-filter: no INPUT given, and standard input is no pipe or file\n");
    }
}

TEST_F(LiveReport, TypedLinesComeOutBeforeTheEndOfInput) {
    follow_output_pipe(folder, live_input::terminal, "terminal");
}

// `report-filter - -` typed at a console: standard input and output are one
// terminal, which is not "the same file" as input and output: a terminal,
// like any device, can serve as both.
TEST_F(LiveReport, TypedLinesComeOutOnTheSameTerminal) {
    follow_output_pipe(folder, live_input::console, "console");
}
#endif

}  // namespace
