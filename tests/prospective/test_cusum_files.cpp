// The cusum file and the period matrix file: the bytes written, the round
// trip, and every refusal of the readers, which leave nothing half read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Error.h"
#include "platform/Format.h"
#include "prospective/CusumFiles.h"
#include "tests/support/TestPaths.h"
#include "tests/prospective/CusumFixture.h"

namespace {

using cusum_test::readBytes;
using cusum_test::writeBytes;



// The matrix of a cusum file (`csm`) or of a period matrix file, read for
// `rowCount` rows.
Matrix readRowFile(bool csm, const std::string& path, std::int32_t rowCount, modCusum::Rows rows) {
    return csm ? CusumFile::Read(path, rowCount, rows).cusum : PeriodMatrixFile::Read(path, rowCount, rows).z;
}

Matrix twoByThree() {
    Matrix m = Matrix::Zero(3, 4);
    m(1, 1) = 0.5;
    m(1, 2) = 1.0;
    m(1, 3) = 0.0;
    m(2, 1) = 2.5;
    m(2, 2) = 1.0 / 3.0;
    m(2, 3) = 1.5e-7;
    return m;
}

}  // namespace

TEST(CusumFileWrite, ThreePeriodsTwoRegionsBytes) {
    const std::string path = scratchDir("csm_bytes") + "/run.csm";
    CusumFile::Write(path, twoByThree(), 2, 3);
    EXPECT_EQ(readBytes(path),
              "period1,period2,period3,\r\n"
              "0.5,1,0,\r\n"
              "2.5,0.333333333333333,1.5E-07,\r\n");
}

TEST(CusumFileRead, RoundTripGivesTheWrittenValues) {
    const std::string path = scratchDir("csm_round") + "/run.csm";
    const Matrix m = twoByThree();
    CusumFile::Write(path, m, 2, 3);
    const CusumFile::Loaded l = CusumFile::Read(path, 2);
    EXPECT_EQ(l.periodCount, 3.0);
    EXPECT_EQ(l.header, "period1,period2,period3,");
    ASSERT_EQ(l.cusum.rows(), 3);
    ASSERT_EQ(l.cusum.cols(), 4);
    for (int r = 0; r <= 2; ++r)
        for (int p = 0; p <= 3; ++p) {
            if (r == 0 || p == 0) EXPECT_EQ(l.cusum(r, p), 0.0);
            else EXPECT_NEAR(l.cusum(r, p), m(r, p), std::abs(m(r, p)) * 1e-14);
        }
}

TEST(CusumFileRead, HeaderLabelsAreOnlyCountedAndLfEndsAreRead) {
    const std::string path = scratchDir("csm_labels") + "/other.csm";
    writeBytes(path, "a,b,c,\n1,2,3,\n4,5,6\n");
    const CusumFile::Loaded l = CusumFile::Read(path, 2);
    EXPECT_EQ(l.periodCount, 3.0);
    EXPECT_EQ(l.cusum(2, 3), 6.0);
}

TEST(CusumFileRead, RefusesWhatItCannotTake) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string why;  // part of the message
    };
    const std::vector<Case> cases = {
        {"empty", "", "is empty"},
        {"only line ends", "\r\n\r\n", "is empty"},
        {"fewer rows", "period1,\r\n1,\r\n", "holds 1 rows of cusums but the study area has 2 regions"},
        {"blank line among the rows", "period1,\r\n1,\r\n\r\n2,\r\n",
         "has an empty line 3: every line under the header must hold the cusums of one region."},
        {"more rows", "period1,\r\n1,\r\n2,\r\n3,\r\n", "holds 3 rows of cusums"},
        {"short line", "period1,period2,\r\n1,2,\r\n3\r\n", "only 1 value on line 3"},
        {"empty value", "period1,period2,\r\n1.5,,\r\n3,4,\r\n", "\"\" on line 2, column 2"},
        {"letters", "period1,\r\nabc,\r\n3,\r\n", "\"abc\" on line 2, column 1"},
        {"comma decimal", "period1,period2,\r\n1,5,\r\n3;5,4,\r\n", "\"3;5\" on line 3, column 1"},
        {"infinity", "period1,\r\ninf,\r\n3,\r\n", "\"inf\" on line 2"},
        // A header that names no period would load as none, and a run
        // continued from it would start every region from 0.
        {"header without a comma", "cusums\r\n1,\r\n2,\r\n",
         "has a header that names no period: the first line must name the periods of the cusums, each followed by "
         "a comma (period1,period2,...)."},
        {"header of semicolons", "period1;\r\n1;\r\n2;\r\n",
         "has a header that names no period: the first line must name the periods of the cusums, each followed by "
         "a comma (period1,period2,...). Line 1 separates its values with semicolons; values are separated by "
         "commas, and the decimal sign is a point."},
        {"header of blanks", "  \r\n1,\r\n2,\r\n",
         "has an empty line 1: the first line must be the header that names the periods of the cusums "
         "(period1,period2,...)."},
        {"empty line above the header, a row less", "\r\nperiod1,\r\n1,\r\n",
         "has an empty line 1: the first line must be the header that names the periods of the cusums "
         "(period1,period2,...)."},
    };
    const std::string dir = scratchDir("csm_refusals");
    for (const Case& c : cases) {
        const std::string path = dir + "/bad.csm";
        writeBytes(path, c.bytes);
        try {
            CusumFile::Read(path, 2);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const AppError& e) {
            EXPECT_NE(e.description().find(c.why), std::string::npos) << c.name << ": " << e.description();
            EXPECT_EQ(e.description().rfind("The file \"" + path + "\" ", 0), 0u) << c.name;
        }
    }
    EXPECT_THROW(CusumFile::Read(dir + "/missing.csm", 2), AppError);
    EXPECT_THROW(CusumFile::Read(dir, 2), AppError);
}

TEST(PeriodMatrixFileRead, PeriodsFromTheFirstLine) {
    const std::string path = scratchDir("pm_read") + "/z.txt";
    writeBytes(path, "1.0000,-2.5000,3\r\n0.25,0,1e-3\r\n");
    const PeriodMatrixFile::Loaded l = PeriodMatrixFile::Read(path, 2);
    EXPECT_EQ(l.columns, 3);
    EXPECT_EQ(l.z(1, 2), -2.5);
    EXPECT_EQ(l.z(2, 3), 1e-3);
    EXPECT_EQ(l.z.cols(), 4);
}

// A first line of more values than a run may have is refused by its count
// alone, before the lines under it are measured or anything is sized.
TEST(PeriodMatrixFileRead, MorePeriodsThanARunMayHaveAreRefusedFirst) {
    const std::string path = scratchDir("pm_most") + "/z.txt";
    writeBytes(path, "1,2,3,4\r\n5\r\n");
    try {
        PeriodMatrixFile::Read(path, 3, modCusum::Rows::Regions, 3);
        ADD_FAILURE() << "accepted";
    } catch (const AppError& e) {
        EXPECT_EQ(e.description(),
                  "The file \"" + path + "\" has 4 values on its first line; a run can have at most 3 periods.");
    }
    writeBytes(path, "1,2,3\r\n4,5,6\r\n");
    EXPECT_EQ(PeriodMatrixFile::Read(path, 2, modCusum::Rows::Regions, 3).columns, 3);
}

TEST(PeriodMatrixFileRead, RefusesWhatItCannotTake) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string why;
    };
    const std::vector<Case> cases = {
        {"empty", "", "is empty"},
        {"line count", "1,2\r\n", "holds 1 lines but the study area has 2 regions"},
        {"blank line among the rows", "1,2\r\n\r\n3,4\r\n", "has an empty line 2: every line must hold the values "
                                                                 "of one region."},
        {"blank first line", "\r\n1,2\r\n3,4\r\n", "has an empty line 1: every line must hold the values of "
                                                         "one region."},
        // Of two lines, the one that shows a cause is named.
        {"short line", "1.5,2\r\n3\r\n", "only 1 value on line 2, 2 are needed."},
        {"a decimal comma on line 1 of two", "1,2\r\n3\r\n",
         "holds 2 values on line 1, where the line after it holds 1: every line must hold as many. The decimal sign "
         "is a point: a number written with a decimal comma, such as 1,5, is read as two values."},
        {"not a number", "1,2\r\n3,x\r\n", "\"x\" on line 2, column 2"},
    };
    const std::string dir = scratchDir("pm_refusals");
    for (const Case& c : cases) {
        const std::string path = dir + "/bad.txt";
        writeBytes(path, c.bytes);
        try {
            PeriodMatrixFile::Read(path, 2);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const AppError& e) {
            EXPECT_NE(e.description().find(c.why), std::string::npos) << c.name << ": " << e.description();
        }
    }
}

// Both readers, for the regions of a study area and for the points of the
// point window: blank lines at the end of a file are only line ends, a
// refusal names what the rows are, and a first line far wider than the
// lines under it is refused by the first line it does not fit, before a
// matrix of its width is sized (160 GB here, more than a machine holds).
TEST(CusumReaders, LinesAreMeasuredBeforeAnythingIsSized) {
    using modCusum::Rows;
    constexpr int kWide = 10'000'000, kRows = 2000;
    std::string wideHeader(kWide, ',');
    std::string wideFirstLine;
    wideFirstLine.reserve(2 * kWide + 1);
    for (int i = 0; i < kWide; ++i) wideFirstLine += "0,";
    wideFirstLine += "0";
    std::string csmRows, matrixRows;
    for (int i = 1; i < kRows; ++i) matrixRows += "0\r\n";
    for (int i = 0; i < kRows; ++i) csmRows += "0,\r\n";

    struct Case {
        const char* name;
        bool csm;  // else a period matrix file
        Rows rows;
        std::string bytes;
        std::int32_t rowCount;
        std::string why;  // part of the refusal; empty: read, its last row holding 2
    };
    const std::vector<Case> cases = {
        {"cusum file ending in blank lines", true, Rows::Regions, "period1,\r\n1,\r\n2,\r\n\r\n  \r\n", 2, ""},
        {"period file ending in blank lines", false, Rows::Points, "1,0\n2,0\n\n\n", 2, ""},
        // A blank line among the rows is named, not counted as a row.
        {"blank line inside", false, Rows::Regions, "1,0\r\n\r\n2,0\r\n", 2,
         "has an empty line 2: every line must hold the values of one region."},
        {"line of blanks inside a cusum file", true, Rows::Regions, "period1,\r\n1,\r\n \t\r\n2,\r\n", 2,
         "has an empty line 3: every line under the header must hold the cusums of one region."},
        {"line of blanks among z-scores of points", false, Rows::Points, "1,0\n  \n2,0\n", 2,
         "has an empty line 2: every line must hold the values of one point."},
        {"line of blanks among saved cusums of points", true, Rows::Points, "period1,\n1,\n \n2,\n", 2,
         "has an empty line 3: every line under the header must hold the cusums of one point."},
        {"saved cusums of fewer points", true, Rows::Points, "period1,\r\n1,\r\n", 2,
         "holds 1 rows of cusums but the point coordinate file holds 2 points."},
        {"z-scores of fewer points", false, Rows::Points, "1,2\r\n", 2,
         "holds 1 lines but the point coordinate file holds 2 points."},
        // As editors and spreadsheets write them: a byte order mark, CR CR
        // LF, a last line of blanks.
        {"period file of a spreadsheet", false, Rows::Regions, "\xEF\xBB\xBF" "0,1\r\n2,0\r\n\r\n", 2, ""},
        {"cusum file of a spreadsheet", true, Rows::Points, "\xEF\xBB\xBF" "period1,\r\n1,\r\n2,\r\n\r\n", 2, ""},
        {"period file written again in text mode", false, Rows::Points, "1,0\r\r\n2,0\r\r\n", 2, ""},
        {"cusum file written again in text mode", true, Rows::Regions, "period1,\r\r\n1,\r\r\n2,\r\r\n", 2, ""},
        {"cusum file ending in a line of blanks", true, Rows::Points, "period1,\n1,\n2,\n \t ", 2, ""},
        // A header that names no period, for the points as for the regions.
        {"saved cusums of points under a header of no period", true, Rows::Points, "periods\r\n1\r\n2\r\n", 2,
         "has a header that names no period"},
        {"saved cusums of points under an empty line", true, Rows::Points, "\r\nperiod1,\r\n2,\r\n", 2,
         "has an empty line 1"},
        {"header far wider than its rows", true, Rows::Regions, wideHeader + "\r\n" + csmRows, kRows,
         "names 10000000 periods in its header on line 1, where the rows under it hold 1 value: every row must "
         "hold a value for each period."},
        {"first line far wider than the next", false, Rows::Points, wideFirstLine + "\r\n" + matrixRows, kRows,
         "holds 10000001 values on line 1, where the lines after it hold 1: every line must hold as many."},
    };
    const std::string dir = scratchDir("cusum_readers");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/in.txt";
        writeBytes(path, c.bytes);
        try {
            const Matrix m = readRowFile(c.csm, path, c.rowCount, c.rows);
            EXPECT_EQ(c.why, "") << "accepted";
            EXPECT_EQ(m.rows(), c.rowCount + 1);
            EXPECT_EQ(m(c.rowCount, 1), 2.0);
        } catch (const AppError& e) {
            EXPECT_NE(c.why, "") << e.description();
            EXPECT_NE(e.description().find(c.why), std::string::npos) << e.description();
        }
    }
}

// A line of more values than its file's shape (the header's periods, the
// first line's values) is refused by its number with both counts, for the
// regions as for the points: nothing of it is dropped or shifted into the
// wrong period. A comma and blanks at the end of a line are no value, as
// the cusum file writes its lines; such a file reads as it always has.
TEST(CusumReaders, ALineOfMoreValuesThanItsFileIsRefusedByItsNumber) {
    using modCusum::Rows;
    auto csv = [](int values, double first) {
        std::string line = formatGeneral(first);
        for (int v = 2; v <= values; ++v) line += ",0.5";
        return line;
    };
    std::string header25;
    for (int p = 1; p <= 25; ++p) header25 += "period" + std::to_string(p) + ",";
    const std::string hint =
        " The decimal sign is a point: a number written with a decimal comma, such as 1,5, is read as two values.";
    struct Case {
        const char* name;
        bool csm;
        Rows rows;
        std::string bytes;
        std::string why;  // the refusal after the file's name; empty: read, row 2 starting with 2
    };
    const std::vector<Case> cases = {
        {"25 periods named over rows of 26", true, Rows::Regions,
         header25 + "\r\n" + csv(26, 1) + ",\r\n" + csv(26, 2) + ",\r\n",
         " names 25 periods in its header on line 1, where the rows under it hold 26 values: every row must hold a "
         "value for each period."},
        {"a header whose last name has no comma after it", true, Rows::Regions,
         "period1,period2\r\n1.5,0.5,\r\n2.5,0.5,\r\n",
         " names 1 period in its header on line 1 (a comma after each name, and its last has none), where the rows "
         "under it hold 2 values: every row must hold a value for each period."},
        {"a cusum row of a decimal comma", true, Rows::Regions, "period1,period2,\r\n1,5,\r\n2,5,5,\r\n",
         " holds 3 values on line 3, where its header names 2 periods: every line must hold as many." + hint},
        {"a period line of a decimal comma", false, Rows::Regions, "1,2,3\r\n2,1,5,3\r\n",
         " holds 4 values on line 2, where its first line holds 3: every line must hold as many." + hint},
        // A file that writes a value with a point writes none with a comma.
        {"a cusum row of halves among points", true, Rows::Regions, "period1,period2,\r\n1.5,0.5,\r\n2,5,0.5,\r\n",
         " holds 3 values on line 3, where its header names 2 periods: every line must hold as many."},
        {"a period line of 27 among lines of 26", false, Rows::Regions,
         csv(26, 1) + "\r\n" + "2,1,5" + csv(25, 0).substr(1) + "\r\n",
         " holds 27 values on line 2, where its first line holds 26: every line must hold as many."},
        {"a z-score line of 500,000 values more", false, Rows::Points,
         csv(2, 1) + "\n" + csv(500002, 2) + "\n",
         " holds 500002 values on line 2, where its first line holds 2: every line must hold as many."},
        {"saved cusums of points, a row of two more", true, Rows::Points, "period1,\n1,\n2,x,y,\n",
         " holds 3 values on line 3, where its header names 1 period: every line must hold as many."},
        // Read as before.
        {"cusum rows with their comma at the end", true, Rows::Regions, header25 + "\r\n" + csv(25, 1) + ",\r\n" +
             csv(25, 2) + ",\r\n", ""},
        {"cusum rows without it", true, Rows::Points, header25 + "\n" + csv(25, 1) + "\n" + csv(25, 2) + "\n", ""},
        {"cusum rows ending in a comma and blanks", true, Rows::Regions, "period1,\r\n1, \r\n2,\t\r\n", ""},
        {"a period line ending in a comma", false, Rows::Regions, "1,0\r\n2,0,\r\n", ""},
        {"a period line of a spreadsheet's empty columns", false, Rows::Points, "1,0\r\n2,0,, ,\r\n", ""},
        {"a cusum row of a spreadsheet's empty columns", true, Rows::Regions, "period1,\r\n1,,\r\n2,\t,\r\n", ""},
    };
    const std::string dir = scratchDir("cusum_shape");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/in.txt";
        writeBytes(path, c.bytes);
        try {
            const Matrix m = readRowFile(c.csm, path, 2, c.rows);
            EXPECT_EQ(c.why, "") << "accepted";
            EXPECT_EQ(m(2, 1), 2.0);
        } catch (const AppError& e) {
            EXPECT_EQ(e.description(), "The file \"" + path + "\"" + c.why);
        }
    }
}

// A file whose values can only be numbers written with a decimal comma is
// refused, naming the first line that shows it, even where every line
// keeps its shape: a spreadsheet's file of one period written "-0,2182"
// would otherwise be read as two periods of -0 and 2182, and a small value
// among them in scientific form (1,2E-05) is a decimal comma's too. A file
// of whole numbers that shows none of the tells reads as it always has, and
// one that does reads once a value of it is written with a point, wherever
// that value stands.
TEST(CusumReaders, NumbersWrittenWithADecimalCommaAreRefusedThoughEveryLineKeepsItsShape) {
    using modCusum::Rows;
    struct Case {
        const char* name;
        bool csm;
        Rows rows;
        std::string bytes;
        std::string why;       // the refusal after the file's name; empty: read
        double first = 0.0;    // read: the value of row 1, column 1
        std::int32_t columns = 0;
    };
    const auto refusal = [](const char* number, int line) {
        std::string pointed = number;
        pointed[pointed.find(',')] = '.';
        return std::string(" holds ") + number + " on line " + std::to_string(line) +
               ", which is read as two values: the decimal sign is a point, as in " + pointed +
               ". If its values are whole numbers, write one of them with a point, such as 3.0: the file is then "
               "read as written.";
    };
    const std::vector<Case> cases = {
        {"one period, a negative first", false, Rows::Regions, "-0,2182\r\n0,1534\r\n", refusal("-0,2182", 1)},
        {"one period, the tell on line 2", false, Rows::Points, "0,5\n-0,25\n", refusal("-0,25", 2)},
        {"digits after the comma that start with 0", false, Rows::Regions, "1,05\r\n2,5\r\n", refusal("1,05", 1)},
        {"a plus sign", false, Rows::Points, "+0,5\r\n1,5\r\n", refusal("+0,5", 1)},
        {"every value of two periods", false, Rows::Regions, "0,5,1,25\r\n2,0,-0,5\r\n", refusal("-0,5", 2)},
        {"the rows of a cusum file", true, Rows::Regions, "period1,period2,\r\n0,5,\r\n1,05,\r\n", refusal("1,05", 3)},
        {"the saved cusums of points", true, Rows::Points, "period1,period2,\n+0,5,\n0,5,\n", refusal("+0,5", 2)},
        {"a small value in scientific form", false, Rows::Regions, "-0,2182\r\n1,2E-05\r\n", refusal("-0,2182", 1)},
        {"a small value before the tell", false, Rows::Points, "1,2e-5\n-0,25\n", refusal("-0,25", 2)},
        {"a value with an exponent after the comma", false, Rows::Points, "-1,2e0\r\n3,04\r\n", refusal("3,04", 2)},
        {"a small cusum", true, Rows::Regions, "period1,period2,\r\n1,05,\r\n0,2E-05,\r\n", refusal("1,05", 2)},
        {"whole numbers with a tell", false, Rows::Regions, "03,04\r\n1,2\r\n", refusal("03,04", 1)},
        // Whole numbers without a tell read as before.
        {"whole numbers", false, Rows::Regions, "1,2\r\n3,4\r\n", "", 1.0, 2},
        {"a sign before a second value", false, Rows::Points, "1,-2\r\n-3,4\r\n", "", 1.0, 2},
        {"no sign, no 0 after a comma", false, Rows::Regions, "0,5\r\n1,25\r\n", "", 0.0, 2},
        {"a whole number's sign", false, Rows::Points, "0,5\n-1,25\n", "", 0.0, 2},
        {"signs of whole numbers in two periods", false, Rows::Regions, "0,5,1,25\r\n2,0,-1,5\r\n", "", 0.0, 4},
        {"zeros", false, Rows::Regions, "0,0\r\n0,0\r\n", "", 0.0, 2},
        {"a value with a point", false, Rows::Regions, "-1,2.5\r\n3,04\r\n", "", -1.0, 2},
        {"an odd count of values", false, Rows::Regions, "1,2,3\r\n-4,5,6\r\n", "", 1.0, 3},
        {"blanks around a value", false, Rows::Regions, "-1, 05\r\n3,4\r\n", "", -1.0, 2},
        {"cusums of whole numbers", true, Rows::Regions, "period1,period2,\r\n0,0,\r\n1,0,\r\n", "", 0.0, 2},
        // A value with a point ends the watch wherever it stands: after the
        // tell, in either place of a pair, and before it.
        {"a point after the tell", false, Rows::Regions, "-0,5\r\n2.5,3\r\n", "", 0.0, 2},
        {"a point second in a pair after the tell", false, Rows::Points, "1,05\n3,2.5\n", "", 1.0, 2},
        {"a point before the tell", false, Rows::Regions, "2.5,05\r\n1,2\r\n", "", 2.5, 2},
        {"a point in a cusum row after the tell", true, Rows::Points, "period1,period2,\n1,05,\n0.5,1,\n", "", 1.0, 2},
        {"whole numbers with a tell and one point", false, Rows::Regions, "03,04\r\n3.0,2\r\n", "", 3.0, 2},
        // So does an exponent where no second half stands.
        {"an exponent where a whole part stands", false, Rows::Regions, "-0,5\r\n2E3,3\r\n", "", 0.0, 2},
        {"an exponent with a point", false, Rows::Points, "-0,5\n1.5E-3,3\n", "", 0.0, 2},
        {"an exponent of a second half with a point", false, Rows::Points, "1,05\n3,1.5E-3\n", "", 1.0, 2},
    };
    const std::string dir = scratchDir("cusum_decimal_comma");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/in.txt";
        writeBytes(path, c.bytes);
        try {
            const Matrix m = readRowFile(c.csm, path, 2, c.rows);
            EXPECT_EQ(c.why, "") << "accepted";
            EXPECT_EQ(m(1, 1), c.first);
            EXPECT_EQ(m.cols(), c.columns + 1);
        } catch (const AppError& e) {
            EXPECT_EQ(e.description(), "The file \"" + path + "\"" + c.why);
        }
    }
}

// Whole numbers whose first values are signed read as they always have,
// with the matrix of the same numbers written with a point, in every reader.
TEST(CusumReaders, WholeNumbersWithSignsReadAsTheSameNumbersWrittenWithAPoint) {
    using modCusum::Rows;
    const struct {
        const char* name;
        bool csm;
        std::int32_t rowCount;
        std::string whole, pointed;
    } cases[] = {
        {"two periods, the second never signed", false, 4, "1,3\r\n-4,1\r\n0,3\r\n-3,2\r\n",
         "1.0,3.0\r\n-4.0,1.0\r\n0.0,3.0\r\n-3.0,2.0\r\n"},
        {"four periods", false, 2, "1,0,-1,2\r\n-2,1,0,3\r\n", "1.0,0.0,-1.0,2.0\r\n-2.0,1.0,0.0,3.0\r\n"},
        {"cusums of two periods", true, 2, "period1,period2,\r\n-1,3,\r\n2,1,\r\n",
         "period1,period2,\r\n-1.0,3.0,\r\n2.0,1.0,\r\n"},
    };
    const std::string dir = scratchDir("cusum_whole_signed");
    for (const auto& c : cases)
        for (const Rows rows : {Rows::Regions, Rows::Points}) {
            SCOPED_TRACE(c.name);
            writeBytes(dir + "/whole.txt", c.whole);
            writeBytes(dir + "/pointed.txt", c.pointed);
            try {
                const Matrix whole = readRowFile(c.csm, dir + "/whole.txt", c.rowCount, rows);
                const Matrix pointed = readRowFile(c.csm, dir + "/pointed.txt", c.rowCount, rows);
                EXPECT_TRUE(whole == pointed);
                EXPECT_EQ(whole(2, 1), pointed(2, 1));
                EXPECT_NE(pointed(2, 1), 0.0);
            } catch (const AppError& e) {
                ADD_FAILURE() << e.description();
            }
        }
}

namespace {

// A refusal's words in a table of the row readers: the whole message, "#"
// for the file's name.
struct RowFileCase {
    const char* name;
    bool csm;
    modCusum::Rows rows;
    std::string bytes;
    std::int32_t rowCount;
    std::string says;
};

void expectRefusals(const std::string& dir, const std::vector<RowFileCase>& cases) {
    for (const RowFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratchDir(dir) + "/in.txt";
        writeBytes(path, c.bytes);
        std::string says = c.says;
        if (const auto hash = says.find('#'); hash != std::string::npos) says.replace(hash, 1, path);
        try {
            readRowFile(c.csm, path, c.rowCount, c.rows);
            ADD_FAILURE() << "accepted";
        } catch (const AppError& e) {
            EXPECT_EQ(e.description(), says);
        }
    }
}

}  // namespace

// A fault of line 1 is named at line 1: where it holds another count than
// the lines after it, which agree, the refusal names line 1, its count and
// theirs, and the cause it shows (a decimal comma, the commas of empty
// columns, other separators); a value that is no number names what the
// line shows of its cause, and shows what cannot be seen by its code.
TEST(CusumReaders, AFaultOfLineOneIsNamedAtLineOne) {
    using modCusum::Rows;
    auto csv = [](int values) {
        std::string line = "0.5";
        for (int v = 2; v <= values; ++v) line += ",0.5";
        return line;
    };
    std::string header26;
    for (int p = 1; p <= 26; ++p) header26 += "period" + std::to_string(p) + ",";
    // A row of 26 cusums written with a decimal comma, `one` the 10th.
    auto commaCusums = [](const std::string& one) {
        std::string line;
        for (int p = 1; p <= 26; ++p) line += (p == 10 ? one : "0,5") + ",";
        return line;
    };
    // Three rows of a 0 and then `pair,` 25 times.
    auto zeroThenPairs = [](const std::string& pair) {
        std::string row = "0,";
        for (int p = 1; p <= 25; ++p) row += pair + ",";
        return row + "\r\n" + row + "\r\n" + row + "\r\n";
    };
    const std::string decimalComma =
        " The decimal sign is a point: a number written with a decimal comma, such as 1,5, is read as two values.";
    const std::string emptyEnd =
        " Line 1 ends in a comma after its last value (as a spreadsheet writes an empty column): commas stand only "
        "between values.";
    const auto separates = [](const char* line, const char* with) {
        return std::string(" Line ") + line + " separates its values with " + with +
               "; values are separated by commas, and the decimal sign is a point.";
    };
    struct Case {
        const char* name;
        bool csm;
        Rows rows;
        std::string bytes;
        std::string says;  // the whole refusal, "#" for the file's name
    };
    const std::vector<Case> cases = {
        {"a value too many on line 1", false, Rows::Regions,
         csv(27) + "\r\n" + csv(26) + "\r\n" + csv(26) + "\r\n",
         "The file \"#\" holds 27 values on line 1, where the lines after it hold 26: every line must hold as many."},
        {"a value too few on line 1", false, Rows::Points, "1\n2.5,3\n4,5\n",
         "The file \"#\" holds 1 value on line 1, where the lines after it hold 2: every line must hold as many."},
        {"a decimal comma on line 1", false, Rows::Regions, "0,5,1\r\n5,1\r\n2,3\r\n",
         "The file \"#\" holds 3 values on line 1, where the lines after it hold 2: every line must hold as many." +
             decimalComma},
        {"halves on line 1 of a file of points", false, Rows::Regions, "0,5,1.5\r\n0.5,1\r\n2.5,3\r\n",
         "The file \"#\" holds 3 values on line 1, where the lines after it hold 2: every line must hold as many."},
        {"a decimal comma on line 1 over whole numbers", false, Rows::Points, "1,2\r\n3\r\n0\r\n",
         "The file \"#\" holds 2 values on line 1, where the lines after it hold 1: every line must hold as many." +
             decimalComma},
        {"line 1 ending in a comma", false, Rows::Regions, "1,2,\r\n3,4\r\n5,6\r\n",
         "The file \"#\" holds 3 values on line 1, where the lines after it hold 2: every line must hold as many." +
             emptyEnd},
        {"every line ending in a comma", false, Rows::Regions, "1,2,\r\n3,4,\r\n5,6,\r\n",
         "The file \"#\" holds \"\" on line 1, column 3, which is not a number." + emptyEnd},
        {"every line of points ending in a comma", false, Rows::Points, "1,2,\n3,4,\n5,6,\n",
         "There is missing value in row 1 and column 3 in the dataset." + emptyEnd},
        {"a spreadsheet's semicolons", false, Rows::Regions, "-0,2182;1,5\r\n0,25;-1,75\r\n1,5;2,25\r\n",
         "The file \"#\" holds \"2182;1\" on line 1, column 2, which is not a number." + separates("1", "semicolons")},
        {"semicolons alone", false, Rows::Points, "1;2;3\n4;5;6\n7;8;9\n",
         "The file \"#\" holds \"1;2;3\" on line 1, column 1, which is not a number." + separates("1", "semicolons")},
        {"semicolons on line 1 alone", false, Rows::Regions, "1;5,2\r\n1.5,2\r\n3,4\r\n",
         "The file \"#\" holds \"1;5\" on line 1, column 1, which is not a number." + separates("1", "semicolons")},
        {"tabs", false, Rows::Regions, "1\t2\r\n3\t4\r\n5\t6\r\n",
         "The file \"#\" holds \"1<U+0009>2\" on line 1, column 1, which is not a number." + separates("1", "tabs")},
        {"a line of semicolons among commas", false, Rows::Regions, "1,2\r\n3;4\r\n5,6\r\n",
         "The file \"#\" has only 1 value on line 2, 2 are needed." + separates("2", "semicolons")},
        {"a byte of no character", true, Rows::Regions, "period1,\r\n0.26\xC2\x81,\r\n1,\r\n0,\r\n",
         "The file \"#\" holds \"0.26<U+0081>\" on line 2, column 1, which is not a number."},
        // The decimal-comma sentence only where a decimal comma explains
        // the line: not where the piece too many is a word, nor in a file
        // that writes a value with a point, on the line or on another.
        {"two zeros on a line of a point", false, Rows::Regions, "0.5,1.5\r\n0,0,1.5\r\n2,0,1\r\n",
         "The file \"#\" holds 2 values on line 1, where the lines after it hold 3: every line must hold as many."},
        {"two zeros in a file of points", false, Rows::Points, "0.5,1.5\n0,0,1\n2,0,1\n",
         "The file \"#\" holds 2 values on line 1, where the lines after it hold 3: every line must hold as many."},
        // Where the line shows no cause, a pair of another line that only
        // a decimal comma writes names the decimal sign: a spreadsheet
        // writes a whole value of one period as one value.
        {"a whole value among decimal commas", false, Rows::Regions, "-0,2182\r\n0,1534\r\n2\r\n",
         "The file \"#\" has only 1 value on line 3, 2 are needed. Line 1 holds -0,2182, which is read as two "
         "values: the decimal sign is a point, as in -0.2182."},
        {"a whole value among decimal commas of points", false, Rows::Points, "0,5\n0\n0,05\n",
         "The file \"#\" has only 1 value on line 2, 2 are needed. Line 3 holds 0,05, which is read as two values: "
         "the decimal sign is a point, as in 0.05."},
        {"a whole value among decimal commas and a point", false, Rows::Regions, "-0,2182\r\n0\r\n1.5,3\r\n",
         "The file \"#\" has only 1 value on line 2, 2 are needed."},
        // Cusums of 26 periods, every value written with a decimal comma:
        // each row holds 52 values, and the header is not to blame.
        {"cusums of 26 periods of decimal commas", true, Rows::Regions,
         header26 + "\r\n" + commaCusums("1,25") + "\r\n" + commaCusums("2,05") + "\r\n" + commaCusums("0,5") + "\r\n",
         "The file \"#\" holds 52 values on line 2, where its header names 26 periods: every line must hold as many. "
         "Line 3 holds 2,05, which is read as two values: the decimal sign is a point, as in 2.05."},
        // A whole cusum of 0 first in each row moves every pair after it
        // by a column; a pair that only a decimal comma writes is named
        // wherever it stands. Pairs that whole numbers write as well
        // (2,75) say nothing: the header and the rows disagree.
        {"cusums of 26 periods of decimal commas after a 0", true, Rows::Regions,
         header26 + "\r\n" + zeroThenPairs("1,05"),
         "The file \"#\" holds 51 values on line 2, where its header names 26 periods: every line must hold as many. "
         "Line 2 holds 1,05, which is read as two values: the decimal sign is a point, as in 1.05."},
        {"cusums of 26 periods of whole-looking pairs after a 0", true, Rows::Regions,
         header26 + "\r\n" + zeroThenPairs("2,75"),
         "The file \"#\" names 26 periods in its header on line 1, where the rows under it hold 51 values: every row "
         "must hold a value for each period."},
        {"a cusum row of 0,0 and a word", true, Rows::Regions,
         "period1,period2,\r\n1,1,\r\n0,0,\xC2\xB0,\r\n1,1,\r\n",
         "The file \"#\" holds 3 values on line 3, where its header names 2 periods: every line must hold as many."},
        {"a period line of an empty piece", false, Rows::Regions, "1,2,3\r\n2,,3,4\r\n1,2,3\r\n",
         "The file \"#\" holds 4 values on line 2, where its first line holds 3: every line must hold as many."},
    };
    std::vector<RowFileCase> ofThreeRows;
    for (const Case& c : cases) ofThreeRows.push_back({c.name, c.csm, c.rows, c.bytes, 3, c.says});
    expectRefusals("cusum_line_one", ofThreeRows);
    const std::string dir = scratchDir("cusum_line_one");
    // Over a single row, the header is named only where it shows a cause
    // of its own: its last name without a comma after it.
    const std::string path = dir + "/one.csm";
    writeBytes(path, "period1,period2\r\n1.5,0.5,\r\n");
    try {
        CusumFile::Read(path, 1);
        ADD_FAILURE() << "accepted";
    } catch (const AppError& e) {
        EXPECT_EQ(e.description(), "The file \"" + path + "\" names 1 period in its header on line 1 (a comma after "
                                   "each name, and its last has none), where the row under it holds 2 values: every "
                                   "row must hold a value for each period.");
    }
    writeBytes(path, "period1,\r\n1.5,0.5,\r\n");
    try {
        CusumFile::Read(path, 1);
        ADD_FAILURE() << "accepted";
    } catch (const AppError& e) {
        EXPECT_EQ(e.description(), "The file \"" + path + "\" holds 2 values on line 2, where its header names 1 "
                                   "period: every line must hold as many.");
    }
}

namespace {

std::string pointed(int values) {
    std::string line = "0.5";
    for (int v = 2; v <= values; ++v) line += ",0.5";
    return line;
}

std::string repeatedLine(const std::string& line, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += line;
    return out;
}

}  // namespace

// Where more than half of all the lines, line 1 counted among them, hold
// one count and line 1 another, line 1 is named, though some other line
// is wrong as well: the line after it, which keeps the file's shape, was
// blamed. At half or less the first line that does not fit is named, and
// a line that shows a cause of its own is named as before.
TEST(CusumReaders, LineOneIsNamedWhereMoreThanHalfOfTheLinesOutvoteIt) {
    using modCusum::Rows;
    const std::string every = ": every line must hold as many.";
    const std::vector<RowFileCase> cases = {
        {"a period file of a value too many on lines 1 and 140", false, Rows::Regions,
         pointed(27) + "\r\n" + repeatedLine(pointed(26) + "\r\n", 138) + pointed(27) + "\r\n", 140,
         "The file \"#\" holds 27 values on line 1, where 138 of the 139 lines after it hold 26" + every},
        {"z-scores, 3 of the 4 lines after line 1", false, Rows::Points, "0.5,1.5,2.5\n" +
             repeatedLine("0.5,1.5\n", 3) + "0.5,1.5,2.5\n", 5,
         "The file \"#\" holds 3 values on line 1, where 3 of the 4 lines after it hold 2" + every},
        {"z-scores, 2 of the 3 lines after line 1: half of all", false, Rows::Points,
         "0.5,1.5,2.5\n0.5,1.5\n0.5,1.5\n0.5,1.5,2.5\n", 4,
         "The file \"#\" has only 2 values on line 2, 3 are needed."},
        {"a period file of a value too few on line 1 and another", false, Rows::Regions,
         "0.5\r\n" + repeatedLine("0.5,1.5\r\n", 4) + "0.5\r\n", 6,
         "The file \"#\" holds 1 value on line 1, where 4 of the 5 lines after it hold 2" + every},
        {"line 1 of a decimal comma, and a later line", false, Rows::Regions,
         "1,5,2\r\n" + repeatedLine("3,4\r\n", 3) + "0\r\n", 5,
         "The file \"#\" holds 3 values on line 1, where 3 of the 4 lines after it hold 2" + every +
             " The decimal sign is a point: a number written with a decimal comma, such as 1,5, is read as two "
             "values."},
        {"a line of a value too many among lines of line 1's count", false, Rows::Points,
         "0.5,1.5\n0.5,1.5\n0.5,1.5\n0.5,1.5,2.5\n0.5,1.5\n", 5,
         "The file \"#\" holds 3 values on line 4, where its first line holds 2" + every},
        {"lines of a decimal comma outvote line 1", false, Rows::Regions,
         "0,1\r\n" + repeatedLine("1,5,2\r\n", 3) + "3,4\r\n", 5,
         "The file \"#\" holds 3 values on line 2, where its first line holds 2" + every +
             " The decimal sign is a point: a number written with a decimal comma, such as 1,5, is read as two "
             "values."},
        {"a cusum header, 3 of the 4 rows", true, Rows::Regions,
         "period1,period2,\r\n" + repeatedLine("0.5,1.5,2.5,\r\n", 3) + "0.5,1.5,\r\n", 4,
         "The file \"#\" names 2 periods in its header on line 1, where 3 of the 4 rows under it hold 3 values: every "
         "row must hold a value for each period."},
        {"a cusum header, 2 of the 3 rows", true, Rows::Regions,
         "period1,period2,\r\n0.5,1.5,2.5,\r\n0.5,1.5,2.5,\r\n0.5,1.5,\r\n", 3,
         "The file \"#\" holds 3 values on line 2, where its header names 2 periods" + every},
        {"a header without its last comma, 3 of the 4 rows", true, Rows::Points,
         "period1,period2\n" + repeatedLine("0.5,1.5,\n", 3) + "0.5,\n", 4,
         "The file \"#\" names 1 period in its header on line 1 (a comma after each name, and its last has none), "
         "where 3 of the 4 rows under it hold 2 values: every row must hold a value for each period."},
    };
    expectRefusals("cusum_outvoted", cases);
}

// A cusum file whose header names more periods than its rows hold, each
// row ending in the comma the file's rows end in, is named at its header:
// the empty piece after a row's last comma was blamed, as a value missing
// in "row 2 and column 27" of the point window or "line 2, column 27".
// The point window keeps its sentence and adds the header's. A single
// row, or all the rows, agreeing against the header name it too. Where
// the rows do not outvote the header, the row is named as before.
TEST(CusumReaders, AHeaderThatNamesMorePeriodsThanItsRowsHoldIsNamed) {
    using modCusum::Rows;
    std::string header27;
    for (int p = 1; p <= 27; ++p) header27 += "period" + integerText(p) + ",";
    const std::string missing = "There is missing value in row 2 and column ";
    const std::string header3 = "period1,period2,period3,\r\n";
    const std::string rows2 = repeatedLine("0.5,1.5,\r\n", 3);
    const std::vector<RowFileCase> cases = {
        {"27 periods over rows of 26", true, Rows::Regions, header27 + "\r\n" + repeatedLine(pointed(26) + ",\r\n", 4),
         4, "The file \"#\" names 27 periods in its header on line 1, where the rows under it hold 26 values: every "
            "row must hold a value for each period."},
        {"27 periods over rows of 26, the point window", true, Rows::Points,
         header27 + "\n" + repeatedLine(pointed(26) + ",\n", 4), 4,
         missing + "27 in the dataset. The header on line 1 names 27 periods, where the rows under it hold 26 "
                   "values: every row must hold a value for each period."},
        {"3 periods over rows of 2", true, Rows::Regions, header3 + rows2, 3,
         "The file \"#\" names 3 periods in its header on line 1, where the rows under it hold 2 values: every row "
         "must hold a value for each period."},
        {"2 periods, 3 of the 4 rows of 1", true, Rows::Points,
         "period1,period2,\n" + repeatedLine("0.5,\n", 3) + "0.5,1.5,\n", 4,
         missing + "2 in the dataset. The header on line 1 names 2 periods, where 3 of the 4 rows under it hold 1 "
                   "value: every row must hold a value for each period."},
        // The row is named, with the count it holds: the empty piece after
        // its comma is no value that is not a number.
        {"2 of the 3 rows", true, Rows::Regions, "period1,period2,\r\n0.5,\r\n0.5,\r\n0.5,1.5,\r\n", 3,
         "The file \"#\" has only 1 value on line 2, 2 are needed."},
        {"a row of an empty value before its comma", true, Rows::Regions,
         "period1,period2,\r\n0.5,1.5,\r\n1.5,,\r\n", 2,
         "The file \"#\" holds \"\" on line 3, column 2, which is not a number."},
        {"a row of a decimal comma above", true, Rows::Regions, "period1,period2,\r\n1,05,\r\n0,\r\n", 2,
         "The file \"#\" has only 1 value on line 3, 2 are needed. Line 2 holds 1,05, which is read as two values: "
         "the decimal sign is a point, as in 1.05."},
        // The commas stand where the missing values would: taking them
        // away would leave the line as short.
        {"a period line ending in a comma for its last value", false, Rows::Regions, "1,2,3\r\n4,5,\r\n6,7,8\r\n",
         3, "The file \"#\" has only 2 values on line 2, 3 are needed."},
        {"a period line ending in two commas", false, Rows::Regions, "1,2,3,4\r\n1,2,3,4\r\n5,6,,\r\n", 3,
         "The file \"#\" has only 2 values on line 3, 4 are needed."},
        {"a period line ending in a comma, a decimal comma on line 1", false, Rows::Regions,
         "-0,5\r\n0,\r\n1,2\r\n", 3,
         "The file \"#\" has only 1 value on line 2, 2 are needed. Line 1 holds -0,5, which is read as two values: "
         "the decimal sign is a point, as in -0.5."},
        {"2 of the 3 rows, the point window", true, Rows::Points, "period1,period2,\n0.5,\n0.5,\n0.5,1.5,\n", 3,
         missing + "2 in the dataset."},
        {"a single row", true, Rows::Regions, "period1,period2,\r\n0.5,\r\n", 1,
         "The file \"#\" names 2 periods in its header on line 1, where the row under it holds 1 value: every row "
         "must hold a value for each period."},
        {"a single row, the point window", true, Rows::Points, "period1,period2,period3,\n0.5,1.5,\n", 1,
         missing + "3 in the dataset. The header on line 1 names 3 periods, where the row under it holds 2 values: "
                   "every row must hold a value for each period."},
        {"two rows", true, Rows::Regions, "period1,period2,period3,\r\n0.5,\r\n0.5,\r\n", 2,
         "The file \"#\" names 3 periods in its header on line 1, where the rows under it hold 1 value: every row "
         "must hold a value for each period."},
        {"a row of an empty value among the others", true, Rows::Points, "period1,period2,\n1.5,,\n0,2.25,\n", 2,
         missing + "2 in the dataset."},
        {"an empty first value in every row", true, Rows::Regions, "period1,period2,\r\n,0.5,\r\n,0.5,\r\n,0.5,\r\n", 3,
         "The file \"#\" holds \"\" on line 2, column 1, which is not a number."},
    };
    expectRefusals("cusum_header_more", cases);
}

// A line of column names atop a period or z-score file is named where the
// refusal counts the lines or names line 1: it holds names, not numbers.
TEST(CusumReaders, ALineOfNamesAtopTheRowsIsNamed) {
    using modCusum::Rows;
    const auto names = [](const std::string& line, const char* what) {
        return " Line 1 holds names (" + line + "), not numbers: the file starts with its first " + what +
               ", without a line of names.";
    };
    std::string header30, row30;
    for (int p = 1; p <= 30; ++p) header30 += (p > 1 ? ",period" : "period") + integerText(p);
    const std::vector<RowFileCase> cases = {
        {"a period file", false, Rows::Regions, "period1,period2\r\n" + repeatedLine("0.5,1.5\r\n", 3), 3,
         "The file \"#\" holds 4 lines but the study area has 3 regions." + names("period1,period2", "region")},
        {"a z-score file", false, Rows::Points, "period1,period2\n" + repeatedLine("0.5,1.5\n", 3), 3,
         "The file \"#\" holds 4 lines but the point coordinate file holds 3 points." +
             names("period1,period2", "point")},
        {"in place of the first row", false, Rows::Regions, "period1,period2\r\n" + repeatedLine("0.5,1.5\r\n", 3), 4,
         "The file \"#\" holds \"period1\" on line 1, column 1, which is not a number." +
             names("period1,period2", "region")},
        {"ending in a comma, over z-scores", false, Rows::Points, "period1,period2,\n" + repeatedLine("0.5,1.5\n", 3),
         3,
         "There is missing value in row 1 and column 3 in the dataset. Line 1 ends in a comma after its last value "
         "(as a spreadsheet writes an empty column): commas stand only between values." +
             names("period1,period2,", "point")},
        {"ending in a comma, over a period file of as many lines", false, Rows::Regions,
         "period1,period2,\r\n" + repeatedLine("0.5,1.5\r\n", 3), 4,
         "The file \"#\" holds 3 values on line 1, where the lines after it hold 2: every line must hold as many. "
         "Line 1 ends in a comma after its last value (as a spreadsheet writes an empty column): commas stand only "
         "between values." + names("period1,period2,", "region")},
        {"30 names", false, Rows::Regions, header30 + "\r\n" + repeatedLine(pointed(30) + "\r\n", 2), 2,
         "The file \"#\" holds 3 lines but the study area has 2 regions." +
             names("period1,period2,period3,period4,period5,period6,...", "region")},
        // A line 1 of a number is not one of names.
        {"a word and a number", false, Rows::Regions, "x1,1\r\n" + repeatedLine("0.5,1.5\r\n", 3), 3,
         "The file \"#\" holds 4 lines but the study area has 3 regions."},
    };
    expectRefusals("cusum_names", cases);
}

// A semicolon or a tab in a row of the point window's files is named as
// the polygon window names it, after the window's own sentence; a value a
// spreadsheet quoted is named with its quotes, on its own line: a right
// header above quoted rows of a decimal comma was blamed.
TEST(CusumReaders, SeparatorsAndQuotesInARowAreNamed) {
    using modCusum::Rows;
    const std::string separates = "; values are separated by commas, and the decimal sign is a point.";
    const std::string quoted =
        " Line 2 holds a value in quotes (\"0,5\"), as a spreadsheet writes text: values are numbers without quotes, "
        "separated by commas, and the decimal sign is a point.";
    const std::string semicolonRow = "period1,period2,period3,\n0.5,1.5,2.5,\n0.5,1.5;2.5,\n0.5,1.5,2.5,\n";
    const std::vector<RowFileCase> cases = {
        {"a semicolon in a saved cusum row of points", true, Rows::Points, semicolonRow, 3,
         "There is missing value in row 3 and column 3 in the dataset. Line 3 separates its values with semicolons" +
             separates},
        {"the same row of regions", true, Rows::Regions, semicolonRow, 3,
         "The file \"#\" holds \"1.5;2.5\" on line 3, column 2, which is not a number. Line 3 separates its values "
         "with semicolons" + separates},
        {"a tab in a z-score line", false, Rows::Points, "0.5,1.5,2.5\n0.5,1.5\t2.5,\n0.5,1.5,2.5\n", 3,
         "There is missing value in row 2 and column 3 in the dataset. Line 2 separates its values with tabs" +
             separates},
        {"quoted rows of a decimal comma", true, Rows::Regions, "period1,\r\n\"0,5\",\r\n\"1,5\",\r\n\"2,5\",\r\n", 3,
         "The file \"#\" holds 2 values on line 2, where its header names 1 period: every line must hold as many." +
             quoted},
        {"quoted rows of a decimal comma, the point window", true, Rows::Points,
         "period1,\n\"0,5\",\n\"1,5\",\n\"2,5\",\n", 3,
         "The file \"#\" holds 2 values on line 2, where its header names 1 period: every line must hold as many." +
             quoted},
        {"quoted rows of a point", true, Rows::Regions, "period1,\r\n\"0.5\",\r\n\"1.5\",\r\n", 2,
         "The file \"#\" holds \"\"0.5\"\" on line 2, column 1, which is not a number. Line 2 holds a value in "
         "quotes (\"0.5\"), as a spreadsheet writes text: values are numbers without quotes, separated by commas."},
    };
    expectRefusals("cusum_separators", cases);
}
