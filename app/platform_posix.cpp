#include "platform.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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
    facts.permissions = static_cast<unsigned>(info.st_mode & 07777);
    facts.group = static_cast<unsigned long>(info.st_gid);
    return facts;
}

// Renames `from` to `to` unless a file or link holds `to` (EEXIST):
// renameat2, which glibc wraps from 2.28 on, else the system call itself.
int rename_without_replacing(const char* from, const char* to) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 28))
    return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#elif defined(SYS_renameat2)
    constexpr unsigned no_replace = 1;  // RENAME_NOREPLACE
    return static_cast<int>(syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, no_replace));
#else
    errno = ENOSYS;
    return -1;
#endif
}

// The new file that an interrupt removes (remove_on_interrupt): kept where
// a signal handler may read it, which may neither allocate nor lock.
char interrupted_file[PATH_MAX];
volatile std::sig_atomic_t interrupt_removes = 0;

// Removes the new file, then ends the run as `signal` would have.
extern "C" void remove_and_end(int signal) {
    if (interrupt_removes != 0)
        unlink(interrupted_file);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    // Blocked while this handler runs: delivered, with the default action,
    // as it returns.
    raise(signal);
}

// Sets remove_and_end for the interrupts that end a run, once, leaving a
// signal that the starter had ignored (nohup, a background job) ignored.
void catch_interrupts() {
    static bool caught = false;
    if (caught)
        return;
    caught = true;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction earlier {};
        if (sigaction(signal, nullptr, &earlier) != 0 || earlier.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = remove_and_end;
        sigemptyset(&action.sa_mask);
        sigaddset(&action.sa_mask, SIGINT);
        sigaddset(&action.sa_mask, SIGTERM);
        sigaddset(&action.sa_mask, SIGHUP);
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace

std::FILE* open_path(const char* path, const char* mode) {
    return std::fopen(path, mode);
}

std::FILE* create_new_file(const char* path) {
    // O_EXCL: a file of that name, or a link planted there, is never opened;
    // O_NOFOLLOW says the same of a link once more.  Owner-only from the
    // first byte: the report's own permissions come when it is complete.
    // The interrupts wait while the file is made and named for them, so
    // that none comes between the two and leaves it behind.
    sigset_t interrupts, earlier;
    sigemptyset(&interrupts);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&interrupts, signal);
    sigprocmask(SIG_BLOCK, &interrupts, &earlier);
    const int descriptor =
        open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    const int error = errno;
    if (descriptor != -1)
        remove_on_interrupt(path);
    sigprocmask(SIG_SETMASK, &earlier, nullptr);
    if (descriptor == -1) {
        errno = error;
        return nullptr;
    }
    std::FILE* stream = fdopen(descriptor, "w");
    if (stream == nullptr) {
        const int failure = errno;
        close(descriptor);
        unlink(path);
        remove_on_interrupt(nullptr);
        errno = failure;
    }
    return stream;
}

int give_permissions_of(std::FILE* stream, const file_facts& report) {
    if (!report.known)
        return 0;  // stays owner-only
    const int descriptor = fileno(stream);
    mode_t mode = static_cast<mode_t>(report.permissions) & 0666;
    // The report's group where the program may give it (its owner's groups,
    // or root).  Elsewhere (EPERM, or a file system without groups) the
    // file's own group may read no more than anyone may.
    if (fchown(descriptor, static_cast<uid_t>(-1), static_cast<gid_t>(report.group)) != 0) {
        struct stat info {};
        if (fstat(descriptor, &info) != 0)
            return errno;
        if (info.st_gid != static_cast<gid_t>(report.group))
            mode &= ~static_cast<mode_t>(070) | ((mode & 07) << 3);
    }
    // A file system that keeps no permissions (EPERM, EOPNOTSUPP) leaves
    // the file as it made it, owner-only or as its mount says.
    if (fchmod(descriptor, mode) != 0 && errno != EPERM && errno != EOPNOTSUPP)
        return errno;
    return 0;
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

int move_new_file(const char* written, const char* target, bool may_replace) {
    if (may_replace)
        return std::rename(written, target) == 0 ? 0 : errno;
    if (rename_without_replacing(written, target) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without that rename (or a kernel before 3.15): a link
    // is never made over an existing name either.
    if (link(written, target) != 0)
        return errno;
    unlink(written);
    return 0;
}

void remove_file(const char* path) {
    unlink(path);
}

int random_bytes(unsigned char* bytes, std::size_t size) {
    while (size != 0) {
        const ssize_t got = getrandom(bytes, size, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return 0;
}

std::size_t longest_name(const char* path) {
    const std::string_view whole(path);
    const std::size_t slash = whole.rfind('/');
    const std::string folder(slash == std::string_view::npos ? std::string_view(".")
                                                              : whole.substr(0, slash + 1));
    const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
    return longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
}

void remove_on_interrupt(const char* path) {
    catch_interrupts();
    interrupt_removes = 0;
    if (path == nullptr || std::strlen(path) >= sizeof interrupted_file)
        return;
    std::strcpy(interrupted_file, path);
    interrupt_removes = 1;
}

void ignore_file_size_signal() {
    std::signal(SIGXFSZ, SIG_IGN);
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

file_facts facts_of_name(const char* path) {
    struct stat info {};
    if (lstat(path, &info) != 0)
        return {};
    file_facts facts = facts_from(info);
    facts.link = S_ISLNK(info.st_mode);
    return facts;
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
