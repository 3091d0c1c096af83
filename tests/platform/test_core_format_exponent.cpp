// Where the default text form of a number turns to an exponent: at 15
// significant digits a value from 1E+15 up has more integer digits than it
// can show, so it is written with an exponent ("1.23456789012346E+15"),
// never as sixteen digits of which the last is made up; below 1E+15 and
// down to 1E-04 it is written out.
#include <gtest/gtest.h>

#include "platform/Format.h"

TEST(FormatGeneralExponent, FromOneE15UpTheValueTakesAnExponent) {
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {999999999999999.0, "999999999999999"},
        {-999999999999999.0, "-999999999999999"},
        {123456789012345.6, "123456789012346"},
        {1e15, "1E+15"},
        {-1e15, "-1E+15"},
        {1234567890123456.0, "1.23456789012346E+15"},
        {-1234567890123456.0, "-1.23456789012346E+15"},
        {5e15, "5E+15"},
        {9999999999999998.0, "1E+16"},
        {1e16, "1E+16"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(formatGeneral(c.value), c.expected);
    }
}
