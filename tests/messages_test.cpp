// What the program says when a file fails, run as users run it: one line
// for each failure, "PATH: REASON", the path quoted as the shell reads it
// back when it holds a control character (shown_names.hpp), and on Windows
// a reason that names what happened, not "Permission denied" for all: a
// file held open by another program, a folder, a name Windows keeps for a
// device.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "program_texts.hpp"
#include "run_program.hpp"
#include "test_files.hpp"

#ifdef _WIN32
#include "run_program_windows.hpp"
#endif

namespace fs = std::filesystem;

namespace {

class Messages : public folder_with_report {
protected:
    Messages() : folder_with_report("report-filter-messages-") {}
    program_run run(const std::vector<std::string>& arguments) {
        return run_program(arguments, folder);
    }
    // The names in the folder, but for those the launcher keeps the
    // program's output in.
    std::set<std::string> names_left() const {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name != ".program-out" && name != ".program-err")
                names.insert(name);
        }
        return names;
    }
};

// A name with a control character in it, given as a report that does not
// exist: the message is one line, the name quoted, no control byte shown.
// Ordinary names, quotes and blanks among them, are shown as they are.
TEST_F(Messages, NamesAreShownOnOneLineWithoutControlBytes) {
    struct { std::string name; std::string shown; } const cases[] = {
        {"x\ny.txt", "'x'$'\\n''y.txt'"},
        {"\x1b[2Jred.txt", "''$'\\033''[2Jred.txt'"},
        {"tab\tand\rreturn.txt", "'tab'$'\\t''and'$'\\r''return.txt'"},
        {"it's\n.txt", "'it'\\''s'$'\\n''.txt'"},
        {"plain name's (2).txt", "plain name's (2).txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        const program_run r = run({c.name, "copy.txt"});
        EXPECT_EQ(r.status, 1);
        const std::string line = as_written(c.shown + ": ");
        ASSERT_EQ(r.err.compare(0, line.size(), line), 0) << r.err;
        // Windows refuses most control characters in names; the reason is
        // the system's, on one line.
        if (!on_windows) {
            EXPECT_EQ(r.err, c.shown + ": No such file or directory\n");
        }
        const std::string end = as_written("\n");
        ASSERT_GE(r.err.size(), end.size());
        EXPECT_EQ(r.err.compare(r.err.size() - end.size(), end.size(), end), 0) << r.err;
        for (std::size_t i = 0; i + end.size() < r.err.size(); ++i)
            EXPECT_GE(static_cast<unsigned char>(r.err[i]), 0x20u) << "byte " << i << ": " << r.err;
        EXPECT_FALSE(fs::exists(folder / "copy.txt"));
    }
}

// Names are bytes on Linux: a report named with bytes that are no UTF-8, and
// with a line end, is filtered beside itself; its copy's name is shown
// quoted when the copy is not replaced.
TEST_F(Messages, NamesThatAreNoTextAreShownInOctal) {
    if (on_windows)
        GTEST_SKIP() << "Windows names are UTF-16 text";
    const std::string name = "caf\xe9\nold.txt";
    const std::string copy = "caf\xe9\nold.filtered.txt";
    write_file(folder / name, report);
    write_file(folder / copy, earlier_result);
    const program_run r = run({"--beside", name});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "'caf'$'\\351\\n''old.filtered.txt': "
                     "exists already, not replaced without --force\n");
    EXPECT_EQ(read_file(folder / copy), earlier_result);
}

// Only Windows keeps names for its devices: elsewhere aux.txt is a report
// like any other, and its copy is written.
TEST_F(Messages, DeviceNamesAreOrdinaryNamesElsewhere) {
    if (on_windows)
        GTEST_SKIP() << "Windows keeps these names";
    write_file(folder / "aux.txt", report);
    write_file(folder / "NUL.TXT", report);
    const program_run r = run({"--beside", "aux.txt", "NUL.TXT"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(folder / "aux.filtered.txt"), read_file(folder / "NUL.filtered.TXT"));
    EXPECT_FALSE(read_file(folder / "aux.filtered.txt").empty());
}

#ifdef _WIN32

// A name with a lone UTF-16 surrogate, which no text holds and no UTF-8
// argument can carry: started with a command line of UTF-16 units, the
// program names it on one line, the surrogate quoted.
TEST_F(Messages, ALoneSurrogateIsShownQuoted) {
    const std::wstring name = std::wstring(L"a") + wchar_t(0xD800) + L"b.txt";
    std::wstring command_line =
        L"\"" + program_under_test().wstring() + L"\" \"" + name + L"\" copy.txt";
    const fs::path err_file = folder / "errors.txt";
    const HANDLE err = inheritable(err_file, GENERIC_WRITE, CREATE_ALWAYS);
    const HANDLE in = inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(err, INVALID_HANDLE_VALUE);
    ASSERT_NE(in, INVALID_HANDLE_VALUE);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = err;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    const bool started =
        CreateProcessW(program_under_test().c_str(), command_line.data(), nullptr, nullptr, TRUE,
                       0, nullptr, folder.c_str(), &startup, &process) != 0;
    CloseHandle(err);
    CloseHandle(in);
    ASSERT_TRUE(started);
    CloseHandle(process.hThread);
    EXPECT_EQ(wait_for_exit(process.hProcess), 1);
    const std::string said = read_file(err_file);
    const std::string line = "'a'$'\\uD800''b.txt': ";
    EXPECT_EQ(said.compare(0, line.size(), line), 0) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    EXPECT_FALSE(fs::exists(folder / "copy.txt"));
}

// A file that another program holds open, as an editor does, without
// sharing its deletion: the earlier copy cannot be replaced, and the reason
// says so; the earlier copy stays byte for byte and no new file is left.
TEST_F(Messages, AFileHeldByAnotherProgramIsInUse) {
    struct {
        const char* what;
        std::vector<std::string> arguments;
        const char* held;
        DWORD sharing;  // what the holder lets others do
    } const cases[] = {
        {"a copy beside, replaced with --force, held sharing reads and writes",
         {"--beside", "--force", "report.txt"}, "report.filtered.txt",
         FILE_SHARE_READ | FILE_SHARE_WRITE},
        {"a copy beside, held sharing nothing", {"--beside", "--force", "report.txt"},
         "report.filtered.txt", 0},
        {"an output held sharing nothing", {"report.txt", "copy.txt"}, "copy.txt", 0},
        {"an input held sharing nothing", {"report.txt", "copy.txt"}, "report.txt", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        write_file(folder / "report.txt", report);
        const fs::path held_path = folder / c.held;
        const std::string held_text = fs::exists(held_path) ? read_file(held_path) : earlier_result;
        write_file(held_path, held_text);
        const std::set<std::string> before = names_left();
        const HANDLE held = CreateFileW(held_path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                        c.sharing, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        const program_run r = run(c.arguments);
        CloseHandle(held);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, as_written(std::string(c.held) + ": File in use by another program\n"));
        EXPECT_EQ(read_file(held_path), held_text);
        EXPECT_EQ(names_left(), before);
    }
}

// A folder given as a report, an input or an output is a folder.
TEST_F(Messages, AFolderIsADirectory) {
    fs::create_directories(folder / "sub");
    fs::create_directories(folder / "report.filtered.txt");
    struct { std::vector<std::string> arguments; std::string err; } const cases[] = {
        {{"sub", "copy.txt"}, "sub: Is a directory\n"},
        {{"report.txt", "sub"}, "sub: Is a directory\n"},
        {{"--beside", "--force", "report.txt"}, "report.filtered.txt: Is a directory\n"},
    };
    for (const auto& c : cases) {
        const program_run r = run(c.arguments);
        EXPECT_EQ(r.status, 1) << c.err;
        EXPECT_EQ(r.err, as_written(c.err));
        EXPECT_FALSE(fs::exists(folder / "copy.txt"));
    }
    EXPECT_TRUE(fs::is_directory(folder / "report.filtered.txt"));
    EXPECT_EQ(names_left(), (std::set<std::string>{"report.txt", "report.filtered.txt", "sub"}));
}

// A report whose copy's name is one Windows keeps for a device, in any
// case, with an extension: the copy would be the device.  NUL, which reads
// as an empty report, stands for them all.
TEST_F(Messages, ACopyNamedForADeviceIsRefused) {
    struct { std::string report; std::string copy; } const cases[] = {
        {"nul.txt", "nul.filtered.txt"},
        {"NUL.TXT", "NUL.filtered.TXT"},
        {"Nul.survey.txt", "Nul.survey.filtered.txt"},
    };
    for (const auto& c : cases) {
        const program_run r = run({"--beside", "--force", c.report});
        EXPECT_EQ(r.status, 1) << c.report;
        EXPECT_EQ(r.err, as_written(c.copy + ": Is a reserved device name\n"));
    }
    EXPECT_EQ(names_left(), (std::set<std::string>{"report.txt"}));
}

#endif

}  // namespace
