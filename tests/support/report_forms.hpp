// The forms a report reaches the filter in: 8-bit text as it is, or turned
// into UTF-16 unit for byte in either byte order, and read as read or by
// Windows' rules.  One table, for every suite that runs a pass in each form.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "reference_model.hpp"
#include "section_filter.hpp"

struct report_form {
    const char* name;  // fit for a test's name
    bool utf16;
    bool big_endian;
    text_rules rules;
};

// Shows a form by its name in the tests' messages.
inline void PrintTo(const report_form& form, std::ostream* out) {
    *out << form.name;
}

inline const std::vector<report_form> forms = {
    {"eight_bit_as_read", false, false, text_rules::as_read},
    {"eight_bit_windows", false, false, text_rules::windows},
    {"utf16le_as_read", true, false, text_rules::as_read},
    {"utf16be_as_read", true, true, text_rules::as_read},
    {"utf16le_windows", true, false, text_rules::windows},
    {"utf16be_windows", true, true, text_rules::windows},
};

// The report of 8-bit text in the given form.
inline std::string in_form(std::string_view text, const report_form& form) {
    return form.utf16 ? in_utf16(text, form.big_endian) : std::string(text);
}

// What the filter must write of a report in the given form.
inline std::string expected_in_form(std::string_view report, const report_form& form) {
    return reference_copy(report, form.rules == text_rules::windows);
}
