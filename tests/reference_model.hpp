// The report filter's rules applied the plain way, one line at a time, with
// no blocks and no search tricks: the model the real filter must agree with.
#pragma once

#include <string>
#include <string_view>

inline std::string reference_filter(std::string_view report) {
    constexpr std::string_view sounding = "COMPONENTS IN SOUNDING FORMAT";
    constexpr std::string_view profile = "COMPONENTS IN PROFILE FORMAT";
    constexpr std::string_view resistivity = "APPARENT RESISTIVITIES";
    std::string kept;
    bool suppress = false;
    bool next_line_passes = false;
    std::size_t pos = 0;
    while (pos < report.size()) {
        const std::size_t lf = report.find('\n', pos);
        const std::size_t end = lf == std::string_view::npos ? report.size() : lf + 1;
        const std::string_view line = report.substr(pos, end - pos);
        pos = end;
        if (next_line_passes) {
            kept += line;
            next_line_passes = false;
            continue;
        }
        if (!suppress)
            kept += line;
        if (line.find(sounding) != std::string_view::npos) {
            suppress = true;
            next_line_passes = true;
        } else if (line.find(profile) != std::string_view::npos) {
            if (suppress)
                kept += line;
            suppress = false;
        } else if (line.find(resistivity) != std::string_view::npos) {
            suppress = true;
        }
    }
    return kept;
}

// What a Windows text stream delivers of the raw bytes: the input ends at the
// first 0x1A, and each CR LF is read as a line-feed; any other CR stays.
inline std::string text_mode_read(std::string_view raw) {
    raw = raw.substr(0, raw.find('\x1a'));
    std::string read;
    for (std::size_t i = 0; i < raw.size(); ++i)
        if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n'))
            read.push_back(raw[i]);
    return read;
}

// What a Windows text stream writes of the text: every line-feed as CR LF.
inline std::string crlf_written(std::string_view text) {
    std::string written;
    for (const char c : text) {
        if (c == '\n')
            written.push_back('\r');
        written.push_back(c);
    }
    return written;
}
