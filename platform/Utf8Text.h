#pragma once
// Lengths of UTF-8 text in characters rather than bytes, so that names in
// any script count and line up as they read.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

// The number of characters of UTF-8 text (bytes that do not continue a
// character).
inline std::size_t characterCount(std::string_view utf8) {
    return static_cast<std::size_t>(std::count_if(
        utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}


// `utf8` as a message quotes text read from a file: every character that
// cannot be seen is written by its code, "<U+0081>", so that what the
// quotes hold reads as what the file holds. Those are the control
// characters (a tab among them, and the five bytes Windows-1252 leaves
// without a character, read as controls), the characters that take no
// room (a zero-width space, a byte order mark, a soft hyphen, direction
// marks) and every space but the plain one (a no-break space, "<U+00A0>").
// A byte that is no part of a UTF-8 character is written "<0x9F>".
std::string visibleText(std::string_view utf8);
