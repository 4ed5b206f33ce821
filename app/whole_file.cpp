#include "whole_file.hpp"

#include <cerrno>
#include <string>

#include "copy_names.hpp"
#include "exit_status.hpp"
#include "file_streams.hpp"
#include "messages.hpp"
#include "system_errors.hpp"

namespace {

// The new file that the target is written into before it takes its name.
struct new_file {
    path_string path;
    opened_stream opened;
};

// Creates the new file for `target` beside it, under a name that no file
// has: a name taken (by another run, or a file left by one that was
// killed) is passed over for the next.
new_file create_beside(const path_char* target) {
    constexpr unsigned tries = 8;
    new_file file;
    for (unsigned attempt = 0; attempt < tries; ++attempt) {
        file.path = partial_copy_path(path_view(target), run_number(), attempt);
        errno = 0;
        std::FILE* stream = create_new_file(file.path.c_str());
        if (stream != nullptr) {
            file.opened = {stream_ptr(stream), 0};
            return file;
        }
        file.opened.error = errno != 0 ? errno : EIO;
        if (file.opened.error != EEXIST)
            break;
    }
    return file;
}

// Settles the filled file on the disk when it `replaces` an earlier one,
// closes it and moves it over the target's name.  Returns 0 or the errno
// of the first failure.
int finish(stream_ptr stream, const path_char* written, const path_char* target, bool replaces) {
    // Only a file that replaces an earlier one is settled: that is the
    // file a crash could otherwise leave empty, and settling every new copy
    // would make a folder of small reports ten times slower.
    const int settle_error = replaces ? settle_on_disk(stream.get()) : 0;
    const int close_error = close_output(std::move(stream));
    if (settle_error != 0)
        return settle_error;
    if (close_error != 0)
        return close_error;
    return move_over(written, target);
}

}  // namespace

int write_whole(const path_char* target, const whole_rules& rules, const file_facts& report,
                const std::function<int(std::FILE* stream)>& fill) {
    (void)report;
    // Windows would open its device under such a name (system_errors.hpp).
    if (system_reserves_device_names && names_reserved_device(path_view(target))) {
        report_error(target, error_reserved_device);
        return exit_failure;
    }
    const bool replaces = facts_of_path(target).known;
    if (replaces && rules.rule == replacing::refused) {
        ::report(target, rules.refusal);
        return exit_failure;
    }
    new_file file = create_beside(target);
    if (file.opened.error != 0) {
        report_error(target, file.opened.error);
        return exit_failure;
    }
    const int status = fill(file.opened.stream.get());
    if (status != exit_success) {
        file.opened.stream.reset();
        remove_file(file.path.c_str());
        return status;
    }
    if (const int error = finish(std::move(file.opened.stream), file.path.c_str(), target, replaces);
        error != 0) {
        remove_file(file.path.c_str());
        report_error(target, error);
        return exit_failure;
    }
    return exit_success;
}
