// The report filter's rules applied the plain way, one line at a time, with
// no blocks, no narrowing and no search tricks: the model the real filter
// must agree with, for 8-bit text and for UTF-16 in both byte orders.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Which heading a line holds, the first of the list winning.
enum class model_heading { none, sounding, profile, resistivity };

// Returns which of the lines, given by the headings they hold, are kept.
inline std::vector<bool> lines_kept(const std::vector<model_heading>& lines) {
    std::vector<bool> kept;
    bool suppress = false;
    bool next_line_passes = false;
    for (const model_heading heading : lines) {
        if (next_line_passes) {
            kept.push_back(true);
            next_line_passes = false;
            continue;
        }
        kept.push_back(!suppress || heading == model_heading::profile);
        if (heading != model_heading::none)
            suppress = heading != model_heading::profile;
        next_line_passes = heading == model_heading::sounding;
    }
    return kept;
}

// The heading a line holds, the line being text of any character type.
template <typename Char>
model_heading heading_in(std::basic_string_view<Char> line) {
    const auto holds = [line](std::string_view heading) {
        return line.find(std::basic_string<Char>(heading.begin(), heading.end())) !=
               std::basic_string_view<Char>::npos;
    };
    if (holds("COMPONENTS IN SOUNDING FORMAT"))
        return model_heading::sounding;
    if (holds("COMPONENTS IN PROFILE FORMAT"))
        return model_heading::profile;
    if (holds("APPARENT RESISTIVITIES"))
        return model_heading::resistivity;
    return model_heading::none;
}

// The kept lines of an 8-bit report.
inline std::string reference_filter(std::string_view report) {
    std::vector<std::string_view> lines;
    for (std::size_t pos = 0; pos < report.size();) {
        const std::size_t lf = report.find('\n', pos);
        const std::size_t end = lf == std::string_view::npos ? report.size() : lf + 1;
        lines.push_back(report.substr(pos, end - pos));
        pos = end;
    }
    std::vector<model_heading> headings;
    for (const std::string_view line : lines)
        headings.push_back(heading_in(line));
    const std::vector<bool> kept = lines_kept(headings);
    std::string copy;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (kept[i])
            copy += lines[i];
    return copy;
}

// The units of a report in UTF-16: unit i is bytes[2i, 2i + 2), read in the
// given byte order; a last odd byte is a unit of its own, one that is no
// character (0xFFFFFFFF here).
inline std::vector<char32_t> units_of(std::string_view bytes, bool big_endian) {
    std::vector<char32_t> units;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        if (i + 1 == bytes.size()) {
            units.push_back(0xFFFFFFFF);
            break;
        }
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(big_endian ? (first << 8 | second) : (second << 8 | first));
    }
    return units;
}

// The kept lines of a report in UTF-16 (its mark included, as part of the
// first line), byte for byte as read: lines end at the unit U+000A.
inline std::string reference_filter_utf16(std::string_view bytes, bool big_endian) {
    const std::vector<char32_t> units = units_of(bytes, big_endian);
    std::vector<std::pair<std::size_t, std::size_t>> lines;  // units [first, last)
    std::vector<model_heading> headings;
    for (std::size_t first = 0; first < units.size();) {
        std::size_t last = first;
        while (last < units.size() && units[last++] != U'\n') {
        }
        lines.emplace_back(first, last);
        headings.push_back(heading_in(std::u32string_view(units.data() + first, last - first)));
        first = last;
    }
    const std::vector<bool> kept = lines_kept(headings);
    std::string copy;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (kept[i])
            copy += bytes.substr(2 * lines[i].first, 2 * (lines[i].second - lines[i].first));
    return copy;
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

// What an expansion puts out for all of `text`: the text written by the
// rules, after a CR if `after_cr` (a line-feed first then ends a CR LF).
inline std::string expected_expansion(std::string_view text, bool after_cr) {
    std::string read(after_cr ? 1 : 0, '\r');
    read.append(text);
    return crlf_written(text_mode_read(read)).substr(after_cr ? 1 : 0);
}

// What one call of an expansion must take of `units` and put out in `room`
// bytes: the rules applied a unit at a time, `width` bytes each, as far as
// the room allows, a line-feed going out whole with its CR or not at all.
// Each of `units` stands for a unit: one byte of 8-bit text, or a narrowed
// UTF-16 unit.
struct expected_take {
    std::size_t taken = 0;
    std::size_t put = 0;
};
inline expected_take expected_call(std::string_view units, bool after_cr, std::size_t room,
                                   std::size_t width) {
    expected_take done;
    for (; done.taken != units.size(); ++done.taken) {
        const std::size_t at = done.taken;
        const bool cr_before = at != 0 ? units[at - 1] == '\r' : after_cr;
        const bool bare = units[at] == '\n' && !cr_before;
        const std::size_t needs = (bare ? 2 : 1) * width;
        if (room - done.put < needs)
            break;
        done.put += needs;
    }
    return done;
}

// Windows' rules in units, for UTF-16: a U+000D unit, in the text's byte
// order, before every U+000A unit that does not follow one.
inline std::string crlf_written_utf16(std::string_view bytes, bool big_endian) {
    const std::vector<char32_t> units = units_of(bytes, big_endian);
    std::string written;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (units[i] == U'\n' && (i == 0 || units[i - 1] != U'\r'))
            written += big_endian ? std::string("\0\r", 2) : std::string("\r\0", 2);
        written += bytes.substr(2 * i, 2);
    }
    return written;
}

// The copy of a whole report as the program must write it, as read or by
// Windows' text-stream rules: the first two bytes tell UTF-16 (FF FE little-
// endian, FE FF big-endian) from 8-bit text.
inline std::string reference_copy(std::string_view report, bool windows_rules) {
    const bool little = report.starts_with("\xFF\xFE");
    const bool big = report.starts_with("\xFE\xFF");
    if (little || big) {
        const std::string kept = reference_filter_utf16(report, big);
        return windows_rules ? crlf_written_utf16(kept, big) : kept;
    }
    return windows_rules ? crlf_written(reference_filter(text_mode_read(report)))
                         : reference_filter(report);
}

// `text` as UTF-16 in the given byte order, with its mark: each byte of the
// text becomes the unit of the same value.
inline std::string in_utf16(std::string_view text, bool big_endian) {
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : text) {
        bytes += big_endian ? '\0' : c;
        bytes += big_endian ? c : '\0';
    }
    return bytes;
}
