#include "plan.hpp"

#include <string>

#include "copy_names.hpp"
#include "desktop.hpp"
#include "file_streams.hpp"
#include "system_errors.hpp"

namespace {

// A report named for --beside or at the desktop, or the errno that makes
// its name name no report (a wildcard that matched no file).
struct named_report {
    path_string path;
    int error = 0;
};

// Returns the job that reports `failure` against `path`.
job failed_job(const path_string& path, std::string failure) {
    return job{path, {}, writing::in_place, std::move(failure)};
}

// Returns the key that tells the file at `path` from others: one stat, and
// where nothing is there, the normalised name.
file_key<path_char> key_of(const path_char* path) {
    file_key<path_char> key;
    const file_facts facts = facts_of_path(path);
    key.exists = facts.known;
    key.identity = facts.identity;
    if (!key.exists)
        key.name = normalised_path(path);
    return key;
}

// Returns the path of the copy of `report`, named after the file's name as
// the system takes it.
path_string copy_path_of(const path_string& report) {
    if (!names_are_normalised)
        return filtered_copy_path(path_view(report));
    const path_string normalised = normalised_path(report.c_str());
    return filtered_copy_path(path_view(with_name_of(path_view(report), path_view(normalised))));
}

// Returns the jobs that filter each of `named` into its copy beside it,
// written `how`.  Where more than one report is named, each report and
// each copy is examined once to find the same file named twice.
std::vector<job> copies_beside(const std::vector<named_report>& named, writing how) {
    std::vector<std::size_t> reports;  // the positions in `named` of names of reports
    for (std::size_t i = 0; i < named.size(); ++i)
        if (named[i].error == 0)
            reports.push_back(i);
    std::vector<path_string> copies;
    for (const std::size_t i : reports)
        copies.push_back(copy_path_of(named[i].path));
    std::vector<bool> filtered(named.size(), reports.size() == 1);
    if (reports.size() > 1) {
        std::vector<file_key<path_char>> report_keys, copy_keys;
        for (std::size_t k = 0; k < reports.size(); ++k) {
            report_keys.push_back(key_of(named[reports[k]].path.c_str()));
            copy_keys.push_back(key_of(copies[k].c_str()));
        }
        for (const std::size_t k : reports_to_filter(report_keys, copy_keys, names_ignore_case))
            filtered[reports[k]] = true;
    }
    std::vector<job> jobs;
    std::size_t k = 0;  // the position in `reports` of named[i]
    for (std::size_t i = 0; i < named.size(); ++i) {
        if (named[i].error != 0) {
            jobs.push_back(failed_job(named[i].path, error_text(named[i].error)));
            continue;
        }
        const std::size_t copy = k++;
        if (!filtered[i])
            continue;
        if (names_a_standard_stream(named[i].path.c_str()))
            // Standard input lies in no folder to write a copy beside.
            jobs.push_back(failed_job(named[i].path, "standard input has no copy beside it"));
        else
            jobs.push_back(job{named[i].path, copies[copy], how, {}});
    }
    return jobs;
}

// Returns the plan that prints what `kind` says.
plan printing(plan_kind kind) {
    plan printed;
    printed.kind = kind;
    return printed;
}

plan usage_error(std::string text) {
    plan failed = printing(plan_kind::usage_error);
    failed.usage_error = std::move(text);
    return failed;
}

// Returns the plan of `jobs`.
plan plan_of(std::vector<job> jobs, bool tell_written) {
    plan made;
    made.jobs = std::move(jobs);
    made.tell_written = tell_written;
    return made;
}

}  // namespace

plan plan_of_command_line(const command_line& line, bool (*input_holds_a_report)()) {
    // A mistyped option is named even beside --help: the usage follows it.
    if (!line.unknown_option.empty())
        return usage_error("unknown option '" + line.unknown_option + "'");
    if (line.help)
        return printing(plan_kind::help);
    if (line.version)
        return printing(plan_kind::version);
    if (line.beside) {
        if (line.paths.empty())
            return usage_error("--beside needs at least one REPORT");
        // Wildcards expanded (on Windows), each where it stands.
        std::vector<named_report> named;
        for (const path_string& path : line.paths) {
            std::vector<path_string> found;
            if (const int error = add_paths_named(path.c_str(), found); error != 0)
                named.push_back({path, error});
            for (path_string& report : found)
                named.push_back({std::move(report)});
        }
        const writing how = line.force ? writing::whole_may_replace : writing::whole_may_not_replace;
        return plan_of(copies_beside(named, how), line.verbose);
    }
    if (line.force)
        return usage_error("--force works only with --beside");
    // A third path is almost always a wildcard that matched several
    // reports: taken as INPUT and OUTPUT, the second would be replaced.
    if (line.paths.size() > 2)
        return usage_error(std::to_string(line.paths.size()) +
                           " paths given, where INPUT and OUTPUT are at most two; to filter "
                           "each REPORT into a copy beside it, use --beside");
    if (line.paths.empty() && !input_holds_a_report())
        return usage_error("no INPUT given, and standard input is no pipe or file");
    const path_string dash(1, path_char('-'));
    job only{line.paths.empty() ? dash : line.paths[0], line.paths.size() < 2 ? dash : line.paths[1],
             writing::in_place, {}};
    return plan_of({std::move(only)}, line.verbose);
}

plan plan_at_the_desktop(std::span<path_char* const> paths) {
    if (paths.size() == 1 && is_help_or_version(paths[0]))
        return printing(argument_is(paths[0], "--version") ? plan_kind::version : plan_kind::help);
    const bool second_exists = paths.size() == 2 && facts_of_path(paths[1]).known;
    switch (work_at_the_desktop(paths.size(), second_exists)) {
    case desktop_work::usage:
        return printing(plan_kind::desktop_usage);
    case desktop_work::copies_beside: {
        // Dropped files come as whole paths, never as wildcards.
        std::vector<named_report> named;
        for (const path_char* path : paths)
            named.push_back({path_string(path)});
        return plan_of(copies_beside(named, writing::whole_asks_first), true);
    }
    case desktop_work::input_to_output: {
        const bool to_standard_output = names_a_standard_stream(paths[1]);
        job only{paths[0], paths[1],
                 to_standard_output ? writing::in_place : writing::whole_asks_first, {}};
        return plan_of({std::move(only)}, true);
    }
    }
    return printing(plan_kind::desktop_usage);
}
