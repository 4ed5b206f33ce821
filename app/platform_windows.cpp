#include "platform.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <utility>
#include <vector>

#include "console_pieces.hpp"
#include "copy_names.hpp"
#include "system_errors.hpp"

#include "windows_handles.hpp"
#include <winternl.h>
#include <fcntl.h>

namespace {

// Returns the facts about the file behind an open handle.
file_facts facts_of_handle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info;
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr ||
        GetFileInformationByHandle(handle, &info) == 0)
        return {};
    file_facts facts;
    facts.known = true;
    facts.directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    facts.regular = !facts.directory && GetFileType(handle) == FILE_TYPE_DISK;
    // Volume serial number and file id name the file itself, as device and
    // inode numbers do elsewhere: hard links and any spelling of the name
    // (case, short names, "." and "..") lead to the same pair
    // (file_identity.hpp).
    windows_file_numbers numbers;
    numbers.volume_serial = info.dwVolumeSerialNumber;
    numbers.index_high = info.nFileIndexHigh;
    numbers.index_low = info.nFileIndexLow;
    FILE_ID_INFO id;
    if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id) != 0) {
        numbers.file_id_answered = true;
        numbers.file_id_volume = id.VolumeSerialNumber;
        static_assert(sizeof id.FileId.Identifier == sizeof numbers.file_id);
        std::memcpy(numbers.file_id.data(), id.FileId.Identifier, sizeof numbers.file_id);
    }
    facts.identity = identity_of(numbers);
    return facts;
}

// NtQueryInformationFile and the one class of it used here, from the
// system's ntdll.dll, which every process has loaded; looked up rather than
// linked, so that the program imports from kernel32.dll and the C runtime
// alone.
struct file_access_information {
    ACCESS_MASK access_flags;
};
constexpr int file_access_information_class = 8;  // FileAccessInformation
using query_information_file = LONG(WINAPI*)(HANDLE, IO_STATUS_BLOCK*, void*, ULONG, int);

// Sets `access` to the rights that `handle` was opened with, as the system
// will check them at every read and write.  Returns false when they cannot
// be had.
//
// What this cannot tell, and so is found only at the first read or write:
//  - the console's own handles: before Windows 8 they are no kernel objects
//    at all, and since then both the input and the screen buffers are opened
//    for reading and writing, so the input buffer given as standard output
//    passes;
//  - a file, pipe or device that allows the direction but fails when used:
//    a share that drops, a disk that fails, a pipe whose other end
//    disconnects it, a range of a file locked by another process.  Nothing
//    short of reading or writing shows these, and a trial read or write
//    could wait, or take bytes that belong to the report.
bool granted_access(HANDLE handle, ACCESS_MASK& access) {
    static const auto query = reinterpret_cast<query_information_file>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
    if (query == nullptr)
        return false;
    IO_STATUS_BLOCK status{};
    file_access_information information{};
    if (query(handle, &status, &information, sizeof information,
              file_access_information_class) < 0)
        return false;
    access = information.access_flags;
    return true;
}

// Returns the errno for a failed _read, _write or fclose, called at once,
// while _doserrno still holds the system's code for the failure (cleared
// before the call): named from that code (system_errors.hpp), since the C
// runtime's own guess calls a full disk "Bad file descriptor" and a pipe
// whose other end has gone (ERROR_NO_DATA, "the pipe is being closed", and
// under wine ERROR_PIPE_NOT_CONNECTED) an invalid argument.  Without a
// system code the failure is the C runtime's own check of the arguments,
// and errno says what it found.
int error_of_failed_call() {
    const auto code = static_cast<std::uint32_t>(_doserrno);
    if (code != 0)
        return errno_of_windows_error(code);
    return errno != 0 ? errno : EIO;
}

// Clears errno and _doserrno before a C runtime call that may fail.
void clear_errors() {
    errno = 0;
    _doserrno = 0;
    SetLastError(NO_ERROR);
}

// Returns the errno for the failed Windows call just made.
int error_of_last_call() {
    const int error = errno_of_windows_error(GetLastError());
    return error != 0 ? error : EIO;
}

// Writes all of `bytes` to `handle` with the system's own write, as the C
// runtime's does in binary mode, so that a failure is named from the
// system's code: a disk that fills takes the bytes that fit, and the next
// write fails with ERROR_DISK_FULL, where the C runtime calls the short
// write a failure named from whatever code the thread last held ("Bad file
// descriptor", under wine).  Returns 0 or the errno of the failed write.
int write_all(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto count = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD put = 0;
        if (WriteFile(handle, bytes.data(), count, &put, nullptr) == 0)
            return error_of_last_call();
        if (put == 0)
            return ENOSPC;
        bytes.remove_prefix(put);
    }
    return 0;
}

}  // namespace

std::FILE* open_path(const wchar_t* path, const char* mode) {
    // Opened in text mode, as every report file was; prepare_streams then
    // puts a stream that is not an input from a character device into
    // binary mode.  The C runtime calls a folder, or a file that another
    // program holds, a permission problem: that refusal is asked after.
    const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
    clear_errors();
    std::FILE* stream = _wfopen(path, wide_mode.c_str());
    if (stream == nullptr && errno == EACCES && _doserrno != 0)
        errno = refused_access_error(path, static_cast<unsigned long>(_doserrno));
    return stream;
}

std::FILE* create_new_file(const wchar_t* path) {
    // CREATE_NEW: a file of that name is never opened.  Others may read the
    // new file, and delete or rename it, as they could the copy it becomes.
    const HANDLE handle = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = refused_access_error(path, GetLastError());
        return nullptr;
    }
    const int descriptor =
        _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    std::FILE* stream = descriptor == -1 ? nullptr : _fdopen(descriptor, "wb");
    if (stream == nullptr) {
        if (descriptor == -1)
            CloseHandle(handle);
        else
            _close(descriptor);
        DeleteFileW(path);
        errno = EMFILE;
    }
    return stream;
}

int settle_on_disk(std::FILE* stream) {
    // A write that the cache took may still fail on its way to the disk (a
    // full disk, a share that dropped): it fails here instead.
    if (FlushFileBuffers(handle_of(stream)) == 0)
        return error_of_last_call();
    return 0;
}

int close_file(std::FILE* stream) {
    clear_errors();
    if (std::fclose(stream) != 0)
        return error_of_failed_call();
    return 0;
}

int move_over(const wchar_t* written, const wchar_t* copy) {
    if (MoveFileExW(written, copy, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0)
        return refused_access_error(copy, GetLastError());
    return 0;
}

void remove_file(const wchar_t* path) {
    DeleteFileW(path);
}

unsigned long run_number() {
    return GetCurrentProcessId();
}

int add_paths_named(const wchar_t* path, std::vector<std::wstring>& found) {
    // cmd hands a program its * and ? as typed; Windows' own tools match
    // them against the names in the folder, the last component only.
    const std::wstring_view pattern(path);
    if (!names_a_pattern(pattern)) {
        found.emplace_back(pattern);
        return 0;
    }
    WIN32_FIND_DATAW entry;
    const HANDLE search =
        FindFirstFileExW(path, FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return ENOENT;
    std::vector<std::wstring> names;
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            names.emplace_back(entry.cFileName);
    } while (FindNextFileW(search, &entry) != 0);
    FindClose(search);
    if (names.empty())
        return ENOENT;
    // NTFS lists names in order, other file systems as they come.
    std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        return comes_before<wchar_t>(a, b);
    });
    for (const std::wstring& name : names)
        found.push_back(path_in_patterns_folder(pattern, std::wstring_view(name)));
    return 0;
}

file_facts facts_of_stream(std::FILE* stream) {
    return facts_of_handle(handle_of(stream));
}

file_facts facts_of_path(const wchar_t* path) {
    // Opened for its attributes only, so the file is neither created nor
    // emptied; backup semantics let a folder be opened too.
    HANDLE handle = CreateFileW(path, FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    const file_facts facts = facts_of_handle(handle);
    CloseHandle(handle);
    return facts;
}

namespace {

// Returns what GetFullPathNameW or GetLongPathNameW (`call`) makes of
// `path`; "" when it fails.
template <class Call>
std::wstring asked_for_path(const wchar_t* path, Call call) {
    std::wstring answer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = call(path, answer.data(), static_cast<DWORD>(answer.size()));
        if (size == 0)
            return {};
        if (size < answer.size()) {
            answer.resize(size);
            return answer;
        }
        answer.resize(size);  // too small: size is what it needs
    }
}

}  // namespace

std::wstring normalised_path(const wchar_t* path) {
    // The full name drops trailing dots and spaces and folds "." and "..";
    // the long one expands short names, in the folders too where the file
    // itself does not exist yet.
    const std::wstring full = asked_for_path(path, [](const wchar_t* p, wchar_t* b, DWORD n) {
        return GetFullPathNameW(p, n, b, nullptr);
    });
    // A reserved device's name (nul.txt) gives the device (\\.\nul), which
    // is no file's name: it is taken as given.
    constexpr std::wstring_view devices = L"\\\\.\\";
    if (full.empty() || (full.starts_with(devices) && !std::wstring_view(path).starts_with(devices)))
        return path;
    const auto long_name = [](const std::wstring& p) {
        return asked_for_path(p.c_str(), [](const wchar_t* q, wchar_t* b, DWORD n) {
            return GetLongPathNameW(q, b, n);
        });
    };
    if (std::wstring whole = long_name(full); !whole.empty())
        return whole;
    // The folder keeps its last \ (C:\Surveys\), and so does its long name.
    const std::size_t name = name_start(std::wstring_view(full));
    const std::wstring folder = name == 0 ? std::wstring() : long_name(full.substr(0, name));
    if (folder.empty())
        return full;
    return folder + full.substr(name);
}

bool is_pipe_or_file(std::FILE* stream) {
    const DWORD type = GetFileType(handle_of(stream));
    return type == FILE_TYPE_PIPE || type == FILE_TYPE_DISK;
}

text_rules prepare_streams(std::FILE* input, std::FILE* output) {
    // An input that is a character device keeps the C runtime's text mode,
    // which reads what is typed at a console in the console's own way: CR LF
    // as a line-feed, Ctrl+Z as the end.  _isatty says so of every such
    // device, NUL and COM ports too, which the text mode reads in the same
    // way.  Every other stream is binary, so that a report in UTF-16 arrives
    // and leaves byte for byte, and the filter applies the text-stream rules
    // itself; what a console output gets is then what the C runtime's text
    // mode would have written.  Neither call can fail on an open descriptor
    // and a valid mode.
    const int in = _fileno(input);
    if (in >= 0 && _isatty(in) == 0)
        _setmode(in, _O_BINARY);
    if (const int out = _fileno(output); out >= 0)
        _setmode(out, _O_BINARY);
    return text_rules::windows;
}

read_result read_descriptor(std::FILE* stream, char* buffer, std::size_t size) {
    // The C runtime's own read returns what a pipe or console has at hand
    // instead of waiting for the rest.  A character device, left in text
    // mode, has CR LF read as a line-feed here.  Every failure counts,
    // whatever the handle: only a read that returns 0 is the end of the
    // input (the C runtime gives that for a pipe whose writer has closed it).
    const int descriptor = _fileno(stream);
    const auto count =
        static_cast<unsigned int>(read_request(size, _isatty(descriptor) != 0, INT_MAX));
    clear_errors();
    const int got = _read(descriptor, buffer, count);
    if (got < 0)
        return {0, error_of_failed_call()};
    return {static_cast<std::size_t>(got), 0};
}

int write_descriptor(std::FILE* stream, std::string_view bytes) {
    // One write a block, straight to the file, pipe or terminal.
    return write_all(handle_of(stream), bytes);
}

void reserve_standard_streams() {
    // Nothing to do: the C runtime keeps descriptors 0, 1 and 2 for the
    // standard streams even when the process starts without them, so a file
    // opened later never takes one of those numbers.
}

bool open_the_wrong_way(std::FILE* stream, bool to_be_written) {
    // No stand-ins are put in place here (see reserve_standard_streams): a
    // standard stream that the process started without has no handle, or
    // one that is no file, pipe or device (the C runtime's placeholder).
    // Refused now, it fails before the output is emptied, as elsewhere.
    const HANDLE handle = handle_of(stream);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr)
        return true;
    SetLastError(NO_ERROR);
    if (GetFileType(handle) == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR)
        return true;
    ACCESS_MASK access = 0;
    if (!granted_access(handle, access))
        return false;  // cannot tell: the first read or write will
    const ACCESS_MASK needed =
        to_be_written ? FILE_WRITE_DATA | FILE_APPEND_DATA : FILE_READ_DATA;
    return (access & needed) == 0;
}

bool is_system_help_switch(const wchar_t* argument) {
    // Windows' own console programs print their usage for "/?", so users
    // of this one try it first.
    return std::wcscmp(argument, L"/?") == 0;
}

