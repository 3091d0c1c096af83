#pragma once
// The lines of a text file as editors and spreadsheets write them, for the
// tests that read such a file where the program's own writing is read: the
// readers take each as the same lines.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

enum class WrittenAs {
    // A spreadsheet's "CSV UTF-8": a byte order mark, CR LF, and an empty
    // line at the end.
    SpreadsheetCsvUtf8,
    // A CR LF file written again in text mode: CR CR LF.
    WrittenAgainInTextMode,
    // An editor's LF with empty lines and a line of blanks at the end.
    EndingInBlankLines,
    // A Windows editor's "Unicode": UTF-16 little-endian after its byte
    // order mark, CR LF.
    Utf16LittleEndian,
    // Its "Unicode big endian".
    Utf16BigEndian,
};

inline const WrittenAs kEveryWriting[] = {WrittenAs::SpreadsheetCsvUtf8, WrittenAs::WrittenAgainInTextMode,
                                          WrittenAs::EndingInBlankLines, WrittenAs::Utf16LittleEndian,
                                          WrittenAs::Utf16BigEndian};

inline const char* writingName(WrittenAs how) {
    switch (how) {
    case WrittenAs::SpreadsheetCsvUtf8: return "spreadsheet CSV UTF-8";
    case WrittenAs::WrittenAgainInTextMode: return "written again in text mode";
    case WrittenAs::EndingInBlankLines: return "ending in blank lines";
    case WrittenAs::Utf16LittleEndian: return "UTF-16 little-endian";
    case WrittenAs::Utf16BigEndian: return "UTF-16 big-endian";
    }
    return "";
}

// UTF-8 text (of the first plane) in UTF-16 after its byte order mark.
inline std::string utf16Of(const std::string& text, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : 3;
        unsigned unit = len == 1 ? b : len == 2 ? b & 0x1Fu : b & 0x0Fu;
        for (std::size_t k = 1; k < len; ++k) unit = (unit << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
        i += len;
    }
    return out;
}

inline std::string writtenAs(WrittenAs how, const std::vector<std::string>& lines) {
    if (how == WrittenAs::Utf16LittleEndian || how == WrittenAs::Utf16BigEndian) {
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        return utf16Of(text, how == WrittenAs::Utf16BigEndian);
    }
    std::string out = how == WrittenAs::SpreadsheetCsvUtf8 ? "\xEF\xBB\xBF" : "";
    const char* end = how == WrittenAs::SpreadsheetCsvUtf8       ? "\r\n"
                      : how == WrittenAs::WrittenAgainInTextMode ? "\r\r\n"
                                                                 : "\n";
    for (const std::string& line : lines) out += line + end;
    if (how == WrittenAs::SpreadsheetCsvUtf8) out += "\r\n";
    if (how == WrittenAs::EndingInBlankLines) out += "\n\n  \t\n";
    return out;
}

// The lines of a file the program wrote (CR LF) or of a sample file.
inline std::vector<std::string> linesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// How many of `lines` (a window's list) hold `text`: an ID read as its file
// writes it is listed once, and the replacement character U+FFFD never.
inline std::size_t linesHolding(const std::vector<std::string>& lines, const std::string& text) {
    std::size_t n = 0;
    for (const std::string& line : lines) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

// Writes the lines of `from` as `how` writes them at `to`.
inline void rewriteAs(WrittenAs how, const std::string& from, const std::string& to) {
    const std::string bytes = writtenAs(how, linesOf(from));
    std::ofstream(to, std::ios::binary | std::ios::trunc) << bytes;
}
