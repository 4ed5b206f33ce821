#include "console.hpp"

#include <cerrno>
#include <string>

#include "console_pieces.hpp"
#include "platform.hpp"
#include "windows_handles.hpp"

namespace {

// Returns the UTF-16 form of UTF-8 text; malformed bytes become U+FFFD.
std::wstring widened(std::string_view text) {
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int wide_size = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), wide_size);
    return wide;
}

// Writes UTF-16 text to the console `console`.  Returns 0 or EIO.
int write_units(HANDLE console, std::wstring_view units) {
    const bool written = write_in_pieces(units, [console](std::wstring_view piece) {
        DWORD taken = 0;
        if (WriteConsoleW(console, piece.data(), static_cast<DWORD>(piece.size()), &taken,
                          nullptr) == 0)
            return DWORD{0};
        return taken;
    });
    return written ? 0 : EIO;
}

// The UTF-16 report on its way to standard output's console: the program
// writes at most one copy there.
console_units shown_report;

// Shows UTF-16 text (in `encoding`'s byte order) on the console under
// `stream`.  Returns 0 or the errno of the failed write.
int show_units(std::FILE* stream, std::string_view bytes, text_encoding encoding) {
    // WriteConsoleW takes units in the machine's order, whatever the
    // console's code page.
    shown_report.big_endian = encoding == text_encoding::utf16_big_endian;
    std::wstring units;
    units.reserve(bytes.size() / 2 + 2);
    take_units(shown_report, bytes, units);
    return write_units(handle_of(stream), units);
}

}  // namespace

bool is_windows_console(std::FILE* stream) {
    return is_console(handle_of(stream));
}

int show_on_console(std::FILE* stream, std::string_view bytes, text_encoding encoding) {
    if (encoding != text_encoding::eight_bit)
        return show_units(stream, bytes, encoding);
    int error = 0;
    write_in_pieces(bytes, [stream, &error](std::string_view piece) {
        error = write_descriptor(stream, piece);
        return error == 0 ? piece.size() : 0;
    });
    return error;
}

int finish_on_console(std::FILE* stream) {
    std::wstring units;
    finish_units(shown_report, units);
    return units.empty() ? 0 : write_units(handle_of(stream), units);
}

void write_to_standard_error(std::string_view text) {
    // A console shows UTF-16 text whatever its code page, so it gets the text
    // through WriteConsoleW.  A redirected standard error (a file or pipe)
    // gets UTF-8 bytes through the C runtime's text stream, which writes the
    // line-feed as CR LF.
    HANDLE handle = handle_of(stderr);
    if (is_console(handle) && write_units(handle, widened(text)) == 0)
        return;
    // One write, so that reports from parallel runs do not interleave.
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);  // a question must be out before its answer is read
}
