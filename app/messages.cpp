/*
 * Builds each message whole in one string, then passes it to write_to_standard_error in a single
 * call.
 */
#include "messages.hpp"

#include "console.hpp"
#include "options.hpp"
#include "shown_names.hpp"
#include "system_errors.hpp"

std::string path_for_report(path_view path) {
#ifdef _WIN32
    // wchar_t holds UTF-16 units on Windows.
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    // wchar_t and char16_t stay distinct types even at equal size, hence the cast.
    return shown_name(std::u16string_view(reinterpret_cast<const char16_t*>(path.data()),
                                          path.size()));
#else
    return shown_name(path);
#endif
}

void report(path_view path, std::string_view text) {
    std::string line;
    if (!path.empty()) {
        line.append(path_for_report(path));
        line.append(": ");
    }
    // Only the path goes through path_for_report; `text` is added as given, so callers must keep
    // it to one line.
    line.append(text);
    line.push_back('\n');
    write_to_standard_error(line);
}

void report_error(path_view path, int error) {
    report(path, error_text(error));
}

void report_usage_error(std::string_view text) {
    std::string message = "report-filter: ";
    message.append(text);
    message.push_back('\n');
    // usage_text() already ends in a newline, so none is added.
    message.append(usage_text());
    write_to_standard_error(message);
}
