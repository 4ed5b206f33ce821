// Where the filter reads a report from: a source that delivers what has
// arrived, the way a system read does.
#pragma once

#include <cstddef>
#include <functional>

// What one read of the report delivered.
struct read_result {
    std::size_t size = 0;  // bytes delivered; 0 with no error: the input has ended
    int error = 0;         // errno of a failed read; EINTR means "try again"
};

// Where the report comes from.  `read` puts at most `size` bytes of the
// report into `buffer`.  Like a system read, it may deliver fewer than asked,
// as soon as some have arrived, so a report can be filtered while it is
// still being written.
struct report_source {
    std::function<read_result(char* buffer, std::size_t size)> read;
    // Whether a read may have to wait for input that has not been written
    // yet (a pipe, a terminal, a socket) rather than only for a disk.  From
    // such a source, the lines kept so far are flushed to the output before
    // every read, so that nothing kept is held back while the filter waits.
    bool may_wait = true;
};
