#include "platform.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns the facts found in a stat result.
file_facts facts_from(const struct stat& info) {
    file_facts facts;
    facts.known = true;
    facts.regular = S_ISREG(info.st_mode);
    facts.directory = S_ISDIR(info.st_mode);
    facts.identity.volume = static_cast<std::uint64_t>(info.st_dev);
    facts.identity.index[0] = static_cast<std::uint64_t>(info.st_ino);
    return facts;
}

}  // namespace

std::FILE* open_path(const char* path, const char* mode) {
    return std::fopen(path, mode);
}

std::FILE* create_new_file(const char* path) {
    // O_EXCL: a file of that name, or a link planted there, is never opened.
    const int descriptor = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor == -1)
        return nullptr;
    std::FILE* stream = fdopen(descriptor, "w");
    if (stream == nullptr) {
        const int error = errno;
        close(descriptor);
        unlink(path);
        errno = error;
    }
    return stream;
}

int settle_on_disk(std::FILE* stream) {
    // Without it a copy renamed over an earlier one may, after a crash, be
    // found empty under the name that held a whole copy.
    return fsync(fileno(stream)) == 0 ? 0 : errno;
}

int close_file(std::FILE* stream) {
    errno = 0;
    if (std::fclose(stream) != 0)
        return errno != 0 ? errno : EIO;
    return 0;
}

int move_over(const char* written, const char* copy) {
    return std::rename(written, copy) == 0 ? 0 : errno;
}

void remove_file(const char* path) {
    unlink(path);
}

unsigned long run_number() {
    return static_cast<unsigned long>(getpid());
}

int add_paths_named(const char* path, std::vector<std::string>& found) {
    // The shell has expanded the wildcards: a * left in a name is its own.
    found.emplace_back(path);
    return 0;
}

file_facts facts_of_stream(std::FILE* stream) {
    struct stat info {};
    if (fstat(fileno(stream), &info) != 0)
        return {};
    return facts_from(info);
}

file_facts facts_of_path(const char* path) {
    struct stat info {};
    if (stat(path, &info) != 0)
        return {};
    return facts_from(info);
}

std::string normalised_path(const char* path) {
    std::error_code failed;
    const std::filesystem::path absolute = std::filesystem::absolute(path, failed);
    if (failed)
        return path;
    return absolute.lexically_normal().native();
}

bool is_pipe_or_file(std::FILE* stream) {
    struct stat info {};
    if (fstat(fileno(stream), &info) != 0)
        return false;
    return S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || S_ISREG(info.st_mode);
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

text_rules prepare_streams(std::FILE*, std::FILE*) {
    return text_rules::as_read;
}

read_result read_descriptor(std::FILE* stream, char* buffer, std::size_t size) {
    const ssize_t got = read(fileno(stream), buffer, std::min<std::size_t>(size, SSIZE_MAX));
    if (got < 0)
        return {0, errno};
    return {static_cast<std::size_t>(got), 0};
}

int write_descriptor(std::FILE* stream, std::string_view bytes) {
    // A pipe or a full disk may take part of a write: the rest follows.
    while (!bytes.empty()) {
        const ssize_t put =
            write(fileno(stream), bytes.data(), std::min<std::size_t>(bytes.size(), SSIZE_MAX));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return 0;
}

bool open_the_wrong_way(std::FILE* stream, bool to_be_written) {
    const int flags = fcntl(fileno(stream), F_GETFL);
    return flags != -1 && (flags & O_ACCMODE) == (to_be_written ? O_RDONLY : O_WRONLY);
}

bool is_system_help_switch(const char*) {
    return false;
}
