// report-filter INPUT OUTPUT: writes a shorter copy of a survey report;
// report-filter --beside REPORT...: a copy beside each report.
//
// Exit status: 0 on success, 1 when a file cannot be opened, read, written or
// closed (or input and output are the same file, or an existing copy was
// not to be replaced: --beside without --force, or the person asked said
// no), 2 for a usage error.
//
// Where the program was started decides how it works: at a person's
// desktop (desktop.hpp), or as a command-line filter (options.hpp,
// plan.hpp, run_plan.hpp).

#include <span>

#include "desktop.hpp"
#include "options.hpp"
#include "plan.hpp"
#include "platform.hpp"
#include "run_plan.hpp"
#include "start_facts.hpp"

namespace {

// Handles the command line; argv holds the arguments in the system's own
// characters.  Returns the exit status.
int program_main(int argc, path_char** argv) {
    reserve_standard_streams();
    const std::span<path_char* const> paths(argv + 1, argc > 1 ? argc - 1 : 0);
    if (at_the_desktop(console_start_facts()))
        return run_at_the_desktop(paths);
    const auto input_holds_a_report = [] { return is_pipe_or_file(stdin); };
    return run_plan(plan_of_command_line(parse_command_line(paths), input_holds_a_report));
}

}  // namespace

#ifdef _WIN32
// The wide entry (linked with -municode) receives the arguments as UTF-16.
int wmain(int argc, wchar_t** argv) {
    return program_main(argc, argv);
}
#else
int main(int argc, char** argv) {
    return program_main(argc, argv);
}
#endif
