#pragma once
// Decoding of the code pages that dBASE tables are written in into UTF-8,
// the program's own text encoding. Every code page is decoded by the C
// library's converter (iconv), named by the charset name it knows; UTF-8 is
// checked by our own validator, and runs of ASCII are copied whole.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A code page, named by the charset name of the C library's converter
// ("CP1250", "IBM852", "ISO-8859-2", "UTF-8").
struct CodePage {
    std::string charset;
    friend bool operator==(const CodePage&, const CodePage&) = default;

    static CodePage windows1252() { return {"CP1252"}; }
    static CodePage utf8() { return {"UTF-8"}; }
};

// The code page a .cpg file names ("1250", "ANSI 1250", "CP1250",
// "windows-1250", "ISO-8859-2", "88592", "OEM 852", "UTF-8", "65001",
// "LDID/200", ...), read without regard to case, blanks and line ends;
// none when it names no code page the converter can decode.
std::optional<CodePage> codePageFromName(std::string_view name);
// The number of the code page a dBASE language-driver byte (byte 29 of the
// header) stands for (0xC8 -> 1250), 0 for 0 and for drivers we do not know.
int languageDriverCodePage(int ldid);
// The code page of a language-driver byte; none for 0, for drivers we do not
// know and for code pages the converter cannot decode.
std::optional<CodePage> codePageFromLanguageDriver(int ldid);
// The code page of a Windows code page number (1250 -> CP1250, 852 ->
// IBM852, 28592 -> ISO-8859-2, 65001 -> UTF-8); none when the converter
// cannot decode it.
std::optional<CodePage> codePageFromNumber(int number);

// The name of the code page, for messages and tests: "Windows-1250",
// "IBM852", "ISO-8859-2", "UTF-8".
std::string codePageName(const CodePage& page);

// Decodes text of one code page, many values in turn: the converter is
// opened once. A byte the code page leaves unassigned is not lost: in
// Windows-1252 it keeps its own value (0x81 -> U+0081), as Windows maps it;
// in every other code page it, like a byte sequence that is no character
// there, becomes U+FFFD, as a broken UTF-8 sequence does. A code page the
// converter cannot open is read as Windows-1252. Not for two threads at once.
class TextDecoder {
public:
    explicit TextDecoder(const CodePage& page);
    ~TextDecoder();
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    // The text in UTF-8.
    std::string decode(std::string_view bytes) const;

private:
    enum class Kind { Utf8, SingleByte, Converter };
    void decodeWithConverter(std::string_view bytes, std::string& out) const;

    Kind kind_ = Kind::SingleByte;
    // Single-byte pages: each byte's UTF-8 (up to 4 bytes) and its length,
    // taken from the converter when the decoder is made.
    std::array<std::array<char, 4>, 256> utf8_{};
    std::array<std::uint8_t, 256> length_{};
    // Whether ASCII bytes stand for themselves (runs of them copied whole).
    bool asciiSame_ = true;
    void* converter_ = nullptr;  // iconv_t, for multi-byte and composing pages
};

// The text in UTF-8 (a decoder made for the one call). Invalid UTF-8
// sequences become U+FFFD.
std::string decodeToUtf8(std::string_view bytes, const CodePage& page);

// Where a text stops being plain: the offset of its first NUL byte and of
// the first byte that is no part of a well-formed UTF-8 sequence (an
// overlong form, a surrogate or a value past U+10FFFF is none), each npos
// when there is none. Runs of ASCII are passed over eight bytes at a time.
struct TextScan {
    std::size_t nul = std::string_view::npos;
    std::size_t notUtf8 = std::string_view::npos;
};
TextScan scanText(std::string_view bytes) noexcept;

// UTF-16 text (without its byte order mark) in UTF-8. A text that cannot be
// decoded whole stops at its fault: `faultAt` is where in `text` the fault
// comes, `unit` the code unit at fault (an unpaired surrogate; 0 for a last
// byte that is half a unit).
struct Utf16Decoded {
    enum class Fault { None, OddLength, UnpairedSurrogate };
    std::string text;
    Fault fault = Fault::None;
    std::size_t faultAt = 0;
    char16_t unit = 0;
};
Utf16Decoded decodeUtf16(std::string_view bytes, bool bigEndian);
