// An output stream that keeps every byte written to it and makes one chosen
// write fail: a disk that is full for a moment, then has room again.  Built
// on glibc's fopencookie, so only where glibc is.
#pragma once

#if defined(__GLIBC__)
#define REPORT_FILTER_FAILING_STREAM 1

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/types.h>

struct failing_stream {
    std::string written;   // what the writes that succeeded delivered, in order
    unsigned writes = 0;   // write calls that reached the stream
    unsigned failing_write = 0;  // this one, counted from 1, fails; 0: none does
    int failure = ENOSPC;        // ... with this errno
    unsigned writes_after_failure = 0;
    std::function<void()> when_failing;  // called as the failing write fails
    std::FILE* stream = nullptr;

    // Opens the stream with stdio's buffer of `buffer_size` bytes; 0 leaves
    // it unbuffered, so that every fwrite reaches it as one write.
    explicit failing_stream(std::size_t buffer_size) {
        cookie_io_functions_t functions{};
        functions.write = &write_to;
        stream = fopencookie(this, "w", functions);
        if (stream != nullptr)
            std::setvbuf(stream, nullptr, buffer_size == 0 ? _IONBF : _IOFBF, buffer_size);
    }
    failing_stream(const failing_stream&) = delete;
    failing_stream& operator=(const failing_stream&) = delete;
    ~failing_stream() {
        if (stream != nullptr)
            std::fclose(stream);
    }

private:
    static ssize_t write_to(void* cookie, const char* data, std::size_t size) {
        auto& self = *static_cast<failing_stream*>(cookie);
        ++self.writes;
        if (self.failing_write != 0 && self.writes > self.failing_write)
            ++self.writes_after_failure;
        if (self.writes == self.failing_write) {
            if (self.when_failing)
                self.when_failing();
            errno = self.failure;
            return 0;  // nothing written: fopencookie's way of failing
        }
        self.written.append(data, size);
        return static_cast<ssize_t>(size);
    }
};

#endif
