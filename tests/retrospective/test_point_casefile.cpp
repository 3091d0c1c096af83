// The point case file: the counts it derives in each format, and every
// refusal, each naming its line and leaving the earlier points as they were.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/Error.h"
#include "retrospective/PointCaseFile.h"
#include "tests/support/AllocationLimit.h"
#include "tests/support/CaseNames.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WrittenAs.h"

namespace {

using PointCaseFile::Format;

// The population format splits the case total over the points in proportion to their populations,
// and each point's share of the expected cases is its population over the population total.
TEST(PointCaseFile, PopulationAndCasesGiveExpectedCountsAndShares) {
    // Lines are given to parse already split, so no file or line ends are involved; the fields are
    // ID, X, Y, population and cases in that order.
    const auto d = PointCaseFile::parse({"A,0,0,100,2", " A,1,2,300,6"}, Format::PopulationCase);
    EXPECT_EQ(d.pointCount, 2.0);
    // The tables are indexed from 1, one slot per point after slot 0, so two points give a size of
    // 3.
    ASSERT_EQ(d.centroidTable.size(), 3u);
    EXPECT_EQ(d.centroidTable[1].ID, "A");
    EXPECT_EQ(d.centroidTable[2].ID, " A");  // blanks are part of the label
    // X and Y of the second point come from its second and third fields, unchanged.
    EXPECT_EQ(d.centroidTable[2].X, 1.0);
    EXPECT_EQ(d.centroidTable[2].Y, 2.0);
    // The case total is the sum of the fifth fields, 2 + 6 = 8.
    EXPECT_EQ(d.totalCases, 8.0);
    EXPECT_EQ(d.population[1], 100.0);
    EXPECT_EQ(d.observed[2], 6.0);
    // Worked: the populations add up to 400, so expected[1] = 8 * 100 / 400 = 2 and expected[2] =
    // 8 * 300 / 400 = 6.
    EXPECT_DOUBLE_EQ(d.expected[1], 2.0);
    EXPECT_DOUBLE_EQ(d.expected[2], 6.0);
    // The shares are population over population total: 100 / 400 = 0.25 and 300 / 400 = 0.75, and
    // they add up to 1.
    EXPECT_DOUBLE_EQ(d.expectedShare[1], 0.25);
    EXPECT_DOUBLE_EQ(d.expectedShare[2], 0.75);
}

// In the observed-expected format the fourth field is the observed count and the fifth the
// expected count, and no population is read.
TEST(PointCaseFile, ObservedAndExpectedAreTakenAsRead) {
    // The blanks around 6 are dropped when the field is read as a number, whereas an ID keeps its
    // blanks.
    const auto d = PointCaseFile::parse({"a,0,0,2,3", "b,1,1, 6 ,5"}, Format::ObsExp);
    // The total is the sum of the observed counts, 2 + 6 = 8.
    EXPECT_EQ(d.totalCases, 8.0);
    // With no population field, each population slot stays 0.
    EXPECT_EQ(d.population[1], 0.0);
    EXPECT_EQ(d.population[2], 0.0);
    EXPECT_EQ(d.observed[2], 6.0);
    // The expected counts are kept as read, not rescaled to the observed total.
    EXPECT_EQ(d.expected[1], 3.0);
    // Each share is an expected count over the observed total: 3 / 8 = 0.375 and 5 / 8 = 0.625.
    EXPECT_DOUBLE_EQ(d.expectedShare[1], 0.375);
    EXPECT_DOUBLE_EQ(d.expectedShare[2], 0.625);
}

// A single line is enough for a point.
TEST(PointCaseFile, OneLineIsOnePoint) {
    const auto d = PointCaseFile::parse({"only,3,4,10,1"}, Format::PopulationCase);
    EXPECT_EQ(d.pointCount, 1.0);
    // Even one point keeps slot 0 in front of it, so observed has size 2.
    EXPECT_EQ(d.observed.size(), 2u);
}

// One refused input: the lines handed to parse, the format to read them in, and the whole
// description the refusal must carry; name labels the case.
struct RefusalCase {
    const char* name;
    std::vector<std::string> lines;
    Format format;
    std::string message;
};

// Parameterized over RefusalCase; the instances come from the INSTANTIATE_TEST_SUITE_P below.
class PointCaseFileRefusals : public ::testing::TestWithParam<RefusalCase> {};

// Acceptance fails the case at once. A refusal must carry the point case file's own source and
// match the message word for word, so any change of wording in the parser must be made in these
// cases too.
TEST_P(PointCaseFileRefusals, NameTheirLine) {
    const RefusalCase& c = GetParam();
    try {
        PointCaseFile::parse(c.lines, c.format);
        FAIL() << "accepted";
    } catch (const AppError& e) {
        EXPECT_EQ(e.source(), PointCaseFile::kRefusalSource);
        EXPECT_EQ(e.description(), c.message);
    }
}

// Held as a std::string so the cases can join it with string literals by +. Line-1 refusals over a
// field count begin with it, and the empty-file refusal ends with it.
const std::string kFormat = PointCaseFile::kFormatMessage;

INSTANTIATE_TEST_SUITE_P(
    Files, PointCaseFileRefusals,
    ::testing::Values(
        RefusalCase{"empty_file", {}, Format::PopulationCase, "The file is empty: line 1 holds no point. " + kFormat},
        // The first line's refusal keeps its sentence and names the line,
        // its fields and the cause it shows.
        RefusalCase{"first_line_four_fields", {"a,1,2,3"}, Format::PopulationCase,
                    kFormat + " Line 1 holds 4 fields, where 5 are needed (an ID, X, Y and two counts)."},
        RefusalCase{"first_line_trailing_comma", {"a,1,2,3,4,"}, Format::PopulationCase,
                    kFormat + " Line 1 holds 6 fields, where 5 are needed (an ID, X, Y and two counts). Line 1 ends "
                              "in a comma after its last value (as a spreadsheet writes an empty column): commas "
                              "stand only between values."},
        RefusalCase{"first_line_of_empty_columns", {"a,1,2,3,4,,, ", "b,1,1,10,1"}, Format::PopulationCase,
                    kFormat + " Line 1 holds 8 fields, where 5 are needed (an ID, X, Y and two counts). Line 1 ends "
                              "in 3 commas after its last value (as a spreadsheet writes empty columns): commas "
                              "stand only between values."},
        RefusalCase{"first_line_empty", {"", "a,0,0,10,1", "b,1,1,10,2"}, Format::ObsExp,
                    kFormat + " Line 1 is empty."},
        RefusalCase{"first_line_of_decimal_commas", {"a,12,5,40,25,100,3"}, Format::PopulationCase,
                    kFormat + " Line 1 holds 7 fields, where 5 are needed (an ID, X, Y and two counts). The decimal "
                              "sign is a point: a number written with a decimal comma, such as 1,5, is read as two "
                              "values."},
        RefusalCase{"first_line_of_semicolons", {"a;12,5;40,25;100;3"}, Format::PopulationCase,
                    kFormat + " Line 1 holds 3 fields, where 5 are needed (an ID, X, Y and two counts). Line 1 "
                              "separates its values with semicolons; values are separated by commas, and the "
                              "decimal sign is a point."},
        RefusalCase{"first_line_of_tabs", {"a\t12.5\t40.25\t100\t3"}, Format::ObsExp,
                    kFormat + " Line 1 holds 1 field, where 5 are needed (an ID, X, Y and two counts). Line 1 "
                              "separates its values with tabs; values are separated by commas, and the decimal "
                              "sign is a point."},
        // Semicolons that keep five comma-separated pieces are named where
        // a value is no number.
        RefusalCase{"semicolons_that_keep_five_pieces", {"a;1,5;2,5;100;3,0,0", "b,1,1,10,1"}, Format::ObsExp,
                    "Line 1: the X \"5;2\" is not a number. Line 1 separates its values with semicolons; values are "
                    "separated by commas, and the decimal sign is a point."},
        // A value that is no number shows what cannot be seen by its code:
        // the byte 0x81 of Windows-1252, which has no character, a tab.
        RefusalCase{"invisible_character_in_a_value", {"a,0,0,10,1", "b,1,1,10,0.26\xC2\x81"}, Format::ObsExp,
                    "Line 2: the expected count \"0.26<U+0081>\" is not a number."},
        RefusalCase{"tab_inside_a_value", {"a,0,0,10,1", "b,1,1\t2,10,1"}, Format::ObsExp,
                    "Line 2: the Y \"1<U+0009>2\" is not a number. Line 2 separates its values with tabs; values "
                    "are separated by commas, and the decimal sign is a point."},
        // An empty piece is not explained by a decimal comma, though two
        // whole numbers stand side by side on the line.
        RefusalCase{"later_line_of_an_empty_piece", {"a,0,0,10,1", "b,2,,3,4,5"}, Format::PopulationCase,
                    "Line 2 holds 6 comma-separated fields instead of five (ID, X, Y and two counts)."},
        RefusalCase{"later_line_short",
                    {"a,0,0,10,1", "b,1,1,10"},
                    Format::PopulationCase,
                    "Line 2 holds 4 comma-separated fields instead of five (ID, X, Y and two counts)."},
        RefusalCase{"later_line_of_a_decimal_comma",
                    {"a,0,0,10,1", "b,1,5,1,10,1"},
                    Format::PopulationCase,
                    "Line 2 holds 6 comma-separated fields instead of five (ID, X, Y and two counts). The decimal "
                    "sign is a point: a number written with a decimal comma, such as 1,5, is read as two values."},
        RefusalCase{"later_line_ending_in_a_comma",
                    {"a,0,0,10,1", "b,1,1,10,1,"},
                    Format::PopulationCase,
                    "Line 2 holds 6 comma-separated fields instead of five (ID, X, Y and two counts). Line 2 ends in "
                    "a comma after its last value (as a spreadsheet writes an empty column): commas stand only "
                    "between values."},
        RefusalCase{"x_too_far_from_the_others",
                    {"a,0,0,10,1", "b,1,1,10,1", "c,2,0,10,1", "d,3,3,10,1", "e,1E+308,20,10,1"},
                    Format::PopulationCase,
                    "Line 5: the X coordinate 1E+308 lies so far from the other points that the squared distances "
                    "between them are beyond what this program can hold."},
        RefusalCase{"y_too_far_from_the_others",
                    {"a,0,0,10,1", "b,1,1,10,1", "c,2,0,10,1", "d,3,3,10,1", "e,30,-1e200,10,1"},
                    Format::ObsExp,
                    "Line 5: the Y coordinate -1E+200 lies so far from the other points that the squared distances "
                    "between them are beyond what this program can hold."},
        RefusalCase{"inner_blank_line",
                    {"a,0,0,10,1", "", "c,2,2,10,1"},
                    Format::PopulationCase,
                    "Line 2 is empty: every line must hold one point (ID, X, Y and two counts)."},
        RefusalCase{"header_words",
                    {"ID,X,Y,POP,CASES", "a,0,0,10,1"},
                    Format::PopulationCase,
                    "Line 1: the X \"X\" is not a number. Line 1 holds names (ID,X,Y,POP,CASES), not numbers: "
                    "the file starts with its first point, without a line of names."},
        RefusalCase{"header_of_four_names",
                    {"ID,X,Y,CASES", "a,0,0,10,1"},
                    Format::PopulationCase,
                    kFormat + " Line 1 holds 4 fields, where 5 are needed (an ID, X, Y and two counts). Line 1 holds "
                              "names (ID,X,Y,CASES), not numbers: the file starts with its first point, without a "
                              "line of names."},
        RefusalCase{"header_over_words",
                    {"ID,X,Y,POP,CASES", "a,b,c,d,e"},
                    Format::PopulationCase,
                    "Line 1: the X \"X\" is not a number."},
        RefusalCase{"later_line_of_quotes",
                    {"a,0,0,10,1", "b,\"1,5\",1,10,1"},
                    Format::PopulationCase,
                    "Line 2 holds 6 comma-separated fields instead of five (ID, X, Y and two counts). Line 2 holds a "
                    "value in quotes (\"1,5\"), as a spreadsheet writes text: values are numbers without quotes, "
                    "separated by commas, and the decimal sign is a point."},
        RefusalCase{"infinite_coordinate",
                    {"a,0,0,10,1", "b,inf,1,10,1"},
                    Format::PopulationCase,
                    "Line 2: the X \"inf\" is not a number."},
        RefusalCase{"overflowing_count",
                    {"a,0,0,10,1", "b,1,1,10,1e400"},
                    Format::ObsExp,
                    "Line 2: the expected count \"1e400\" is not a number."},
        RefusalCase{"nan_population",
                    {"a,0,0,nan,1"},
                    Format::PopulationCase,
                    "Line 1: the population \"nan\" is not a number."},
        RefusalCase{"negative_count",
                    {"a,0,0,10,1", "b,1,1,10,-1"},
                    Format::PopulationCase,
                    "Line 2 has a negative count."},
        RefusalCase{"zero_population_total",
                    {"a,0,0,0,1", "b,1,1,0,1"},
                    Format::PopulationCase,
                    "The populations of the file add up to 0, so no expected counts can be derived."},
        RefusalCase{"zero_case_total",
                    {"a,0,0,0,2", "b,1,1,0,3"},
                    Format::ObsExp,
                    "The case counts of the file add up to 0, so the test cannot be computed."},
        RefusalCase{"zero_population_of_one_point",
                    {"a,0,0,10,1", "b,1,1,0,1"},
                    Format::PopulationCase,
                    "Line 2 has a population of 0, so its expected count is not positive and the test cannot be "
                    "computed."},
        RefusalCase{"zero_expected_count",
                    {"a,0,0,1,2", "b,1,1,1,0"},
                    Format::ObsExp,
                    "Line 2 has an expected count of 0, so its expected count is not positive and the test cannot "
                    "be computed."},
        // The sums hold, but an expected count or share cannot be computed.
        // The case total is beyond reason: the line that holds most of it
        // is named with its case count, and the line whose expected count
        // met it.
        RefusalCase{"case_total_beyond_the_doubles_over_small_populations",
                    {"a,0,0,0.25,1e308", "b,1,1,0.25,5e307"},
                    Format::PopulationCase,
                    "Line 1 holds values too large to compute with: its case count (1E+308) brings the case counts "
                    "of the file to 1.5E+308, and the expected count of line 1, derived from that total divided by "
                    "the populations of the file (they add up to 0.5), is beyond what this program can hold."},
        RefusalCase{"case_count_beyond_the_doubles_on_a_later_line",
                    {"a,0,0,0.25,1", "b,1,1,0.25,1e308"},
                    Format::PopulationCase,
                    "Line 2 holds values too large to compute with: its case count (1E+308) brings the case counts "
                    "of the file to 1E+308, and the expected count of line 1, derived from that total divided by the "
                    "populations of the file (they add up to 0.5), is beyond what this program can hold."},
        // Populations that add up to far below 1 are the ones beyond reason.
        RefusalCase{"populations_far_below_one",
                    {"a,0,0,1e-300,2e10", "b,1,1,1e-300,3e10"},
                    Format::PopulationCase,
                    "Line 1 holds values too large to compute with: the expected count derived from its population "
                    "(1E-300) and the case counts of the file (they add up to 50000000000) is beyond what this "
                    "program can hold."},
        RefusalCase{"population_that_is_nothing_beside_the_total",
                    {"a,0,0,1e-300,1", "b,1,1,1e300,1"},
                    Format::PopulationCase,
                    "Line 1 holds values too small to compute with: the expected count derived from its population "
                    "(1E-300) and the populations of the file (they add up to 1E+300) comes to 0."},
        RefusalCase{"expected_count_beyond_the_doubles_over_the_observed_total",
                    {"a,0,0,0.25,4", "b,1,1,0.25,1e308"},
                    Format::ObsExp,
                    "Line 2 holds values too large to compute with: its expected count (1E+308) divided by the "
                    "observed counts of the file (they add up to 0.5) is beyond what this program can hold."},
        RefusalCase{"observed_total_far_below_one",
                    {"a,0,0,1e-300,1e10", "b,1,1,2e-300,4"},
                    Format::ObsExp,
                    "Line 2 holds values too small to compute with: its observed count (2E-300) is the largest of the "
                    "observed counts of the file (they add up to 3E-300), and the expected count of line 1 "
                    "(10000000000) divided by that total is beyond what this program can hold."},
        RefusalCase{"expected_count_that_is_nothing_beside_the_observed_total",
                    {"a,0,0,1e300,1e-300", "b,1,1,6,4"},
                    Format::ObsExp,
                    "Line 1 holds values too small to compute with: its expected count (1E-300) divided by the "
                    "observed counts of the file (they add up to 1E+300) comes to 0."},
        // The expected counts and shares hold, but the run would leave the
        // doubles: the value is named by its line and column.
        RefusalCase{"observed_count_of_1e308",
                    {"a,0,0,1e308,2", "b,1,1,3,4"},
                    Format::ObsExp,
                    "Line 1 holds values too large to compute with: its observed count (1E+308) brings the observed "
                    "counts of the file to 1E+308, and the score statistics divide by the square of that total, which "
                    "is beyond what this program can hold."},
        RefusalCase{"case_count_of_1e308_on_a_later_line",
                    {"a,0,0,100,1", "b,1,1,200,1e308"},
                    Format::PopulationCase,
                    "Line 2 holds values too large to compute with: its case count (1E+308) brings the case counts of "
                    "the file to 1E+308, and the score statistics divide by the square of that total, which is beyond "
                    "what this program can hold."},
        RefusalCase{"expected_count_of_1e308",
                    {"a,0,0,5,1e308", "b,1,1,3,4"},
                    Format::ObsExp,
                    "Line 1 holds values too large to compute with: its expected count (1E+308) stands beside an "
                    "observed count of 5, and the score statistics add up the squares of the differences between "
                    "observed and expected counts of the 2 points (up to 2 times over, at some bandwidths), which is "
                    "beyond what this program can hold."},
        RefusalCase{"population_of_1e308",
                    {"a,0,0,1e308,1", "b,1,1,100,4"},
                    Format::PopulationCase,
                    "Line 1 holds values too large to compute with: its population (1E+308) is so large that the "
                    "populations of the other lines (they add up to 100) are lost in the total of the file, and the "
                    "share of the cases expected on them comes to 0."},
        // The square of the case total holds; the squares of the
        // differences, summed over as many points, do not.
        RefusalCase{"case_count_whose_difference_squared_leaves_the_doubles",
                    {"a,0,0,1,1.2e154", "b,1,0,1,1", "c,0,1,1,1"},
                    Format::PopulationCase,
                    "Line 1 holds values too large to compute with: its case count (1.2E+154) stands beside an "
                    "expected count of 4E+153, and the score statistics add up the squares of the differences between "
                    "observed and expected counts of the 3 points (up to 3 times over, at some bandwidths), which is "
                    "beyond what this program can hold."},
        RefusalCase{"expected_count_far_below_its_difference",
                    {"a,0,0,1e10,1e-300", "b,1,1,3,4"},
                    Format::ObsExp,
                    "Line 1 holds values too small to compute with: its expected count (1E-300) stands beside an "
                    "observed count of 10000000000, and the adjusted score adds up the squares of the differences "
                    "between observed and expected counts, each divided by its expected count, of the 2 points (up to "
                    "2 times over, at some bandwidths), which is beyond what this program can hold."},
        RefusalCase{"expected_count_whose_product_with_the_observed_leaves_the_doubles",
                    {"a,0,0,1.3e154,1.9e154", "b,1,0,1,1", "c,0,1,1,1", "d,1,1,1,1"},
                    Format::ObsExp,
                    "Line 1 holds values too large to compute with: its expected count (1.9E+154) stands beside an "
                    "observed count of 1.3E+154, and the M statistics take four times the expected count and its "
                    "product with the observed count, which is beyond what this program can hold."}),
    CaseNameOf{});

// Just below what leaves the doubles a file is taken: every test of the
// run computes with it (see FrameExpectedCounts for the runs).
TEST(PointCaseFile, CountsJustBelowWhatTheRunCanHoldAreTaken) {
    // Each case sits just under a limit that a refusal above crosses. For example, 1.35e154 *
    // 1.3e154 is about 1.76E+308 and fits, while 1.9e154 * 1.3e154 is about 2.5E+308 and does not.
    // A population of 1e15 beside 100 still keeps the 100 in the total, which 1e308 does not.
    const struct {
        const char* name;
        std::vector<std::string> lines;
        Format format;
    } cases[] = {
        {"a case total whose square holds", {"a,0,0,1,1e154", "b,1,0,1,1"}, Format::PopulationCase},
        {"an observed count whose difference squared holds", {"a,0,0,1e153,2", "b,1,1,3,4"}, Format::ObsExp},
        {"an expected count whose product with the observed holds",
         {"a,0,0,1.3e154,1.35e154", "b,1,0,1,1", "c,0,1,1,1", "d,1,1,1,1"}, Format::ObsExp},
        {"an expected count small beside its difference",
         {"a,0,0,1e5,1e-290", "b,1,1,3,4"}, Format::ObsExp},
        {"a population whose total keeps the others", {"a,0,0,1e15,1", "b,1,1,100,4"}, Format::PopulationCase},
    };
    // Only acceptance is checked, by the point count, so a case that passes here can still differ
    // in its counts.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // pointCount is a double, so the line count is cast to compare.
        EXPECT_EQ(PointCaseFile::parse(c.lines, c.format).pointCount, static_cast<double>(c.lines.size()));
    }
}

// Line ends are tested through read, since parse takes lines already split.
TEST(PointCaseFile, ReadsCrLfAndLoneLfLinesWithoutAPointForTheFinalLineEnd) {
    const std::string path = ::testing::TempDir() + "/points_line_ends.txt";
    {
        // Binary mode writes the bytes as given, so the mix of CR LF and lone LF reaches the
        // reader unchanged.
        std::ofstream out(path, std::ios::binary);
        // The closing brace destroys the stream and flushes the file before it is read.
        out << "a,0,0,10,1\r\nb,1,0,10,2\nc,0,1,20,3\r\n";
    }
    // A final line end must not start a fourth, empty point.
    const auto d = PointCaseFile::read(path, Format::PopulationCase);
    EXPECT_EQ(d.pointCount, 3.0);
    EXPECT_EQ(d.centroidTable[3].ID, "c");
    // A total of 1 + 2 + 3 = 6 shows the CR before each LF is not read as part of the last count.
    EXPECT_EQ(d.totalCases, 6.0);
}

// A file as editors and spreadsheets write it reads as the same file
// without what they add: a byte order mark, empty lines or lines of blanks
// at the end, a CR doubled before its LF. A blank line among the points
// stays refused by its number.
TEST(PointCaseFile, ReadsFilesAsEditorsAndSpreadsheetsWriteThem) {
    // A null refusal means the bytes must read as points a, b and c with 6 cases; a non-null one
    // is the exact description the read must raise.
    const struct {
        const char* name;
        std::string bytes;
        const char* refusal;  // null: read as the three points a, b, c
    } cases[] = {
        {"spreadsheet CSV UTF-8", "\xEF\xBB\xBF" "a,0,0,10,1\r\nb,1,0,10,2\r\nc,0,1,20,3\r\n\r\n", nullptr},
        {"empty lines at the end, LF", "a,0,0,10,1\nb,1,0,10,2\nc,0,1,20,3\n\n\n", nullptr},
        {"a last line of blanks", "a,0,0,10,1\r\nb,1,0,10,2\r\nc,0,1,20,3\r\n  \t\r\n", nullptr},
        {"CR CR LF", "a,0,0,10,1\r\r\nb,1,0,10,2\r\r\nc,0,1,20,3\r\r\n", nullptr},
        {"a blank line among the points", "a,0,0,10,1\r\n\r\nb,1,0,10,2\r\nc,0,1,20,3\r\n\r\n",
         "Line 2 is empty: every line must hold one point (ID, X, Y and two counts)."},
        {"a line of blanks among the points", "a,0,0,10,1\n \nb,1,0,10,2\nc,0,1,20,3\n",
         "Line 2 holds 1 comma-separated fields instead of five (ID, X, Y and two counts)."},
    };
    // Every case writes the same path, truncated first, so no bytes of the previous case are left
    // behind.
    const std::string dir = scratchDir("points-as-written");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/points.txt";
        // The temporary stream is destroyed at the end of the statement, so the file is flushed
        // before read opens it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        // Either branch checks the case: a read that succeeds is wrong when a refusal was
        // expected, and a refusal must match the expected text.
        try {
            const auto d = PointCaseFile::read(path, Format::PopulationCase);
            EXPECT_EQ(c.refusal, nullptr) << "read";
            EXPECT_EQ(d.pointCount, 3.0);
            // An ID of "a" on the first point shows the byte order mark is not kept in front of
            // the first label.
            EXPECT_EQ(d.centroidTable[1].ID, "a");
            EXPECT_EQ(d.centroidTable[3].ID, "c");
            EXPECT_EQ(d.totalCases, 6.0);
        } catch (const AppError& e) {
            // ASSERT_NE returns from the whole test, so a refusal of a file meant to be read stops
            // the cases after it.
            ASSERT_NE(c.refusal, nullptr) << e.description();
            EXPECT_EQ(e.description(), c.refusal);
        }
    }
}

// An ID is read as its file writes it, whatever the file's encoding: two
// IDs that differ in one accented letter stay two points.
TEST(PointCaseFile, IDsThatDifferInOneAccentedLetterStayTwo) {
    // The same two points are given in three encodings; the two IDs differ only in their last
    // character.
    const std::string utf8 = "9262Z\xC3\xA9,0,0,10,1\r\n9262Z\xC3\xA8,1,0,10,2\r\n";
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"Windows-1252", "9262Z\xE9,0,0,10,1\r\n9262Z\xE8,1,0,10,2\r\n"},
        {"UTF-8", utf8},
        {"UTF-16", utf16Of(utf8, true)},
    };
    // One path is rewritten with trunc for each encoding, so each read sees only that case's
    // bytes.
    const std::string path = scratchDir("points-ids") + "/points.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        // Two points, not one, show the two IDs are not merged.
        const auto d = PointCaseFile::read(path, Format::PopulationCase);
        EXPECT_EQ(d.pointCount, 2.0);
        // Whatever the input encoding, each ID must come out as these UTF-8 bytes.
        EXPECT_EQ(d.centroidTable[1].ID, "9262Z\xC3\xA9");
        EXPECT_EQ(d.centroidTable[2].ID, "9262Z\xC3\xA8");
        // The total is 1 + 2 = 3 in every encoding.
        EXPECT_EQ(d.totalCases, 3.0);
    }
}

// What stands under the chosen name is named when it is no file to read.
TEST(PointCaseFile, AFolderAPipeOrADeviceIsNamedAsSuch) {
    // Each case names a path that is not a readable regular file.
    const std::string dir = scratchDir("points_not_files");
    // The pipe is declared before the cases and outlives the loop, so its path names it for every
    // case.
    HeldPipe pipe(dir + "/pipe.txt");
    const struct {
        const char* name;
        std::string path;
        const char* says;
    } cases[] = {
        {"folder", dir, "is a folder, not a file"},
        {"named pipe", pipe.path(), "is not a regular file"},
        {"device", "/dev/null", "is not a regular file"},
        {"nothing", dir + "/missing.txt", "File not found"},
    };
    // Only part of the description is checked, so the rest of the wording may change.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            PointCaseFile::read(c.path, Format::PopulationCase);
            // ADD_FAILURE does not stop the test, so the remaining cases still run after one is
            // read.
            ADD_FAILURE() << "read";
        } catch (const AppError& e) {
            EXPECT_NE(e.description().find(c.says), std::string::npos) << e.description();
        }
    }
}

// A file that needs more memory than is left is refused as the program's
// own error 7, in words the data input shows as they stand.
TEST(PointCaseFile, AFileBeyondTheMemoryLeftIsRefused) {
    // The file is written before the limit is set, so its own writing is not bounded.
    const std::string path = scratchDir("point-case-memory") + "/large.txt";
    {
        std::ofstream out(path, std::ios::binary);
        // Each line takes at least 13 bytes, so 40000 lines come to over 500,000 bytes, well
        // beyond the 262,144 bytes of the limit below.
        for (int i = 0; i < 40000; ++i) out << "P" << i << ",0,0,100,2\n";
    }
    try {
        // The limit is a local of the try block, so it is destroyed before the catch block runs
        // its checks.
        const AllocationLimit limit(256 * 1024);
        PointCaseFile::read(path, Format::PopulationCase);
        ADD_FAILURE() << "read";
    } catch (const AppError& e) {
        // The refusal keeps the point case file's source, and its description quotes the full path
        // as it was passed.
        EXPECT_EQ(e.number(), 7);
        EXPECT_EQ(e.source(), PointCaseFile::kRefusalSource);
        EXPECT_EQ(e.description(), "There is not enough memory left to read the file \"" + path + "\".");
    }
}

}  // namespace
