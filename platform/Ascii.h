#pragma once
// Character tests and letter case for the ASCII letters, digits and blanks
// alone. The C library's own (isdigit, isspace, tolower, ...) follow the
// global locale, which the toolkit sets from the environment and a dialog
// may set again at any time: under a Turkish locale tolower('I') is not 'i',
// so a file named "REGIONS.SHP" would not be found beside "regions.dbf".
// File names, extensions, code page names and the program's own keywords
// are ASCII, and are compared the same way on every desktop.

#include <algorithm>
#include <string>
#include <string_view>

namespace ascii {

constexpr bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }
constexpr bool isUpper(char c) noexcept { return c >= 'A' && c <= 'Z'; }
constexpr bool isLower(char c) noexcept { return c >= 'a' && c <= 'z'; }
constexpr bool isAlpha(char c) noexcept { return isUpper(c) || isLower(c); }
constexpr bool isAlnum(char c) noexcept { return isDigit(c) || isAlpha(c); }
// The blanks of the "C" locale: space, tab, line feed, vertical tab, form
// feed and carriage return.
constexpr bool isSpace(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

constexpr char toLower(char c) noexcept { return isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char toUpper(char c) noexcept { return isLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether `s` is one or more ASCII digits and nothing else.
constexpr bool allDigits(std::string_view s) noexcept {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return isDigit(c); });
}

inline std::string toLower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return toLower(c); });
    return out;
}

// Whether `a` and `b` are the same text but for the case of ASCII letters;
// any other byte must be the same.
constexpr bool equalIgnoringCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (toLower(a[i]) != toLower(b[i])) return false;
    return true;
}

// Whether `s` ends in `tail`, the case of ASCII letters ignored.
constexpr bool endsWithIgnoringCase(std::string_view s, std::string_view tail) noexcept {
    return s.size() >= tail.size() && equalIgnoringCase(s.substr(s.size() - tail.size()), tail);
}

}  // namespace ascii
