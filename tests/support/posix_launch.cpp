#include "posix_launch.hpp"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace {

// What the child needs to become the program, all made before the fork:
// after it, the child only makes system calls.
struct child_plan {
    const launch* plan = nullptr;
    std::vector<char*> argv;
    uid_t uid = 0;
    gid_t gid = 0;
    int report_fd = -1;  // where the child sends the errno of a failed step
};

// In the child: sends `error` to the test and ends.
[[noreturn]] void fail(const child_plan& child, int error) {
    [[maybe_unused]] const ssize_t sent = write(child.report_fd, &error, sizeof error);
    _exit(127);
}

// In the child: leaves the test's session and opens the terminal, which so
// becomes its controlling terminal.  Returns its descriptor, -1 when the
// launch has none, or -2 with errno set.
int take_terminal(const launch& plan) {
    if (plan.controlling_terminal.empty())
        return -1;
    if (setsid() < 0)
        return -2;
    const int fd = open(plan.controlling_terminal.c_str(), O_RDWR);
    return fd < 0 ? -2 : fd;
}

// Opens what `end` names for descriptor `target` (0 reads, 1 and 2 write).
// Returns the descriptor, -1 for a closed stream, or -2 with errno set.
int open_end(const stream_end& end, int target, const char* capture, int terminal) {
    const int write_flags = O_WRONLY | O_CREAT | O_TRUNC;
    int fd = -1;
    switch (end.kind) {
    case stream_kind::usual:
        fd = target == 0 ? open("/dev/null", O_RDONLY) : open(capture, write_flags, 0644);
        break;
    case stream_kind::closed:
        return -1;
    case stream_kind::file:
        fd = open(end.path, target == 0 ? O_RDONLY : O_WRONLY);
        break;
    case stream_kind::append:
        fd = open(end.path, O_WRONLY | O_APPEND);
        break;
    case stream_kind::descriptor:
        return end.fd;
    case stream_kind::empty_pipe: {
        int ends[2];
        if (pipe(ends) != 0)
            return -2;
        close(ends[1]);
        fd = ends[0];
        break;
    }
    case stream_kind::terminal:
        if (terminal < 0)
            errno = ENOTTY;
        fd = terminal;
        break;
    }
    return fd < 0 ? -2 : fd;
}

// In the child: leads descriptors 0, 1 and 2 where the launch says.
void set_up_streams(const child_plan& child) {
    const launch& plan = *child.plan;
    const int terminal = take_terminal(plan);
    if (terminal == -2)
        fail(child, errno);
    const stream_end* ends[3] = {&plan.in, &plan.out, &plan.err};
    const char* captures[3] = {nullptr, plan.out_capture.c_str(), plan.err_capture.c_str()};
    int fds[3];
    for (int target = 0; target < 3; ++target) {
        fds[target] = open_end(*ends[target], target, captures[target], terminal);
        if (fds[target] == -2)
            fail(child, errno);
    }
    // Every descriptor opened above is 3 or higher, as 0..2 are still open.
    for (int target = 0; target < 3; ++target) {
        if (fds[target] == -1)
            close(target);
        else if (dup2(fds[target], target) != target)
            fail(child, errno);
    }
}

// In the child: SIGPIPE and SIGHUP as the launch says, the signals that end
// a run (SIGXFSZ among them, as a shell leaves it under `ulimit -f`) at
// their default, and no signal blocked, whatever the test had; exec keeps
// all.
void set_up_signals(const launch& plan) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = SIG_DFL;
    for (const int signal : {SIGXFSZ, SIGINT, SIGTERM})
        sigaction(signal, &action, nullptr);
    action.sa_handler = plan.ignore_sighup ? SIG_IGN : SIG_DFL;
    sigaction(SIGHUP, &action, nullptr);
    action.sa_handler = plan.ignore_sigpipe ? SIG_IGN : SIG_DFL;
    sigaction(SIGPIPE, &action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// In the child: sets up the streams, signals, limits and user, then runs
// the program.  Never returns.
[[noreturn]] void become_program(child_plan& child) {
    const launch& plan = *child.plan;
    if (chdir(plan.folder.c_str()) != 0)
        fail(child, errno);
    set_up_streams(child);
    set_up_signals(plan);
    if (plan.address_space != RLIM_INFINITY) {
        const rlimit limit{plan.address_space, plan.address_space};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            fail(child, errno);
    }
    if (plan.file_size != RLIM_INFINITY) {
        const rlimit limit{plan.file_size, plan.file_size};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            fail(child, errno);
    }
    if (runs_as_nobody(plan)) {
        if (setgroups(0, nullptr) != 0 || setgid(child.gid) != 0 || setuid(child.uid) != 0)
            fail(child, errno);
    }
    execv(plan.program.c_str(), child.argv.data());
    fail(child, errno);
}

// Finds the user the program runs as; returns an errno, or 0.
int find_user(const launch& plan, child_plan& child) {
    child.uid = getuid();
    child.gid = getgid();
    if (!runs_as_nobody(plan))
        return 0;
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr)
        return ENOENT;
    child.uid = nobody->pw_uid;
    child.gid = nobody->pw_gid;
    return 0;
}

// The program's name and arguments, as execv takes them; they point into
// `words`.
std::vector<char*> argument_vector(std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

bool runs_as_nobody(const launch& plan) { return plan.unprivileged && geteuid() == 0; }

started start_program(const launch& plan) {
    child_plan child;
    child.plan = &plan;
    if (const int error = find_user(plan, child); error != 0)
        return {-1, error};
    std::vector<std::string> words = {plan.program};
    words.insert(words.end(), plan.arguments.begin(), plan.arguments.end());
    child.argv = argument_vector(words);
    std::error_code ignored;
    std::filesystem::remove(plan.out_capture, ignored);
    std::filesystem::remove(plan.err_capture, ignored);

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return {-1, errno};
    child.report_fd = report[1];
    const pid_t pid = fork();
    if (pid == 0)
        become_program(child);
    close(report[1]);
    started run{pid, pid < 0 ? errno : 0};
    int error = 0;
    // The pipe closes without a word when exec succeeds.
    if (pid > 0 && read(report[0], &error, sizeof error) == sizeof error)
        run.setup_error = error;
    close(report[0]);
    return run;
}

ended wait_for_program(pid_t pid) {
    ended result;
    int status = 0;
    rusage usage{};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        if (WIFEXITED(status))
            result.status = WEXITSTATUS(status);
        if (WIFSIGNALED(status))
            result.signal = WTERMSIG(status);
        result.peak_rss_kib = usage.ru_maxrss;
    }
    return result;
}

bool open_terminal(pseudo_terminal& terminal, void (*set_up)(termios& settings)) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return false;
    const char* name = nullptr;
    termios settings{};
    // The settings are the slave side's, reached through the master side:
    // they hold from the program's first read or write.
    if (grantpt(master) == 0 && unlockpt(master) == 0 && (name = ptsname(master)) != nullptr &&
        tcgetattr(master, &settings) == 0) {
        set_up(settings);
        if (tcsetattr(master, TCSANOW, &settings) == 0) {
            terminal.master = master;
            terminal.slave = name;
            return true;
        }
    }
    close(master);
    return false;
}
