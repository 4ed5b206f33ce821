#include "whole_file.hpp"

#include <cerrno>
#include <string>

#include "copy_names.hpp"
#include "exit_status.hpp"
#include "file_streams.hpp"
#include "messages.hpp"
#include "new_file_names.hpp"
#include "system_errors.hpp"

namespace {

// Reported against a name held by what no copy replaces, --force or not:
// a device, a FIFO, a socket.  A folder is reported as one (EISDIR).
const char* const not_replaceable = "not a regular file, never replaced";

// How many names a new file tries before the run gives up: each is taken
// only by a file planted there or left by another run, 50 random bits
// apart from every other.
constexpr unsigned new_name_tries = 100;

// Returns where the last component of `path` starts: after its last /
// (and on Windows its last \, or a drive's colon).
std::size_t name_starts(path_view path) {
#ifdef _WIN32
    const std::size_t last = path.find_last_of(L"/\\:");
#else
    const std::size_t last = path.rfind('/');
#endif
    return last == path_view::npos ? 0 : last + 1;
}

// The new file that the target is written into before it takes its name.
struct new_file {
    path_string path;
    opened_stream opened;
};

// Creates the new file for `target` beside it, under a random name that no
// file has (new_file_names.hpp): a name taken is passed over for another.
new_file create_beside(const path_char* target) {
    const path_view whole(target);
    const std::size_t starts = name_starts(whole);
    const std::size_t name_max = longest_name(target);
    new_file file;
    for (unsigned attempt = 0; attempt < new_name_tries; ++attempt) {
        new_name_randomness random{};
        if (const int error = random_bytes(random.data(), random.size()); error != 0) {
            file.opened.error = error;
            return file;
        }
        file.path = path_string(whole.substr(0, starts)) +
                    new_file_name(whole.substr(starts), random, name_max);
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

// Gives the filled file the report's permissions, settles it on the disk
// when it `replaces` an earlier one, closes it and moves it to the
// target's name.  Returns 0 or the errno of the first failure.
int finish(stream_ptr stream, const path_char* written, const path_char* target,
           const file_facts& report, bool replaces, bool may_replace) {
    const int permissions_error = give_permissions_of(stream.get(), report);
    // Only a file that replaces an earlier one is settled: that is the
    // file a crash could otherwise leave empty, and settling every new copy
    // would make a folder of small reports ten times slower.
    const int settle_error =
        permissions_error == 0 && replaces ? settle_on_disk(stream.get()) : 0;
    const int close_error = close_output(std::move(stream));
    if (permissions_error != 0)
        return permissions_error;
    if (settle_error != 0)
        return settle_error;
    if (close_error != 0)
        return close_error;
    return move_new_file(written, target, may_replace);
}

}  // namespace

int write_whole(const path_char* target, const whole_rules& rules, const file_facts& report,
                const std::function<int(std::FILE* stream)>& fill) {
    // Windows would open its device under such a name (system_errors.hpp).
    if (system_reserves_device_names && names_reserved_device(path_view(target))) {
        report_error(target, error_reserved_device);
        return exit_failure;
    }
    const bool may_replace = rules.rule == replacing::allowed;
    // Whatever holds the name: a dangling link, a FIFO or a socket is an
    // existing copy too.
    const file_facts held = facts_of_name(target);
    if (held.known && !may_replace) {
        ::report(target, rules.refusal);
        return exit_failure;
    }
    if (held.known && !held.regular && !held.link) {
        if (held.directory)
            report_error(target, EISDIR);
        else
            ::report(target, not_replaceable);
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
        remove_on_interrupt(nullptr);
        return status;
    }
    const int error = finish(std::move(file.opened.stream), file.path.c_str(), target, report,
                             held.known, may_replace);
    if (error != 0)
        remove_file(file.path.c_str());
    remove_on_interrupt(nullptr);
    if (error == EEXIST && !may_replace) {
        // A file took the name while the report was read.
        ::report(target, rules.refusal);
        return exit_failure;
    }
    if (error != 0) {
        report_error(target, error);
        return exit_failure;
    }
    return exit_success;
}
