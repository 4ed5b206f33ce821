// The programs are started by the launcher in posix_launch.cpp, which the
// fault matrix uses too.

#include "run_program.hpp"
#include "posix_launch.hpp"
#include "test_files.hpp"

#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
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

// Opens a pipe whose reader has already gone: returns its write end, closed
// on exec; -1 on failure.
int pipe_without_reader() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    close(ends[0]);
    return ends[1];
}

}  // namespace

program_run run_program(const std::vector<std::string>& arguments,
                        const std::filesystem::path& folder,
                        const std::filesystem::path& input, output_sink sink) {
    launch plan;
    plan.program = program_under_test();
    plan.arguments = arguments;
    // Absolute: the program starts in `folder`.
    plan.folder = std::filesystem::absolute(folder);
    plan.out_capture = plan.folder / ".program-out";
    plan.err_capture = plan.folder / ".program-err";
    // Kept until the start, as the launch points into it; absolute, as the
    // program opens it in `folder`.
    const std::string in =
        input.empty() ? std::string() : std::filesystem::absolute(input).string();
    if (!input.empty())
        plan.in = file_stream(in.c_str());
    int out_fd = -1;
    if (sink == output_sink::closed_pipe) {
        // Ignored, so that the write fails with EPIPE instead of killing
        // the program.
        if ((out_fd = pipe_without_reader()) < 0)
            return {};
        plan.out = descriptor_stream(out_fd);
        plan.ignore_sigpipe = true;
    }
    const started child = start_program(plan);
    if (out_fd >= 0)
        close(out_fd);
    program_run run;
    run.status = wait_for_program(child.pid).status;
    run.out = read_file(plan.out_capture);
    run.err = read_file(plan.err_capture);
    std::filesystem::remove(plan.out_capture);
    std::filesystem::remove(plan.err_capture);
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

// The terminal's settings, made before anything is typed: canonical (a line
// at a time) and without echo, so that what is typed is not written back to
// the master side, which nobody reads (or, for a console, which must hold
// only what the program writes).
void typing_settings(termios& settings) {
    settings.c_lflag |= ICANON;
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
}

// A console's settings: as typing's, and without output processing either,
// so that the master side reads the very bytes written.
void console_settings(termios& settings) {
    typing_settings(settings);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
}

void close_if_open(int& fd) {
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// Connects the program's standard input to the test: the read end of a
// pipe, or a new terminal that becomes its controlling terminal.  The test
// writes to program.input; `child_end` is the pipe end the test closes once
// the program runs.  Returns false on failure.
bool connect_input(live_program& program, launch& plan, bool console, int& child_end) {
    if (program.terminal) {
        pseudo_terminal terminal;
        if (!open_terminal(terminal, console ? console_settings : typing_settings))
            return false;
        program.input = terminal.master;
        plan.controlling_terminal = terminal.slave;
        plan.in = terminal_stream();
        return true;
    }
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return false;
    program.input = ends[1];
    child_end = ends[0];
    plan.in = descriptor_stream(child_end);
    return true;
}

// Connects the program's standard output to the test: a pipe, or for a
// console the terminal itself, read from its master side.  Returns false on
// failure.
bool connect_output(live_program& program, launch& plan, bool console, int& child_end) {
    if (console) {
        program.output = fcntl(program.input, F_DUPFD_CLOEXEC, 0);
        plan.out = terminal_stream();
        return program.output >= 0;
    }
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return false;
    program.output = ends[0];
    child_end = ends[1];
    plan.out = descriptor_stream(child_end);
    return true;
}

}  // namespace

void live_program_ender::operator()(live_program* program) const {
    close_if_open(program->input);
    close_if_open(program->output);
    if (program->child > 0) {
        kill(program->child, SIGKILL);
        wait_for_program(program->child);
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
    launch plan;
    plan.program = program_under_test();
    plan.arguments = arguments;
    // Absolute: the program starts in `folder`.
    plan.folder = std::filesystem::absolute(folder);
    plan.err_capture = std::filesystem::absolute(program->err_file);

    int child_in = -1;
    int child_out = -1;
    if (!connect_input(*program, plan, console, child_in) ||
        !connect_output(*program, plan, console, child_out)) {
        close_if_open(child_in);
        return nullptr;
    }
    const started child = start_program(plan);
    program->child = child.pid;
    close_if_open(child_in);
    close_if_open(child_out);
    if (child.pid < 0 || child.setup_error != 0)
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
    run.status = wait_for_program(program.child).status;
    program.child = -1;
    // Only now: hanging up a terminal sends its program SIGHUP, which would
    // kill it between the close of its output and its exit.
    close_if_open(program.input);
    run.err = read_file(program.err_file);
    return run;
}
