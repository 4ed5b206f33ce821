// The names of copies beside their reports: each report's filtered copy,
// which of the paths given are reports to filter (a report given twice, or
// with its own copy, is filtered once, from the report), the names of the
// new files that a copy is written to before it takes the copy's name, and
// the paths that a Windows wildcard names.  Rules only, on paths as
// strings and identities as numbers, so that they are tested on every
// system; the files are examined by platform.hpp, and the plan of a run
// made from these rules by plan.hpp.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "file_identity.hpp"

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

// Returns `c` with the letters A to Z as their small forms, as Windows'
// file names match them.
template <class Char>
constexpr Char folded(Char c) {
    return c >= Char('A') && c <= Char('Z') ? Char(c - Char('A') + Char('a')) : c;
}

// Whether two paths are spelt alike; with `ignore_case` (Windows, whose
// file names differ in case only as typed), letters A to Z match their
// small forms.
template <class Char>
bool same_spelling(std::basic_string_view<Char> a, std::basic_string_view<Char> b,
                   bool ignore_case) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ignore_case ? folded(a[i]) != folded(b[i]) : a[i] != b[i])
            return false;
    return true;
}

// What tells a file named on the command line from another: its identity
// where it exists, however it was spelt (a link, "./", "//", and on Windows
// another case, trailing dots or a short name); its name as the system
// normalises it where it does not.
template <class Char>
struct file_key {
    bool exists = false;
    file_identity identity;          // where it exists
    std::basic_string<Char> name;    // the normalised name, where it does not
};

// Whether two keys name one file: both existing and the same file, or both
// missing under one normalised name.
template <class Char>
bool same_file_key(const file_key<Char>& a, const file_key<Char>& b, bool ignore_case) {
    if (a.exists != b.exists)
        return false;
    if (a.exists)
        return same_file(a.identity, b.identity);
    return same_spelling<Char>(a.name, b.name, ignore_case);
}

// Returns the positions of the reports to filter, each into its copy
// beside it, in the order given; reports[i] names the i-th report given
// and copies[i] its copy.  A report given again is filtered once; a report
// that is the copy of another report given (X.filtered.EXT with X.EXT, in
// either order) is no report at all: its copy is made from X.EXT, never
// from itself, and a copy of it is never written.
template <class Char>
std::vector<std::size_t> reports_to_filter(const std::vector<file_key<Char>>& reports,
                                           const std::vector<file_key<Char>>& copies,
                                           bool ignore_case) {
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        bool left_out = false;
        for (std::size_t j = 0; j < reports.size() && !left_out; ++j) {
            if (j < i && same_file_key(reports[i], reports[j], ignore_case))
                left_out = true;
            else if (j != i && same_file_key(reports[i], copies[j], ignore_case))
                left_out = true;
        }
        if (!left_out)
            kept.push_back(i);
    }
    return kept;
}

// Returns `path` with its file's name (its last component) replaced by that
// of `normalised`, the path as the system normalises it: on Windows,
// run42.txt. (a trailing dot) and RUN42~1.TXT (a short name) name the file
// run42.txt, whose copy is run42.filtered.txt.
template <class Char>
std::basic_string<Char> with_name_of(std::basic_string_view<Char> path,
                                     std::basic_string_view<Char> normalised) {
    std::basic_string<Char> renamed(path.substr(0, name_start(path)));
    renamed.append(normalised.substr(name_start(normalised)));
    return renamed;
}

// Returns the name of the new file in which `copy` is written before it
// takes the copy's name: beside it, in the same folder (a move within one
// volume is one step), and told apart from the files of another run by
// `run` (the process's number) and from earlier tries by `attempt`:
// run42.filtered.txt.1f2e-0.partial.
template <class Char>
std::basic_string<Char> partial_copy_path(std::basic_string_view<Char> copy, unsigned long run,
                                          unsigned attempt) {
    std::string tail = ".";
    const char* const digits = "0123456789abcdef";
    std::string number;
    do {
        number.insert(number.begin(), digits[run % 16]);
        run /= 16;
    } while (run != 0);
    tail += number + "-" + std::to_string(attempt) + ".partial";
    std::basic_string<Char> path(copy);
    for (const char c : tail)
        path.push_back(static_cast<Char>(c));
    return path;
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

// Whether the file's name `a` comes before `b` in the order in which a
// pattern's matches are taken: that of a folder's listing by name, letters
// A to Z as their small forms (run1, Run2, run3), names that differ in
// case alone in the order of their characters, so that the order is one.
template <class Char>
bool comes_before(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i)
        if (folded(a[i]) != folded(b[i]))
            return folded(a[i]) < folded(b[i]);
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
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
