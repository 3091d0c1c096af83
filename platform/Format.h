#pragma once
// Number formatting with the program's masks ("0.0000", "###0.000000",
// " 0.0000", "###0.00") and fixed-width right alignment, plus the
// program's reading of user-typed numbers.
//
// Files, lists, labels and typed boxes all use "." as the decimal sign, on
// every desktop: a file written on one must read the same on another, and
// what a list shows must be what a report says. None of these functions
// looks at the global locale, which the toolkit sets from the environment
// and a dialog may set again at any time.

#include <charconv>
#include <concepts>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

// Formats `value` with a numeric mask:
// - literal characters before the first digit placeholder (leading blanks
//   included) are written as they stand;
// - "0" always writes a digit, "#" only where the number has one;
// - decimals are rounded to the mask's count, halves away from zero, on the
//   value's 15-significant-digit decimal form (1.03125 -> "1.0313");
// - a negative number gets its minus sign in front of the whole text.
std::string formatMask(double value, std::string_view mask);

// The default conversion of a double to text: at most 15 significant digits,
// no trailing zeros, "1E-08" style exponents for very small or large values.
std::string formatGeneral(double value);

// The decimal text of a whole number ("-12", "32767"): a line number, a
// count, a record. It takes no floating-point value, which std::to_string
// would write through printf's "%f" with the global locale's decimal sign
// (and six decimals): such a value goes through formatGeneral or
// formatMask. Nor a bool, which is no number.
template <std::integral T>
    requires(!std::same_as<T, bool>)
std::string integerText(T value) {
    char text[std::numeric_limits<T>::digits10 + 3];  // every digit and a sign
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// `n` and the noun that counts it, singular for 1: "1 value", "3 values".
std::string countText(std::size_t n, std::string_view one, std::string_view many);

// Pads `text` with blanks on the left to `width` characters (UTF-8 counted
// by characters, not bytes); a longer text stays whole.
std::string alignRight(std::string_view text, std::size_t width);

// One line of a table whose values stand right-aligned in fields of fixed
// width. A value that fills its field, or is wider and pushes the rest of
// the line right, would run into the value before it ("-3179.6365000000.00"):
// it then gets one blank before it, so that a reader can still split the
// line. Values that leave room in their fields stand exactly as
// alignRight places them.
class ColumnLine {
public:
    // `text` right-aligned in a field of `width` characters.
    ColumnLine& cell(std::string_view text, std::size_t width);
    // `text` as it stands, joined to what comes before it: the parts of a
    // value written together, such as "(" and ")" around a second value.
    ColumnLine& text(std::string_view text);
    std::string str() const { return line_; }

private:
    std::string line_;
};

// Reads a number typed by the user or held in a text file: optional
// blanks, sign, digits with at most one decimal point, optional exponent.
// Text that would read as infinity or NaN ("inf", "nan", "1e400"), empty
// text and a number written with a decimal comma ("0,5") are not numeric;
// a value too small for a double reads as 0.
std::optional<double> parseNumber(std::string_view text);
inline bool isNumeric(std::string_view text) { return parseNumber(text).has_value(); }

// What the refusal of a typed text adds when the text is a number written
// with a decimal comma, as desktops in much of the world write them:
// " The decimal sign is a point: 0.5." for "0,5". Empty for any other
// text, which the refusal's own words cover.
std::string decimalCommaHint(std::string_view typed);

// `value` in upper-case hexadecimal, at least `digits` of them with zeros
// on the left: "00E9" for 233 in 4.
std::string hexDigits(unsigned value, int digits);
