/*
 * Converts between Windows-1252 and UTF-8 by way of Unicode code points, and compares and
 * wildcard-matches Windows-1252 text without regard to case. Both directions share the kHigh
 * table; a byte undefined there stands for the code point of the same value, so any byte string
 * survives the trip to UTF-8 and back. Comparison and matching fold one byte at a time through
 * FoldCp1252, so they need Windows-1252 input, not UTF-8.
 */
#include "Platform/Text.h"

#include <cstdint>

namespace Platform {

namespace {
// Unicode code points of Windows-1252 bytes 0x80..0x9F (0 where the byte is undefined).
constexpr uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

uint32_t ToUnicode(unsigned char c) {
    if (c >= 0x80 && c < 0xA0) {
        uint16_t u = kHigh[c - 0x80];
        return u ? u : c;
    }
    return c;
}

int FromUnicode(uint32_t u) {
    // Returning early also keeps 0 away from the table search, where it would match the first
    // undefined slot and come back as 0x81.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<int>(u);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u)
            return 0x80 + i;
    // Only undefined slots map to themselves. U+0081 gives byte 0x81, but U+0080 gives -1, because
    // byte 0x80 already means U+20AC.
    if (u >= 0x80 && u < 0xA0 && kHigh[u - 0x80] == 0)
        return static_cast<int>(u);
    return -1;
}

void AppendUtf8(std::string& out, uint32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        // U+20AC, for example, becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// Decodes one UTF-8 sequence; an invalid byte is taken as a Latin-1 character.
uint32_t DecodeUtf8(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many continuation bytes follow. A stray continuation byte (0x80 to
    // 0xBF) and 0xF8 upwards get 0 and are taken as single characters.
    int extra = c >= 0xF8 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // A sequence cut off by the end of the text is not read past it but falls through to the
    // single-byte case.
    if (extra > 0 && i + extra < s.size()) {
        // Strips the length bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for 1, 2 or 3
        // continuation bytes.
        uint32_t u = c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            u = (u << 6) | (d & 0x3F);
        }
        if (ok) {
            i += extra + 1;
            return u;
        }
    }
    // Just the one byte is consumed, so the bytes after a broken lead are decoded afresh and the
    // caller's loop always moves on.
    ++i;
    return c;
}
} // namespace

std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text)
        AppendUtf8(out, ToUnicode(static_cast<unsigned char>(ch)));
    return out;
}

// out is complete even when the result is false, with '?' for each character that did not fit. It
// is cleared first, so text must not view out's own bytes.
bool Utf8ToCp1252Exact(std::string_view text, std::string& out) {
    out.clear();
    bool exact = true;
    for (size_t i = 0; i < text.size();) {
        int c = FromUnicode(DecodeUtf8(text, i));
        if (c < 0) {
            exact = false;
            c = '?';
        }
        out += static_cast<char>(c);
    }
    return exact;
}

std::string Utf8ToCp1252(std::string_view text) {
    std::string out;
    Utf8ToCp1252Exact(text, out);
    return out;
}

unsigned char FoldCp1252(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 32);
    // 0xD7 is the multiplication sign, which sits among the capital letters and has no lower case.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<unsigned char>(c + 32);
    if (c == 0x8A || c == 0x8C || c == 0x8E)
        return static_cast<unsigned char>(c + 16);
    // The small form of this letter lies outside the +16 and +32 patterns.
    if (c == 0x9F)
        return 0xFF;
    return c;
}

// Orders by folded byte value, so accented letters come after all ASCII ones; when one text begins
// the other, the shorter comes first.
int CompareNoCase(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = FoldCp1252(static_cast<unsigned char>(a[i]));
        unsigned char y = FoldCp1252(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareNoCase(a, b) == 0; }

namespace {
// Remembers just the latest star and, on a mismatch, lets it swallow one more character and
// retries from there. With "*ab" and "aab" the star first takes nothing, fails at the second 'a',
// then takes one character and matches. Earlier stars need no retry, since the latest can absorb
// whatever they would.
bool MatchStars(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || FoldCp1252(static_cast<unsigned char>(pattern[p])) ==
                                                                   FoldCp1252(static_cast<unsigned char>(name[n])))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left over at the end match nothing.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}
} // namespace

// A name without a dot gets a second try with the ".*" cut off: "re*.*" finds "readme" through
// "re*".
bool WildcardMatch(std::string_view pattern, std::string_view name) {
    if (MatchStars(pattern, name))
        return true;
    // As the game's file search has it: "x.*" also finds "x", so "*.*" finds everything.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" && name.find('.') == std::string_view::npos)
        return MatchStars(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

} // namespace Platform
