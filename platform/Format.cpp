#include "platform/Format.h"

#include "platform/Utf8Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "platform/Ascii.h"

namespace {

std::string nonFiniteText(double value) { return std::isnan(value) ? "NaN" : (value > 0 ? "Inf" : "-Inf"); }

// The decimal form of `value` with 15 significant digits, "d.dddddddddddddd",
// and its power of ten. std::to_chars, unlike printf, ignores the global
// locale, which the toolkit sets from the environment: a desktop whose
// decimal sign is a comma must not put one into a file or a list.
struct Scientific {
    char mantissa[16];  // the digit, the point and 14 digits, no sign
    int exp10 = 0;
};

Scientific scientific(double magnitude) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 14);
    Scientific s;
    std::copy(buf, buf + 16, s.mantissa);
    // "e+XX" or "e-XXX" follows the mantissa.
    const char* e = buf + 17;
    int exp10 = 0;
    for (const char* c = e + 1; c < r.ptr; ++c) exp10 = exp10 * 10 + (*c - '0');
    s.exp10 = *e == '-' ? -exp10 : exp10;
    return s;
}

// `text` without the blanks around it.
std::string_view withoutBlanks(std::string_view text) {
    while (!text.empty() && ascii::isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && ascii::isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Drops the trailing zeros of a decimal fraction, and its point when
// nothing is left behind it.
void trimFraction(std::string& digits) {
    while (digits.back() == '0') digits.pop_back();
    if (digits.back() == '.') digits.pop_back();
}

struct MaskShape {
    std::string prefix;       // literal characters before the first placeholder
    int minIntegerDigits = 0; // "0" placeholders before the decimal point
    int fixedDecimals = 0;    // "0" placeholders after it
    int optionalDecimals = 0; // "#" placeholders after it (trailing zeros dropped)
    bool hasPoint = false;
    std::string suffix;       // literal characters after the last placeholder
};

MaskShape parseMask(std::string_view mask) {
    MaskShape s;
    std::size_t i = 0;
    while (i < mask.size() && mask[i] != '0' && mask[i] != '#' && mask[i] != '.') s.prefix += mask[i++];
    for (; i < mask.size() && (mask[i] == '0' || mask[i] == '#' || mask[i] == ','); ++i)
        if (mask[i] == '0') ++s.minIntegerDigits;
    if (i < mask.size() && mask[i] == '.') {
        s.hasPoint = true;
        ++i;
        for (; i < mask.size() && (mask[i] == '0' || mask[i] == '#'); ++i) {
            if (mask[i] == '0') ++s.fixedDecimals;
            else ++s.optionalDecimals;
        }
    }
    s.suffix = std::string(mask.substr(i));
    return s;
}

// Decimal digits of |value| rounded half away from zero to `decimals`,
// working from the 15-significant-digit decimal form, so that a value
// written as 1.005 rounds as the user reads it (1.01), not as its binary
// neighbour 1.00499... would. Returns integer digits and fraction digits.
void roundDecimal(double value, int decimals, std::string& intDigits, std::string& fracDigits) {
    const Scientific sci = scientific(std::fabs(value));
    std::string mant;
    mant += sci.mantissa[0];
    mant.append(sci.mantissa + 2, 14);
    const int exp10 = sci.exp10;
    // digits "mant" represent 0.mant * 10^(exp10 + 1)
    int pointPos = exp10 + 1;  // number of digits before the decimal point
    std::string digits = mant;
    if (pointPos < 0) {
        digits.insert(0, static_cast<std::size_t>(-pointPos), '0');
        pointPos = 0;
    }
    if (static_cast<int>(digits.size()) < pointPos + decimals + 1)
        digits.append(static_cast<std::size_t>(pointPos + decimals + 1 - static_cast<int>(digits.size())), '0');
    const std::size_t keep = static_cast<std::size_t>(pointPos + decimals);
    const bool roundUp = digits[keep] >= '5';
    digits.resize(keep);
    if (roundUp) {
        int k = static_cast<int>(keep) - 1;
        while (k >= 0 && digits[static_cast<std::size_t>(k)] == '9') digits[static_cast<std::size_t>(k--)] = '0';
        if (k >= 0) ++digits[static_cast<std::size_t>(k)];
        else { digits.insert(0, 1, '1'); ++pointPos; }
    }
    intDigits = digits.substr(0, static_cast<std::size_t>(pointPos));
    fracDigits = digits.substr(static_cast<std::size_t>(pointPos));
    const auto nz = intDigits.find_first_not_of('0');
    intDigits = nz == std::string::npos ? std::string() : intDigits.substr(nz);
}

}  // namespace

std::string formatMask(double value, std::string_view mask) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    const MaskShape s = parseMask(mask);
    const int decimals = s.fixedDecimals + s.optionalDecimals;
    std::string intDigits, fracDigits;
    roundDecimal(value, decimals, intDigits, fracDigits);
    while (static_cast<int>(intDigits.size()) < s.minIntegerDigits) intDigits.insert(0, 1, '0');
    // Optional decimals drop their trailing zeros.
    while (static_cast<int>(fracDigits.size()) > s.fixedDecimals && !fracDigits.empty() && fracDigits.back() == '0')
        fracDigits.pop_back();
    std::string text = s.prefix + intDigits;
    if (s.hasPoint && (!fracDigits.empty() || s.fixedDecimals > 0 || s.optionalDecimals == 0)) {
        text += '.';
        text += fracDigits;
    }
    text += s.suffix;
    if (std::signbit(value) && value != 0.0) text.insert(0, 1, '-');
    return text;
}

std::string formatGeneral(double value) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    if (value == 0.0) return "0";
    const Scientific sci = scientific(std::fabs(value));
    const int exp10 = sci.exp10;
    std::string out = std::signbit(value) ? "-" : "";
    if (exp10 < -4 || exp10 >= 15) {
        std::string mant(sci.mantissa, sizeof sci.mantissa);
        trimFraction(mant);
        out += mant;
        out += 'E';
        out += exp10 < 0 ? '-' : '+';
        const int e = std::abs(exp10);
        if (e < 10) out += '0';
        out += integerText(e);
    } else {
        // Fixed with 15 significant digits: at most 14 + 4 decimals and 15
        // integer digits.
        char buf[40];
        const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed,
                                     std::max(0, 14 - exp10));
        std::string fixed(buf, r.ptr);
        if (fixed.find('.') != std::string::npos) trimFraction(fixed);
        out += fixed;
    }
    return out;
}

std::string countText(std::size_t n, std::string_view one, std::string_view many) {
    return integerText(n) + " " + std::string(n == 1 ? one : many);
}

std::string alignRight(std::string_view text, std::size_t width) {
    // Counted in characters, not bytes, so that names in any script line up.
    const std::size_t chars = characterCount(text);
    if (chars >= width) return std::string(text);
    return std::string(width - chars, ' ') + std::string(text);
}

ColumnLine& ColumnLine::cell(std::string_view text, std::size_t width) {
    std::string field = alignRight(text, width);
    const bool touches = !line_.empty() && line_.back() != ' ' && !field.empty() && field.front() != ' ';
    if (touches) line_ += ' ';
    line_ += field;
    return *this;
}

ColumnLine& ColumnLine::text(std::string_view text) {
    line_ += text;
    return *this;
}

std::optional<double> parseNumber(std::string_view typed) {
    const std::string_view text = withoutBlanks(typed);
    if (text.empty()) return std::nullopt;
    const std::size_t e = text.size();
    // The shape is checked here, since std::from_chars would also take
    // "inf", "nan" and hexadecimal digits, and no sign but the minus.
    std::size_t i = 0;
    const bool negative = text[i] == '-';
    if (text[i] == '+' || text[i] == '-') ++i;
    const std::size_t number = i;
    bool digits = false, point = false;
    // One more than the power of ten of the first digit other than 0, before
    // the exponent ("123" 3, "0.00123" -2): it tells a value too large for
    // a double from one too small.
    long long order = 0;
    bool significant = false;
    for (; i < e; ++i) {
        const char c = text[i];
        if (ascii::isDigit(c)) {
            digits = true;
            if (!significant && c != '0') significant = true;
            if (point && !significant) --order;
            if (!point && significant) ++order;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return std::nullopt;
    long long exponent = 0;
    if (i < e && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool minus = false;
        if (i < e && (text[i] == '+' || text[i] == '-')) minus = text[i++] == '-';
        bool expDigits = false;
        for (; i < e && ascii::isDigit(text[i]); ++i) {
            if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
            expDigits = true;
        }
        if (!expDigits) return std::nullopt;
        if (minus) exponent = -exponent;
    }
    if (i != e) return std::nullopt;
    double v = 0.0;
    const auto r = std::from_chars(text.data() + number, text.data() + e, v);
    if (r.ptr != text.data() + e) return std::nullopt;
    if (r.ec == std::errc::result_out_of_range) {
        // A value too small for a double reads as zero, as it always has;
        // one too large is no number the program can compute with.
        if (order - 1 + exponent >= 0) return std::nullopt;
        v = 0.0;
    } else if (r.ec != std::errc() || !std::isfinite(v)) {
        return std::nullopt;
    }
    return negative ? -v : v;
}

std::string decimalCommaHint(std::string_view typed) {
    std::string text(withoutBlanks(typed));
    const auto comma = text.find(',');
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos ||
        text.find('.') != std::string::npos)
        return {};
    text[comma] = '.';
    return parseNumber(text) ? " The decimal sign is a point: " + text + "." : std::string();
}

std::string hexDigits(unsigned value, int digits) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (; value != 0 || static_cast<int>(out.size()) < digits; value >>= 4) out.insert(out.begin(), kDigits[value & 0xF]);
    return out;
}
