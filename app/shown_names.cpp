#include "shown_names.hpp"

#include <cstdint>
#include <vector>

namespace {

// One character of a name, or one unit that is no character (a byte that is
// not UTF-8, a lone surrogate), as the quoting treats it.
struct name_piece {
    std::string utf8;     // its UTF-8 bytes; the unit itself when not text
    bool text = true;     // false: a byte that is no UTF-8, or a lone surrogate
    char32_t code = 0;    // the character, or the unit that is no text
};

// Whether `code` is a control character: C0, DEL or C1.  A terminal acts on
// these (a line end, an escape sequence) instead of showing them.
bool is_control(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

void append_utf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// Returns how many bytes of the UTF-8 character at the start of `bytes`
// there are, or 0 when they are no character: a stray continuation byte,
// an overlong form, an encoded surrogate, a code past U+10FFFF, a character
// cut short.
std::size_t utf8_length(std::string_view bytes, char32_t& code) {
    const auto byte = [&bytes](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
    };
    const std::uint32_t lead = byte(0);
    std::size_t length = 0;
    std::uint32_t low = 0x80, high = 0xBF;  // the second byte's range
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong form
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;   // no overlong form
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (bytes.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    std::uint32_t value = lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        value = value << 6 | (byte(i) & 0x3F);
    }
    code = value;
    return length;
}

std::vector<name_piece> pieces_of(std::string_view bytes) {
    std::vector<name_piece> pieces;
    while (!bytes.empty()) {
        char32_t code = 0;
        const std::size_t length = utf8_length(bytes, code);
        if (length == 0) {
            pieces.push_back({std::string(1, bytes[0]), false,
                              static_cast<unsigned char>(bytes[0])});
            bytes.remove_prefix(1);
        } else {
            pieces.push_back({std::string(bytes.substr(0, length)), true, code});
            bytes.remove_prefix(length);
        }
    }
    return pieces;
}

std::vector<name_piece> pieces_of(std::u16string_view units) {
    std::vector<name_piece> pieces;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t unit = units[i];
        char32_t code = unit;
        const bool first_half = unit >= 0xD800 && unit <= 0xDBFF;
        const bool second_half = unit >= 0xDC00 && unit <= 0xDFFF;
        if (first_half && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (first_half || second_half) {
            pieces.push_back({{}, false, unit});
            continue;
        }
        name_piece piece{{}, true, code};
        append_utf8(piece.utf8, code);
        pieces.push_back(piece);
    }
    return pieces;
}

// Appends the $'...' escape of `piece`, a character that is shown escaped.
void append_escape(std::string& out, const name_piece& piece) {
    static constexpr char letters[] = "abtnvfr";  // \a (7) to \r (13)
    if (piece.text && piece.code >= 7 && piece.code <= 13) {
        out.push_back('\\');
        out.push_back(letters[piece.code - 7]);
        return;
    }
    static constexpr char hex[] = "0123456789ABCDEF";
    if (!piece.text && piece.utf8.empty()) {  // a lone surrogate
        out.append("\\u");
        for (int shift = 12; shift >= 0; shift -= 4)
            out.push_back(hex[(piece.code >> shift) & 0xF]);
        return;
    }
    for (const char c : piece.utf8) {
        const auto b = static_cast<unsigned char>(c);
        out.push_back('\\');
        out.push_back(static_cast<char>('0' + (b >> 6)));
        out.push_back(static_cast<char>('0' + ((b >> 3) & 7)));
        out.push_back(static_cast<char>('0' + (b & 7)));
    }
}

std::string shown(const std::vector<name_piece>& pieces) {
    const auto escaped = [](const name_piece& p) { return !p.text || is_control(p.code); };
    bool any_escaped = false;
    std::string plain;
    for (const name_piece& p : pieces) {
        any_escaped = any_escaped || escaped(p);
        plain.append(p.utf8);
    }
    if (!any_escaped)
        return plain;
    // As the shell reads it: '...' holds everything but a single quote,
    // which is '\'' (close, the quote, open again); $'...' holds the
    // escapes.  Each run of escapes closes the quotes and opens $'; the
    // next printable character closes that and opens a quote again, but for
    // a single quote, whose own first ' closes it.
    std::string out = "'";
    bool in_escapes = false;
    for (const name_piece& p : pieces) {
        if (escaped(p)) {
            if (!in_escapes)
                out.append("'$'");
            in_escapes = true;
            append_escape(out, p);
            continue;
        }
        if (p.code == '\'') {
            out.append("'\\''");
        } else {
            if (in_escapes)
                out.append("''");
            out.append(p.utf8);
        }
        in_escapes = false;
    }
    out.push_back('\'');
    return out;
}

}  // namespace

std::string shown_name(std::string_view bytes) {
    return shown(pieces_of(bytes));
}

std::string shown_name(std::u16string_view units) {
    return shown(pieces_of(units));
}

std::string utf8_of(std::u16string_view units) {
    std::string out;
    for (const name_piece& p : pieces_of(units)) {
        if (p.text)
            out.append(p.utf8);
        else
            append_utf8(out, 0xFFFD);
    }
    return out;
}
