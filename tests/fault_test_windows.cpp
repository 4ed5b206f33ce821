// The fault matrix on Windows: the built program run under the faults a user
// meets there (a folder where a file belongs, a standard stream missing or
// opened the wrong way, input and output that are one file by any name, a
// reader that goes away, a read that fails part-way).  Each run checks the
// exit status, the exact line on standard error, what reached standard
// output and what became of every file in the folder, as fault_test.cpp does
// on Linux, from the same table of faults (fault_rows.hpp).  The processes are started with standard handles of the test's
// choosing (run_program_windows.hpp).
//
// Rows of the Linux matrix that are not here, and why:
//  - a full disk: Windows has no device that is always full, like /dev/full;
//  - an input the user may not read, an output the user may not write (by
//    its access control list or its read-only attribute): wine applies no
//    access control lists, and keeps the read-only attribute in the Unix
//    permissions, which the tests' Unix user, root in CI, passes;
//  - a symbolic link: making one needs a privilege on Windows, and this C++
//    library cannot make them;
//  - a terminal that goes away: there is no console under wine in CI, and
//    closing a console window ends the programs attached to it;
//  - a line longer than memory allows, and the quarter-gibibyte line with
//    its memory bound: they need the process's memory limited and measured,
//    which wine does not do as Windows does (a job's memory limit is not
//    enforced); the filter's handling of both is the same code as on Linux,
//    where fault_test.cpp runs them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "program_texts.hpp"
#include "reference_model.hpp"
#include "run_program_windows.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;

namespace {


// Where one of the program's standard streams leads.  `usual` is an empty
// input (NUL), or an output that the test captures.
enum class stream_kind { usual, none, reading, writing, appending, folder };

struct stream_end {
    stream_kind kind = stream_kind::usual;
    const char* path = nullptr;  // relative to the working folder
};

// The ways to set up a stream other than the usual one.
constexpr stream_end no_stream() { return {stream_kind::none, nullptr}; }
// A file opened for reading only, or writing only (not emptied).
constexpr stream_end reading(const char* path) { return {stream_kind::reading, path}; }
constexpr stream_end writing(const char* path) { return {stream_kind::writing, path}; }
// A file opened to append to it: `>>` in the shell.
constexpr stream_end appending_to(const char* path) { return {stream_kind::appending, path}; }
constexpr stream_end a_folder(const char* path) { return {stream_kind::folder, path}; }

// Opens what `end` names; `capture` is the file the usual output goes to.
// Returns null for no stream, INVALID_HANDLE_VALUE when it cannot be opened.
HANDLE open_end(const stream_end& end, bool is_input, const fs::path& work,
                const fs::path& capture) {
    switch (end.kind) {
    case stream_kind::usual:
        return is_input ? inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING)
                        : inheritable(capture, GENERIC_WRITE, CREATE_ALWAYS);
    case stream_kind::none:
        return nullptr;
    case stream_kind::reading:
        return inheritable(work / end.path, GENERIC_READ, OPEN_EXISTING);
    case stream_kind::writing:
        return inheritable(work / end.path, GENERIC_WRITE, OPEN_EXISTING);
    case stream_kind::appending:
        return inheritable(work / end.path, FILE_APPEND_DATA | SYNCHRONIZE, OPEN_EXISTING);
    case stream_kind::folder:
        return inheritable(work / end.path, GENERIC_READ, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS);
    }
    return INVALID_HANDLE_VALUE;
}

struct outcome {
    bool started = false;
    int status = -1;
    std::string out, err;  // captured standard output and error
};

// Each test gets a folder of its own:
//   base/work/   the program's working folder, with the files below
//   base/out, base/err   what the program wrote on standard output and error
class WindowsFaultFolder : public ::testing::Test {
protected:
    void SetUp() override {
        base = make_scratch_folder("report-filter-faults-");
        work = base / "work";
        fs::create_directories(work / "a folder");
        write_file(work / "report.txt", report);
        write_file(work / "copy.txt", earlier_result);
        fs::create_hard_link(work / "report.txt", work / "hard.txt");
    }

    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }

    // Runs the program with the standard streams given, in base/work, to
    // its end.
    outcome run(const std::vector<std::string>& arguments, const stream_end& in,
                const stream_end& out, const stream_end& err) {
        std::error_code ignored;
        fs::remove(base / "out", ignored);
        fs::remove(base / "err", ignored);
        const HANDLE handles[3] = {open_end(in, true, work, base / "out"),
                                   open_end(out, false, work, base / "out"),
                                   open_end(err, false, work, base / "err")};
        outcome result;
        if (std::none_of(std::begin(handles), std::end(handles),
                         [](HANDLE h) { return h == INVALID_HANDLE_VALUE; })) {
            if (HANDLE process =
                    start_with_handles(arguments, work, handles[0], handles[1], handles[2])) {
                result.started = true;
                result.status = wait_for_exit(process);
            }
        }
        for (HANDLE handle : handles)
            if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
                CloseHandle(handle);
        result.out = read_file(base / "out");
        result.err = read_file(base / "err");
        return result;
    }

    // Every file of the working folder with what it holds, and every folder,
    // so that any change to any of them shows.
    std::map<std::string, std::string> snapshot() {
        std::map<std::string, std::string> entries;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(work)) {
            const std::string name = fs::relative(entry.path(), work).generic_string();
            entries[name] = entry.is_directory() ? "<folder>" : read_file(entry.path());
        }
        return entries;
    }

    fs::path base;
    fs::path work;
};

// ---------------------------------------------------------------------------
// The matrix

// How the table's rows (fault_rows.hpp) set up a stream, and Windows' words.
stream_end read_from(const char* path) { return reading(path); }
stream_end folder_stream(const char* path) { return a_folder(path); }
const char* const null_device = "NUL";
// No folder is opened as a file, and that is said as on Linux.
const char* const folder_error = "Is a directory";
std::string kept_copy(const std::string& text) { return crlf_written(reference_filter(text)); }

#include "fault_rows.hpp"

class WindowsFaults : public WindowsFaultFolder, public ::testing::WithParamInterface<fault> {};

TEST_P(WindowsFaults, AreReportedAndChangeNothingElse) {
    const fault& f = GetParam();
    std::map<std::string, std::string> expected = snapshot();
    for (const auto& [name, contents] : f.changed) {
        ASSERT_TRUE(expected.count(name)) << name;
        expected[name] = contents;
    }
    const outcome r = run(f.arguments, f.in, f.out, f.err);
    ASSERT_TRUE(r.started) << "the program could not be started";
    EXPECT_EQ(r.status, f.status);
    // Standard error is a text stream: its line-feed goes out as CR LF.
    EXPECT_EQ(r.err, crlf_written(f.error_line));
    EXPECT_EQ(r.out, f.standard_output);
    EXPECT_EQ(snapshot(), expected);
}

INSTANTIATE_TEST_SUITE_P(Matrix, WindowsFaults, ::testing::ValuesIn(faults),
                         [](const ::testing::TestParamInfo<fault>& info) {
                             return std::string(info.param.name);
                         });

// The same file by its 8.3 short name, where the file system gives the
// file one: the name is asked of the system, so it is not part of the table.
TEST_F(WindowsFaultFolder, SameFileByItsShortName) {
    write_file(work / "survey report of the week.txt", report);
    wchar_t short_path[MAX_PATH];
    const DWORD size = GetShortPathNameW((work / "survey report of the week.txt").c_str(),
                                         short_path, MAX_PATH);
    ASSERT_GT(size, 0u);
    ASSERT_LT(size, static_cast<DWORD>(MAX_PATH));
    const std::string short_name = fs::path(short_path).filename().string();
    if (short_name == "survey report of the week.txt")
        GTEST_SKIP() << "the file system gives no short names";
    const std::map<std::string, std::string> expected = snapshot();
    const outcome r = run({"survey report of the week.txt", short_name}, {}, {}, {});
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.status, 1) << short_name;
    EXPECT_EQ(r.err, crlf_written(short_name + same_file_line));
    EXPECT_EQ(snapshot(), expected);
}

// A pipe of which the test keeps one end and the program gets the other.
struct test_pipe {
    HANDLE test_end = INVALID_HANDLE_VALUE;
    HANDLE program_end = INVALID_HANDLE_VALUE;
    test_pipe(const test_pipe&) = delete;
    test_pipe& operator=(const test_pipe&) = delete;
    test_pipe() = default;
    ~test_pipe() {
        close_test_end();
        close_program_end();
    }
    void close_test_end() {
        if (test_end != INVALID_HANDLE_VALUE)
            CloseHandle(test_end);
        test_end = INVALID_HANDLE_VALUE;
    }
    void close_program_end() {
        if (program_end != INVALID_HANDLE_VALUE)
            CloseHandle(program_end);
        program_end = INVALID_HANDLE_VALUE;
    }
};

// Makes an anonymous pipe; the program reads from it when `program_reads`.
bool make_test_pipe(test_pipe& pipe, bool program_reads) {
    HANDLE read_end = INVALID_HANDLE_VALUE;
    HANDLE write_end = INVALID_HANDLE_VALUE;
    if (CreatePipe(&read_end, &write_end, nullptr, 0) == 0)
        return false;
    pipe.program_end = program_reads ? read_end : write_end;
    pipe.test_end = program_reads ? write_end : read_end;
    return true;
}

// Writes all of `text` to `handle`; false when a write fails.
bool write_all(HANDLE handle, std::string_view text) {
    while (!text.empty()) {
        DWORD wrote = 0;
        if (WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr) == 0)
            return false;
        text.remove_prefix(wrote);
    }
    return true;
}

// How long a test waits for the program before it gives up: long, because
// the 32-bit program, started under emulation beside other such runs, has
// taken up to five minutes to start.  Only a program that fails ever makes a
// test wait this long (and ctest's timeout may end it first).
constexpr DWORD patience_ms = 15 * 60 * 1000;

// Waits for a started program to end, for patience_ms at most, then ends it.
// Returns its exit status, or -1 when it had to be ended.
int wait_with_patience(HANDLE process) {
    if (WaitForSingleObject(process, patience_ms) != WAIT_OBJECT_0) {
        TerminateProcess(process, 255);
        wait_for_exit(process);
        return -1;
    }
    return wait_for_exit(process);
}

// `report-filter - - | more`, the reader closed after a few bytes: the run
// ends at the next write, quietly, with status 1.  The input never ends, so
// a run that went on after the pipe broke would only end when the test ends
// it.
TEST_F(WindowsFaultFolder, AReaderThatGoesAwayEndsTheRunQuietly) {
    const std::string lines = "COMPONENTS IN PROFILE FORMAT\nprofile row 1 2 3\n";
    test_pipe input;
    test_pipe output;
    ASSERT_TRUE(make_test_pipe(input, true));
    ASSERT_TRUE(make_test_pipe(output, false));
    const HANDLE err = inheritable(base / "err", GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(err, INVALID_HANDLE_VALUE);
    HANDLE process = start_with_handles({"-", "-"}, work, input.program_end, output.program_end, err);
    CloseHandle(err);
    input.close_program_end();
    output.close_program_end();
    ASSERT_NE(process, nullptr);

    // Stops when the program has gone and the pipe with it.
    std::thread writer([&input, &lines] {
        while (write_all(input.test_end, lines)) {
        }
    });
    std::string head(10, '\0');
    DWORD got = 0;
    for (DWORD n = 0; got < head.size(); got += n)
        if (ReadFile(output.test_end, head.data() + got, static_cast<DWORD>(head.size() - got),
                     &n, nullptr) == 0 || n == 0)
            break;
    output.close_test_end();
    const int status = wait_with_patience(process);
    // The program has ended, or been ended: the writer's next write fails.
    writer.join();

    EXPECT_EQ(head.substr(0, got), lines.substr(0, 10));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(read_file(base / "err"), "");
}

// `report-filter - - >&-` and `report-filter - - >>copy.txt` with copy.txt
// opened for reading only, the input a pipe that stays open and brings
// nothing: a standard output that cannot be written is refused before the
// input is read, not at the first write, which would never come.  A program
// that read first would wait until the test ends it.
TEST_F(WindowsFaultFolder, AStandardOutputThatCannotBeWrittenIsRefusedBeforeTheInputIsRead) {
    struct unwritable {
        const char* name;
        bool missing;  // else copy.txt, opened for reading only
    };
    for (const unwritable& output : {unwritable{"missing", true}, unwritable{"read-only", false}}) {
        test_pipe input;
        ASSERT_TRUE(make_test_pipe(input, true));
        const HANDLE out = output.missing
                               ? nullptr
                               : inheritable(work / "copy.txt", GENERIC_READ, OPEN_EXISTING);
        const HANDLE err = inheritable(base / "err", GENERIC_WRITE, CREATE_ALWAYS);
        ASSERT_NE(out, INVALID_HANDLE_VALUE);
        ASSERT_NE(err, INVALID_HANDLE_VALUE);
        HANDLE process = start_with_handles({"-", "-"}, work, input.program_end, out, err);
        input.close_program_end();
        if (out != nullptr)
            CloseHandle(out);
        CloseHandle(err);
        ASSERT_NE(process, nullptr) << output.name;
        const int status = wait_with_patience(process);
        EXPECT_EQ(status, 1) << output.name;
        EXPECT_EQ(read_file(base / "err"), crlf_written("-: Bad file descriptor\n")) << output.name;
        EXPECT_EQ(read_file(work / "copy.txt"), earlier_result) << output.name;
    }
}

// Reads `path` until it holds `size` bytes or patience_ms have passed;
// returns what it held last.
std::string read_when_it_holds(const fs::path& path, std::size_t size) {
    std::string seen;
    for (DWORD waited = 0; waited < patience_ms; waited += 10) {
        seen = read_file(path);
        if (seen.size() >= size)
            break;
        Sleep(10);
    }
    return seen;
}

// A read that fails part-way, as when a share drops or a pipe breaks: the
// program's input is a named pipe that the test, at the other end,
// disconnects while the program waits for more.  The run fails with status 1
// and the error against the input, and the copy holds what the lines before
// the failure kept, the unfinished last one included, as at the end of the
// input.  Taken for the end of the input, the failure would leave a
// truncated copy and a run that looks successful.
TEST_F(WindowsFaultFolder, AReadThatFailsPartWayFailsTheRun) {
    const std::wstring name = L"\\\\.\\pipe\\report-filter-fault-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetTickCount64());
    const HANDLE server = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND,
                                           PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    const HANDLE client =
        CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(client, INVALID_HANDLE_VALUE);
    const HANDLE err = inheritable(base / "err", GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(err, INVALID_HANDLE_VALUE);
    HANDLE process = start_with_handles({"-", "copy.txt"}, work, client, nullptr, err);
    CloseHandle(client);
    CloseHandle(err);
    ASSERT_NE(process, nullptr);

    // The complete lines go out before the program reads again; once they
    // are in the copy, it waits in its next read.
    const std::string sent = "opening\nAPPARENT RESISTIVITIES\nleft out\n"
                             "COMPONENTS IN PROFILE FORMAT\nprofile row\nunfinished";
    const std::string kept_so_far =
        crlf_written("opening\nAPPARENT RESISTIVITIES\nCOMPONENTS IN PROFILE FORMAT\nprofile row\n");
    EXPECT_TRUE(write_all(server, sent));
    EXPECT_EQ(read_when_it_holds(work / "copy.txt", kept_so_far.size()), kept_so_far);
    DisconnectNamedPipe(server);
    const int status = wait_with_patience(process);
    CloseHandle(server);

    EXPECT_EQ(status, 1);
    EXPECT_EQ(read_file(base / "err"), crlf_written("-: Broken pipe\n"));
    EXPECT_EQ(read_file(work / "copy.txt"), crlf_written(reference_filter(sent)));
}

}  // namespace
