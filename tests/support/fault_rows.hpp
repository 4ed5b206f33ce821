// The fault matrix's table: each fault a user meets, as a run of the built
// program with the exit status, the whole of standard error, standard output
// and the changed files that it must give; every other entry of the working
// folder must be left as it was.  The rows that every platform allows are
// written once; each platform adds its own.  Included, inside its unnamed
// namespace, by the platform's fault test (fault_test.cpp on Linux,
// fault_test_windows.cpp), after it has defined how a standard stream is set
// up: `stream_end` (its default the usual stream), `appending_to(path)`
// (`>>`), `read_from(path)` (a file opened for reading), `folder_stream(path)`
// (a folder as standard input), and the words its system uses:
// `null_device`, `folder_error` (the error of opening a folder as a file),
// and `kept_copy(report)` (the copy that the program writes of a report).
// Linux's rows may limit the run (unprivileged, address_space, file_size)
// or write to a full device of the test's own (full_device).
// It includes nothing itself, being inside a namespace: its includer has
// <map>, <ostream>, <string> and <vector>, and program_texts.hpp's `report`.
#pragma once

struct fault {
    const char* name;
    std::vector<std::string> arguments;
    stream_end in = {}, out = {}, err = {};
#ifndef _WIN32
    bool unprivileged = false;  // run as user nobody
    rlim_t address_space = RLIM_INFINITY;
    rlim_t file_size = RLIM_INFINITY;
    bool full_device = false;  // "full" in the working folder, a device always full
#endif
    int status = 1;
    std::string error_line;  // the whole of standard error, its line-feed as written
    std::string standard_output = "";
    // The files whose contents change, with what they hold afterwards.
    std::map<std::string, std::string> changed = {};
};

// Names the row in a failure message.
inline void PrintTo(const fault& f, std::ostream* os) { *os << f.name; }

inline const char* const same_file_line = ": input and output are the same file\n";

inline const std::vector<fault> faults = {
    {.name = "no_fault_at_all",
     .arguments = {"report.txt", "copy.txt"},
     .status = 0,
     .error_line = "",
     .changed = {{"copy.txt", kept_copy(report)}}},
    {.name = "missing_input",
     .arguments = {"missing.txt", "copy.txt"},
     .error_line = "missing.txt: No such file or directory\n"},
    {.name = "input_a_folder",
     .arguments = {"a folder", "copy.txt"},
     .error_line = std::string("a folder: ") + folder_error + "\n"},
    {.name = "standard_input_a_folder",
     .arguments = {"-", "copy.txt"},
     .in = folder_stream("a folder"),
     .error_line = "-: Is a directory\n"},
    {.name = "output_in_a_missing_folder",
     .arguments = {"report.txt", "no/such/copy.txt"},
     .error_line = "no/such/copy.txt: No such file or directory\n"},
    {.name = "output_a_folder",
     .arguments = {"report.txt", "a folder"},
     .error_line = std::string("a folder: ") + folder_error + "\n"},
    // A device can be both ends; only a disk file can be the same file.
    {.name = "devices_are_never_the_same_file",
     .arguments = {null_device, null_device},
     .status = 0,
     .error_line = ""},
    {.name = "same_file_by_its_path",
     .arguments = {"report.txt", "report.txt"},
     .error_line = std::string("report.txt") + same_file_line},
    {.name = "same_file_by_a_hard_link",
     .arguments = {"report.txt", "hard.txt"},
     .error_line = std::string("hard.txt") + same_file_line},
    {.name = "same_file_through_standard_input",
     .arguments = {"-", "report.txt"},
     .in = read_from("report.txt"),
     .error_line = std::string("report.txt") + same_file_line},
    {.name = "same_file_through_standard_output",  // report-filter report.txt - >>report.txt
     .arguments = {"report.txt", "-"},
     .out = appending_to("report.txt"),
     .error_line = std::string("-") + same_file_line},
#ifdef _WIN32
    // A standard stream that the program started without, or one open only
    // the other way, is refused before any input is read or the output
    // emptied.
    {.name = "standard_output_missing",
     .arguments = {"report.txt", "-"},
     .out = no_stream(),
     .error_line = "-: Bad file descriptor\n"},
    {.name = "standard_output_missing_with_nothing_to_keep",
     .arguments = {"NUL", "-"},
     .out = no_stream(),
     .error_line = "-: Bad file descriptor\n"},
    // Opened to append only (>>), it can be written: no fault at all.
    {.name = "standard_output_appending_to_a_file",
     .arguments = {"report.txt", "-"},
     .out = appending_to("copy.txt"),
     .status = 0,
     .error_line = "",
     .changed = {{"copy.txt", earlier_result + crlf_written(reference_filter(report))}}},
    {.name = "standard_output_open_for_reading_only",
     .arguments = {"report.txt", "-"},
     .out = reading("copy.txt"),
     .error_line = "-: Bad file descriptor\n"},
    {.name = "standard_input_missing",
     .arguments = {"-", "copy.txt"},
     .in = no_stream(),
     .error_line = "-: Bad file descriptor\n"},
    {.name = "standard_input_open_for_writing_only",  // the copy is left as it was
     .arguments = {"-", "copy.txt"},
     .in = writing("report.txt"),
     .error_line = "-: Bad file descriptor\n"},
    {.name = "standard_error_missing",  // the failure still shows in the status
     .arguments = {"missing.txt", "copy.txt"},
     .err = no_stream(),
     .error_line = ""},
    {.name = "standard_error_missing_in_a_run_without_fault",
     .arguments = {"-", "-"},
     .in = reading("report.txt"),
     .err = no_stream(),
     .status = 0,
     .error_line = "",
     .standard_output = crlf_written(reference_filter(report))},
    {.name = "same_file_in_other_case",
     .arguments = {"report.txt", "REPORT.TXT"},
     .error_line = std::string("REPORT.TXT") + same_file_line},
    {.name = "same_file_by_dot_backslash",
     .arguments = {"report.txt", ".\\report.txt"},
     .error_line = std::string(".\\report.txt") + same_file_line},
    {.name = "same_file_through_the_parent_folder",
     .arguments = {"report.txt", "..\\work\\Report.txt"},
     .error_line = std::string("..\\work\\Report.txt") + same_file_line},
#else
    {.name = "output_on_a_full_disk",
     .arguments = {"report.txt", "full"},
     .full_device = true,
     .error_line = "full: No space left on device\n"},
    {.name = "standard_output_on_a_full_disk",
     .arguments = {"report.txt", "-"},
     .out = file_stream("full"),
     .full_device = true,
     .error_line = "-: No space left on device\n"},
    // The usage and the version wait in the C library's buffer until the
    // close, which is where a full disk shows.
    {.name = "help_on_a_full_disk",
     .arguments = {"--help"},
     .out = file_stream("full"),
     .full_device = true,
     .error_line = "standard output: No space left on device\n"},
    {.name = "version_on_a_full_disk",
     .arguments = {"--version"},
     .out = file_stream("full"),
     .full_device = true,
     .error_line = "standard output: No space left on device\n"},
    // The write takes the bytes that fit below the limit, and the next one
    // fails: the copy holds what fitted, and the run is not a success.
    {.name = "output_cut_short_by_the_file_size_limit",  // ulimit -f 100
     .arguments = {"long.txt", "copy.txt"},
     .file_size = file_size_limit,
     .error_line = "copy.txt: File too large\n",
     .changed = {{"copy.txt", reference_filter(long_report).substr(0, file_size_limit)}}},
    // A copy beside its report is written whole or not at all: the new file
    // cut short is removed, and the earlier copy stays byte for byte.
    {.name = "copy_beside_cut_short_keeps_the_earlier_copy",  // ulimit -f 100
     .arguments = {"--beside", "--force", "long.txt"},
     .file_size = file_size_limit,
     .error_line = "long.filtered.txt: File too large\n"},
    {.name = "input_unreadable",
     .arguments = {"locked.txt", "copy.txt"},
     .unprivileged = true,
     .error_line = "locked.txt: Permission denied\n"},
    {.name = "output_unwritable",
     .arguments = {"report.txt", "readonly.txt"},
     .unprivileged = true,
     .error_line = "readonly.txt: Permission denied\n"},
    {.name = "standard_output_closed",
     .arguments = {"report.txt", "-"},
     .out = closed_stream(),
     .error_line = "-: Bad file descriptor\n"},
    // Refused before anything is read, also when the copy would be empty.
    {.name = "standard_output_closed_with_nothing_to_keep",  // report-filter /dev/null - >&-
     .arguments = {"/dev/null", "-"},
     .out = closed_stream(),
     .error_line = "-: Bad file descriptor\n"},
    {.name = "standard_output_closed_after_an_empty_pipe",  // : | report-filter - - >&-
     .arguments = {"-", "-"},
     .in = empty_pipe(),
     .out = closed_stream(),
     .error_line = "-: Bad file descriptor\n"},
    {.name = "standard_input_closed",
     .arguments = {"-", "copy.txt"},
     .in = closed_stream(),
     .error_line = "-: Bad file descriptor\n"},
    {.name = "standard_error_closed",  // the failure still shows in the status
     .arguments = {"missing.txt", "copy.txt"},
     .err = closed_stream(),
     .error_line = ""},
    {.name = "same_file_by_another_path",
     .arguments = {"report.txt", "./report.txt"},
     .error_line = std::string("./report.txt") + same_file_line},
    {.name = "same_file_by_a_symbolic_link",
     .arguments = {"report.txt", "link.txt"},
     .error_line = std::string("link.txt") + same_file_line},
    // An endless line: the buffer grows until memory runs out, which is
    // reported; the output was created before and holds nothing.
    {.name = "a_line_longer_than_memory_allows",
     .arguments = {"-", "copy.txt"},
     .in = file_stream("/dev/zero"),
     .address_space = 64 << 20,
     .error_line = "-: Cannot allocate memory\n",
     .changed = {{"copy.txt", ""}}},
#endif
};
