#include "report_files.hpp"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool is_standard_stream_name(const char* path) {
    return std::strcmp(path, "-") == 0;
}

// Whether descriptor fd is open only in the other direction (O_RDONLY or
// O_WRONLY), as the stand-in for a closed standard stream is.
bool open_only_for(int fd, int access_mode) {
    const int flags = fcntl(fd, F_GETFL);
    return flags != -1 && (flags & O_ACCMODE) == access_mode;
}

// Opens a named file with an fopen mode; an empty name is refused with
// EINVAL on every platform, whatever the C library would say.
opened_stream open_named(const char* path, const char* mode) {
    if (*path == '\0')
        return {nullptr, EINVAL};
    errno = 0;
    std::FILE* stream = std::fopen(path, mode);
    if (stream == nullptr)
        return {nullptr, errno != 0 ? errno : EINVAL};
    return {stream_ptr(stream), 0};
}

}  // namespace

void stream_closer::operator()(std::FILE* stream) const {
    if (stream != stdin && stream != stdout)
        std::fclose(stream);
}

void report(std::string_view path, std::string_view text) {
    std::string line;
    if (!path.empty()) {
        line.append(path);
        line.append(": ");
    }
    line.append(text);
    line.push_back('\n');
    // One write, so that reports from parallel runs do not interleave.
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void report_error(std::string_view path, int error) {
    report(path, std::strerror(error));
}

void reserve_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // Open the wrong way round: reading a closed standard input
            // must fail rather than look like an empty report, and writing
            // to a closed standard output must fail, not vanish.
            const int reserved = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
            if (reserved != fd && reserved != -1)
                close(reserved);
        }
    }
}

opened_stream open_input(const char* path) {
    if (is_standard_stream_name(path))
        return {stream_ptr(stdin), 0};
    return open_named(path, "r");
}

int check_input(std::FILE* input) {
    // Refused here, before the output is emptied, rather than at the read.
    if (open_only_for(fileno(input), O_WRONLY))
        return EBADF;
    struct stat info {};
    if (fstat(fileno(input), &info) == 0 && S_ISDIR(info.st_mode))
        return EISDIR;
    return 0;
}

bool is_same_file(std::FILE* input, const char* output_path) {
    struct stat in {};
    if (fstat(fileno(input), &in) != 0 || !S_ISREG(in.st_mode))
        return false;  // devices and pipes can serve as both ends
    struct stat out {};
    const int found = is_standard_stream_name(output_path)
                          ? fstat(fileno(stdout), &out)
                          : stat(output_path, &out);
    return found == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

opened_stream open_output(const char* path) {
    if (is_standard_stream_name(path)) {
        // A closed standard output fails every run alike, before any input
        // is read, not only the runs that have something to write.
        if (open_only_for(fileno(stdout), O_RDONLY))
            return {nullptr, EBADF};
        return {stream_ptr(stdout), 0};
    }
    return open_named(path, "w");
}

int close_output(stream_ptr output) {
    std::FILE* stream = output.release();
    errno = 0;
    // fclose flushes first; a full disk or a failed delayed write shows up
    // here, and standard output is closed too so that it is checked alike.
    const bool failed = std::ferror(stream) != 0;
    if (std::fclose(stream) != 0 || failed)
        return errno != 0 ? errno : EIO;
    return 0;
}
