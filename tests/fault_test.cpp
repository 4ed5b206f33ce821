// The fault matrix: the built program run under the faults a user meets (a
// full disk, a folder where a file belongs, a closed or broken standard
// stream, a file it may not read or write, input and output that are one
// file, a line longer than memory allows, a single huge line).  Each run
// checks the exit status, the exact line on standard error, what reached
// standard output and what became of every file in the folder.
//
// The table of faults (fault_rows.hpp) is shared with the Windows matrix,
// fault_test_windows.cpp: the rows both systems allow once, each one's own
// beside them.  The processes are started by the launcher in posix_launch.cpp,
// which can close a standard stream, hand over a pipe, set SIGPIPE, change
// the user and limit the address space and the size of a file.  The open failures that every
// platform shares stay in command_line_test.cpp; here each fault is followed through.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "posix_launch.hpp"
#include "program_texts.hpp"
#include "reference_model.hpp"
#include "test_files.hpp"

#ifndef REPORT_FILTER_PROGRAM
#error "REPORT_FILTER_PROGRAM names the program under test"
#endif
#ifndef REPORT_FILTER_SANITIZED
#define REPORT_FILTER_SANITIZED 0
#endif
#ifndef REPORT_FILTER_EMULATED
#define REPORT_FILTER_EMULATED 0
#endif

namespace fs = std::filesystem;

namespace {


// About 214 KB of opening text, all of it kept, that goes out in one write:
// more than a file may grow to in the row that limits it.
const std::string long_report = [] {
    std::string text;
    while (text.size() < 214000)
        text += "opening text of a long report, every line of it kept\n";
    return text;
}();
constexpr rlim_t file_size_limit = 100 << 10;  // ulimit -f 100

// What became of a run started by the launcher.
struct outcome {
    int setup_error = 0;    // nonzero: the program never ran
    int status = -1;        // exit status, or -1 when a signal ended it
    int signal = 0;         // that signal
    std::string out, err;   // captured standard output and error
    long peak_rss_kib = 0;  // the program's peak resident memory
};

// ---------------------------------------------------------------------------
// The folder a test works in

struct folder_entry {
    std::string kind_and_mode;
    std::string contents;  // a file's bytes, or where a link points
    bool operator==(const folder_entry&) const = default;
};

// Shows an entry in a failure message.
void PrintTo(const folder_entry& e, std::ostream* os) {
    *os << "[" << e.kind_and_mode << "] \"" << e.contents.substr(0, 200) << "\"";
}

// Each test gets a folder of its own:
//   base/work/   the program's working folder, with the files below
//   base/out, base/err   what the program wrote on standard output and error
//   base/report-filter   a copy of the program, for runs as another user
class FaultFolder : public ::testing::Test {
protected:
    void SetUp() override {
        base = make_scratch_folder("report-filter-faults-");
        work = base / "work";
        fs::create_directories(work / "a folder");
        fs::permissions(base, fs::perms::owner_all | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read |
                                  fs::perms::others_exec);
        write_file(work / "report.txt", report);
        write_file(work / "copy.txt", earlier_result);
        write_file(work / "readonly.txt", earlier_result);
        write_file(work / "locked.txt", report);
        write_file(work / "long.txt", long_report);
        write_file(work / "long.filtered.txt", earlier_result);
        fs::create_symlink("report.txt", work / "link.txt");
        fs::create_hard_link(work / "report.txt", work / "hard.txt");
        fs::permissions(work / "readonly.txt", fs::perms::owner_read | fs::perms::group_read |
                                                   fs::perms::others_read);
        fs::permissions(work / "locked.txt", fs::perms::none);
    }

    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }

    // Starts the program as `plan` says; it runs in base/work.
    started start(launch plan) {
        plan.program = REPORT_FILTER_PROGRAM;
        if (runs_as_nobody(plan)) {
            // The build folder may be closed to other users; a copy is not.
            plan.program = (base / "report-filter").string();
            if (!fs::exists(plan.program))
                copy_program_for_others();
        }
        plan.folder = work;
        plan.out_capture = base / "out";
        plan.err_capture = base / "err";
        return start_program(plan);
    }

    // Copies the program into base, which others may enter, as
    // base/report-filter, open to all.  An emulated program is started by a
    // script that names the emulator and the program in the build's folders:
    // the copy is a script naming copies of both.
    void copy_program_for_others() const {
        const fs::path program = base / "report-filter";
#if REPORT_FILTER_EMULATED
        copy_open_to_all(REPORT_FILTER_EMULATOR, base / "emulator");
        copy_open_to_all(REPORT_FILTER_BUILT_PROGRAM, base / "report-filter.program");
        write_file(program, "#!/bin/sh\nexec '" + (base / "emulator").string() + "' '" +
                                REPORT_FILTER_EMULATOR_ARGUMENT + "' '" +
                                (base / "report-filter.program").string() + "' \"$@\"\n");
        open_to_all(program);
#else
        copy_open_to_all(REPORT_FILTER_PROGRAM, program);
#endif
    }

    // Gives everyone the right to read and run `file`.
    static void open_to_all(const fs::path& file) {
        fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    }

    // Copies `from` to `to`, open to all.
    static void copy_open_to_all(const fs::path& from, const fs::path& to) {
        fs::copy_file(from, to);
        open_to_all(to);
    }

    // Waits for a started program and collects what it did.
    outcome finish(const started& run) {
        const ended end = wait_for_program(run.pid);
        outcome result;
        result.setup_error = run.setup_error;
        result.status = end.status;
        result.signal = end.signal;
        result.peak_rss_kib = end.peak_rss_kib;
        result.out = read_file(base / "out");
        result.err = read_file(base / "err");
        return result;
    }

    // Runs the program to its end.
    outcome run(const launch& plan) { return finish(start(plan)); }

    // Every entry of the working folder: its kind and mode, and what it
    // holds, so that any change to any file shows.
    std::map<std::string, folder_entry> snapshot() {
        std::map<std::string, folder_entry> entries;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(work)) {
            const fs::file_status status = entry.symlink_status();
            folder_entry& e = entries[fs::relative(entry.path(), work).string()];
            e.kind_and_mode = std::to_string(static_cast<int>(status.type())) + " " +
                              std::to_string(static_cast<int>(status.permissions()));
            if (fs::is_symlink(status))
                e.contents = "-> " + fs::read_symlink(entry.path()).string();
            else if (fs::is_regular_file(status))
                e.contents = read_file(entry.path());
        }
        return entries;
    }

    fs::path base;
    fs::path work;
};

// ---------------------------------------------------------------------------
// The matrix

// How the table's rows (fault_rows.hpp) set up a stream, and Linux's words.
stream_end read_from(const char* path) { return file_stream(path); }
stream_end folder_stream(const char* path) { return file_stream(path); }
const char* const null_device = "/dev/null";
const char* const folder_error = "Is a directory";
std::string kept_copy(const std::string& text) { return reference_filter(text); }

#include "fault_rows.hpp"

class Faults : public FaultFolder, public ::testing::WithParamInterface<fault> {};

TEST_P(Faults, AreReportedAndChangeNothingElse) {
    const fault& f = GetParam();
    if (f.address_space != RLIM_INFINITY && REPORT_FILTER_SANITIZED)
        GTEST_SKIP() << "a sanitizer's shadow memory does not fit in a small address space";
    if (f.address_space != RLIM_INFINITY && REPORT_FILTER_EMULATED)
        GTEST_SKIP() << "under an emulator the address space limited is the emulator's";

    std::map<std::string, folder_entry> expected = snapshot();
    for (const auto& [name, contents] : f.changed) {
        ASSERT_TRUE(expected.count(name)) << name;
        expected[name].contents = contents;
    }

    launch plan;
    plan.arguments = f.arguments;
    plan.in = f.in;
    plan.out = f.out;
    plan.err = f.err;
    plan.unprivileged = f.unprivileged;
    plan.address_space = f.address_space;
    plan.file_size = f.file_size;
    const outcome r = run(plan);
    if (f.unprivileged && r.setup_error != 0)
        GTEST_SKIP() << "cannot run the program as user nobody: " << std::strerror(r.setup_error);
    ASSERT_EQ(r.setup_error, 0) << std::strerror(r.setup_error);

    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, f.status);
    EXPECT_EQ(r.err, f.error_line);
    EXPECT_EQ(r.out, f.standard_output);
    EXPECT_EQ(snapshot(), expected);
}

INSTANTIATE_TEST_SUITE_P(Matrix, Faults, ::testing::ValuesIn(faults),
                         [](const ::testing::TestParamInfo<fault>& info) {
                             return std::string(info.param.name);
                         });

// `report-filter - - | head -c 10`: once the reader has gone, the run ends
// at the next write, and quietly: killed by SIGPIPE, or, where SIGPIPE is
// ignored, with status 1 and nothing on standard error.  The input never
// ends, so a run that went on after the pipe broke would never finish and
// ctest's timeout would fail it.
TEST_F(FaultFolder, AReaderThatGoesAwayEndsTheRunQuietly) {
    // The writer below must see EPIPE, not die of it.
    signal(SIGPIPE, SIG_IGN);
    const std::string lines = "COMPONENTS IN PROFILE FORMAT\nprofile row 1 2 3\n";
    for (const bool ignore_sigpipe : {false, true}) {
        int in_pipe[2];
        int out_pipe[2];
        ASSERT_EQ(pipe2(in_pipe, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(out_pipe, O_CLOEXEC), 0);
        launch plan;
        plan.arguments = {"-", "-"};
        plan.in = descriptor_stream(in_pipe[0]);
        plan.out = descriptor_stream(out_pipe[1]);
        plan.ignore_sigpipe = ignore_sigpipe;
        const started program = start(plan);
        close(in_pipe[0]);
        close(out_pipe[1]);
        ASSERT_EQ(program.setup_error, 0);

        std::thread writer([fd = in_pipe[1], &lines] {
            while (write(fd, lines.data(), lines.size()) > 0) {
            }
        });
        std::string head(10, '\0');
        std::size_t got = 0;
        while (got < head.size()) {
            const ssize_t n = read(out_pipe[0], head.data() + got, head.size() - got);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        close(out_pipe[0]);
        const outcome r = finish(program);
        writer.join();
        close(in_pipe[1]);

        const std::string how = ignore_sigpipe ? "SIGPIPE ignored" : "SIGPIPE default";
        EXPECT_EQ(head, lines.substr(0, 10)) << how;
        EXPECT_EQ(r.err, "") << how;
        if (ignore_sigpipe) {
            EXPECT_EQ(r.signal, 0) << how;
            EXPECT_EQ(r.status, 1) << how;
        } else {
            EXPECT_EQ(r.signal, SIGPIPE) << how;
        }
    }
}

// `: | report-filter - - 2>&-`, and the same with a report in the pipe: a
// closed standard error changes nothing in a run that has nothing to report.
// The stand-in put in its place leaves an error code behind, which must never
// be taken for a failed read at the end of the input.
TEST_F(FaultFolder, AClosedStandardErrorChangesNothing) {
    for (const std::string& input : {std::string(), report}) {
        int in_pipe[2];
        ASSERT_EQ(pipe2(in_pipe, O_CLOEXEC), 0);
        // The pipe holds the whole input: it is written before the program reads.
        ASSERT_EQ(write(in_pipe[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
        close(in_pipe[1]);
        launch plan;
        plan.arguments = {"-", "-"};
        plan.in = descriptor_stream(in_pipe[0]);
        plan.err = closed_stream();
        const started program = start(plan);
        close(in_pipe[0]);
        const outcome r = finish(program);
        ASSERT_EQ(r.setup_error, 0);
        const std::string what = input.empty() ? "an empty input" : "the report";
        EXPECT_EQ(r.signal, 0) << what;
        EXPECT_EQ(r.status, 0) << what;
        EXPECT_EQ(r.out, reference_filter(input)) << what;
    }
}

// Output processing off, so that the master side reads the bytes written.
void raw_output(termios& settings) { settings.c_oflag &= ~static_cast<tcflag_t>(OPOST); }

// Reads from `fd` until `size` bytes have come or ten seconds have passed;
// returns what came.
std::string read_at_least(int fd, std::size_t size) {
    std::string seen;
    for (int waits = 0; seen.size() < size && waits < 100; ++waits) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0)
            continue;
        char chunk[4096];
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0)
            break;
        seen.append(chunk, static_cast<std::size_t>(got));
    }
    return seen;
}

// The terminal that the program writes to goes away (its window is closed)
// while the program runs: the next write fails with EIO.  On a terminal the C
// library's stream is line-buffered, and its fwrite may report such a write
// as done: only the stream's error flag keeps the failure.  The run must
// report it and end with status 1, not lose the later lines quietly.
TEST_F(FaultFolder, ATerminalThatGoesAwayFailsTheRun) {
    // A program that dies early must fail the test, not kill it with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    // Its slave side, opened here, becomes nobody's controlling terminal.
    pseudo_terminal terminal;
    const int slave = open_terminal(terminal, raw_output)
                          ? open(terminal.slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)
                          : -1;
    const int master = terminal.master;
    if (slave < 0) {
        if (master >= 0)
            close(master);
        GTEST_SKIP() << "no pseudo-terminal to be had";
    }
    int in_pipe[2];
    ASSERT_EQ(pipe2(in_pipe, O_CLOEXEC), 0);
    launch plan;
    plan.arguments = {"-", "-"};
    plan.in = descriptor_stream(in_pipe[0]);
    plan.out = descriptor_stream(slave);
    const started program = start(plan);
    close(in_pipe[0]);
    close(slave);
    ASSERT_EQ(program.setup_error, 0);

    // The first line comes out while the terminal is there; then the
    // terminal goes, and only then do the next lines arrive.
    const std::string first = "opening line\n";
    const std::string rest = "COMPONENTS IN PROFILE FORMAT\nprofile row\n";
    EXPECT_EQ(write(in_pipe[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
    const std::string seen = read_at_least(master, first.size());
    close(master);
    EXPECT_EQ(write(in_pipe[1], rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    close(in_pipe[1]);
    const outcome r = finish(program);

    EXPECT_EQ(seen, first);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "-: Input/output error\n");
}

// Compares `size` bytes of two files from the given offsets.
bool same_bytes(const fs::path& a, std::size_t a_offset, const fs::path& b,
                std::size_t b_offset, std::size_t size) {
    std::ifstream first(a, std::ios::binary);
    std::ifstream second(b, std::ios::binary);
    first.seekg(static_cast<std::streamoff>(a_offset));
    second.seekg(static_cast<std::streamoff>(b_offset));
    std::vector<char> x(1 << 20), y(1 << 20);
    while (size != 0) {
        const std::size_t n = std::min(size, x.size());
        first.read(x.data(), static_cast<std::streamsize>(n));
        second.read(y.data(), static_cast<std::streamsize>(n));
        if (!first || !second || std::memcmp(x.data(), y.data(), n) != 0)
            return false;
        size -= n;
    }
    return true;
}

// A single line of 256 MiB, full of near misses, with a profile heading at
// its very end while copying is off: the line is found whole, written whole,
// and the program's memory grows with that one line only.  The buffer grows
// in place, so the peak is the line itself and a little: a buffer that grew
// by copying would need up to three times the line.
TEST_F(FaultFolder, AQuarterGibibyteLineIsCopiedWhole) {
    const std::size_t line_size = std::size_t{256} << 20;
    const std::string before = "APPARENT RESISTIVITIES\nleft out\n";
    const std::string heading_end = "COMPONENTS IN PROFILE FORMAT\n";
    const std::string after = "kept\n";
    const std::string filler = "COMPONENTS IN TIME DOMAIN 12.5 -3.25e+01 APPARENT CONDUCTIVITY ";
    {
        std::ofstream big(work / "big.txt", std::ios::binary);
        big << before;
        std::string block;
        while (block.size() < (1 << 20))
            block += filler;
        std::size_t left = line_size - heading_end.size();
        while (left != 0) {
            const std::size_t n = std::min(left, block.size());
            big.write(block.data(), static_cast<std::streamsize>(n));
            left -= n;
        }
        big << heading_end << after;
        ASSERT_TRUE(big.good());
    }

    launch plan;
    plan.arguments = {"big.txt", "big.copy.txt"};
    const outcome r = run(plan);
    ASSERT_EQ(r.setup_error, 0);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");

    // The copy: the resistivity heading, the long line and the line after.
    const std::string kept_head = "APPARENT RESISTIVITIES\n";
    ASSERT_EQ(fs::file_size(work / "big.copy.txt"), kept_head.size() + line_size + after.size());
    std::string head(kept_head.size(), '\0');
    std::ifstream(work / "big.copy.txt", std::ios::binary).read(head.data(), head.size());
    EXPECT_EQ(head, kept_head);
    EXPECT_TRUE(same_bytes(work / "big.txt", before.size(), work / "big.copy.txt",
                           kept_head.size(), line_size + after.size()));

    const long line_kib = static_cast<long>(line_size >> 10);
    std::printf("peak resident memory %ld KiB for a line of %ld KiB\n", r.peak_rss_kib, line_kib);
    RecordProperty("peak_rss_kib", std::to_string(r.peak_rss_kib));
    if (REPORT_FILTER_SANITIZED) {
        std::printf("memory bound not checked: a sanitizer keeps shadow memory and freed blocks\n");
        return;
    }
    EXPECT_GT(r.peak_rss_kib, line_kib);  // the measure is real: the line was held
    EXPECT_LT(r.peak_rss_kib, line_kib + line_kib / 4);
}

}  // namespace
