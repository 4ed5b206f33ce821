#include "run_program.hpp"
#include "test_files.hpp"

#include <cstdlib>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef REPORT_FILTER_PROGRAM
#error "REPORT_FILTER_PROGRAM names the program under test"
#endif

program_run run_program(const std::vector<std::string>& arguments,
                        const std::filesystem::path& folder,
                        const std::filesystem::path& input, output_sink sink) {
    const std::filesystem::path out_file = folder / ".program-out";
    const std::filesystem::path err_file = folder / ".program-err";
    std::vector<char*> argv;
    // Absolute from the tests' own folder: the program starts in `folder`.
    const char* named = std::getenv("REPORT_FILTER_PROGRAM");
    std::string program =
        std::filesystem::absolute(named != nullptr && *named != 0 ? named : REPORT_FILTER_PROGRAM)
            .string();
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
