// Starting the built program on Linux, for the tests that run it as a
// separate process: the fault matrix (fault_test.cpp) and, behind
// run_program.hpp, the command-line and live tests (run_program_posix.cpp).
// The child is built here with fork and exec, so that each standard stream
// can lead anywhere (closed, a file, a pipe, a terminal), SIGPIPE be set,
// the address space and the size of a written file limited, the user changed and a terminal made the
// program's controlling one.  Windows has its own launcher, in
// run_program_windows.cpp.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <filesystem>
#include <string>
#include <vector>

// Where one of the program's standard streams leads.  `usual` is an empty
// input, or an output captured in the launch's capture file.
enum class stream_kind { usual, closed, file, append, descriptor, empty_pipe, terminal };

struct stream_end {
    stream_kind kind = stream_kind::usual;
    const char* path = nullptr;  // file or append: relative to the working folder
    int fd = -1;                 // descriptor
};

// The ways to set up a stream other than the usual one.
constexpr stream_end closed_stream() { return {stream_kind::closed, nullptr, -1}; }
constexpr stream_end file_stream(const char* path) { return {stream_kind::file, path, -1}; }
constexpr stream_end appending_to(const char* path) { return {stream_kind::append, path, -1}; }
constexpr stream_end descriptor_stream(int fd) { return {stream_kind::descriptor, nullptr, fd}; }
// A pipe whose writer has closed it without a word: `: | report-filter ...`.
constexpr stream_end empty_pipe() { return {stream_kind::empty_pipe, nullptr, -1}; }
// The launch's controlling terminal.
constexpr stream_end terminal_stream() { return {stream_kind::terminal, nullptr, -1}; }

struct launch {
    std::string program;  // the file run
    std::vector<std::string> arguments;
    std::filesystem::path folder;  // the working folder
    stream_end in, out, err;
    // Where usual output and error go; like every path, opened in the
    // working folder.
    std::filesystem::path out_capture, err_capture;
    // A pseudo-terminal's slave side, made the controlling terminal of the
    // program in a session of its own, as a login shell's is; empty: none.
    std::string controlling_terminal;
    bool unprivileged = false;  // run as "nobody" when the tests run as root
    bool ignore_sigpipe = false;
    bool ignore_sighup = false;  // as nohup starts a program
    rlim_t address_space = RLIM_INFINITY;
    // A limit on the size of the files the program writes, past which a
    // write takes only part of its bytes and the next one would fail with
    // EFBIG, but raises SIGXFSZ, left at its default, which ends the
    // program unless it ignores the signal: `ulimit -f`.
    rlim_t file_size = RLIM_INFINITY;
};

struct started {
    pid_t pid = -1;
    int setup_error = 0;  // errno of a set-up step that failed in the child
};

struct ended {
    int status = -1;        // exit status, or -1 when it did not exit normally
    int signal = 0;         // the signal that ended it, if one did
    long peak_rss_kib = 0;  // its peak resident memory
};

// Whether `plan` changes the user, so that its program must be where
// "nobody" may run it.
bool runs_as_nobody(const launch& plan);

// Starts the program as `plan` says and returns once it runs, or once a step
// of its set-up has failed (the child then exits with status 127).  A
// capture file left from an earlier run is removed first.
started start_program(const launch& plan);

// Waits for a started program to end.
ended wait_for_program(pid_t pid);

// A pseudo-terminal: the master side, kept by the test, and the name of the
// slave side, which the program gets.
struct pseudo_terminal {
    int master = -1;
    std::string slave;
};

// Opens a new pseudo-terminal, its master side closed on exec, and lets
// `set_up` change its settings before anything is written either way.
// Returns false, with nothing left open, when none can be had.
bool open_terminal(pseudo_terminal& terminal, void (*set_up)(termios& settings));
