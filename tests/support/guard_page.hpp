// Memory that faults when it is touched: the tests' way of proving that code
// looks at no more than it may.  A read of a guarded page stops the test
// program there (a segmentation fault, or an access violation on Windows),
// which fails the test that made it.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

// Returns the size of the system's memory pages.
inline std::size_t page_size() {
#ifdef _WIN32
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
}

// Makes the whole pages in [begin, end) unreadable (`guarded`) or readable
// and writable again.  Parts of pages at either end are left as they are, so
// the range may start and end anywhere in memory the test owns.  Returns
// false when the system refuses.
inline bool guard_pages_within(char* begin, char* end, bool guarded) {
    const std::uintptr_t page = page_size();
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) / page * page;
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(end) / page * page;
    if (last <= first)
        return true;
    void* const at = reinterpret_cast<void*>(first);
    const std::size_t size = last - first;
#ifdef _WIN32
    DWORD before = 0;
    return VirtualProtect(at, size, guarded ? PAGE_NOACCESS : PAGE_READWRITE, &before) != 0;
#else
    return mprotect(at, size, guarded ? PROT_NONE : PROT_READ | PROT_WRITE) == 0;
#endif
}

// A block of memory whose usable part ends exactly where guarded pages
// begin: usable()[0, usable_size) may be read and written, and the
// `guarded_size` bytes after it (rounded up to whole pages) fault at a touch.
class guarded_block {
public:
    guarded_block(std::size_t usable_size, std::size_t guarded_size) {
        const std::size_t page = page_size();
        usable_pages = (usable_size + page - 1) / page * page;
        total = usable_pages + (guarded_size + page - 1) / page * page;
#ifdef _WIN32
        void* got = VirtualAlloc(nullptr, total, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        base = static_cast<char*>(got);
#else
        void* got = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base = got == MAP_FAILED ? nullptr : static_cast<char*>(got);
#endif
        if (base != nullptr && !guard_pages_within(base + usable_pages, base + total, true))
            release();
        usable_start = base == nullptr ? nullptr : base + usable_pages - usable_size;
    }
    guarded_block(const guarded_block&) = delete;
    guarded_block& operator=(const guarded_block&) = delete;
    ~guarded_block() { release(); }

    // Whether the block could be had, guard and all.
    bool ready() const { return base != nullptr; }
    // The usable bytes; the guard starts at usable() + usable_size.
    char* usable() const { return usable_start; }

private:
    void release() {
        if (base == nullptr)
            return;
#ifdef _WIN32
        VirtualFree(base, 0, MEM_RELEASE);
#else
        munmap(base, total);
#endif
        base = nullptr;
    }

    char* base = nullptr;
    char* usable_start = nullptr;
    std::size_t usable_pages = 0;
    std::size_t total = 0;
};
