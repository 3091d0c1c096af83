// What a refusal of a line of comma-separated values says of its cause,
// and how a message shows text that cannot be seen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Format.h"
#include "platform/LineCauses.h"
#include "platform/Utf8Text.h"

TEST(LineCauses, ADecimalCommaExplainsALineOnlyWhereJoiningItsHalvesLeavesNumbers) {
    const struct {
        const char* line;
        std::size_t need, firstValue;
        bool explained;
    } cases[] = {
        {"1,5", 1, 0, true},
        {"-0,2182,1", 2, 0, true},
        {"-0,2182,1.5", 2, 0, false},         // a value with a point: the line writes none with a comma
        {"0,0,0.5", 2, 0, false},
        {"P1.2,12,5,40", 3, 1, true},         // a point in the ID is no value's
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
        {"\"0,5\",", 1, 0,
         " Line 4 holds a value in quotes (\"0,5\"), as a spreadsheet writes text: values are numbers without "
         "quotes, separated by commas, and the decimal sign is a point."},
        // The commas of empty columns explain the count before the quotes.
        {"\"P1\",1,2,", 3, 1, " Line 4 ends in a comma after its last value (as a spreadsheet writes an empty "
                             "column): commas stand only between values."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(lineCause(c.line, 4, c.need, c.firstValue), c.cause);
    }
}

// A spreadsheet writes a number it takes for text in quotes: the quoted
// text is shown to its closing quote, or to the comma that ends its piece,
// and the decimal sign is named only where the quotes hold a comma.
TEST(LineCauses, QuotesAreNamedWithTheTextTheyHold) {
    const std::string numbers = " Line 2 holds a value in quotes (";
    const std::string text = "), as a spreadsheet writes text: values are numbers without quotes, separated by commas";
    const struct {
        const char* line;
        std::string cause;
    } cases[] = {
        {"\"0,5\",", numbers + "\"0,5\"" + text + ", and the decimal sign is a point."},
        {"1.5,\"0.5\",2", numbers + "\"0.5\"" + text + "."},
        {"1.5,\"0.5,2", numbers + "\"0.5" + text + "."},        // no closing quote: to the end of its piece
        {"1.5,2\"", numbers + "\"" + text + "."},                 // a quote at the line's end
        {"\"a\tb\"", numbers + "\"a<U+0009>b\"" + text + "."},  // what cannot be seen, by its code
        {"1.5,2.5", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(quoteCause(c.line, 2), c.cause);
    }
}

// A line 1 of column names above rows of numbers is named: none of its
// values (after an ID where the file has one) is a number, one holds a
// letter, and line 2 holds a number. A long line is shown up to a comma.
TEST(LineCauses, ALineOfNamesAboveTheRowsIsNamed) {
    const auto names = [](const std::string& shown, const char* what) {
        return " Line 1 holds names (" + shown + "), not numbers: the file starts with its first " + what +
               ", without a line of names.";
    };
    std::string wide;
    for (int p = 1; p <= 30; ++p) wide += "period" + integerText(p) + ",";
    const std::string e = "\xC3\xA9";  // two bytes, one character
    const struct {
        std::string first, second;
        std::size_t firstValue;
        const char* what;
        std::string cause;
    } cases[] = {
        {"ID,X,Y", "P1,10,20", 1, "point", names("ID,X,Y", "point")},
        {"period1,period2", "0.5,1.5", 0, "region", names("period1,period2", "region")},
        {"period1,period2,", "0.5,1.5", 0, "point", names("period1,period2,", "point")},  // no value after the comma
        {"ID,X,Y,POP,CASES", "a,0,0,10,1", 1, "point", names("ID,X,Y,POP,CASES", "point")},
        {"X,,Y", "1,2,3", 0, "region", names("X,,Y", "region")},   // an empty name among them
        {"ID,X,Y", "P1,a,20", 1, "point", names("ID,X,Y", "point")},  // one number under it is enough
        {"P\tX,Y", "1,2", 0, "region", names("P<U+0009>X,Y", "region")},
        // Shown up to the last comma within 48 bytes, or cut at 48 bytes
        // before a whole character.
        {wide, "1,2", 0, "region", names("period1,period2,period3,period4,period5,period6,...", "region")},
        {std::string(48, 'x'), "1", 0, "region", names(std::string(48, 'x'), "region")},
        {std::string(49, 'x'), "1", 0, "region", names(std::string(48, 'x') + "...", "region")},
        {e + std::string(45, 'x') + e + "x", "1", 0, "region", names(e + std::string(45, 'x') + "...", "region")},
        // Not a line of names.
        {"ID,X,Y", "P1,a,b", 1, "point", ""},        // no number under it
        {"ID,X,Y", "", 1, "point", ""},              // no line under it
        {"period1,2", "0.5,1.5", 0, "region", ""},   // a number among them
        {"#,-,*", "1,2,3", 0, "region", ""},         // no letter
        {"ID,10,20", "P1,10,20", 1, "point", ""},    // the ID alone is text
        {"1;2;3", "4;5;6", 0, "region", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(namesCause(c.first, c.second, c.firstValue, c.what), c.cause);
    }
}

// The watch over a file's values, line by line: it ends at the first value
// with a point wherever it stands, before or after a pair that tells, and at
// an exponent where no second half stands; an exponent after a whole
// number and a comma (1,2E-05) is what a decimal comma leaves, and the
// watch goes on.
TEST(DecimalCommaWatch, EndsAtAPointOrAnExponentThatNoDecimalCommaLeaves) {
    const struct {
        std::vector<std::vector<const char*>> lines;
        const char* tell;  // the pair named, "" for none
        std::size_t lineNumber;
    } cases[] = {
        {{{"-0", "2182"}, {"0", "1534"}}, "-0,2182", 1},
        {{{"0", "5"}, {"+0", "5"}}, "+0,5", 2},
        {{{"1", "05"}, {"2", "5"}}, "1,05", 1},
        {{{"-0", "2182"}, {"1", "2E-05"}, {"0", "5"}}, "-0,2182", 1},    // a small value in scientific form
        {{{"1", "2e5"}, {"-0", "5"}}, "-0,5", 2},
        {{{"1", "05E-3"}, {"2", "5"}}, "1,05E-3", 1},
        {{{"-0", "5"}, {"2.5", "3"}}, "", 0},                           // a point after the tell, first in its pair
        {{{"-0", "5"}, {"3", "2.5"}}, "", 0},                           // and second
        {{{"2.5", "05"}, {"1", "2"}}, "", 0},                           // a point before it
        {{{"-0", "5"}, {"2E3", "3"}}, "", 0},                           // an exponent where a whole part stands
        {{{"-0", "5"}, {"1.5E-3", "3"}}, "", 0},
        {{{"-0", "5"}, {"3", "2E"}}, "", 0},                             // no exponent's digits
        {{{"-1", "5"}, {"-4", "1"}}, "", 0},                            // a whole number's sign tells nothing
        {{{"1", "3"}, {"-4", "1"}, {"0", "3"}, {"-3", "2"}}, "", 0},
        {{{"1", "0", "-1", "2"}, {"-3", "0", "2", "1"}}, "", 0},
        {{{"0", "0E5"}, {"1", "2"}}, "", 0},
        {{{"-00", "5"}}, "", 0},
    };
    for (const auto& c : cases) {
        std::string file;
        for (const auto& line : c.lines) {
            for (const char* value : line) file += std::string(value) + ",";
            file.back() = '/';
        }
        SCOPED_TRACE(file);
        DecimalCommaWatch watch(c.lines.front().size());
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            for (std::size_t column = 0; column < c.lines[i].size(); ++column)
                watch.see(i + 1, column, c.lines[i][column]);
        const auto tell = watch.tell();
        EXPECT_EQ(tell ? tell->number : "", c.tell);
        EXPECT_EQ(tell ? tell->lineNumber : 0, c.lineNumber);
    }
}

// Over lines of differing counts, a value with a point anywhere says the
// file writes none with a comma; else the first pair of neighbouring
// values that only a decimal comma writes is named, wherever it stands in
// its line: one whole value (0) before it moves every later pair.
TEST(DecimalCommaWatch, TheSignsOfLinesOfDifferingCountsAreFoundWhereverTheyStand) {
    const struct {
        std::vector<std::string> lines;
        bool points;
        const char* tell;
        std::size_t lineNumber;
    } cases[] = {
        {{"period1,", "-0,2182,", "0,"}, false, "-0,2182", 2},
        {{"1,2", "0", "3,05,-1"}, false, "3,05", 3},
        {{"1,2", "0", "3,4,-0"}, false, "", 0},       // -0 without a second half
        {{"1,2", "0", "4,-0,5"}, false, "-0,5", 3},   // after a whole value, 4
        {{"1,2", "0,1,05,1,05,"}, false, "1,05", 2},
        {{"1,2", "0,2,1,3,+0,5"}, false, "+0,5", 2},
        {{"1,2", "0,1,2E-05", "7,1,05"}, false, "1,05", 3},  // an exponent is no tell
        {{"1,2", "0,2,75,2,75,"}, false, "", 0},              // nothing only a comma writes
        {{"1,2", "0,-1,5,1"}, false, "", 0},                  // a signed second half
        {{"-0,5", "0", "1.5"}, true, "", 0},          // a point after the tell
        {{"1,2", "0.5,1", "-0,5"}, true, "", 0},
        {{"period1,", "x,05", "1,2"}, false, "", 0},  // a word is no whole part
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.back());
        const DecimalCommaSigns signs = decimalCommaSigns(c.lines, 1);
        EXPECT_EQ(signs.points, c.points);
        EXPECT_EQ(signs.tell ? signs.tell->number : "", c.tell);
        EXPECT_EQ(signs.tell ? signs.tell->lineNumber : 0, c.lineNumber);
    }
    EXPECT_EQ(DecimalCommaWatch::cause({12, "-0,2182"}),
              " Line 12 holds -0,2182, which is read as two values: the decimal sign is a point, as in -0.2182.");
    EXPECT_EQ(DecimalCommaWatch::refusal({3, "03,04"}),
              "holds 03,04 on line 3, which is read as two values: the decimal sign is a point, as in 03.04. If its "
              "values are whole numbers, write one of them with a point, such as 3.0: the file is then read as "
              "written.");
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
