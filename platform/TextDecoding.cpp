#include "platform/TextDecoding.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/Ascii.h"

namespace {

using HighHalf = std::array<char16_t, 128>;

// Windows-1252: 0x80-0x9F differ from Latin-1; the five unassigned bytes
// keep their own value, as Windows maps them.
constexpr std::array<char16_t, 32> kCp1252Low = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Windows-1251, 0x80-0xBF; 0xC0-0xFF are U+0410-U+044F.
constexpr std::array<char16_t, 64> kCp1251Low = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

constexpr HighHalf kCp437 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

constexpr HighHalf kCp850 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char32_t singleByte(unsigned char b, CodePage page) {
    if (b < 0x80) return b;
    switch (page) {
        case CodePage::Latin1: return b;
        case CodePage::Windows1251:
            return b >= 0xC0 ? char32_t(0x0410 + (b - 0xC0)) : char32_t(kCp1251Low[b - 0x80]);
        case CodePage::Oem437: return kCp437[b - 0x80];
        case CodePage::Oem850: return kCp850[b - 0x80];
        case CodePage::Windows1252:
        case CodePage::Utf8:
        default: return b < 0xA0 ? char32_t(kCp1252Low[b - 0x80]) : char32_t(b);
    }
}

// The length of the well-formed UTF-8 sequence at in[i], its code point in
// `cp`; 0 when the bytes there are none (overlong forms, surrogates and
// values past U+10FFFF are invalid).
std::size_t utf8Sequence(std::string_view in, std::size_t i, char32_t& cp) noexcept {
    const auto b = static_cast<unsigned char>(in[i]);
    std::size_t len = 0;
    if (b < 0x80) { len = 1; cp = b; }
    else if ((b & 0xE0) == 0xC0) { len = 2; cp = b & 0x1F; }
    else if ((b & 0xF0) == 0xE0) { len = 3; cp = b & 0x0F; }
    else if ((b & 0xF8) == 0xF0) { len = 4; cp = b & 0x07; }
    if (len == 0 || len > in.size() - i) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto c = static_cast<unsigned char>(in[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return 0;
    return len;
}

void decodeUtf8(std::string_view in, std::string& out) {
    std::size_t i = 0;
    while (i < in.size()) {
        char32_t cp = 0;
        const std::size_t len = utf8Sequence(in, i, cp);
        if (len == 0) {
            appendUtf8(out, 0xFFFD);
            ++i;
            continue;
        }
        appendUtf8(out, cp);
        i += len;
    }
}

std::string normalise(std::string_view name) {
    std::string s;
    for (char c : name) {
        if (ascii::isAlnum(c)) s += ascii::toUpper(c);
    }
    return s;
}

bool endsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

CodePage codePageFromName(std::string_view name) {
    const std::string n = normalise(name);  // "UTF-8" -> "UTF8", "ANSI 1252" -> "ANSI1252"
    if (n == "UTF8" || n == "65001" || n == "CP65001") return CodePage::Utf8;
    if (n == "ISO88591" || n == "88591" || n == "LATIN1" || n == "28591" || n == "ISO885911987")
        return CodePage::Latin1;
    if (endsWith(n, "1251")) return CodePage::Windows1251;
    if (endsWith(n, "1252")) return CodePage::Windows1252;
    if (endsWith(n, "437")) return CodePage::Oem437;
    if (endsWith(n, "850")) return CodePage::Oem850;
    if (n.rfind("LDID", 0) == 0) {
        int v = 0;
        // No driver number goes past 255: stop before a long run overflows.
        for (char c : n.substr(4)) {
            if (v > 255) break;
            v = v * 10 + (c - '0');
        }
        return codePageFromLanguageDriver(v);
    }
    return CodePage::Windows1252;
}

CodePage codePageFromLanguageDriver(int ldid) {
    switch (ldid) {
        case 0x01: case 0x09: case 0x0B: case 0x0D: case 0x0F: case 0x11: case 0x15: case 0x18:
        case 0x19: case 0x1B:
            return CodePage::Oem437;
        case 0x02: case 0x0A: case 0x0E: case 0x10: case 0x12: case 0x14: case 0x16: case 0x1A:
        case 0x1D: case 0x25: case 0x37:
            return CodePage::Oem850;
        case 0xC9:
            return CodePage::Windows1251;
        case 0x03: case 0x57: case 0x58: case 0x59:
        default:
            return CodePage::Windows1252;
    }
}

std::string decodeToUtf8(std::string_view bytes, CodePage page) {
    std::string out;
    out.reserve(bytes.size());
    if (page == CodePage::Utf8) {
        decodeUtf8(bytes, out);
        return out;
    }
    // Runs of ASCII, the same in every page, are copied whole.
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t run = i;
        while (run < bytes.size() && static_cast<unsigned char>(bytes[run]) < 0x80) ++run;
        out.append(bytes.data() + i, run - i);
        if (run == bytes.size()) break;
        appendUtf8(out, singleByte(static_cast<unsigned char>(bytes[run]), page));
        i = run + 1;
    }
    return out;
}

const char* codePageName(CodePage page) {
    switch (page) {
        case CodePage::Windows1252: return "Windows-1252";
        case CodePage::Windows1251: return "Windows-1251";
        case CodePage::Latin1: return "ISO-8859-1";
        case CodePage::Oem437: return "IBM437";
        case CodePage::Oem850: return "IBM850";
        case CodePage::Utf8: return "UTF-8";
    }
    return "Windows-1252";
}

TextScan scanText(std::string_view bytes) noexcept {
    TextScan found;
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    // Eight bytes at a time while each is ASCII and none is NUL: a byte of
    // 0 borrows into its high bit, a byte of 0x80 or more has it set.
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    // Not 0 when a byte of the word at `at` is NUL or not ASCII.
    auto notPlain = [&](std::size_t at) {
        std::uint64_t w = 0;
        std::memcpy(&w, bytes.data() + at, 8);
        return ((w - kOnes) | w) & kHighs;
    };
    while (i < n) {
        // Four words at a time through long runs of ASCII, then one.
        while (n - i >= 32 && (notPlain(i) | notPlain(i + 8) | notPlain(i + 16) | notPlain(i + 24)) == 0) i += 32;
        if (n - i >= 8 && notPlain(i) == 0) {
            i += 8;
            continue;
        }
        if (i == n) break;
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == 0) {
            found.nul = i;
            return found;
        }
        if (b < 0x80) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t len = utf8Sequence(bytes, i, cp);
        if (len == 0) {
            found.notUtf8 = i;
            // What follows is no longer UTF-8; only a NUL is looked for.
            const void* nul = std::memchr(bytes.data() + i, 0, n - i);
            if (nul) found.nul = static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data());
            return found;
        }
        i += len;
    }
    return found;
}

Utf16Decoded decodeUtf16(std::string_view bytes, bool bigEndian) {
    Utf16Decoded out;
    out.text.reserve(bytes.size() / 2);
    const std::size_t units = bytes.size() / 2;
    auto unitAt = [&](std::size_t u) {
        const auto a = static_cast<unsigned char>(bytes[2 * u]), b = static_cast<unsigned char>(bytes[2 * u + 1]);
        return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    for (std::size_t u = 0; u < units; ++u) {
        const char16_t unit = unitAt(u);
        char32_t cp = unit;
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            const char16_t low = u + 1 < units ? unitAt(u + 1) : char16_t(0);
            if (unit >= 0xDC00 || low < 0xDC00 || low > 0xDFFF) {
                out.fault = Utf16Decoded::Fault::UnpairedSurrogate;
                out.faultAt = out.text.size();
                out.unit = unit;
                return out;
            }
            cp = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
            ++u;
        }
        appendUtf8(out.text, cp);
    }
    if (bytes.size() % 2 != 0) {
        out.fault = Utf16Decoded::Fault::OddLength;
        out.faultAt = out.text.size();
    }
    return out;
}
