// The steps of every vector kernel (vector_kernels.hpp), written once over a
// vector type V, and the table built from them.  Included only by the files
// that build one table each (kernels_*.cpp), after they define V's type and
// KERNEL_TARGET, the target attribute of their instruction set (or nothing).
// Everything here is in an unnamed namespace and carries that attribute, so
// that each table's file holds its own copy, built for its own set: no
// function built for AVX2 can stand in for one that a processor without it
// runs.
//
// A vector type V holds V::size bytes and has, as static functions:
//   load(p), store(p, v)    V::size bytes from or to p, unaligned
//   load_half(p)            V::size / 2 bytes from p, the rest clear: only
//                           where a vector is wider than a step of UTF-16
//                           units (AVX-512's 64 bytes, 32 units)
//   splat(byte)             every byte the same (splat(0): all clear)
//   equal(a, b)             a mask of the bytes that are equal: a vector
//                           with the top bit set in those bytes (all their
//                           bits, but for the portable type) and clear in
//                           the others, or, where the compares give one, a
//                           mask register (AVX-512)
//   either(m, n), both(m, n)   or and and of two masks
//   any(m)                  whether the mask holds any byte
//   bits(m)                 bit i set where the mask holds byte i
//   narrow(low, high)       the 16-bit little-endian units of low, then of
//                           high, each to one byte, saturated as
//                           narrowed_unit says (text_encoding.hpp)
//   swap_unit_bytes(v)      the two bytes of each 16-bit unit swapped
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "headings.hpp"
#include "vector_kernels.hpp"

// What each kernel reads past a range is in its comment; widest_step
// (vector_kernels.hpp) is the heading search's window and the expansions'
// step.
#ifndef KERNEL_TARGET
#error "define KERNEL_TARGET before including kernel_steps.hpp"
#endif

namespace {

// What V's compares give (V itself, or a mask register's type).
template <typename V>
using mask_of = decltype(V::equal(V::splat(0), V::splat(0)));

// Returns the lowest `count` bits set, all of them from 64 on.
KERNEL_TARGET constexpr std::uint64_t lowest_bits(std::size_t count) {
    return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

// Returns the bytes of `bytes` that equal `byte`, as bits.
template <typename V>
KERNEL_TARGET std::uint64_t bits_equal(V bytes, char byte) {
    return V::bits(V::equal(bytes, V::splat(byte)));
}

// ---- Finding a byte
// The byte looked for is usually rare (a 0x1A nearly never comes, a line-feed
// once a line), so four vectors are tested at once first, and only then is
// it found which byte it was.  Reads less than V::size bytes past end.

template <typename V>
KERNEL_TARGET const char* find_byte(const char* begin, const char* end, char byte) {
    const auto size = static_cast<std::size_t>(end - begin);
    const V wanted = V::splat(byte);
    std::size_t at = 0;
    for (; size - at >= 4 * V::size; at += 4 * V::size) {
        const char* const p = begin + at;
        const mask_of<V> found = V::either(V::either(V::equal(V::load(p), wanted),
                                            V::equal(V::load(p + V::size), wanted)),
                                  V::either(V::equal(V::load(p + 2 * V::size), wanted),
                                            V::equal(V::load(p + 3 * V::size), wanted)));
        if (V::any(found))
            break;  // the loop below finds which
    }
    for (; at < size; at += V::size) {
        const std::uint64_t found = bits_equal(V::load(begin + at), byte) & lowest_bits(size - at);
        if (found != 0)
            return begin + at + std::countr_zero(found);
    }
    return end;
}

// ---- Finding a heading
// Each window of 64 positions gets a first test: whether any of them holds
// the first letter of a heading, "C" or "A", which passes over numeric tables
// quickly.  If one does, a coarse test marks the positions where three bytes
// of some heading are in place: its first and its last, which text that looks
// like a heading but is cut short at either end fails, and its 20th ("I" of
// SOUNDING, "L" of PROFILE, "I" of RESISTIVITIES).  The coarse test reuses
// the first test's compares of the first letters, so that on text full of
// capitals, where nearly every window passes the first test, it costs only
// the compares of the other two bytes.  Only at a marked position are the
// headings compared whole.  In text full of capitals and near misses of the
// headings, marks are still rare, so the cost is that of the two tests, a
// window at a time.  The last window runs past end, into the slack; marks
// there are dropped.  Reads less than 64 bytes past end.  The short loops
// over a window are unrolled by a pragma: GCC 12 at -O2 keeps them as loops,
// at half the speed.

// The byte tested between the first and the last: at the same position in
// all three headings, so that one load serves them all.  Chosen by
// measurement, see bench/README.md.
constexpr std::size_t heading_middle = 19;
constexpr std::size_t heading_window = widest_step;

// Whether one of the three headings starts at p, whole before end.
KERNEL_TARGET bool heading_starts_at(const char* p, const char* end) {
    const std::string_view rest(p, static_cast<std::size_t>(end - p));
    return rest.starts_with(sounding_heading) || rest.starts_with(profile_heading) ||
           rest.starts_with(resistivity_heading);
}

// Every byte that the tests compare, in every byte of a vector: made once
// for a search, so that they stay in registers.
template <typename V>
struct heading_bytes {
    V first_c, first_a;  // "C" of both COMPONENTS headings, "A" of APPARENT
    V sounding_middle, profile_middle;
    V sounding_last, profile_last, resistivity_last;
};

template <typename V>
KERNEL_TARGET heading_bytes<V> heading_bytes_to_test() {
    return {V::splat(sounding_heading[0]),
            V::splat(resistivity_heading[0]),
            V::splat(sounding_heading[heading_middle]),
            V::splat(profile_heading[heading_middle]),
            V::splat(sounding_heading.back()),
            V::splat(profile_heading.back()),
            V::splat(resistivity_heading.back())};
}

// The first test's compares of one window, a mask per vector: where "C" and
// where "A" stand.
template <typename V>
struct first_letter_masks {
    static constexpr std::size_t vectors = heading_window / V::size;
    mask_of<V> c[vectors];
    mask_of<V> a[vectors];
};

// Compares the window's positions from p with the first letters.  Returns
// whether any of them holds one.
template <typename V>
KERNEL_TARGET bool first_letters(const char* p, const heading_bytes<V>& wanted,
                                 first_letter_masks<V>& found) {
    mask_of<V> any_found{};
#pragma GCC unroll 8
    for (std::size_t i = 0; i < found.vectors; ++i) {
        const V bytes = V::load(p + i * V::size);
        found.c[i] = V::equal(bytes, wanted.first_c);
        found.a[i] = V::equal(bytes, wanted.first_a);
        any_found = V::either(any_found, V::either(found.c[i], found.a[i]));
    }
    return V::any(any_found);
}

// Returns the V::size positions from p where a heading may start, as bits:
// where the three tested bytes of some heading are in place, given where
// the first letters are (`components` for "C", `apparent` for "A").
template <typename V>
KERNEL_TARGET std::uint64_t heading_marks(const char* p, mask_of<V> components,
                                          mask_of<V> apparent, const heading_bytes<V>& wanted) {
    const V middle = V::load(p + heading_middle);
    // SOUNDING and RESISTIVITIES both have "I" there: one compare serves.
    static_assert(sounding_heading[heading_middle] == resistivity_heading[heading_middle]);
    const mask_of<V> middle_i = V::equal(middle, wanted.sounding_middle);
    const mask_of<V> sounding = V::both(
        middle_i, V::equal(V::load(p + sounding_heading.size() - 1), wanted.sounding_last));
    const mask_of<V> profile = V::both(
        V::equal(middle, wanted.profile_middle),
        V::equal(V::load(p + profile_heading.size() - 1), wanted.profile_last));
    const mask_of<V> resistivity = V::both(
        V::both(apparent, middle_i),
        V::equal(V::load(p + resistivity_heading.size() - 1), wanted.resistivity_last));
    return V::bits(V::either(V::both(components, V::either(sounding, profile)), resistivity));
}

// Positions where a heading may start: bit i of `marks` for begin + at + i.
// No marks: none before the range's end.
struct marked_positions {
    std::size_t at;
    std::uint64_t marks;
};

// Returns the first V::size positions of the window from `at` that hold a
// mark, in steps of V::size, given the window's first letters.  Only the
// last window of a range (`last`) may reach past its end, and only there
// are positions checked against it.
template <typename V, bool last>
KERNEL_TARGET marked_positions window_marks(const char* begin, std::size_t size, std::size_t at,
                                            const first_letter_masks<V>& letters,
                                            const heading_bytes<V>& wanted) {
#pragma GCC unroll 8
    for (std::size_t v = 0; v < letters.vectors; ++v) {
        const std::size_t i = at + v * V::size;
        std::uint64_t marks = 0;
        if constexpr (last) {
            if (i >= size)
                break;
            marks = heading_marks(begin + i, letters.c[v], letters.a[v], wanted) &
                    lowest_bits(size - i);
        } else {
            marks = heading_marks(begin + i, letters.c[v], letters.a[v], wanted);
        }
        if (marks != 0)
            return {i, marks};
    }
    return {size, 0};
}

// Returns the first V::size positions from `at` on, in steps of V::size,
// that hold a mark before `size`.
template <typename V>
KERNEL_TARGET marked_positions next_marks(const char* begin, std::size_t size, std::size_t at,
                                          const heading_bytes<V>& wanted) {
    first_letter_masks<V> letters;
    for (; size - at > heading_window; at += heading_window) {
        if (!first_letters(begin + at, wanted, letters))
            continue;
        const marked_positions found = window_marks<V, false>(begin, size, at, letters, wanted);
        if (found.marks != 0)
            return found;
    }
    if (first_letters(begin + at, wanted, letters))
        return window_marks<V, true>(begin, size, at, letters, wanted);
    return {size, 0};
}

template <typename V>
KERNEL_TARGET const char* find_heading(const char* begin, const char* end) {
    static_assert(heading_window <= vector_slack &&
                      sounding_heading.size() - 1 + V::size <= vector_slack,
                  "the heading search reads past a range no further than the slack");
    const heading_bytes<V> wanted = heading_bytes_to_test<V>();
    const auto size = static_cast<std::size_t>(end - begin);
    for (std::size_t at = 0; at < size;) {
        const marked_positions found = next_marks(begin, size, at, wanted);
        for (std::uint64_t marks = found.marks; marks != 0; marks &= marks - 1) {
            const char* const p = begin + found.at + std::countr_zero(marks);
            if (heading_starts_at(p, end))
                return p;
        }
        at = found.at + V::size;
    }
    return end;
}

// ---- Expanding line ends
// One step copies 64 bytes of text whole, and takes them as far as the first
// line-feed without a CR before it, which then goes out after a CR; the next
// step starts past it.  A report written on Windows ends every line in CR LF,
// so there the steps are plain wide copies.  The text is read in units of
// `width` bytes, one byte a unit for 8-bit text; for UTF-16 the narrowed
// units tell where the line-feeds and CRs are, and the bytes are copied.
// Reads less than 64 bytes past the units and the bytes, and writes less than
// 64 past the room.

// The room of an expansion, counted here alone: `room` bytes in all, of
// which `put` are used, in units of `width` bytes.

// Returns how many whole units fit in what is left.
KERNEL_TARGET constexpr std::size_t units_that_fit(std::size_t room, std::size_t put,
                                                   std::size_t width) {
    return (room - put) / width;
}

// Whether what is left holds a line end: a CR unit and a line-feed unit.
KERNEL_TARGET constexpr bool room_for_line_end(std::size_t room, std::size_t put,
                                               std::size_t width) {
    return room - put >= 2 * width;
}

// Returns the bytes of the units before unit `unit`: width * unit, or all of
// `bytes` when the last unit is an odd byte.
KERNEL_TARGET std::size_t bytes_before(std::string_view bytes, std::size_t width,
                                       std::size_t unit) {
    return std::min(width * unit, bytes.size());
}

// Takes `count` units from done.taken, already stored at out + done.put.
template <std::size_t width>
KERNEL_TARGET void take_units(expansion& done, std::string_view bytes, std::size_t count) {
    if constexpr (width == 1)
        done.put += count;
    else
        done.put += bytes_before(bytes, width, done.taken + count) -
                    bytes_before(bytes, width, done.taken);
    done.taken += count;
}

// The expansions of vector_kernels.hpp in units of `width` bytes, `cr` the
// CR unit in the report's byte order.
template <typename V, std::size_t width>
KERNEL_TARGET expansion expand(std::string_view units, std::string_view bytes, const char* cr,
                               bool after_cr, char* out, std::size_t room) {
    constexpr std::size_t step_units = widest_step / width;
    constexpr std::size_t vectors = widest_step / V::size;
    // Vectors of narrowed units a step: one of half a vector where a whole
    // one is more than a step, so that no more than a step is read.
    static_assert(V::size <= 2 * step_units);
    constexpr std::size_t unit_vectors = (step_units + V::size - 1) / V::size;
    static_assert(widest_step <= vector_slack, "a step reads and writes within the slack");
    expansion done;
    while (done.taken < units.size()) {
        const std::size_t fit = std::min(
            {step_units, units.size() - done.taken, units_that_fit(room, done.put, width)});
        if (fit == 0)
            break;  // the room has run out
        const char* const from = bytes.data() + width * done.taken;
        V copied[vectors];
#pragma GCC unroll 8
        for (std::size_t i = 0; i < vectors; ++i)
            copied[i] = V::load(from + i * V::size);
#pragma GCC unroll 8
        for (std::size_t i = 0; i < vectors; ++i)
            V::store(out + done.put + i * V::size, copied[i]);
        std::uint64_t line_feeds = 0;
        std::uint64_t crs = 0;
#pragma GCC unroll 8
        for (std::size_t i = 0; i < unit_vectors; ++i) {
            V narrowed = copied[i];
            if constexpr (width != 1) {
                const char* const p = units.data() + done.taken + i * V::size;
                if constexpr (V::size > step_units)
                    narrowed = V::load_half(p);
                else
                    narrowed = V::load(p);
            }
            line_feeds |= bits_equal(narrowed, '\n') << (i * V::size);
            crs |= bits_equal(narrowed, '\r') << (i * V::size);
        }
        const bool cr_before = done.taken != 0 ? units[done.taken - 1] == '\r' : after_cr;
        const std::uint64_t bare =
            line_feeds & ~(crs << 1 | static_cast<std::uint64_t>(cr_before)) & lowest_bits(fit);
        if (bare == 0) {
            take_units<width>(done, bytes, fit);
            continue;
        }
        take_units<width>(done, bytes, static_cast<std::size_t>(std::countr_zero(bare)));
        if (!room_for_line_end(room, done.put, width))
            break;
        std::memcpy(out + done.put, cr, width);
        std::memcpy(out + done.put + width, bytes.data() + width * done.taken, width);
        done.put += 2 * width;
        ++done.taken;
    }
    return done;
}

template <typename V>
KERNEL_TARGET expansion expand_line_ends(std::string_view text, bool after_cr, char* out,
                                         std::size_t room) {
    return expand<V, 1>(text, text, "\r", after_cr, out, room);
}

template <typename V>
KERNEL_TARGET expansion expand_unit_line_ends(std::string_view units, std::string_view bytes,
                                              text_encoding encoding, bool after_cr, char* out,
                                              std::size_t room) {
    const char* const cr = encoding == text_encoding::utf16_big_endian ? "\0\r" : "\r\0";
    return expand<V, 2>(units, bytes, cr, after_cr, out, room);
}

// ---- Narrowing units
// V::size units a step: two vectors of units into one of bytes.  Reads less
// than 2 * V::size bytes past the units, and writes less than V::size past
// out[count].

template <typename V, bool big_endian>
KERNEL_TARGET void narrow_in_order(const char* bytes, std::size_t count, char* out) {
    static_assert(2 * V::size <= vector_slack, "the narrowing reads within the slack");
    for (std::size_t i = 0; i < count; i += V::size) {
        V low = V::load(bytes + 2 * i);
        V high = V::load(bytes + 2 * i + V::size);
        if constexpr (big_endian) {
            low = V::swap_unit_bytes(low);
            high = V::swap_unit_bytes(high);
        }
        V::store(out + i, V::narrow(low, high));
    }
}

template <typename V>
KERNEL_TARGET void narrow_units(const char* bytes, std::size_t count, text_encoding encoding,
                                char* out) {
    if (encoding == text_encoding::utf16_big_endian)
        narrow_in_order<V, true>(bytes, count, out);
    else
        narrow_in_order<V, false>(bytes, count, out);
}

// The table of V's kernels, called `name`.
template <typename V>
constexpr vector_kernels kernels_over(const char* name) {
    return {name,           find_byte<V>,          find_heading<V>, expand_line_ends<V>,
            expand_unit_line_ends<V>, narrow_units<V>};
}

}  // namespace
