#pragma once
// Decoding of the single-byte code pages that dBASE tables are written in
// (and of UTF-8) into UTF-8, the program's own text encoding. Only the code
// pages met in attribute tables of this program's users are known; any other
// is read as Windows-1252.

#include <string>
#include <string_view>

enum class CodePage { Windows1252, Windows1251, Latin1, Oem437, Oem850, Utf8 };

// The code page a .cpg file names ("UTF-8", "1252", "ANSI 1252",
// "ISO-8859-1", "CP850", "65001", ...); Windows-1252 when it names none we know.
CodePage codePageFromName(std::string_view name);
// The code page of a dBASE language-driver byte (byte 29 of the header);
// Windows-1252 for 0 and for drivers we do not know.
CodePage codePageFromLanguageDriver(int ldid);

// The text in UTF-8. Invalid UTF-8 sequences become U+FFFD.
std::string decodeToUtf8(std::string_view bytes, CodePage page);
// The name of the code page, for messages and tests.
const char* codePageName(CodePage page);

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
