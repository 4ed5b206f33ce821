// The program started as Windows' own launchers start a console program:
//  - with no window (CREATE_NO_WINDOW), as build tools, editors and
//    scripting languages' subprocess calls do;
//  - in a new console whose window is hidden (SW_HIDE), as a scheduled task
//    that runs whether a user is logged on or not, or a service, does;
//  - in a new console of its own, shown, by the shell, as Explorer does for
//    a double-click or for reports dropped on the program, and with zeroed
//    startup information;
//  - in a new console of its own, shown, by any other program, as Task
//    Scheduler, `start /wait`, a script host's Run or a .NET Process.Start
//    do: by a launcher of another name, and by this test itself;
//  - in a new console, shown, by the shell, whose standard error the
//    launcher takes, or whose standard input is NUL;
//  - by `cmd /c`, in the console that it shares with cmd.
// The shell is a launcher (support/console_launcher.cpp) whose file is
// named explorer.exe; the same launcher under its own name is any other
// program.  Only the shell's shown console, with its keyboard and screen,
// is a person's desktop: there a drop filters each report into a copy
// beside it, questions name the files at stake, and the window shows what
// was written or what failed and waits for a key.  Everywhere else the
// program must end at once, as a command-line filter.  The test reads what
// the window shows (the console's screen, as a person sees it), and types
// at its keyboard, as a person at the window would.  Each start has a time
// limit: a program that waits for a key where no one can press one fails
// the test instead of hanging it.
//
// A shown console window needs a display: under wine, the DISPLAY of an X
// server (the CI stage starts Xvfb); without one, those starts are skipped.

#include <gtest/gtest.h>

#include <cstdio>
#include <cwctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "console_window.hpp"
#include "program_texts.hpp"
#include "reference_model.hpp"
#include "run_program_windows.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;

namespace {

const std::string close_prompt = "Press any key to close this window.";

// Two more reports, each with a section of each kind.
const std::string report_two =
    "second run\nAPPARENT RESISTIVITIES\nresistivity\nCOMPONENTS IN PROFILE FORMAT\nkept\n";
const std::string report_three =
    "third run\r\nCOMPONENTS IN SOUNDING FORMAT\r\nunits\r\nrow\r\n";

// What a copy of `text` holds: the filtered report, with CR LF line ends.
std::string copy_of(const std::string& text) {
    return reference_copy(text, true);
}

// A file in the test's folder: its name and what it holds; a folder when
// `folder` is set; must not exist when `absent` is set.
struct file_state {
    std::string name;
    std::string text = {};
    bool folder = false;
    bool absent = false;
};

// One start from Explorer, or from a launcher that looks like it.
// The status of a run whose copy goes to standard output, which a launcher
// that hands over some of the standard handles may leave without one (under
// wine: "-: Bad file descriptor", status 1); 0 where it has one.
constexpr int to_standard_output = -2;

struct explorer_case {
    const char* name;
    start_kind how;
    std::vector<std::string> arguments;  // names in the folder, passed as full paths
    std::vector<file_state> before;      // besides report.txt
    std::vector<std::pair<std::string, key>> answers;  // shown text, then the key
    key closing;                         // pressed at close_prompt
    std::vector<std::string> shown;      // in the window as it waits to close
    int status;
    std::vector<file_state> after;
    std::string held_open = {};          // a file that another program holds open
};

// Returns the line that says the copy `copy` was written from a report of
// `read` bytes as `written` bytes, with the part of the report that is; the
// figures here are under 1,000, so without thousands' commas.
std::string written_line(const fs::path& copy, std::size_t read, std::size_t written) {
    std::string line = copy.string() + ": written, " + std::to_string(written) +
                       " bytes from the report's " + std::to_string(read);
    if (read != 0)
        line += " (" + std::to_string(written * 100 / read) + "%)";
    return line;
}

// A report that ends at its first byte: on Windows a 0x1A byte ends a text
// file, so its copy is empty, though the report is not.
const std::string ended_at_once = "\x1A" "not read as the report\n";

// The starts from Explorer, in the folder `folder`.
std::vector<explorer_case> explorer_cases(const fs::path& folder) {
    const std::string earlier = "an earlier copy, to be kept\n";
    return {
        {"one report", start_kind::explorer, {"report.txt"}, {}, {}, key::down_arrow,
         {written_line(folder / "report.filtered.txt", report.size(), copy_of(report).size()),
          close_prompt}, 0,
         {{"report.filtered.txt", copy_of(report)}, {"report.txt", report}}},
        {"a report whose copy is empty", start_kind::explorer, {"ended.txt"},
         {{"ended.txt", ended_at_once}}, {}, key::down_arrow,
         {written_line(folder / "ended.filtered.txt", ended_at_once.size(), 0)}, 0,
         {{"ended.filtered.txt", ""}}},
        {"three reports", start_kind::explorer, {"report.txt", "two.txt", "three.txt"},
         {{"two.txt", report_two}, {"three.txt", report_three}}, {}, key::f5,
         {"report.filtered.txt: written", "two.filtered.txt: written",
          "three.filtered.txt: written"}, 0,
         {{"report.filtered.txt", copy_of(report)}, {"two.filtered.txt", copy_of(report_two)},
          {"three.filtered.txt", copy_of(report_three)}, {"two.txt", report_two}}},
        {"an existing copy, Y", start_kind::explorer, {"report.txt"},
         {{"report.filtered.txt", earlier}}, {{"Replace it?", key::y}}, key::enter,
         {"report.filtered.txt: written"}, 0, {{"report.filtered.txt", copy_of(report)}}},
        {"an existing copy, another key", start_kind::explorer, {"report.txt"},
         {{"report.filtered.txt", earlier}}, {{"Replace it?", key::n}}, key::down_arrow,
         {"report.filtered.txt: not replaced"}, 1, {{"report.filtered.txt", earlier}}},
        // Two files dropped are two reports, whatever order Explorer chose:
        // no one key may replace either.
        {"two reports, each beside itself", start_kind::explorer, {"report.txt", "two.txt"},
         {{"two.txt", report_two}}, {}, key::f5,
         {"report.filtered.txt: written", "two.filtered.txt: written"}, 0,
         {{"two.txt", report_two}, {"report.txt", report},
          {"report.filtered.txt", copy_of(report)}, {"two.filtered.txt", copy_of(report_two)}}},
        // A shortcut that names its output, a file that does not exist yet:
        // the first filtered into the second, whole.
        {"a shortcut naming a new output", start_kind::explorer, {"report.txt", "new.txt"}, {},
         {}, key::down_arrow, {"new.txt: written"}, 0,
         {{"report.txt", report}, {"new.txt", copy_of(report)},
          {"report.filtered.txt", {}, false, true}}},
        // A report dropped with its own copy, the copy first: the copy is
        // made from the report, and Y replaces the earlier copy, never the
        // report.
        {"a report with its copy, copy first, Y", start_kind::explorer,
         {"report.filtered.txt", "report.txt"}, {{"report.filtered.txt", earlier}},
         {{"Replace it?", key::y}}, key::down_arrow, {"report.filtered.txt: written"}, 0,
         {{"report.txt", report}, {"report.filtered.txt", copy_of(report)},
          {"report.filtered.filtered.txt", {}, false, true}}},
        {"a folder among them", start_kind::explorer, {"report.txt", "folder", "two.txt"},
         {{"two.txt", report_two}, {"folder", {}, true}}, {}, key::down_arrow,
         {"report.filtered.txt: written", "folder: Is a directory",
          "two.filtered.txt: written"}, 1,
         {{"report.filtered.txt", copy_of(report)}, {"two.filtered.txt", copy_of(report_two)},
          {"folder.filtered", {}, false, true}}},
        // A report and a folder: the folder is no report, and no question
        // offers to replace it.
        {"a report and a folder", start_kind::explorer, {"report.txt", "folder"},
         {{"folder", {}, true}}, {}, key::down_arrow,
         {"report.filtered.txt: written", "folder: Is a directory"}, 1,
         {{"report.filtered.txt", copy_of(report)}, {"folder.filtered", {}, false, true}}},
        // The earlier copy held open by another program, Y: the new copy
        // cannot take its name; it is removed, and the earlier copy stays.
        {"the earlier copy held open by another program, Y", start_kind::explorer,
         {"report.txt"}, {{"report.filtered.txt", earlier}}, {{"Replace it?", key::y}},
         key::down_arrow, {"report.filtered.txt: File in use by another program", close_prompt}, 1,
         {{"report.filtered.txt", earlier}}, "report.filtered.txt"},
        {"a double-click: the usage, and how to use the program", start_kind::explorer, {}, {},
         {}, key::down_arrow, {"usage: report-filter [OPTION]...", "drop it on report-filter.exe",
          close_prompt}, 2, {}},
        {"zeroed startup information, one report", start_kind::zeroed_startup, {"report.txt"},
         {}, {}, key::f5, {"report.filtered.txt: written"}, 0,
         {{"report.filtered.txt", copy_of(report)}}},
        // Where the window would show nothing of what is said, or no key can
        // come, the start is no desktop: one path is filtered to standard
        // output at once, two are input and output, an existing output
        // replaced unasked.
        {"standard error taken by the launcher, one report", start_kind::error_taken,
         {"report.txt"}, {}, {}, key::down_arrow, {}, to_standard_output,
         {{"report.filtered.txt", {}, false, true}}},
        {"standard error taken by the launcher, two reports", start_kind::error_taken,
         {"report.txt", "two.txt"}, {{"two.txt", report_two}}, {}, key::down_arrow, {}, 0,
         {{"two.txt", copy_of(report)}}},
        {"standard input from NUL, two reports", start_kind::input_from_nul,
         {"report.txt", "two.txt"}, {{"two.txt", report_two}}, {}, key::down_arrow, {}, 0,
         {{"two.txt", copy_of(report)}}},
        {"standard input from NUL, one report", start_kind::input_from_nul, {"report.txt"}, {},
         {}, key::down_arrow, {}, to_standard_output, {{"report.filtered.txt", {}, false, true}}},
    };
}

// Whether a start of this kind is a person's desktop, where the window
// waits for a key before it closes.
bool waits_to_close(start_kind how) {
    return how == start_kind::explorer || how == start_kind::zeroed_startup;
}

class WindowsStart : public folder_with_report {
protected:
    WindowsStart() : folder_with_report("report-filter-start-") {}
};

class ExplorerStart : public WindowsStart {
protected:
    void SetUp() override {
        if (!windows_can_be_shown())
            GTEST_SKIP() << "no display for a console window";
        WindowsStart::SetUp();
    }
};

// Each start of the table: the files as they were, the keys pressed at the
// questions shown, the window's last words, the files after the run and
// its status.  Where the window waits to close, it does so until a key
// that types nothing (an arrow, F5) or Enter is pressed.
TEST_F(ExplorerStart, TheTableOfStarts) {
    for (const explorer_case& c : explorer_cases(folder)) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        write_file(folder / "report.txt", report);
        for (const file_state& f : c.before) {
            if (f.folder)
                fs::create_directories(folder / f.name);
            else
                write_file(folder / f.name, f.text);
        }
        HANDLE held = INVALID_HANDLE_VALUE;
        if (!c.held_open.empty())  // opened as an editor does, shared with no one
            held = CreateFileW((folder / c.held_open).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                               nullptr, OPEN_EXISTING, 0, nullptr);
        std::vector<std::wstring> arguments;
        for (const std::string& name : c.arguments)
            arguments.push_back((folder / name).wstring());
        started_program started;
        ASSERT_TRUE(start_as(c.how, arguments, folder, started, {}, folder / "errors.txt"));
        if (waits_to_close(c.how)) {
            for (const auto& [question, k] : c.answers) {
                const std::string shown = wait_until_shown(started, question);
                ASSERT_NE(shown.find(as_shown(question)), std::string::npos) << shown;
                EXPECT_EQ(status_within(started, 0), -1) << "ended without an answer";
                ASSERT_TRUE(press_until_past(started, k, question)) << shown;
            }
            const std::string shown = wait_until_shown(started, close_prompt);
            for (const std::string& text : c.shown)
                EXPECT_NE(shown.find(as_shown(text)), std::string::npos) << text << "\n" << shown;
            // Said once: a write to the console is not made again.
            EXPECT_EQ(times_shown(shown, close_prompt), 1u) << shown;
            EXPECT_EQ(status_within(started, 0), -1) << "ended without a key";
            if (held != INVALID_HANDLE_VALUE)
                CloseHandle(held);
            held = INVALID_HANDLE_VALUE;
            EXPECT_TRUE(press_until_past(started, c.closing, close_prompt));
        }
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
        const int status = status_within(started, time_limit_ms);
        if (c.status == to_standard_output) {
            EXPECT_TRUE(status == 0 || status == 1) << status << read_file(folder / "errors.txt");
        } else {
            EXPECT_EQ(status, c.status) << read_file(folder / "errors.txt");
        }
        for (const file_state& f : c.after) {
            if (f.absent) {
                EXPECT_FALSE(fs::exists(folder / f.name)) << f.name;
            } else {
                EXPECT_EQ(read_file(folder / f.name), f.text) << f.name;
            }
        }
        // Nothing else is left: no new file that a failed copy was written in.
        std::set<std::string> known = {"report.txt", "errors.txt"};
        for (const std::vector<file_state>* files : {&c.before, &c.after})
            for (const file_state& f : *files)
                known.insert(f.name);
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            EXPECT_TRUE(known.count(entry.path().filename().string())) << entry.path();
    }
}

// "Press any key" waits on: Shift alone is no key that closes the window.
// A question waits on as well: Shift alone is no answer.
TEST_F(ExplorerStart, ShiftAloneNeitherAnswersNorCloses) {
    write_file(folder / "report.filtered.txt", earlier_result);
    started_program started;
    ASSERT_TRUE(start_as(start_kind::explorer, {(folder / "report.txt").wstring()}, folder,
                         started));
    for (const std::string& waiting : {std::string("Replace it?"), close_prompt}) {
        const std::string shown = wait_until_shown(started, waiting);
        ASSERT_NE(shown.find(as_shown(waiting)), std::string::npos) << shown;
        {
            const joined_console console(started);
            ASSERT_TRUE(console.press(key::shift_alone));
        }
        Sleep(1000);
        const joined_console console(started);
        const std::string after = console.screen();
        EXPECT_EQ(after.size(), shown.size()) << "Shift alone went on from " << waiting << "\n" << after;
        if (waiting != close_prompt) {
            ASSERT_TRUE(press_until_past(started, key::n, waiting));
        }
    }
    EXPECT_EQ(status_within(started, 0), -1);
    EXPECT_TRUE(press_until_past(started, key::down_arrow, close_prompt));
    EXPECT_EQ(status_within(started, time_limit_ms), 1);
    EXPECT_EQ(read_file(folder / "report.filtered.txt"), earlier_result);
}

// The launcher that takes standard error: no window waits blank.  Were the
// program to ask there, the question would go to the launcher's file and
// the window would show nothing while it waited for a key.
TEST_F(ExplorerStart, AWindowThatShowsNothingNeverWaits) {
    write_file(folder / "two.txt", report_two);
    started_program started;
    ASSERT_TRUE(start_as(start_kind::error_taken,
                         {(folder / "report.txt").wstring(), (folder / "two.txt").wstring()},
                         folder, started, {}, folder / "errors.txt"));
    if (status_within(started, 5000) == -1) {
        const joined_console console(started);
        const std::string shown = console.screen();
        FAIL() << "waits after 5 s with " << non_blank(shown) << " characters shown: " << shown;
    }
    EXPECT_EQ(read_file(folder / "errors.txt"), "");
}

// --help, /? and --version from a shortcut to the program: the usage or the
// version is shown, never taken for the name of a report, and the window
// holds it until a key.
TEST_F(ExplorerStart, HelpAndVersionAreShownAndHeld) {
    const std::pair<std::wstring, std::string> asked[] = {
        {L"--help", "usage: report-filter [OPTION]... [INPUT [OUTPUT]]"},
        {L"/?", "usage: report-filter [OPTION]... [INPUT [OUTPUT]]"},
        {L"--version", "report-filter " REPORT_FILTER_VERSION},
    };
    for (const auto& [argument, answer] : asked) {
        SCOPED_TRACE(answer);
        started_program started;
        ASSERT_TRUE(start_as(start_kind::explorer, {argument}, folder, started));
        const std::string shown = wait_until_shown(started, close_prompt);
        EXPECT_NE(shown.find(as_shown(answer)), std::string::npos) << shown;
        EXPECT_EQ(shown.find("No such file"), std::string::npos) << shown;
        EXPECT_EQ(status_within(started, 0), -1) << "ended without a key";
        EXPECT_TRUE(press_until_past(started, key::down_arrow, close_prompt));
        EXPECT_EQ(status_within(started, time_limit_ms), 0);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
        << "a file was written beside report.txt";
}

// A key typed ahead, while an earlier report is filtered, answers nothing:
// each question waits for a key pressed after it is asked.  N and Y come in
// one burst at the first question: N keeps the first copy, and Y, typed
// before the second question, must not replace the second copy unseen.
TEST_F(ExplorerStart, AKeyTypedAheadAnswersNoLaterQuestion) {
    write_file(folder / "report.filtered.txt", earlier_result);
    write_file(folder / "two.txt", report_two);
    write_file(folder / "two.filtered.txt", earlier_result);
    write_file(folder / "three.txt", report_three);
    started_program started;
    ASSERT_TRUE(start_as(start_kind::explorer,
                         {(folder / "report.txt").wstring(), (folder / "two.txt").wstring(),
                          (folder / "three.txt").wstring()},
                         folder, started));
    const std::string question = "Replace it?";
    std::string shown = wait_until_shown(started, question);
    ASSERT_EQ(times_shown(shown, question), 1u) << shown;
    // Keys typed before the program reads the keyboard are thrown away:
    // the burst goes again until the first question is answered.
    const ULONGLONG give_up = GetTickCount64() + time_limit_ms;
    while (times_shown(shown, question) < 2 && status_within(started, 0) == -1 &&
           GetTickCount64() < give_up) {
        {
            const joined_console console(started);
            ASSERT_TRUE(console.press(key::n_then_y));
        }
        for (int i = 0; i < 10 && times_shown(shown, question) < 2; ++i) {
            Sleep(200);
            const joined_console console(started);
            shown = console.screen();
        }
    }
    ASSERT_EQ(times_shown(shown, question), 2u) << shown;
    Sleep(1000);
    {
        const joined_console console(started);
        shown = console.screen();
    }
    EXPECT_EQ(status_within(started, 0), -1) << shown;
    const std::string answer_here = "any other key for no:";  // the question's end
    const std::size_t asked = shown.rfind(answer_here);
    ASSERT_NE(asked, std::string::npos) << shown;
    EXPECT_LE(shown.size(), asked + answer_here.size() + 1)
        << "the second question was answered by a key typed before it:\n" << shown;
    EXPECT_EQ(read_file(folder / "two.filtered.txt"), earlier_result);
    ASSERT_TRUE(press_until_past(started, key::n, question));
    wait_until_shown(started, close_prompt);
    EXPECT_TRUE(press_until_past(started, key::down_arrow, close_prompt));
    EXPECT_EQ(status_within(started, time_limit_ms), 1);
    EXPECT_EQ(read_file(folder / "report.filtered.txt"), earlier_result);
    EXPECT_EQ(read_file(folder / "two.filtered.txt"), earlier_result);
    EXPECT_EQ(read_file(folder / "three.filtered.txt"), copy_of(report_three));
}

// A key's release is no key: Y held down at the question, and let go only
// once the window says what was written, leaves the window waiting.
TEST_F(ExplorerStart, AKeysReleaseIsNoPress) {
    write_file(folder / "report.filtered.txt", earlier_result);
    started_program started;
    ASSERT_TRUE(start_as(start_kind::explorer, {(folder / "report.txt").wstring()}, folder,
                         started));
    const std::string question = "Replace it?";
    ASSERT_NE(wait_until_shown(started, question).find(as_shown(question)), std::string::npos);
    ASSERT_TRUE(press_until_past(started, key::y_down, question));
    const std::string shown = wait_until_shown(started, close_prompt);
    ASSERT_NE(shown.find(as_shown(close_prompt)), std::string::npos) << shown;
    {
        const joined_console console(started);
        ASSERT_TRUE(console.press(key::y_up));
    }
    Sleep(1000);
    EXPECT_EQ(status_within(started, 0), -1) << "Y's release closed the window";
    EXPECT_TRUE(press_until_past(started, key::down_arrow, close_prompt));
    EXPECT_EQ(status_within(started, time_limit_ms), 0);
    EXPECT_EQ(read_file(folder / "report.filtered.txt"), copy_of(report));
}

// Returns the exit status of a started program that must end by itself
// within the time limit; one that still runs fails the test, which says
// what its window shows.
int ended_status(const started_program& started, const std::string& name) {
    const int status = status_within(started, time_limit_ms);
    if (status == -1) {
        const joined_console console(started);
        ADD_FAILURE() << name << ": still running, its window showing: " << console.screen();
    }
    return status;
}

// The starts where no one can press a key, the shown consoles of their own
// that programs other than the shell open, and cmd's, with no argument and
// with one: each ends within the time limit and writes no file; with no
// argument and no report to read the usage error has status 2, and with one
// the report goes to standard output.  From cmd the usage error is the whole
// of standard error (sent to a file), with no advice for a double-click.
TEST_F(WindowsStart, EndsAtOnceWhereNoOneCanPressAKey) {
    for (const start_kind how :
         {start_kind::no_window, start_kind::hidden_console, start_kind::other_launcher,
          start_kind::test_shown, start_kind::cmd}) {
        if (shows_a_window(how) && !windows_can_be_shown()) {
            std::printf("skipped %s: no display for a console window\n", name_of(how));
            continue;
        }
        for (const std::vector<std::wstring>& arguments :
             {std::vector<std::wstring>{}, std::vector<std::wstring>{L"report.txt"}}) {
            const std::string name =
                std::string(name_of(how)) + ", " + std::to_string(arguments.size()) + " argument";
            started_program started;
            ASSERT_TRUE(start_as(how, arguments, folder, started, L" 2>usage.txt")) << name;
            EXPECT_EQ(ended_status(started, name), arguments.empty() ? 2 : 0) << name;
            if (how == start_kind::cmd) {
                EXPECT_EQ(read_file(folder / "usage.txt"),
                          arguments.empty()
                              ? as_written(usage_error(
                                    "no INPUT given, and standard input is no pipe or file"))
                              : "")
                    << name;
            }
            EXPECT_FALSE(fs::exists(folder / "report.filtered.txt")) << name;
        }
    }
}

// Two paths where no one is at the keyboard, in a shown console of its own
// from a program other than the shell, or from cmd: the output is replaced
// without a question, as always.
TEST_F(WindowsStart, TwoPathsRunAtOnceWhereNoOneIsAsked) {
    for (const start_kind how :
         {start_kind::no_window, start_kind::hidden_console, start_kind::other_launcher,
          start_kind::test_shown, start_kind::cmd}) {
        if (shows_a_window(how) && !windows_can_be_shown())
            continue;
        write_file(folder / "copy.txt", earlier_result);
        started_program started;
        ASSERT_TRUE(start_as(how, {L"report.txt", L"copy.txt"}, folder, started)) << name_of(how);
        EXPECT_EQ(ended_status(started, name_of(how)), 0) << name_of(how);
        EXPECT_EQ(read_file(folder / "copy.txt"), copy_of(report)) << name_of(how);
    }
}

}  // namespace
