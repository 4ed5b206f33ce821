// Streams on named temporary files for the tests that call the filter
// directly, and reading them back.
#pragma once

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

// Returns a name for a new file in the temporary folder, unique to this run.
inline std::filesystem::path fresh_scratch_path() {
    static std::random_device seed;
    static const std::string run = std::to_string(seed()) + "-" + std::to_string(seed());
    static unsigned long count = 0;
    return std::filesystem::temp_directory_path() /
           ("report-filter-filter-test-" + run + "-" + std::to_string(++count));
}

// Opens `path` with an fopen mode, whatever characters its name holds.
inline std::FILE* open_file(const std::filesystem::path& path, const char* mode) {
#ifdef _WIN32
    const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(path.c_str(), wide_mode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

// A stream on a named temporary file, closed and removed when it goes out of
// scope.  Named files rather than std::tmpfile(): the Windows C runtime puts
// those in the root folder of the current drive, and cannot reopen them with
// another mode.  The tests open them in binary mode, so that the filter's
// own rules are what they see, but for the one that compares the program's
// line-end rules with the C runtime's text mode.
struct scratch_file {
    std::filesystem::path path = fresh_scratch_path();
    std::FILE* stream = nullptr;

    explicit scratch_file(const char* mode) : stream(open_file(path, mode)) {}
    scratch_file(const scratch_file&) = delete;
    scratch_file& operator=(const scratch_file&) = delete;
    ~scratch_file() {
        if (stream != nullptr)
            std::fclose(stream);
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    // Closes the stream and opens the same file again with `mode`.
    void reopen(const char* mode) {
        if (stream != nullptr)
            std::fclose(stream);
        stream = open_file(path, mode);
    }
};

// Everything from the current position of `file` to its end.
inline std::string rest_of(std::FILE* file) {
    std::string text;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) != 0)
        text.append(chunk, got);
    return text;
}
