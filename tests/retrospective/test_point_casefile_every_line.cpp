// The counts of a point case file that the run cannot compute with are
// found on whichever line they stand, the first, one between and the last
// alike: each check goes over every point of the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Error.h"
#include "retrospective/PointCaseFile.h"

namespace {

using PointCaseFile::Format;

// A line whose counts leave the doubles in the run, among ordinary ones;
// `refusal` follows "Line <n> holds values too ".
const struct {
    const char* name;
    const char* line;
    Format format;
    const char* refusal;
} kOverflows[] = {
    {"an expected count whose product with the observed leaves the doubles", "a,0,0,1.3e154,1.9e154", Format::ObsExp,
     "large to compute with: its expected count (1.9E+154) stands beside an observed count of 1.3E+154, and the M "
     "statistics take four times the expected count and its product with the observed count, which is beyond what "
     "this program can hold."},
    {"an expected count whose difference squared leaves the doubles", "a,0,0,5,1e308", Format::ObsExp,
     "large to compute with: its expected count (1E+308) stands beside an observed count of 5, and the score "
     "statistics add up the squares of the differences between observed and expected counts of the 4 points (up to "
     "4 times over, at some bandwidths), which is beyond what this program can hold."},
    {"an expected count far below its difference", "a,0,0,1e10,1e-300", Format::ObsExp,
     "small to compute with: its expected count (1E-300) stands beside an observed count of 10000000000, and the "
     "adjusted score adds up the squares of the differences between observed and expected counts, each divided by "
     "its expected count, of the 4 points (up to 4 times over, at some bandwidths), which is beyond what this "
     "program can hold."},
    {"a case count whose total squared leaves the doubles", "a,0,0,100,1e308", Format::PopulationCase,
     "large to compute with: its case count (1E+308) brings the case counts of the file to 1E+308, and the score "
     "statistics divide by the square of that total, which is beyond what this program can hold."},
};

}  // namespace

TEST(PointCaseFileEveryLine, CountsBeyondTheDoublesAreFoundOnAnyLine) {
    const std::vector<std::string> ordinary = {"b,1,0,1,1", "c,0,1,1,1", "d,1,1,1,1"};
    for (const auto& o : kOverflows) {
        for (std::size_t at = 0; at <= ordinary.size(); ++at) {
            SCOPED_TRACE(std::string(o.name) + ", line " + std::to_string(at + 1));
            std::vector<std::string> lines = ordinary;
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), o.line);
            try {
                PointCaseFile::parse(lines, o.format);
                ADD_FAILURE() << "accepted";
            } catch (const AppError& e) {
                EXPECT_EQ(e.source(), PointCaseFile::kRefusalSource);
                EXPECT_EQ(e.description(), "Line " + std::to_string(at + 1) + " holds values too " + o.refusal);
            }
        }
    }
}
