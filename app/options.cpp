#include "options.hpp"

#include "messages.hpp"

#ifndef REPORT_FILTER_VERSION
#define REPORT_FILTER_VERSION "unknown"
#endif

// What --version prints: the version, and the licence as GNU tools name
// theirs.
const char* const version_text =
    "report-filter " REPORT_FILTER_VERSION "\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n";

namespace {

// The usage text's lines before and after the options.
constexpr std::string_view usage_head =
    "usage: report-filter [OPTION]... [INPUT [OUTPUT]]\n"
    "       report-filter --beside [OPTION]... REPORT...\n"
    "Copies the survey report INPUT to OUTPUT, keeping the opening text and the\n"
    "profile-format sections and leaving out the bodies of the sounding-format\n"
    "and apparent-resistivity sections.  Without OUTPUT the copy goes to standard\n"
    "output; without INPUT either, the report is read from standard input when\n"
    "that is a pipe or a file.  A path of - means standard input (INPUT) or\n"
    "standard output (OUTPUT).  With --beside an existing copy is replaced only\n"
    "with --force.\n"
    "\n";
constexpr std::string_view usage_tail = "  --             every later argument is a path\n";

#ifdef _WIN32
// Windows' own console programs print their usage for "/?".
constexpr std::string_view system_help_note = "; /? too";
#else
constexpr std::string_view system_help_note = "";
#endif

// Where an option's help starts on its line.
constexpr std::size_t help_column = 17;

// Whether `argument` is "--" followed by `name`.
bool is_long(std::basic_string_view<path_char> argument, std::string_view name) {
    if (argument.size() != name.size() + 2 || argument[0] != '-' || argument[1] != '-')
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (argument[i + 2] != static_cast<path_char>(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// Returns the table's entry for the long option `argument` ("--force"), or
// null.
const option_row* long_option(std::basic_string_view<path_char> argument) {
    for (const option_row& row : option_table)
        if (is_long(argument, row.long_name))
            return &row;
    return nullptr;
}

// Returns the table's entry for the short option letter `letter`, or null.
const option_row* short_option(path_char letter) {
    for (const option_row& row : option_table)
        if (row.short_name != 0 &&
            letter == static_cast<path_char>(static_cast<unsigned char>(row.short_name)))
            return &row;
    return nullptr;
}

// Reads one argument that starts with "-" and is more than that: a long
// option, or short option letters.  Returns false when it holds one that
// is no option.
bool read_option(path_view argument, command_line& line) {
    if (argument[1] == '-') {
        const option_row* row = long_option(argument);
        if (row == nullptr)
            return false;
        line.*(row->sets) = true;
        return true;
    }
    for (std::size_t i = 1; i < argument.size(); ++i) {
        const option_row* row = short_option(argument[i]);
        if (row == nullptr)
            return false;
        line.*(row->sets) = true;
    }
    return true;
}

}  // namespace

const std::string& usage_text() {
    static const std::string text = [] {
        std::string made(usage_head);
        for (const option_row& row : option_table) {
            std::string names = row.short_name != 0 ? std::string("  -") + row.short_name + ", "
                                                     : std::string("      ");
            names.append("--").append(row.long_name);
            names.resize(help_column, ' ');
            made.append(names).append(row.help);
            if (row.sets == &command_line::help)
                made.append(system_help_note);
            made.push_back('\n');
        }
        made.append(usage_tail);
        return made;
    }();
    return text;
}

command_line parse_command_line(std::span<path_char* const> arguments) {
    command_line line;
    bool options_ended = false;
    for (const path_char* argument : arguments) {
        const path_view text(argument);
        if (options_ended || text.size() < 2 || text[0] != '-') {
            if (!options_ended && is_system_help_switch(argument))
                line.help = true;
            else
                line.paths.emplace_back(text);
        } else if (argument_is(argument, "--")) {
            options_ended = true;
        } else if (!read_option(text, line) && line.unknown_option.empty()) {
            line.unknown_option = path_for_report(text);
        }
    }
    return line;
}

bool argument_is(const path_char* argument, std::string_view word) {
    for (const char c : word) {
        if (*argument != static_cast<path_char>(static_cast<unsigned char>(c)))
            return false;
        ++argument;
    }
    return *argument == 0;
}

bool is_help_or_version(const path_char* argument) {
    return argument_is(argument, "--help") || argument_is(argument, "-h") ||
           argument_is(argument, "--version") || is_system_help_switch(argument);
}
