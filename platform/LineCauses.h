#pragma once
// Why a line of a comma-separated file of values holds another count of
// values than it should, in words the user can act on. The readers count a
// line's values by its commas, and a file saved on a desktop that writes
// numbers with a decimal comma, or by a spreadsheet, breaks that count in a
// few ways the line itself shows: a number written "1,5" is read as two
// values, a spreadsheet's "CSV" of such a desktop separates its values with
// semicolons (its "Unicode text" with tabs), and its empty columns end a
// line in commas. Each cause is a sentence with its leading blank, to be
// added to the refusal that counts the values; "" where the line shows none.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// " Line N separates its values with semicolons; values are separated by
// commas, and the decimal sign is a point." (or "with tabs"), when the line
// holds a semicolon, or a tab between the characters of one of its pieces.
std::string separatorCause(std::string_view line, std::size_t lineNumber);

// Whether numbers written with a decimal comma explain a line of `held`
// pieces where `need` were expected: the pieces from `firstValue` on (the
// ones before it, an ID, are text), without the empty pieces at the line's
// end, come to `need` values when one or a few neighbouring pairs of a whole
// number and digits alone (1 and 5 of 1,5) are each joined into one, and
// every other value is a number. An empty piece or a word among the values
// is not explained by a decimal comma, nor is a line that writes one of its
// values with a point.
bool decimalCommaExplains(std::string_view line, std::size_t need, std::size_t firstValue = 0);

// What the refusal of a line of `need` pieces (an ID among them when
// `firstValue` is 1) says of its cause: the separators it holds, else the
// commas after its last value when without them it holds `need` pieces,
// else the quotes it holds (quoteCause), else a decimal comma when one
// explains it (decimalCommaExplains).
std::string lineCause(std::string_view line, std::size_t lineNumber, std::size_t need, std::size_t firstValue = 0);

// The sentence a file whose first line must hold `need` fields (an ID
// first) adds to its refusal of that line: "Line 1 is empty." or "Line 1
// holds 4 fields, where 5 are needed (" + `what` + ")." with the cause it
// shows (lineCause).
std::string firstLineFields(std::string_view line, std::size_t need, std::string_view what);

// " Line N holds a value in quotes ("0,5"), as a spreadsheet writes text:
// values are numbers without quotes, separated by commas, and the decimal
// sign is a point." when the line holds a double quote; the words of the
// decimal sign only where the quotes hold a comma. A spreadsheet quotes a
// number it takes for text, and the comma inside splits it in two.
std::string quoteCause(std::string_view line, std::size_t lineNumber);

// " Line 1 holds names (ID,X,Y), not numbers: the file starts with its
// first point, without a line of names." (`what`: "point") when line 1
// (`first`) is a line of column names above the rows: none of its pieces
// from `firstValue` on is a number and one at least holds a letter, while
// line 2 (`second`, empty where there is none) holds a number among its
// own; else "". A long line is quoted up to a comma, then "...".
std::string namesCause(std::string_view first, std::string_view second, std::size_t firstValue,
                       std::string_view what);

// The sentence of lineCause for the commas at the end of line `lineNumber`,
// when there are any: " Line N ends in a comma after its last value (as a
// spreadsheet writes an empty column): commas stand only between values."
std::string emptyEndCause(std::string_view line, std::size_t lineNumber);

// The sentence of lineCause for a decimal comma.
inline constexpr const char* kDecimalCommaCause =
    " The decimal sign is a point: a number written with a decimal comma, such as 1,5, is read as two values.";

// Watches the values of a file of comma-separated numbers, in the order
// they are read, for numbers written with a decimal comma. Such a file can
// keep the shape of every line (a file of one period whose every value is
// "-0,2182" holds two values a line), so only its values tell: every line
// pairs as a whole number and what a decimal comma leaves after it (digits,
// or digits with an exponent: 1,2E-05), no value holds a point and no other
// value an exponent, and some pair is one that only a decimal comma writes:
// a whole part of -0 or +0 (-0,2182), or a part after the comma of two or
// more digits that starts with 0 (1,05). A file of whole numbers without
// these reads as it always has, and one with them reads once a value of it
// is written with a point.
class DecimalCommaWatch {
public:
    // `values`: how many values each line holds; an odd count cannot pair.
    explicit DecimalCommaWatch(std::size_t values) noexcept : watching_(values % 2 == 0) {}

    // Whether the values seen so far may still be halves of numbers; the
    // first point, or exponent where no second half stands, ends the watch,
    // so a file that writes its numbers with a point costs one test a value.
    bool watching() const noexcept { return watching_; }

    // Value `column` (from 0) of line `lineNumber` (from 1), read as a number.
    void see(std::size_t lineNumber, std::size_t column, std::string_view value);

    struct Tell {
        std::size_t lineNumber = 0;
        std::string number;  // as written, "-0,2182"
    };
    // The first pair that tells, once the whole file was seen and it still
    // pairs throughout; else none.
    std::optional<Tell> tell() const;

    // The refusal's words after the file's name: "holds -0,2182 on line 1,
    // which is read as two values: the decimal sign is a point, as in
    // -0.2182. If its values are whole numbers, write one of them with a
    // point, such as 3.0: the file is then read as written."
    static std::string refusal(const Tell& tell);

    // The same as a cause of a refusal of a line's count: " Line 1 holds
    // -0,2182, which is read as two values: the decimal sign is a point, as
    // in -0.2182."
    static std::string cause(const Tell& tell);

private:
    bool watching_;
    std::string_view whole_;
    std::optional<Tell> first_;
};

// What the lines from `first` on show of a decimal comma, where their counts
// of values differ and no watch could pair them: whether a value is written
// with a point (then the file writes none with a comma), and else the first
// pair of neighbouring values, wherever it stands in its line, that only a
// decimal comma writes.
struct DecimalCommaSigns {
    bool points = false;
    std::optional<DecimalCommaWatch::Tell> tell;
};
DecimalCommaSigns decimalCommaSigns(const std::vector<std::string>& lines, std::size_t first);
