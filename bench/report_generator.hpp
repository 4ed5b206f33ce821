// Makes survey reports for measuring the filter: the same bytes for the same
// kind, size and seed on every machine, so that figures from two runs or two
// machines describe the same work.
//
// Two kinds:
//  - realistic: opening text, then per station a sounding-format section
//    (heading, units line, numeric table), a profile-format section with
//    132-column rows and, for two stations in three, an apparent-resistivity
//    section.  About half the bytes are kept.
//  - text: lines of capitalised words and near misses of the headings
//    ("COMPONENTS IN TIME DOMAIN", "APPARENT CONDUCTIVITY", headings cut
//    short by a letter, ...), with a real heading about once in 4000 lines.
//    Nearly every 64-byte window holds a 'C' and an 'A', so a search that
//    relies on those letters being rare gains nothing here.
// Lines are at most 127 bytes with their line-feed, except the profile rows
// (133), which never hold a heading and never follow a sounding heading, and
// there are no NUL bytes: a filter reading 127-byte pieces of lines makes the
// same copy as one reading whole lines.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

enum class report_kind { realistic, text };

// A small generator whose sequence is fixed by its seed on every platform,
// unlike the standard distributions.
struct random_bits {
    std::uint64_t state;
};

// Returns the next 64 random bits (splitmix64).
inline std::uint64_t next_bits(random_bits& random) {
    std::uint64_t z = (random.state += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

// Returns a number in [0, bound); bound is at least 1.
inline std::uint32_t below(random_bits& random, std::uint32_t bound) {
    return static_cast<std::uint32_t>(((next_bits(random) >> 32) * bound) >> 32);
}

// Appends `value` / 10^decimals right-aligned in `width` columns, as printf's
// "%*.*f" would; much faster than printf, which matters for a gigabyte.
inline void append_fixed(std::string& out, std::int64_t value, int decimals, int width) {
    char digits[32];
    int n = 0;
    const bool negative = value < 0;
    std::uint64_t magnitude = negative ? static_cast<std::uint64_t>(-value)
                                       : static_cast<std::uint64_t>(value);
    for (int d = 0; d < decimals; ++d) {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    }
    if (decimals > 0)
        digits[n++] = '.';
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        digits[n++] = '-';
    if (width > n)
        out.append(static_cast<std::size_t>(width - n), ' ');
    while (n > 0)
        out.push_back(digits[--n]);
}

struct report_generator {
    report_kind kind;
    random_bits random;
    std::uint64_t station = 0;        // realistic: stations written so far
    std::uint64_t heading_turn = 0;   // text: which real heading comes next
};

// Starts a generator of the given kind; the seed picks one of many reports.
inline report_generator start_report(report_kind kind, std::uint64_t seed = 1) {
    return {kind, {seed}, 0, 0};
}

// Appends the opening text of a realistic report.
inline void append_opening(report_generator& g, std::string& out) {
    out += "RESISTIVITY SURVEY MODELLING REPORT\n"
           "Project: generated survey for measurement          Run: 2026-12-01 06:00\n"
           "\n"
           "Model: 6 layers, frequency-domain forward calculation\n"
           "  Layer   Thickness (m)   Resistivity (ohm-m)\n";
    for (int layer = 1; layer <= 6; ++layer) {
        append_fixed(out, layer, 0, 7);
        append_fixed(out, below(g.random, 400) + 5, 1, 16);
        append_fixed(out, below(g.random, 50000) + 10, 1, 22);
        out.push_back('\n');
    }
    out.push_back('\n');
}

// Appends one station of a realistic report.
inline void append_station(report_generator& g, std::string& out) {
    ++g.station;
    out += "STATION ";
    append_fixed(out, static_cast<std::int64_t>(g.station), 0, 1);
    out += "   X =";
    append_fixed(out, static_cast<std::int64_t>(g.station) * 1500, 1, 9);
    out += " m   Y =";
    append_fixed(out, static_cast<std::int64_t>(g.station) * 350, 1, 9);
    out += " m\n\n";

    out += "   COMPONENTS IN SOUNDING FORMAT\n"
           "   Spacing (m)      Hz (ppm)      Hx (ppm)      Hy (ppm)   Phase (deg)\n";
    const int soundings = 30 + static_cast<int>(below(g.random, 20));
    for (int row = 1; row <= soundings; ++row) {
        append_fixed(out, row * 100, 1, 14);
        for (int column = 0; column < 3; ++column)
            append_fixed(out, static_cast<std::int64_t>(below(g.random, 1000000)) - 500000, 3, 14);
        append_fixed(out, below(g.random, 18000), 2, 14);
        out.push_back('\n');
    }
    out.push_back('\n');

    // Rows of 132 columns: a line number and 13 fields of 9, padded.
    out += "   COMPONENTS IN PROFILE FORMAT\n"
           " Line      F01      F02      F03      F04      F05      F06      F07"
           "      F08      F09      F10      F11      F12      F13          \n";
    const int profiles = 20 + static_cast<int>(below(g.random, 16));
    for (int row = 1; row <= profiles; ++row) {
        append_fixed(out, row, 0, 5);
        for (int column = 0; column < 13; ++column)
            append_fixed(out, static_cast<std::int64_t>(below(g.random, 200000)) - 100000, 2, 9);
        out.append(10, ' ');
        out.push_back('\n');
    }
    out.push_back('\n');

    if (below(g.random, 3) != 0) {
        out += "   APPARENT RESISTIVITIES\n"
               "   Spacing (m)   Rho-a (ohm-m)   Rho-b (ohm-m)\n";
        const int rows = 20 + static_cast<int>(below(g.random, 20));
        for (int row = 1; row <= rows; ++row) {
            append_fixed(out, row * 100, 1, 14);
            append_fixed(out, below(g.random, 100000) + 100, 2, 16);
            append_fixed(out, below(g.random, 100000) + 100, 2, 16);
            out.push_back('\n');
        }
        out.push_back('\n');
    }
}

// Words of the text kind: capitals everywhere, and phrases that look like
// headings for many letters but are not.
inline constexpr std::array<std::string_view, 40> text_words = {
    "COMPONENTS IN TIME DOMAIN", "APPARENT CONDUCTIVITY", "COMPONENTS IN SOUNDING FORMA",
    "OMPONENTS IN PROFILE FORMAT", "APPARENT RESISTIVITIE", "COMPONENTS IN PROFILE FORMA",
    "APPARENT  RESISTIVITIES", "COMPONENTS IN SOUNDING", "COMPONENTS IN PROFILE",
    "COMPONENTS IN", "APPARENT RESISTIVITY", "CONDUCTIVITY", "COMPONENTS", "APPARENT",
    "SOUNDING", "PROFILE", "FORMAT", "RESISTIVITIES", "CALIBRATION", "CHANNEL", "CURRENT",
    "SENSOR", "ARRAY", "CASING", "STATION", "SPACING", "ANALYSIS", "SURVEY", "CABLE",
    "ACQUISITION", "CORRECTED", "AS", "AT", "IN", "OF", "and", "the", "components",
    "apparent", "1.5E+02"};

// The real headings, in an order that keeps about half of a text report.
inline constexpr std::array<std::string_view, 4> text_headings = {
    "COMPONENTS IN SOUNDING FORMAT", "COMPONENTS IN PROFILE FORMAT",
    "APPARENT RESISTIVITIES", "COMPONENTS IN PROFILE FORMAT"};

// Whether `line` holds one of the three headings.
inline bool holds_heading(std::string_view line) {
    return line.find(text_headings[0]) != std::string_view::npos ||
           line.find(text_headings[1]) != std::string_view::npos ||
           line.find(text_headings[2]) != std::string_view::npos;
}

// Appends random words, blank-separated, to the line that starts at
// out[start] until it is `length` bytes long; it never grows past 126.
inline void append_words(report_generator& g, std::string& out, std::size_t start,
                         std::size_t length) {
    while (out.size() - start < length) {
        const std::string_view word = text_words[below(g.random, text_words.size())];
        const std::size_t blank = out.size() == start ? 0 : 1;
        if (out.size() - start + blank + word.size() > 126)
            return;
        out.append(blank, ' ');
        out += word;
    }
}

// Appends one line of the text kind: 40 to 120 bytes of words.  About one
// line in 4000 holds a real heading among its words; the others are drawn
// again when chance has put a heading together from two words.
inline void append_text_line(report_generator& g, std::string& out) {
    const std::size_t start = out.size();
    const std::size_t length = 40 + below(g.random, 81);
    if (below(g.random, 4000) == 0) {
        append_words(g, out, start, below(g.random, 60));
        if (out.size() != start)
            out.push_back(' ');
        out += text_headings[g.heading_turn % text_headings.size()];
        ++g.heading_turn;
        append_words(g, out, start, length);
    } else {
        do {
            out.resize(start);
            append_words(g, out, start, length);
        } while (holds_heading(std::string_view(out).substr(start)));
    }
    out.push_back('\n');
}

// Appends the next piece of the report: the opening text, a station or a
// line, whichever comes next for the kind.
inline void append_report_piece(report_generator& g, std::string& out) {
    if (g.kind == report_kind::text) {
        append_text_line(g, out);
    } else if (g.station == 0) {
        append_opening(g, out);
        append_station(g, out);
    } else {
        append_station(g, out);
    }
}
