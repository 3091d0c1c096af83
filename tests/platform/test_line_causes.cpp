// What a refusal of a line of comma-separated values says of its cause,
// and how a message shows text that cannot be seen.
#include <gtest/gtest.h>

#include "platform/LineCauses.h"
#include "platform/Utf8Text.h"

TEST(LineCauses, ADecimalCommaExplainsALineOnlyWhereJoiningItsHalvesLeavesNumbers) {
    const struct {
        const char* line;
        std::size_t need, firstValue;
        bool explained;
    } cases[] = {
        {"1,5", 1, 0, true},
        {"-0,2182,1.5", 2, 0, true},
        {"P1,12,5,40,25", 3, 1, true},        // both coordinates
        {"a,12,5,40,25,100,3", 5, 1, true},   // a point case line
        {"0,1,5", 2, 0, true},                // 0 and 1.5, or 0.1 and 5
        {"1,2,3", 1, 0, false},               // two joins leave no numbers
        {"1.5,5", 1, 0, false},               // a point before the comma
        {"1,-5", 1, 0, false},                // a sign after it
        {"1,5e3", 1, 0, false},
        {"P4,2,,3,4,5", 5, 1, false},         // an empty piece is no number
        {"0,0,\xC2\xB0", 2, 0, false},        // a word is no number
        {"P1,12,5", 3, 1, false},             // as many as needed
        {"12,5,x", 2, 1, false},              // the ID is never half a number
        {"1,5,,", 1, 0, true},                // commas at the end are no values
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18", 9, 0, false},  // too many halves to be numbers
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(decimalCommaExplains(c.line, c.need, c.firstValue), c.explained);
    }
}

TEST(LineCauses, EachCauseIsNamedWhereTheLineShowsIt) {
    const std::string separators = "; values are separated by commas, and the decimal sign is a point.";
    const struct {
        const char* line;
        std::size_t need, firstValue;
        std::string cause;
    } cases[] = {
        {"1;5,2;5", 2, 0, " Line 4 separates its values with semicolons" + separators},
        {"1\t5", 2, 0, " Line 4 separates its values with tabs" + separators},
        {"P1,\t1 ,2\t", 3, 1, ""},  // blanks and tabs around values
        {"1,2,", 2, 0,
         " Line 4 ends in a comma after its last value (as a spreadsheet writes an empty column): commas stand only "
         "between values."},
        {"1,2,,\t", 2, 0,
         " Line 4 ends in 2 commas after its last value (as a spreadsheet writes empty columns): commas stand only "
         "between values."},
        {"1,2,", 3, 0, ""},  // without its comma it holds too few
        {"1,5,2", 2, 0, kDecimalCommaCause},
        {"1,x,2", 2, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(lineCause(c.line, 4, c.need, c.firstValue), c.cause);
    }
}

TEST(VisibleText, WhatCannotBeSeenIsWrittenByItsCode) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"-0.261724", "-0.261724"},
        {"-0.2617\xC2\x81" "24", "-0.2617<U+0081>24"},  // Windows-1252's 0x81, read as a control
        {"a\tb\rc", "a<U+0009>b<U+000D>c"},
        {"\xEF\xBB\xBF" "1", "<U+FEFF>1"},                  // a byte order mark inside a line
        {"1\xE2\x80\x8B" "5", "1<U+200B>5"},                // a zero-width space
        {"P\xC3\xA9", "P\xC3\xA9"},                         // a letter stays
        {"\xC2\xB0", "\xC2\xB0"},
        {"1\x9F", "1<0x9F>"},                               // no part of a character
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"\xF3\xA0\x80\x81", "<U+E0001>"},                  // a tag character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(visibleText(c.text), c.shown);
    }
}
