// Copies beside their reports: the name of each report's filtered copy,
// which of the paths given are reports to filter (a report given with its
// own copy is filtered once, from itself), and the paths that a Windows
// wildcard names.  Rules only, on paths as strings, so that they
// are tested on every system; the files are opened, moved and listed by
// platform.hpp, and the runs made by filter_run.hpp.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Whether `c` ends a folder's name in a path: / and \ on every system, so
// that a rule gives one answer for a path wherever it is tested.
template <class Char>
constexpr bool ends_a_folder_name(Char c) {
    return c == Char('/') || c == Char('\\');
}

// Returns where the last component of `path` (its file's name) starts.
template <class Char>
std::size_t name_start(std::basic_string_view<Char> path) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < path.size(); ++i)
        if (ends_a_folder_name(path[i]))
            start = i + 1;
    return start;
}

// Returns the path of the filtered copy of `report` beside it: the name's
// extension, from its last dot, follows ".filtered" (run42.txt gives
// run42.filtered.txt); a name without one, or whose only dot starts it,
// gets ".filtered" at its end.
template <class Char>
std::basic_string<Char> filtered_copy_path(std::basic_string_view<Char> report) {
    const std::size_t starts = name_start(report);
    const std::size_t dot = report.rfind(Char('.'));
    const bool has_extension = dot != std::basic_string_view<Char>::npos && dot > starts;
    const std::size_t cut = has_extension ? dot : report.size();
    std::basic_string<Char> copy(report.substr(0, cut));
    for (const char c : std::string_view(".filtered"))
        copy.push_back(static_cast<Char>(c));
    copy.append(report.substr(cut));
    return copy;
}

// Whether two paths are spelt alike; with `ignore_case` (Windows, whose
// file names differ in case only as typed), letters A to Z match their
// small forms.
template <class Char>
bool same_spelling(std::basic_string_view<Char> a, std::basic_string_view<Char> b,
                   bool ignore_case) {
    if (a.size() != b.size())
        return false;
    const auto folded = [ignore_case](Char c) {
        return ignore_case && c >= Char('A') && c <= Char('Z') ? Char(c - Char('A') + Char('a')) : c;
    };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (folded(a[i]) != folded(b[i]))
            return false;
    return true;
}

// Returns the positions in `paths` of the reports to filter, each into its
// copy beside it, in the order given.  A path given again is filtered once;
// a path that is the filtered copy of another path given (X.filtered.EXT
// with X.EXT, in either order) is no report at all: its copy is made from
// X.EXT, never from itself, and a filtered copy of it is never written.
template <class Char>
std::vector<std::size_t> reports_to_filter(const std::vector<std::basic_string_view<Char>>& paths,
                                           bool ignore_case) {
    std::vector<std::size_t> reports;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        bool left_out = false;
        for (std::size_t j = 0; j < paths.size() && !left_out; ++j) {
            if (j < i && same_spelling(paths[i], paths[j], ignore_case))
                left_out = true;
            else if (j != i &&
                     same_spelling<Char>(paths[i], filtered_copy_path(paths[j]), ignore_case))
                left_out = true;
        }
        if (!left_out)
            reports.push_back(i);
    }
    return reports;
}

// Whether the file's name in `path` (its last component) holds * or ?, the
// wildcards that Windows' own tools expand: the folders above it are taken
// as they are.
template <class Char>
bool names_a_pattern(std::basic_string_view<Char> path) {
    for (std::size_t i = name_start(path); i < path.size(); ++i)
        if (path[i] == Char('*') || path[i] == Char('?'))
            return true;
    return false;
}

// Returns the path of `name`, a file found by the pattern `pattern`, in the
// pattern's folder as the pattern spells it: C:\Surveys\*.txt and run42.txt
// give C:\Surveys\run42.txt; C:*.txt gives C:run42.txt.
template <class Char>
std::basic_string<Char> path_in_patterns_folder(std::basic_string_view<Char> pattern,
                                                std::basic_string_view<Char> name) {
    std::size_t folder_ends = name_start(pattern);
    // A drive's letter and colon alone: the drive's current folder.
    if (folder_ends == 0 && pattern.size() >= 2 && pattern[1] == Char(':'))
        folder_ends = 2;
    std::basic_string<Char> path(pattern.substr(0, folder_ends));
    path.append(name);
    return path;
}
