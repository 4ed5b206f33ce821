// Where the filter reads a report from and writes its copy to: a source that
// delivers what has arrived, the way a system read does, and a destination
// that takes each block's kept lines in one call, the way a system write does.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "text_encoding.hpp"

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
};

// Where the copy goes.  `write` takes all of `bytes`, kept lines of a report
// in `encoding`, and returns 0, or the errno of a write that failed; it holds
// nothing back, so that what the filter has kept is out before it waits for
// more input.  The encoding lets a destination that shows text rather than
// storing bytes (a Windows console) show UTF-16 as text.
struct report_sink {
    std::function<int(std::string_view bytes, text_encoding encoding)> write;
};
