#include "platform/LineCauses.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/Ascii.h"
#include "platform/Format.h"
#include "platform/TextFile.h"
#include "platform/Utf8Text.h"

namespace {

bool isSigned(std::string_view text) noexcept { return !text.empty() && (text[0] == '-' || text[0] == '+'); }

// A whole number as a decimal comma leaves the part before it: a sign or
// none, then digits, nothing around them.
bool isWholePart(std::string_view text) noexcept { return ascii::allDigits(isSigned(text) ? text.substr(1) : text); }

// What a decimal comma leaves after it: digits, and an exponent where a
// spreadsheet writes a small number in scientific form (1,2E-05).
bool isSecondHalf(std::string_view text) noexcept {
    const std::size_t e = text.find_first_of("eE");
    if (e == std::string_view::npos) return ascii::allDigits(text);
    std::string_view exponent = text.substr(e + 1);
    if (isSigned(exponent)) exponent.remove_prefix(1);
    return ascii::allDigits(text.substr(0, e)) && ascii::allDigits(exponent);
}

// A pair that only a decimal comma writes: a whole part of -0 or +0 (a
// whole number is not written so), or two or more digits after the comma
// that start with 0 (1,05).
bool tells(std::string_view whole, std::string_view half) noexcept {
    return whole == "-0" || whole == "+0" || (half.size() >= 2 && half[0] == '0' && ascii::isDigit(half[1]));
}

std::string decimalCommaWords(const DecimalCommaWatch::Tell& tell) {
    std::string pointed = tell.number;
    pointed[pointed.find(',')] = '.';
    return "which is read as two values: the decimal sign is a point, as in " + pointed + ".";
}

std::string lineText(std::size_t lineNumber) { return " Line " + integerText(lineNumber); }

// The pieces of a line from `firstValue` on, without the empty ones at
// its end, each given to `see` until it returns false.
template <class See>
void eachValue(std::string_view line, std::size_t firstValue, See see) {
    const std::size_t values = commaPieceCount(line) - blankPiecesAtEnd(line);
    CommaPieces pieces(line);
    std::string_view piece;
    for (std::size_t i = 0; i < values && pieces.next(piece); ++i)
        if (i >= firstValue && !see(piece)) return;
}

}  // namespace

std::string separatorCause(std::string_view line, std::size_t lineNumber) {
    const char* separators = nullptr;
    if (line.find(';') != std::string_view::npos) {
        separators = "semicolons";
    } else {
        // Blanks and tabs around a value are allowed; a tab inside one
        // stands between two values.
        CommaPieces pieces(line);
        for (std::string_view piece; !separators && pieces.next(piece);) {
            const auto first = piece.find_first_not_of(" \t"), last = piece.find_last_not_of(" \t");
            if (first != std::string_view::npos && piece.substr(first, last - first + 1).find('\t') != std::string_view::npos)
                separators = "tabs";
        }
    }
    if (!separators) return {};
    return lineText(lineNumber) + " separates its values with " + separators +
           "; values are separated by commas, and the decimal sign is a point.";
}

bool decimalCommaExplains(std::string_view line, std::size_t need, std::size_t firstValue) {
    // Only a few numbers of a line are read as halves: more pieces than
    // that is some other shape of line, and the walk below stays short.
    constexpr std::size_t kMostJoined = 8;
    const std::size_t pieces = commaPieceCount(line) - blankPiecesAtEnd(line);
    if (pieces <= need || pieces - need > kMostJoined || firstValue >= need) return false;
    const std::size_t joined = pieces - need;
    std::vector<std::string_view> values;
    values.reserve(pieces - firstValue);
    bool point = false;
    eachValue(line, firstValue, [&](std::string_view piece) {
        values.push_back(piece);
        // A line that writes a number with a point writes none with a comma.
        point = piece.find('.') != std::string_view::npos;
        return !point;
    });
    if (point) return false;
    // Which counts of joined pairs can make up the values read so far, as
    // bits: after the values before the last two, before the last, and now.
    const auto all = static_cast<std::uint16_t>((1u << (joined + 1)) - 1);
    std::uint16_t beforeLast = 0, last = 1;
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::uint16_t now = 0;
        if (parseNumber(values[i])) now |= last;
        if (i > 0 && isWholePart(values[i - 1]) && ascii::allDigits(values[i]))
            now |= static_cast<std::uint16_t>(beforeLast << 1);
        beforeLast = last;
        last = static_cast<std::uint16_t>(now & all);
    }
    return (last >> joined & 1u) != 0;
}

std::string emptyEndCause(std::string_view line, std::size_t lineNumber) {
    const std::size_t commas = blankPiecesAtEnd(line);
    if (commas == 0) return {};
    return lineText(lineNumber) + " ends in " +
           (commas == 1 ? std::string("a comma after its last value (as a spreadsheet writes an empty column)")
                        : integerText(commas) + " commas after its last value (as a spreadsheet writes empty "
                                                   "columns)") +
           ": commas stand only between values.";
}

namespace {

// A line as a refusal quotes it: whole when it is short, else up to a
// comma (or a whole character) near its start, then "...".
std::string shortLine(std::string_view line) {
    constexpr std::size_t kMost = 48;
    if (line.size() <= kMost) return visibleText(line);
    std::size_t end = line.rfind(',', kMost);
    if (end == std::string_view::npos || end == 0) {
        end = kMost;
        while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
    } else {
        ++end;
    }
    return visibleText(line.substr(0, end)) + "...";
}

}  // namespace

std::string quoteCause(std::string_view line, std::size_t lineNumber) {
    const std::size_t open = line.find('"');
    if (open == std::string_view::npos) return {};
    // The quoted text up to its closing quote, or up to the end of its
    // piece where a comma split it from its close.
    std::size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos) close = std::min(line.find(',', open), line.size()) - 1;
    const std::string_view quoted = line.substr(open, close - open + 1);
    return lineText(lineNumber) + " holds a value in quotes (" + shortLine(quoted) +
           "), as a spreadsheet writes text: values are numbers without quotes, separated by commas" +
           (quoted.find(',') != std::string_view::npos ? ", and the decimal sign is a point." : ".");
}

std::string namesCause(std::string_view first, std::string_view second, std::size_t firstValue,
                       std::string_view what) {
    bool number = false, letter = false;
    eachValue(first, firstValue, [&](std::string_view piece) {
        number = parseNumber(piece).has_value();
        letter = letter || std::any_of(piece.begin(), piece.end(), [](char c) { return ascii::isAlpha(c); });
        return !number;
    });
    if (number || !letter) return {};
    bool numbersUnder = false;
    eachValue(second, firstValue, [&](std::string_view piece) {
        numbersUnder = parseNumber(piece).has_value();
        return !numbersUnder;
    });
    if (!numbersUnder) return {};
    return " Line 1 holds names (" + shortLine(first) + "), not numbers: the file starts with its first " +
           std::string(what) + ", without a line of names.";
}

std::string lineCause(std::string_view line, std::size_t lineNumber, std::size_t need, std::size_t firstValue) {
    if (std::string separators = separatorCause(line, lineNumber); !separators.empty()) return separators;
    if (const std::size_t commas = blankPiecesAtEnd(line); commas > 0 && commaPieceCount(line) - commas == need)
        return emptyEndCause(line, lineNumber);
    if (std::string quotes = quoteCause(line, lineNumber); !quotes.empty()) return quotes;
    if (decimalCommaExplains(line, need, firstValue)) return kDecimalCommaCause;
    return {};
}

std::string firstLineFields(std::string_view line, std::size_t need, std::string_view what) {
    if (isBlankLine(line)) return "Line 1 is empty.";
    return "Line 1 holds " + countText(commaPieceCount(line), "field", "fields") + ", where " + integerText(need) +
           " are needed (" + std::string(what) + ")." + lineCause(line, 1, need, 1);
}

void DecimalCommaWatch::see(std::size_t lineNumber, std::size_t column, std::string_view value) {
    if (!watching_) return;
    if (column % 2 == 0) {
        if (!isWholePart(value)) {
            watching_ = false;
            return;
        }
        whole_ = value;
        return;
    }
    if (!isSecondHalf(value)) {
        watching_ = false;
        return;
    }
    if (!first_ && tells(whole_, value)) first_ = Tell{lineNumber, std::string(whole_) + "," + std::string(value)};
}

std::optional<DecimalCommaWatch::Tell> DecimalCommaWatch::tell() const {
    return watching_ ? first_ : std::nullopt;
}

std::string DecimalCommaWatch::refusal(const Tell& tell) {
    return "holds " + tell.number + " on line " + integerText(tell.lineNumber) + ", " + decimalCommaWords(tell) +
           " If its values are whole numbers, write one of them with a point, such as 3.0: the file is then read as "
           "written.";
}

std::string DecimalCommaWatch::cause(const Tell& tell) {
    return lineText(tell.lineNumber) + " holds " + tell.number + ", " + decimalCommaWords(tell);
}

DecimalCommaSigns decimalCommaSigns(const std::vector<std::string>& lines, std::size_t first) {
    DecimalCommaSigns signs;
    for (std::size_t i = first; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.find('.') != std::string_view::npos) return DecimalCommaSigns{true, std::nullopt};
        if (signs.tell) continue;
        // Every pair of neighbours, not only those from the start of the
        // line: one whole value (0, as a spreadsheet writes it) moves every
        // pair after it by a column. A pair that whole numbers hold by
        // chance names nothing where the file writes a point.
        CommaPieces pieces(line);
        std::string_view before, piece;
        for (bool opening = true; !signs.tell && pieces.next(piece); opening = false, before = piece)
            if (!opening && isWholePart(before) && isSecondHalf(piece) && tells(before, piece))
                signs.tell = DecimalCommaWatch::Tell{i + 1, std::string(before) + "," + std::string(piece)};
    }
    return signs;
}
