#include "platform/TextDecoding.h"

#include <iconv.h>

#include <algorithm>
#include <optional>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/Ascii.h"
#include "platform/Format.h"

namespace {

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

// The name in capitals with only its letters and digits ("ANSI 1250" ->
// "ANSI1250", " cp1250\r\n" -> "CP1250"), whatever the locale.
std::string normalise(std::string_view name) {
    std::string s;
    for (char c : name) {
        if (ascii::isAlnum(c)) s += ascii::toUpper(c);
    }
    return s;
}

// A run of digits as a number; -1 when it is none or past any code page.
int smallNumber(std::string_view digits) {
    if (!ascii::allDigits(digits) || digits.size() > 6) return -1;
    int v = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), v);
    return v;
}

// Windows' own pages (its "ANSI" pages and those of East Asia), which the
// converter names "CP" and their number, and Windows names "Windows-".
constexpr bool isWindowsPage(int n) noexcept {
    return (n >= 1250 && n <= 1258) || n == 874 || n == 932 || n == 936 || n == 949 || n == 950;
}

// The converter's charset name for a Windows code page number; empty for
// a number that is none we know.
std::string charsetOfNumber(int n) {
    if (n == 65001) return "UTF-8";
    if (isWindowsPage(n) || n == 737 || n == 775 || n == 1125) return "CP" + integerText(n);
    switch (n) {
        case 437: case 850: case 852: case 855: case 857: case 858: case 860: case 861: case 862: case 863:
        case 864: case 865: case 866: case 869:
            return "IBM" + integerText(n);
        case 10000: return "MACINTOSH";
        case 10007: return "CP10007";
        case 10029: return "MAC-CENTRALEUROPE";
        case 10079: return "MAC-IS";
        case 20866: return "KOI8-R";
        case 21866: return "KOI8-U";
        case 20932: return "EUC-JP";
        case 51949: return "EUC-KR";
        case 54936: return "GB18030";
        case 28603: return "ISO-8859-13";
        case 28605: return "ISO-8859-15";
        default: break;
    }
    if (n >= 28591 && n <= 28599) return "ISO-8859-" + integerText(n - 28590);
    return {};
}

// "8859" followed by the part's number ("88592", "ISO88592", "ISO885921987").
std::string iso8859Charset(std::string_view n) {
    if (n.rfind("ISO", 0) == 0) n.remove_prefix(3);
    if (n.rfind("8859", 0) != 0) return {};
    n.remove_prefix(4);
    if (n.size() > 4 && n.substr(n.size() - 4) == "1987") n.remove_suffix(4);
    const int part = smallNumber(n);
    if (part < 1 || part > 16 || part == 12) return {};
    return "ISO-8859-" + integerText(part);
}

struct Converter {
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    explicit Converter(const std::string& charset) : cd(iconv_open("UTF-8", charset.c_str())) {}
    ~Converter() {
        if (ok()) iconv_close(cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t release() { return std::exchange(cd, reinterpret_cast<iconv_t>(-1)); }
};

// What one byte alone converts to.
enum class ByteResult { Character, Unassigned, Lead, Held };
ByteResult convertByte(iconv_t cd, unsigned char byte, std::string& utf8) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in[1] = {static_cast<char>(byte)};
    char out[32];
    char* inp = in;
    char* outp = out;
    std::size_t inLeft = 1, outLeft = sizeof out;
    const std::size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    if (r == static_cast<std::size_t>(-1)) {
        // The reset below may set errno again.
        const int error = errno;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        return error == EINVAL ? ByteResult::Lead : ByteResult::Unassigned;
    }
    const std::size_t before = sizeof out - outLeft;
    // A page that combines letters with the accents after them holds a
    // letter back until it knows what follows.
    iconv(cd, nullptr, nullptr, &outp, &outLeft);
    utf8.assign(out, sizeof out - outLeft);
    return before == utf8.size() ? ByteResult::Character : ByteResult::Held;
}

// Whether the converter can decode the charset and reads the letters,
// digits and blank of a table's text as themselves (so blanks can be
// trimmed and names read), and every other byte below 0x80 alone as text
// of its own: no wide or EBCDIC page passes, nor a page that shifts between
// character sets by escapes (ISO-2022-JP, UTF-7), whose escapes would
// otherwise pass as text.
bool decodable(const std::string& charset) {
    if (charset == "UTF-8") return true;
    Converter c(charset);
    if (!c.ok()) return false;
    std::string utf8;
    for (int b = 0x00; b < 0x80; ++b) {
        const ByteResult r = convertByte(c.cd, static_cast<unsigned char>(b), utf8);
        if (r == ByteResult::Lead || r == ByteResult::Unassigned || utf8.empty() || utf8.size() > 4) return false;
        if ((ascii::isAlnum(static_cast<char>(b)) || b == ' ') && utf8 != std::string(1, static_cast<char>(b)))
            return false;
    }
    return true;
}

std::optional<CodePage> decodableOrNone(const std::string& charset) {
    if (charset.empty() || !decodable(charset)) return std::nullopt;
    return CodePage{charset};
}

bool isAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

std::optional<CodePage> codePageFromName(std::string_view name) {
    const std::string n = normalise(name);  // "UTF-8" -> "UTF8", "ANSI 1250" -> "ANSI1250"
    if (n.empty()) return std::nullopt;
    if (n == "UTF8" || n == "65001" || n == "CP65001") return CodePage::utf8();
    if (n.rfind("LDID", 0) == 0) {
        // No driver number goes past 255.
        const int ldid = smallNumber(std::string_view(n).substr(4));
        if (ldid < 0 || ldid > 255) return std::nullopt;
        return codePageFromLanguageDriver(ldid);
    }
    if (std::string iso = iso8859Charset(n); !iso.empty()) return decodableOrNone(iso);
    // A number, bare or after the word a program puts before it.
    for (std::string_view prefix : {"", "WINDOWS", "WIN", "ANSI", "OEM", "DOS", "IBM", "CP", "MS", "CODEPAGE"}) {
        if (n.rfind(prefix, 0) != 0) continue;
        const int number = smallNumber(std::string_view(n).substr(prefix.size()));
        if (number > 0) return codePageFromNumber(number);
    }
    // Any other name the converter knows ("KOI8-R", "Big5", "Shift_JIS",
    // "latin2"), in capitals; only names of letters, digits and their
    // usual marks, so nothing but a charset is asked for.
    std::string asked;
    for (char c : name) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0') continue;
        if (!ascii::isAlnum(c) && c != '-' && c != '_' && c != '.' && c != ':') return std::nullopt;
        asked += ascii::toUpper(c);
    }
    // Shift_JIS as Windows writes it: with the backslash and tilde of ASCII.
    if (asked == "SHIFT_JIS" || asked == "SJIS" || asked == "SHIFT-JIS" || asked == "MS_KANJI") asked = "CP932";
    return decodableOrNone(asked);
}

int languageDriverCodePage(int ldid) {
    switch (ldid) {
        case 0x01: case 0x09: case 0x0B: case 0x0D: case 0x0F: case 0x11: case 0x15: case 0x18:
        case 0x19: case 0x1B:
            return 437;
        case 0x02: case 0x0A: case 0x0E: case 0x10: case 0x12: case 0x14: case 0x16: case 0x1A:
        case 0x1D: case 0x25: case 0x37:
            return 850;
        case 0x03: case 0x57: case 0x58: case 0x59: return 1252;
        case 0x04: return 10000;
        case 0x08: case 0x17: case 0x66: return 865;
        case 0x13: case 0x7B: return 932;
        case 0x1C: case 0x6C: return 863;
        case 0x1F: case 0x22: case 0x23: case 0x40: case 0x64: case 0x87: return 852;
        case 0x24: return 860;
        case 0x26: case 0x65: return 866;
        case 0x4D: case 0x7A: return 936;
        case 0x4E: case 0x79: return 949;
        case 0x4F: case 0x78: return 950;
        case 0x50: case 0x7C: return 874;
        case 0x67: return 861;
        case 0x6A: case 0x86: return 737;
        case 0x6B: case 0x88: return 857;
        case 0x7D: return 1255;
        case 0x7E: return 1256;
        case 0x96: return 10007;
        case 0x97: return 10029;
        case 0x98: return 10006;
        case 0xC8: return 1250;
        case 0xC9: return 1251;
        case 0xCA: return 1254;
        case 0xCB: return 1253;
        case 0xCC: return 1257;
        default: return 0;
    }
}

std::optional<CodePage> codePageFromLanguageDriver(int ldid) {
    const int number = languageDriverCodePage(ldid);
    if (number == 0) return std::nullopt;
    return codePageFromNumber(number);
}

std::optional<CodePage> codePageFromNumber(int number) { return decodableOrNone(charsetOfNumber(number)); }

std::string codePageName(const CodePage& page) {
    const std::string& c = page.charset;
    // Windows' own pages by the name Windows gives them.
    if (c.size() > 2 && c.rfind("CP", 0) == 0 && ascii::allDigits(std::string_view(c).substr(2))) {
        if (isWindowsPage(smallNumber(std::string_view(c).substr(2)))) return "Windows-" + c.substr(2);
    }
    return c;
}

TextDecoder::TextDecoder(const CodePage& page) {
    if (page.charset == "UTF-8") {
        kind_ = Kind::Utf8;
        return;
    }
    const bool windows1252 = page == CodePage::windows1252();
    Converter c(page.charset);
    std::optional<Converter> fallback;
    if (!c.ok()) fallback.emplace(CodePage::windows1252().charset);
    const iconv_t cd = c.ok() ? c.cd : fallback->cd;
    const bool ownValues = windows1252 || !c.ok();
    kind_ = Kind::SingleByte;
    std::string utf8;
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        ByteResult r = ByteResult::Unassigned;
        if (cd != reinterpret_cast<iconv_t>(-1)) r = convertByte(cd, byte, utf8);
        // Pages that put letters or signs on a few of these bytes (TCVN,
        // VISCII, IBM864) have them decoded byte by byte.
        if (b < 0x80 && (r == ByteResult::Lead || r == ByteResult::Unassigned ||
                         utf8 != std::string(1, static_cast<char>(byte))))
            asciiSame_ = false;
        if (r == ByteResult::Lead || r == ByteResult::Held || (r == ByteResult::Character && utf8.size() > 4)) {
            kind_ = Kind::Converter;
            continue;
        }
        if (r == ByteResult::Unassigned) {
            utf8.clear();
            if (ownValues) appendUtf8(utf8, byte);
            else utf8 = kReplacement;
        }
        std::copy(utf8.begin(), utf8.end(), utf8_[byte].begin());
        length_[byte] = static_cast<std::uint8_t>(utf8.size());
    }
    if (kind_ == Kind::Converter) converter_ = c.release();
}

TextDecoder::~TextDecoder() {
    if (converter_) iconv_close(static_cast<iconv_t>(converter_));
}

std::string TextDecoder::decode(std::string_view bytes) const {
    std::string out;
    out.reserve(bytes.size());
    switch (kind_) {
        case Kind::Utf8:
            decodeUtf8(bytes, out);
            return out;
        case Kind::Converter:
            decodeWithConverter(bytes, out);
            return out;
        case Kind::SingleByte:
            break;
    }
    // Runs of ASCII, the same in every page, are copied whole.
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t run = i;
        if (asciiSame_)
            while (run < bytes.size() && static_cast<unsigned char>(bytes[run]) < 0x80) ++run;
        out.append(bytes.data() + i, run - i);
        if (run == bytes.size()) break;
        const auto b = static_cast<unsigned char>(bytes[run]);
        out.append(utf8_[b].data(), length_[b]);
        i = run + 1;
    }
    return out;
}

void TextDecoder::decodeWithConverter(std::string_view bytes, std::string& out) const {
    if (asciiSame_ && isAscii(bytes)) {
        out.assign(bytes);
        return;
    }
    // A byte of a multi-byte page may follow its lead byte in the ASCII
    // range, and a letter may take the accent after it: the whole value
    // goes through the converter.
    const auto cd = static_cast<iconv_t>(converter_);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::string buffer(bytes.size() * 4 + 16, '\0');
    std::size_t used = 0;
    // A page that combines letters with the accents after them (Windows-1255,
    // Windows-1258) holds a letter back until it sees what follows: once the
    // input is used up, and before a fault, the held letter is flushed out.
    auto flush = [&] {
        for (;;) {
            char* outp = buffer.data() + used;
            std::size_t outLeft = buffer.size() - used;
            const std::size_t r = iconv(cd, nullptr, nullptr, &outp, &outLeft);
            const int error = errno;
            used = buffer.size() - outLeft;
            if (r != static_cast<std::size_t>(-1) || error != E2BIG) return;
            buffer.resize(buffer.size() * 2);
        }
    };
    while (inLeft > 0) {
        char* outp = buffer.data() + used;
        std::size_t outLeft = buffer.size() - used;
        const std::size_t r = iconv(cd, &in, &inLeft, &outp, &outLeft);
        const int error = errno;
        used = buffer.size() - outLeft;
        if (r != static_cast<std::size_t>(-1)) continue;
        if (error == E2BIG) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // A byte that starts no character here (EILSEQ), or a lead byte the
        // value ends before its character does (EINVAL): one U+FFFD after
        // the letter held before it, and on from the next byte.
        flush();
        if (buffer.size() - used < kReplacement.size()) buffer.resize(buffer.size() * 2);
        std::copy(kReplacement.begin(), kReplacement.end(), buffer.begin() + static_cast<std::ptrdiff_t>(used));
        used += kReplacement.size();
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    flush();
    buffer.resize(used);
    out = std::move(buffer);
}

std::string decodeToUtf8(std::string_view bytes, const CodePage& page) {
    // The one page text files fall back on is made once.
    if (page == CodePage::windows1252()) {
        static const TextDecoder windows1252(CodePage::windows1252());
        return windows1252.decode(bytes);
    }
    return TextDecoder(page).decode(bytes);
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
