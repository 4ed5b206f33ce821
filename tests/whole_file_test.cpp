// Writing a file whole or not at all (app/whole_file.hpp), run in this
// process on the system's own files, with the system calls it makes
// watched and, where a test says so, failed or cut short: on Linux the
// calls are defined here, ahead of the C library's (which they call in
// turn); on Windows the program's import table is pointed at stand-ins.
// What each test shows: the new file's names, taken ones passed over; its
// permissions while written and when done; a copy that appeared meanwhile
// kept; the move's flags; a failed or missing flush to the disk; a short
// write's rest written; an interrupt leaving nothing behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "exit_status.hpp"
#include "new_file_names.hpp"
#include "platform.hpp"
#include "system_errors.hpp"
#include "test_files.hpp"
#include "whole_file.hpp"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// What the stand-ins for the system's calls do, and what they saw.
struct call_plan {
    bool watching = false;           // all below apply only while true
    int flush_error = 0;             // fsync (FlushFileBuffers) fails so
    std::size_t most_written = 0;    // a write to a file takes at most this
    bool no_rename_without_replacing = false;  // renameat2 fails with EINVAL
    bool move_fails = false;         // rename, renameat2 (MoveFileExW) fail: EBUSY
    std::deque<new_name_randomness> randomness;  // given out first, in turn,
    std::size_t random_given = 0;    // three bytes a call (this many of the first)
    int random_error = 0;            // getrandom (RtlGenRandom) fails so
    int chown_error = 0;             // fchown fails so (Linux)
    int chmod_error = 0;             // fchmod fails so (Linux)
    std::vector<std::string> calls;  // "flush", "rename", "rename-noreplace", "link", "move F"
};
call_plan plan;

}  // namespace

#ifndef _WIN32
// The stand-ins: this program's own definitions come before the C
// library's, for the code under test and the libraries alike.
template <class F>
F* real(const char* name) {
    return reinterpret_cast<F*>(dlsym(RTLD_NEXT, name));
}

extern "C" int fsync(int fd) {
    static const auto next = real<int(int)>("fsync");
    if (plan.watching) {
        plan.calls.push_back("flush");
        if (plan.flush_error != 0) {
            errno = plan.flush_error;
            return -1;
        }
    }
    return next(fd);
}

extern "C" ssize_t write(int fd, const void* bytes, size_t size) {
    static const auto next = real<ssize_t(int, const void*, size_t)>("write");
    if (plan.watching && fd > 2 && plan.most_written != 0)
        size = std::min(size, plan.most_written);
    return next(fd, bytes, size);
}

extern "C" int rename(const char* from, const char* to) noexcept {
    static const auto next = real<int(const char*, const char*)>("rename");
    if (plan.watching) {
        plan.calls.push_back("rename");
        if (plan.move_fails) {
            errno = EBUSY;
            return -1;
        }
    }
    return next(from, to);
}

extern "C" int renameat2(int from_folder, const char* from, int to_folder, const char* to,
                         unsigned flags) noexcept {
    static const auto next = real<int(int, const char*, int, const char*, unsigned)>("renameat2");
    if (plan.watching) {
        plan.calls.push_back(flags == RENAME_NOREPLACE ? "rename-noreplace" : "renameat2");
        if (plan.no_rename_without_replacing || plan.move_fails) {
            errno = plan.move_fails ? EBUSY : EINVAL;
            return -1;
        }
    }
    return next(from_folder, from, to_folder, to, flags);
}

extern "C" int link(const char* from, const char* to) noexcept {
    static const auto next = real<int(const char*, const char*)>("link");
    if (plan.watching)
        plan.calls.push_back("link");
    return next(from, to);
}

extern "C" ssize_t getrandom(void* bytes, size_t size, unsigned flags) {
    static const auto next = real<ssize_t(void*, size_t, unsigned)>("getrandom");
    if (plan.watching && plan.random_error != 0) {
        errno = plan.random_error;
        return -1;
    }
    if (plan.watching && !plan.randomness.empty()) {
        // A few bytes at a time, as the system may give them.
        const std::size_t given = std::min<std::size_t>(
            {size, 3, new_name_random_characters - plan.random_given});
        std::memcpy(bytes, plan.randomness.front().data() + plan.random_given, given);
        plan.random_given += given;
        if (plan.random_given == new_name_random_characters) {
            plan.randomness.pop_front();
            plan.random_given = 0;
        }
        return static_cast<ssize_t>(given);
    }
    return next(bytes, size, flags);
}

extern "C" int fchown(int fd, uid_t owner, gid_t group) noexcept {
    static const auto next = real<int(int, uid_t, gid_t)>("fchown");
    if (plan.watching && plan.chown_error != 0) {
        errno = plan.chown_error;
        return -1;
    }
    return next(fd, owner, group);
}

extern "C" int fchmod(int fd, mode_t mode) noexcept {
    static const auto next = real<int(int, mode_t)>("fchmod");
    if (plan.watching && plan.chmod_error != 0) {
        errno = plan.chmod_error;
        return -1;
    }
    return next(fd, mode);
}

namespace {
void watch_calls() {}
}  // namespace
#else
// The import table's entries that the program's calls go through.
extern "C" {
extern BOOL(WINAPI* __imp_MoveFileExW)(LPCWSTR, LPCWSTR, DWORD);
extern BOOL(WINAPI* __imp_FlushFileBuffers)(HANDLE);
extern BOOL(WINAPI* __imp_WriteFile)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
extern BOOLEAN(WINAPI* __imp_SystemFunction036)(PVOID, ULONG);
}

namespace {

decltype(__imp_MoveFileExW) next_move;
decltype(__imp_FlushFileBuffers) next_flush;
decltype(__imp_WriteFile) next_write;
decltype(__imp_SystemFunction036) next_random;

BOOL WINAPI watched_move(LPCWSTR from, LPCWSTR to, DWORD flags) {
    if (plan.watching) {
        plan.calls.push_back("move " + std::to_string(flags));
        if (plan.move_fails) {
            SetLastError(ERROR_BUSY);
            return FALSE;
        }
    }
    return next_move(from, to, flags);
}

BOOL WINAPI watched_flush(HANDLE handle) {
    if (plan.watching) {
        plan.calls.push_back("flush");
        if (plan.flush_error != 0) {
            SetLastError(ERROR_IO_DEVICE);
            return FALSE;
        }
    }
    return next_flush(handle);
}

BOOL WINAPI watched_write(HANDLE handle, LPCVOID bytes, DWORD size, LPDWORD put,
                          LPOVERLAPPED overlapped) {
    if (plan.watching && plan.most_written != 0 && GetFileType(handle) == FILE_TYPE_DISK)
        size = std::min<DWORD>(size, static_cast<DWORD>(plan.most_written));
    return next_write(handle, bytes, size, put, overlapped);
}

BOOLEAN WINAPI watched_random(PVOID bytes, ULONG size) {
    if (plan.watching && plan.random_error != 0)
        return FALSE;
    if (plan.watching && !plan.randomness.empty() && size == new_name_random_characters) {
        std::memcpy(bytes, plan.randomness.front().data(), size);
        plan.randomness.pop_front();
        return TRUE;
    }
    return next_random(bytes, size);
}

// Points an import table's entry at `stand_in`, keeping where it pointed.
template <class F>
void replace_entry(F& entry, F& next, F stand_in) {
    DWORD earlier = 0;
    VirtualProtect(&entry, sizeof entry, PAGE_READWRITE, &earlier);
    next = entry;
    entry = stand_in;
    VirtualProtect(&entry, sizeof entry, earlier, &earlier);
}

void watch_calls() {
    static const bool replaced = [] {
        replace_entry(__imp_MoveFileExW, next_move, watched_move);
        replace_entry(__imp_FlushFileBuffers, next_flush, watched_flush);
        replace_entry(__imp_WriteFile, next_write, watched_write);
        replace_entry(__imp_SystemFunction036, next_random, watched_random);
        return true;
    }();
    (void)replaced;
}

}  // namespace
#endif

namespace {

const std::string contents = "COMPONENTS IN PROFILE FORMAT\nthe filtered copy, whole\n";
const std::string earlier = "an earlier copy, to be kept byte for byte\n";

// The randomness whose every byte is `byte`: the name ending in ten of
// new_name_alphabet[byte % 32].
new_name_randomness all(unsigned char byte) {
    new_name_randomness random;
    random.fill(byte);
    return random;
}

// The name of the new file for `copy` made from `random`.
std::string new_name_for(const std::string& copy, const new_name_randomness& random) {
    return new_file_name(std::string_view(copy), random, 255);
}

class WholeFile : public ::testing::Test {
protected:
    void SetUp() override {
        watch_calls();
        plan = {};
        folder = make_scratch_folder("report-filter-whole-");
        write_file(folder / "r.txt", "the report\n");
    }

    void TearDown() override {
        plan.watching = false;
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // Writes `name` in the folder whole with `rule`, filled by `fill` (by
    // default: `contents`, with the platform's write).  Returns the exit
    // status; `errors` gets what was reported.
    int write(const std::string& name, replacing rule,
              const std::function<int(std::FILE*)>& fill = {}) {
        const fs::path target = folder / name;
        const file_facts report = facts_of_path((folder / "r.txt").native().c_str());
        const auto filled = [&fill](std::FILE* stream) {
            if (fill)
                return fill(stream);
            return write_descriptor(stream, contents) == 0 ? exit_success : exit_failure;
        };
        ::testing::internal::CaptureStderr();
        plan.watching = true;
        const int status = write_whole(target.native().c_str(),
                                       {.rule = rule, .refusal = "exists already"}, report, filled);
        plan.watching = false;
        errors = ::testing::internal::GetCapturedStderr();
        // Standard error's line ends, which Windows' text mode may write
        // as CR LF, are not what these tests are about.
        std::erase(errors, '\r');
        return status;
    }

    // The names in the folder, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

    // The one new file in the folder while it is written.
    fs::path new_file() const {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().rfind(".c.txt.", 0) == 0)
                return entry.path();
        return {};
    }

    // A report's line: "PATH: TEXT".
    std::string line(const std::string& name, const std::string& text) const {
        return (folder / name).string() + ": " + text + "\n";
    }

    fs::path folder;
    std::string errors;
};

TEST_F(WholeFile, IsWrittenUnderTheTargetsNameAndNothingElseIsLeft) {
    EXPECT_EQ(write("c.txt", replacing::refused), exit_success);
    EXPECT_EQ(errors, "");
    EXPECT_EQ(read_file(folder / "c.txt"), contents);
    EXPECT_EQ(names(), (std::vector<std::string>{"c.txt", "r.txt"}));
}

// Files planted under the names the new file would take first: each is
// passed over, never opened, emptied or followed.
TEST_F(WholeFile, ANameTakenIsPassedOverForAnother) {
    write_file(folder / new_name_for("c.txt", all(0)), "planted\n");
    write_file(folder / "victim.txt", "what a planted link leads to\n");
    plan.randomness = {all(0), all(1), all(2)};
    std::vector<std::string> expected = {new_name_for("c.txt", all(0)), "c.txt", "r.txt",
                                         "victim.txt"};
    if (!on_windows) {
        fs::create_symlink("victim.txt", folder / new_name_for("c.txt", all(1)));
        expected.push_back(new_name_for("c.txt", all(1)));
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(write("c.txt", replacing::refused), exit_success);
    EXPECT_EQ(errors, "");
    EXPECT_EQ(read_file(folder / "c.txt"), contents);
    EXPECT_EQ(read_file(folder / new_name_for("c.txt", all(0))), "planted\n");
    EXPECT_EQ(read_file(folder / "victim.txt"), "what a planted link leads to\n");
    EXPECT_EQ(names(), expected);
}

// Every name it may take is taken: the run fails, and the planted file is
// as it was.
TEST_F(WholeFile, EveryNameTakenFailsTheRun) {
    write_file(folder / new_name_for("c.txt", all(7)), "planted\n");
    plan.randomness.assign(1000, all(7));
    EXPECT_EQ(write("c.txt", replacing::refused), exit_failure);
    EXPECT_EQ(errors, line("c.txt", "File exists"));
    EXPECT_EQ(read_file(folder / new_name_for("c.txt", all(7))), "planted\n");
    EXPECT_EQ(names(), (std::vector<std::string>{new_name_for("c.txt", all(7)), "r.txt"}));
}

// Without the system's randomness there is no name to take: the run fails,
// and nothing is left.
TEST_F(WholeFile, NoRandomnessFailsTheRun) {
    plan.random_error = ENOSYS;
    EXPECT_EQ(write("c.txt", replacing::refused), exit_failure);
    EXPECT_EQ(errors, line("c.txt", error_text(on_windows ? EIO : ENOSYS)));
    EXPECT_EQ(names(), (std::vector<std::string>{"r.txt"}));
}

// The new file lies in the target's folder, however the path names it:
// with / (and on Windows \\), relative to the working folder or not.
TEST_F(WholeFile, TheNewFileLiesInTheTargetsFolder) {
    fs::create_directory(folder / "sub");
    const fs::path working = fs::current_path();
    fs::current_path(folder);
    std::vector<std::string> targets = {"sub/c.txt", "c.txt", (folder / "sub" / "d.txt").string()};
    if (on_windows)
        targets.push_back("sub\\e.txt");
    std::vector<std::string> new_in_sub;
    for (const std::string& target : targets) {
        const int status = write(target, replacing::refused, [&](std::FILE* stream) {
            for (const fs::directory_entry& entry : fs::directory_iterator(folder / "sub"))
                if (entry.path().filename().string()[0] == '.')
                    new_in_sub.push_back(target);
            return write_descriptor(stream, contents) == 0 ? exit_success : exit_failure;
        });
        EXPECT_EQ(status, exit_success) << target;
    }
    fs::current_path(working);
    std::vector<std::string> expected = {"sub/c.txt", (folder / "sub" / "d.txt").string()};
    if (on_windows)
        expected.push_back("sub\\e.txt");
    EXPECT_EQ(new_in_sub, expected);
    EXPECT_EQ(read_file(folder / "c.txt"), contents);
    EXPECT_EQ(read_file(folder / "sub" / "c.txt"), contents);
    EXPECT_EQ(names(), (std::vector<std::string>{"c.txt", "r.txt", "sub"}));
}

TEST_F(WholeFile, ACopyThatAppearsMeanwhileIsKeptWithoutReplacing) {
    for (const bool link_instead : {false, true}) {
        const std::string how = link_instead ? "link and unlink" : "rename";
        plan.no_rename_without_replacing = link_instead;
        const int status = write("c.txt", replacing::refused, [this](std::FILE* stream) {
            write_file(folder / "c.txt", "notes saved meanwhile\n");
            return write_descriptor(stream, contents) == 0 ? exit_success : exit_failure;
        });
        EXPECT_EQ(status, exit_failure) << how;
        EXPECT_EQ(errors, line("c.txt", "exists already")) << how;
        EXPECT_EQ(read_file(folder / "c.txt"), "notes saved meanwhile\n") << how;
        EXPECT_EQ(names(), (std::vector<std::string>{"c.txt", "r.txt"})) << how;
        fs::remove(folder / "c.txt");
    }
}

TEST_F(WholeFile, TheLastStepRefusesOrReplacesAsTheRuleSays) {
#ifdef _WIN32
    const std::string refusing = "move " + std::to_string(MOVEFILE_WRITE_THROUGH);
    const std::string replacing_move =
        "move " + std::to_string(MOVEFILE_WRITE_THROUGH | MOVEFILE_REPLACE_EXISTING);
    const std::vector<std::string> link_instead = {refusing};
#else
    const std::string refusing = "rename-noreplace";
    const std::string replacing_move = "rename";
    const std::vector<std::string> link_instead = {refusing, "link"};
#endif
    // A new copy: nothing to settle on the disk, and no name replaced.
    EXPECT_EQ(write("c.txt", replacing::refused), exit_success);
    EXPECT_EQ(plan.calls, (std::vector<std::string>{refusing}));
    // Where the file system has no rename that refuses, a link does.
    if (!on_windows) {
        plan.calls.clear();
        plan.no_rename_without_replacing = true;
        EXPECT_EQ(write("d.txt", replacing::refused), exit_success);
        EXPECT_EQ(plan.calls, link_instead);
        EXPECT_EQ(read_file(folder / "d.txt"), contents);
        plan.no_rename_without_replacing = false;
    }
    // Over an earlier copy: settled on the disk first, then moved over it.
    write_file(folder / "c.txt", earlier);
    plan.calls.clear();
    EXPECT_EQ(write("c.txt", replacing::allowed), exit_success);
    EXPECT_EQ(plan.calls, (std::vector<std::string>{"flush", replacing_move}));
    EXPECT_EQ(read_file(folder / "c.txt"), contents);
    EXPECT_EQ(errors, "");
}

TEST_F(WholeFile, AFailedFlushKeepsTheEarlierCopy) {
    write_file(folder / "c.txt", earlier);
    plan.flush_error = EIO;
    EXPECT_EQ(write("c.txt", replacing::allowed), exit_failure);
    EXPECT_EQ(errors, line("c.txt", "Input/output error"));
    EXPECT_EQ(read_file(folder / "c.txt"), earlier);
    EXPECT_EQ(names(), (std::vector<std::string>{"c.txt", "r.txt"}));
}

// The move itself fails (a file system's own refusal): the failure is
// reported, the earlier copy kept and the new file removed, whichever the
// rule.
TEST_F(WholeFile, AFailedMoveKeepsTheEarlierCopy) {
    plan.move_fails = true;
    for (const replacing rule : {replacing::allowed, replacing::refused}) {
        if (rule == replacing::allowed)
            write_file(folder / "c.txt", earlier);
        else
            fs::remove(folder / "c.txt");
        EXPECT_EQ(write("c.txt", rule), exit_failure);
        EXPECT_EQ(errors, line("c.txt", on_windows ? "Input/output error" : std::strerror(EBUSY)));
        if (rule == replacing::allowed) {
            EXPECT_EQ(read_file(folder / "c.txt"), earlier);
            EXPECT_EQ(names(), (std::vector<std::string>{"c.txt", "r.txt"}));
        } else {
            EXPECT_EQ(names(), (std::vector<std::string>{"r.txt"}));
        }
    }
}

TEST_F(WholeFile, AnExistingCopyIsKeptWhereTheRuleRefuses) {
    write_file(folder / "c.txt", earlier);
    EXPECT_EQ(write("c.txt", replacing::refused), exit_failure);
    EXPECT_EQ(errors, line("c.txt", "exists already"));
    EXPECT_EQ(read_file(folder / "c.txt"), earlier);
    EXPECT_EQ(names(), (std::vector<std::string>{"c.txt", "r.txt"}));
}

TEST_F(WholeFile, AFailedFillLeavesNothing) {
    write_file(folder / "c.txt", earlier);
    EXPECT_EQ(write("c.txt", replacing::allowed, [](std::FILE*) { return exit_failure; }),
              exit_failure);
    EXPECT_EQ(read_file(folder / "c.txt"), earlier);
    EXPECT_EQ(names(), (std::vector<std::string>{"c.txt", "r.txt"}));
}

TEST_F(WholeFile, AShortWriteIsFollowedByTheRest) {
    plan.most_written = 7;
    EXPECT_EQ(write("c.txt", replacing::refused), exit_success);
    EXPECT_EQ(read_file(folder / "c.txt"), contents);
}

// A folder is never replaced, --force or not; nor is it an output.
TEST_F(WholeFile, AFolderIsNeverReplaced) {
    fs::create_directory(folder / "c.txt");
    EXPECT_EQ(write("c.txt", replacing::allowed), exit_failure);
    EXPECT_EQ(errors, line("c.txt", "Is a directory"));
    EXPECT_TRUE(fs::is_directory(folder / "c.txt"));
    EXPECT_EQ(write("c.txt", replacing::refused), exit_failure);
    EXPECT_EQ(errors, line("c.txt", "exists already"));
    EXPECT_EQ(names(), (std::vector<std::string>{"c.txt", "r.txt"}));
}

// The new file's name fits wherever the target's fits: a copy of a
// 240-byte report's name (249 bytes) is written too.
TEST_F(WholeFile, ATargetsLongNameFits) {
    const std::string name = std::string(240, 'n') + ".filtered";
    EXPECT_EQ(write(name, replacing::refused), exit_success);
    EXPECT_EQ(errors, "");
    EXPECT_EQ(read_file(folder / name), contents);
    EXPECT_EQ(names(), (std::vector<std::string>{name, "r.txt"}));
}

#ifdef _WIN32
// An earlier copy held open by another program that lets no one delete it
// (an editor, a viewer) cannot be replaced: the run fails, saying so, the
// earlier copy is kept and the new file removed.
TEST_F(WholeFile, ACopyHeldOpenByAnotherProgramIsKept) {
    write_file(folder / "c.txt", earlier);
    const HANDLE held = CreateFileW((folder / "c.txt").c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const int status = write("c.txt", replacing::allowed);
    CloseHandle(held);
    EXPECT_EQ(status, exit_failure);
    EXPECT_EQ(errors, line("c.txt", "File in use by another program"));
    EXPECT_EQ(read_file(folder / "c.txt"), earlier);
    EXPECT_EQ(names(), (std::vector<std::string>{"c.txt", "r.txt"}));
}
#endif

#ifndef _WIN32
// Owner-only while written, whatever the report's permissions and the
// umask; the report's permission bits, without execute, when complete.
TEST_F(WholeFile, IsOwnerOnlyWhileWrittenAndGetsTheReportsPermissions) {
    struct {
        mode_t report;
        mode_t copy;
    } const cases[] = {{0600, 0600}, {0640, 0640}, {0755, 0644}, {0444, 0444}, {0604, 0604}};
    const mode_t umask_before = umask(0);
    for (const auto& c : cases) {
        chmod((folder / "r.txt").c_str(), c.report);
        mode_t while_written = 07777;
        const int status = write("c.txt", replacing::allowed, [&](std::FILE* stream) {
            struct stat info {};
            if (stat(new_file().c_str(), &info) == 0)
                while_written = info.st_mode & 07777;
            return write_descriptor(stream, contents) == 0 ? exit_success : exit_failure;
        });
        struct stat info {};
        ASSERT_EQ(stat((folder / "c.txt").c_str(), &info), 0);
        EXPECT_EQ(status, exit_success);
        EXPECT_EQ(while_written, 0600u) << std::oct << c.report;
        EXPECT_EQ(info.st_mode & 07777, c.copy) << std::oct << c.report;
    }
    umask(umask_before);
}

// The report's group, where the program may give it (root may give any).
TEST_F(WholeFile, GetsTheReportsGroup) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root may give a file any group";
    constexpr gid_t other_group = 4242;
    ASSERT_EQ(chown((folder / "r.txt").c_str(), static_cast<uid_t>(-1), other_group), 0);
    chmod((folder / "r.txt").c_str(), 0640);
    EXPECT_EQ(write("c.txt", replacing::refused), exit_success);
    struct stat info {};
    ASSERT_EQ(stat((folder / "c.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_gid, other_group);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A group that the program may not give (the report's, to a user outside
// it): the copy's own group then reads no more than anyone may.  Run in a
// child as user nobody.
TEST_F(WholeFile, AGroupNotGivenReadsNoMoreThanOthers) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to be user nobody and to give the report a group";
    constexpr gid_t report_group = 4242;
    constexpr uid_t nobody = 65534;
    fs::permissions(folder, fs::perms::all);
    ASSERT_EQ(chown((folder / "r.txt").c_str(), static_cast<uid_t>(-1), report_group), 0);
    struct {
        mode_t report;
        mode_t copy;
    } const cases[] = {{0640, 0600}, {0664, 0644}, {0644, 0644}, {0670, 0600}};
    for (const auto& c : cases) {
        chmod((folder / "r.txt").c_str(), c.report);
        std::error_code ignored;
        fs::remove(folder / "c.txt", ignored);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            if (setgid(nobody) != 0 || setuid(nobody) != 0)
                _exit(3);
            _exit(write("c.txt", replacing::refused));
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        struct stat info {};
        ASSERT_EQ(stat((folder / "c.txt").c_str(), &info), 0);
        EXPECT_EQ(info.st_gid, nobody) << std::oct << c.report;
        EXPECT_EQ(info.st_mode & 07777, c.copy) << std::oct << c.report;
    }
}

// A file system that keeps no owners or no permissions: the copy is
// written all the same, its group reading no more than others, or left
// owner-only; a failure of another kind fails the run.
TEST_F(WholeFile, PermissionsAFileSystemDoesNotKeep) {
    chmod((folder / "r.txt").c_str(), 0640);
    // Another group for the report than the copy gets, which the stand-in
    // below then refuses to give.
    if (geteuid() == 0) {
        ASSERT_EQ(chown((folder / "r.txt").c_str(), static_cast<uid_t>(-1), 4242), 0);
    }
    struct {
        int chown_error, chmod_error;
        int status;
        mode_t copy;
    } const cases[] = {
        {EINVAL, 0, exit_success, 0600},
        {0, EOPNOTSUPP, exit_success, 0600},
        {0, EPERM, exit_success, 0600},
        {0, EIO, exit_failure, 0},
    };
    for (const auto& c : cases) {
        std::error_code ignored;
        fs::remove(folder / "c.txt", ignored);
        plan.chown_error = geteuid() == 0 || c.chown_error == 0 ? c.chown_error : 0;
        plan.chmod_error = c.chmod_error;
        EXPECT_EQ(write("c.txt", replacing::refused), c.status) << c.chown_error << c.chmod_error;
        struct stat info {};
        const bool made = stat((folder / "c.txt").c_str(), &info) == 0;
        EXPECT_EQ(made, c.status == exit_success) << c.chown_error << c.chmod_error;
        if (made && geteuid() == 0) {
            EXPECT_EQ(info.st_mode & 07777, c.copy) << c.chown_error << c.chmod_error;
        }
    }
    EXPECT_EQ(errors, line("c.txt", "Input/output error"));
}

// A name held by a link that leads nowhere, or by a FIFO: an existing copy.
// A FIFO is never replaced, --force or not; a link is, with it.
TEST_F(WholeFile, ANameHeldInAnyFormIsAnExistingCopy) {
    fs::create_symlink("nowhere", folder / "c.txt");
    EXPECT_EQ(write("c.txt", replacing::refused), exit_failure);
    EXPECT_EQ(errors, line("c.txt", "exists already"));
    EXPECT_TRUE(fs::is_symlink(folder / "c.txt"));
    ASSERT_EQ(mkfifo((folder / "f.txt").c_str(), 0600), 0);
    for (const replacing rule : {replacing::refused, replacing::allowed}) {
        EXPECT_EQ(write("f.txt", rule), exit_failure);
        EXPECT_EQ(errors, line("f.txt", rule == replacing::refused
                                            ? "exists already"
                                            : "not a regular file, never replaced"));
        EXPECT_EQ(fs::symlink_status(folder / "f.txt").type(), fs::file_type::fifo);
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"c.txt", "f.txt", "r.txt"}));
    EXPECT_EQ(write("c.txt", replacing::allowed), exit_success);
    EXPECT_EQ(read_file(folder / "c.txt"), contents);
    EXPECT_FALSE(fs::is_symlink(folder / "c.txt"));
}

// An interrupt part-way removes the new file and ends the run as the
// signal does; the earlier copy stays byte for byte.  Run in a child, which
// the signal ends.
TEST_F(WholeFile, AnInterruptLeavesNothingBehind) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        write_file(folder / "c.txt", earlier);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            write("c.txt", replacing::allowed, [signal](std::FILE* stream) {
                write_descriptor(stream, contents);
                raise(signal);
                return exit_success;
            });
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status)) << strsignal(signal);
        EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, signal) << strsignal(signal);
        EXPECT_EQ(read_file(folder / "c.txt"), earlier) << strsignal(signal);
        EXPECT_EQ(names(), (std::vector<std::string>{"c.txt", "r.txt"})) << strsignal(signal);
    }
}

// At the limit of a file's size (ulimit -f) the write fails and is reported;
// SIGXFSZ ends nothing.  In a child, which the limit applies to.
TEST_F(WholeFile, TheFileSizeLimitFailsTheWrite) {
    write_file(folder / "c.txt", earlier);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        ignore_file_size_signal();
        const rlimit limit{16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        const int status = write("c.txt", replacing::allowed, [](std::FILE* stream) {
            const int error = write_descriptor(stream, contents);
            return error == EFBIG ? exit_failure : 3;
        });
        _exit(status);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == exit_failure) << status;
    EXPECT_EQ(read_file(folder / "c.txt"), earlier);
    EXPECT_EQ(names(), (std::vector<std::string>{"c.txt", "r.txt"}));
}
#endif

}  // namespace
