// Writing a file whole or not at all: the one owner of every output that
// takes a file's name only once it is complete (a copy beside a report, a
// desktop shortcut's output).  It creates a new file beside the target
// (owner-only, under a random name: new_file_names.hpp), has the caller
// fill it, gives it the report's permissions, settles it on the disk where
// it replaces an earlier file, closes it and renames it to the target's
// name, refusing a name that any file took meanwhile unless replacing is
// allowed; on any failure, and at an interrupt, the new file is removed
// and the target stays as it was.  A name held by anything but a file or
// a symbolic link (a folder, a FIFO, a device) is never replaced.
#pragma once

#include <cstdio>
#include <functional>

#include "platform.hpp"

// Whether the last step may replace a file that holds the target's name.
enum class replacing {
    refused,  // an existing file is kept, and reported with the refusal
    allowed,  // an existing file is replaced (--force, or a person's yes)
};

struct whole_rules {
    replacing rule = replacing::refused;
    // What is reported against the target when a file holds its name and
    // the rule refuses to replace it.
    const char* refusal = "exists already";
};

// Writes `target` whole or not at all.  `fill` gets the open stream of the
// new file, writes the whole body into it, reports its own failures
// (reading the report, writing the stream) and returns the exit status;
// it never closes the stream.  `report` are the facts of the report the
// output is made from.  Every other failure is reported against `target`.
// Returns the exit status.
int write_whole(const path_char* target, const whole_rules& rules, const file_facts& report,
                const std::function<int(std::FILE* stream)>& fill);
