#include "run_program.hpp"
#include "test_files.hpp"

#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#ifndef REPORT_FILTER_PROGRAM
#error "REPORT_FILTER_PROGRAM names the program under test"
#endif

namespace {

// Returns the path of the program under test, absolute from the tests' own
// folder, since the program starts in another.
std::string program_under_test() {
    const char* named = std::getenv("REPORT_FILTER_PROGRAM");
    return std::filesystem::absolute(named != nullptr && *named != 0 ? named
                                                                     : REPORT_FILTER_PROGRAM)
        .string();
}

}  // namespace

program_run run_program(const std::vector<std::string>& arguments,
                        const std::filesystem::path& folder,
                        const std::filesystem::path& input, output_sink sink) {
    const std::filesystem::path out_file = folder / ".program-out";
    const std::filesystem::path err_file = folder / ".program-err";
    std::vector<char*> argv;
    std::string program = program_under_test();
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        const std::string in = input.empty() ? "/dev/null" : input.string();
        const int in_fd = open(in.c_str(), O_RDONLY);
        int out_fd = -1;
        if (sink == output_sink::closed_pipe) {
            // Ignored, so that the write fails with EPIPE instead of
            // killing the program; exec keeps it ignored.
            int ends[2];
            if (pipe(ends) == 0 && close(ends[0]) == 0 && signal(SIGPIPE, SIG_IGN) != SIG_ERR)
                out_fd = ends[1];
        } else {
            out_fd = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        const int err_fd = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in_fd < 0 || out_fd < 0 || err_fd < 0 || chdir(folder.c_str()) != 0)
            _exit(127);
        dup2(in_fd, 0);
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    program_run run;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.out = read_file(out_file);
    run.err = read_file(err_file);
    std::filesystem::remove(out_file);
    std::filesystem::remove(err_file);
    return run;
}

struct live_program {
    pid_t child = -1;
    int input = -1;   // the pipe's write end, or the terminal's master side
    int output = -1;  // the read end of the program's standard output
    bool terminal = false;
    std::filesystem::path err_file;
};

namespace {

// Opens a new pseudo-terminal: returns its master side, and its slave's name
// in `slave`; -1 on failure.
int open_terminal(std::string& slave) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        return -1;
    const char* name = nullptr;
    if (grantpt(master) != 0 || unlockpt(master) != 0 || (name = ptsname(master)) == nullptr) {
        close(master);
        return -1;
    }
    slave = name;
    return master;
}

// Sets up the terminal through its master side, before anything is typed:
// canonical (a line at a time) and without echo, so that what is typed is
// not written back to the master side, which nobody reads (or, for a
// console, which must hold only what the program writes).  A console has no
// output processing either, so that the master side reads the very bytes
// written.  Returns false on failure.
bool set_up_terminal(int master, bool console) {
    termios settings{};
    if (tcgetattr(master, &settings) != 0)
        return false;
    settings.c_lflag |= ICANON;
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    if (console)
        settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    return tcsetattr(master, TCSANOW, &settings) == 0;
}

// In the child: makes the terminal `slave` its controlling terminal and
// standard input, and for a console its standard output too.
bool take_terminal(const std::string& slave, bool console) {
    if (setsid() < 0)
        return false;
    const int fd = open(slave.c_str(), O_RDWR);
    return fd >= 0 && dup2(fd, 0) == 0 && (!console || dup2(fd, 1) == 1);
}

void close_if_open(int& fd) {
    if (fd >= 0)
        close(fd);
    fd = -1;
}

}  // namespace

void live_program_ender::operator()(live_program* program) const {
    close_if_open(program->input);
    close_if_open(program->output);
    if (program->child > 0) {
        kill(program->child, SIGKILL);
        waitpid(program->child, nullptr, 0);
    }
    std::filesystem::remove(program->err_file);
    delete program;
}

live_handle start_live(const std::vector<std::string>& arguments,
                       const std::filesystem::path& folder, live_input input) {
    // A program that dies early must fail the test, not kill it with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    live_handle program(new live_program);
    program->terminal = input != live_input::pipe;
    const bool console = input == live_input::console;
    program->err_file = folder / ".program-err";
    std::vector<std::string> copies = {program_under_test()};
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int in_ends[2] = {-1, -1};
    int out_ends[2] = {-1, -1};
    std::string slave;
    if (program->terminal)
        in_ends[1] = open_terminal(slave);
    else if (pipe2(in_ends, O_CLOEXEC) != 0)
        return nullptr;
    if (in_ends[1] < 0 || (program->terminal && !set_up_terminal(in_ends[1], console)))
        return nullptr;
    // A console's output is read from its master side.
    if (console ? (out_ends[0] = fcntl(in_ends[1], F_DUPFD_CLOEXEC, 0)) < 0
                : pipe2(out_ends, O_CLOEXEC) != 0)
        return nullptr;
    fcntl(in_ends[1], F_SETFD, FD_CLOEXEC);
    program->input = in_ends[1];
    program->output = out_ends[0];

    program->child = fork();
    if (program->child == 0) {
        const int err_fd = open(program->err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const bool input_ready =
            program->terminal ? take_terminal(slave, console) : dup2(in_ends[0], 0) == 0;
        if (!input_ready || err_fd < 0 || (!console && dup2(out_ends[1], 1) != 1) ||
            dup2(err_fd, 2) != 2 || chdir(folder.c_str()) != 0)
            _exit(127);
        signal(SIGPIPE, SIG_DFL);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close_if_open(in_ends[0]);
    close_if_open(out_ends[1]);
    if (program->child < 0)
        return nullptr;
    return program;
}

bool write_live(live_program& program, std::string_view piece) {
    while (!piece.empty()) {
        const ssize_t wrote = write(program.input, piece.data(), piece.size());
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        piece.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}

bool read_live(live_program& program, std::string& out, std::chrono::milliseconds wait) {
    pollfd ready{program.output, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(wait.count())) <= 0)
        return true;
    char chunk[4096];
    const ssize_t got = read(program.output, chunk, sizeof chunk);
    if (got <= 0)
        return got < 0 && errno == EINTR;
    out.append(chunk, static_cast<std::size_t>(got));
    return true;
}

program_run finish_live(live_program& program) {
    program_run run;
    if (program.terminal) {
        // End of file, typed at the start of a line; the master side stays
        // open until the program has read it.
        termios settings{};
        const char eof = tcgetattr(program.input, &settings) == 0
                             ? static_cast<char>(settings.c_cc[VEOF])
                             : '\x04';
        write_live(program, std::string_view(&eof, 1));
    } else {
        close_if_open(program.input);
    }
    // A program that never ends its output is left to the ender to kill.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (read_live(program, run.out, std::chrono::milliseconds(100)) &&
           std::chrono::steady_clock::now() < give_up) {
    }
    close_if_open(program.output);
    if (std::chrono::steady_clock::now() >= give_up)
        kill(program.child, SIGKILL);
    int status = 0;
    if (waitpid(program.child, &status, 0) == program.child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    program.child = -1;
    // Only now: hanging up a terminal sends its program SIGHUP, which would
    // kill it between the close of its output and its exit.
    close_if_open(program.input);
    run.err = read_file(program.err_file);
    return run;
}
