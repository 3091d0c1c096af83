/*
 * Reads a point coordinate file, builds the kernel of the points and runs the cusum on their
 * z-scores, from zero or continued from a saved cusum. It then turns a result into period lines,
 * captions, cusum file lines and a report. Run calls Weights, smooths the z-scores with the kernel
 * and runs modCusum's recursion. It then copies the saved columns 1..P and the new columns into
 * one matrix of columns 0..P+T. Points, labels and matrix rows are 1-based, and element 0 holds
 * nothing. Every refusal is an AppError from kSource, and a failed allocation becomes a too-large
 * or out-of-memory error.
 */
#include "prospective/PointCusum.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/Error.h"
#include "platform/Format.h"
#include "platform/LineCauses.h"
#include "platform/TextFile.h"
#include "platform/Utf8Text.h"
#include "prospective/CusumLines.h"
#include "prospective/CusumRun.h"
#include "stats/KernelMemory.h"
#include "stats/modCusum.h"
#include "stats/modFunctions.h"

namespace {

// The source named by every AppError raised in this file.
constexpr const char* kSource = "PointCusum";

// Never returns: every refusal here is an InvalidArgument error from kSource.
[[noreturn]] void refuse(const std::string& text) {
    throw AppError(RuntimeErrors::InvalidArgument, text, kSource);
}

}  // namespace

namespace PointCoordinateFile {

// A std::bad_alloc raised anywhere in the reading, in the rows or the points, is turned into
// raiseTooLargeToRead for this path; other errors pass through unchanged.
Loaded Read(const std::string& path) try {
    const std::vector<std::string> lines = readTextFileRows(path);
    // Tested first, because the steps below read lines.front() and lines[0].
    if (lines.empty()) refuse("The file \"" + path + "\" is empty.");
    // What a refusal of line `i` adds where it is line 1 and holds the
    // names of the columns above the points.
    const auto names = [&lines](std::size_t i) {
        // Only index 0 gets a cause, and it is handed the second line, or an empty view when there
        // is one line. Any other index yields an empty string, so callers can append names(i) to
        // every refusal.
        return i == 0 ? namesCause(lines[0], lines.size() > 1 ? std::string_view(lines[1]) : std::string_view(), 1,
                                   "point")
                      : std::string();
    };
    // The first line alone decides the shape. Its piece count must be exactly 3; later lines are
    // measured by their value count instead.
    if (commaPieceCount(lines.front()) != 3)
        refuse("ID, XY Coordinates file was misspecified. " + firstLineFields(lines.front(), 3, "an ID, then X and Y") +
               names(0));
    Loaded out;
    // One element more than there are lines, so that the point of line j sits at index j and
    // element 0 stays a default record.
    out.points.assign(lines.size() + 1, CentroidRecord{});
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The 1-based line number, which is also the point's index in out.points.
        const std::size_t number = i + 1;
        const std::string where = " on line " + integerText(number) + " of \"" + path + "\"";
        // A line of another shape than the first is refused whole: a fourth
        // value is most often a coordinate written with a decimal comma,
        // whose halves would be read as X and Y. Empty pieces after the
        // last value of a line are no values.
        const std::size_t values = commaValueCount(lines[i]);
        // A blank line gets its own message; any other short line is told its value count against
        // the first line's 3.
        if (values < 3)
            refuse("There is no ID with X and Y coordinates" + where + ": " +
                   (isBlankLine(lines[i]) ? std::string("the line is empty.")
                                          : "it holds " + countText(values, "value", "values") +
                                                ", where the first line holds 3." + separatorCause(lines[i], number) +
                                                names(i)));
        if (values > 3)
            refuse("There are " + integerText(values) + " values" + where +
                   ", where the first line holds 3: every line must hold an ID with X and Y coordinates." +
                   lineCause(lines[i], number, 3, 1));
        // The two count checks above leave exactly three values, taken in order as ID, X and Y.
        CommaPieces split(lines[i]);
        std::string_view id, xText, yText;
        split.next(id);
        split.next(xText);
        split.next(yText);
        const auto x = CusumFile::Number(xText);
        const auto y = CusumFile::Number(yText);
        // Only one coordinate is named: X when X fails, otherwise Y.
        if (!x || !y)
            refuse("The coordinates" + where + " are not numbers: the " +
                   (!x ? "X is \"" + visibleText(xText) + "\"" : "Y is \"" + visibleText(yText) + "\"") + "." +
                   separatorCause(lines[i], number) + names(i));
        // The ID is kept as written, blanks included.
        out.points[number] = CentroidRecord{std::string(id), *x, *y};
    }
    // Every line is counted as a point; the first line is a point, not a header.
    out.count = static_cast<std::int32_t>(lines.size());
    // The test runs over all points once they are read. Because index equals line number,
    // far.record is the line to quote.
    if (const auto far = modFunctions::FindFarCoordinate(out.points, out.count))
        refuse("The " + std::string(far.isY ? "Y" : "X") + " coordinate " + formatGeneral(far.value) + " on line " +
               integerText(far.record) + " of \"" + path + "\" " + modFunctions::kFarCoordinateReason);
    return out;
} catch (const std::bad_alloc&) {
    raiseTooLargeToRead(path, kSource);
}

}  // namespace PointCoordinateFile

namespace PointCusum {

// The z-scores are read as point rows, with CusumRun::kMostPeriods as the cap on their periods.
PeriodMatrixFile::Loaded ReadZScores(const std::string& path, std::int32_t pointCount) {
    return PeriodMatrixFile::Read(path, pointCount, modCusum::Rows::Points, CusumRun::kMostPeriods);
}

// A saved cusum file read as point rows, with no cap on its periods.
CusumFile::Loaded ReadSaved(const std::string& path, std::int32_t pointCount) {
    return CusumFile::Read(path, pointCount, modCusum::Rows::Points);
}

// Sigma is taken by reference: a sigma of exactly 0 is written back as 1E-9, so a Result records
// the bandwidth the kernel really used.
Matrix Weights(const std::vector<CentroidRecord>& points, std::int32_t pointCount, double& sigma,
               double hullArea, const modFunctions::PointsDrawnApart& drawnApart) {
    const std::int32_t n = pointCount;
    // The points vector must reach index n, since element 0 is unused.
    if (n < 1 || points.size() < static_cast<std::size_t>(n) + 1) refuse("There are no points to run the cusum on.");
    if (sigma == 0.0) {
        // Every weight off the diagonal vanishes: the z-scores pass as they
        // are. (The kernel of a bandwidth asks for its memory itself.)
        KernelMemory::Require(n, 1, "points", kSource);
        sigma = 1E-9;
        // An (n+1) by (n+1) matrix with 1 on the diagonal from 1 to n; row and column 0 stay zero.
        Matrix w = Matrix::Zero(n + 1, n + 1);
        for (std::int32_t i = 1; i <= n; ++i) w(i, i) = 1.0;
        return w;
    }
    // Tested only for a positive sigma; the identity above serves a single point.
    if (n < 2)
        refuse("A kernel bandwidth above 0 needs at least two points; with one point set Sigma to 0.");
    // Points on one slanted line are drawn on steps of pixels, whose hull
    // has an area; their own coordinates say they have none.
    // The area is measured from the drawn pixels on purpose. Points that the
    // map's fit leaves apart from a spot where it draws all the others are
    // named as what to mend in a refusal, also where the rounding of that
    // spot gives the hull an area; they never refuse a run of their own.
    if (!(hullArea > 0.0) || !std::isfinite(hullArea) || !modFunctions::SpanAnArea(points, n)) {
        const std::string why = "The points span no area (they lie on one line), so the kernel has no scale";
        // When points drawn apart exist they are named, with "that point" or "those points" chosen
        // by their count.
        if (drawnApart)
            refuse(why + ": " + modFunctions::PointDrawnApartText(drawnApart, points) +
                   (drawnApart.count == 1 ? ". Set Sigma to 0 or correct the coordinates of that point."
                                          : ". Set Sigma to 0 or correct the coordinates of those points."));
        refuse(why + "; set Sigma to 0 or use points that do not lie on one line.");
    }
    // The hull area stands in as the study area of the kernel.
    return modCusum::CalcSpatialWeights(sigma, n, points, hullArea, true, modCusum::Rows::Points);
}

// A std::bad_alloc anywhere in the run, in the kernel, the smoothing or the result, becomes
// raiseOutOfMemory with the point count.
Result Run(const std::vector<CentroidRecord>& points, std::int32_t pointCount, const Matrix& z,
           std::int32_t periodCount, double k, double h, double sigma, double hullArea,
           const CusumFile::Loaded* saved, const modFunctions::PointsDrawnApart& drawnApart) try {
    const std::int32_t n = pointCount, t = periodCount;
    // z must have exactly n+1 rows, at least t+1 columns, and at least one period.
    if (z.rows() != n + 1 || z.cols() < t + 1 || t < 1)
        refuse("The z-score file does not hold a line of values for each of the " + integerText(n) +
               " points; read it again.");
    std::int32_t p = 0;
    if (saved) {
        // P is taken from the saved file; its matrix must then hold n+1 rows and at least P+1
        // columns.
        p = static_cast<std::int32_t>(saved->periodCount);
        if (saved->cusum.rows() != n + 1 || saved->cusum.cols() < p + 1 || p < 0)
            refuse("The saved cusum file does not hold a row for each of the " + integerText(n) +
                   " points; read it again.");
    }
    Result r;
    r.previous = saved != nullptr;
    r.pointCount = n;
    r.savedPeriods = p;
    r.newPeriods = t;
    r.k = k;
    r.h = h;
    // Passed below as the sigma of Weights, so a 0 comes back here as 1E-9.
    r.kernelSigma = sigma;
    // The kernel is dropped once the z-scores are smoothed: a result never
    // holds an N x N matrix.
    const Matrix s =
        modCusum::Smooth(Weights(points, n, r.kernelSigma, hullArea, drawnApart), z, t, true, modCusum::Rows::Points);

    // Labels 0..N, with label 0 empty.
    r.labels.assign(static_cast<std::size_t>(n) + 1, std::string());
    for (std::int32_t i = 1; i <= n; ++i) r.labels[static_cast<std::size_t>(i)] = points[static_cast<std::size_t>(i)].ID;

    DoubleArray start;
    // Without a saved cusum, start stays empty and the recursion begins from zero. Otherwise each
    // point starts from its value in the last saved column, P.
    if (saved) {
        start.assign(static_cast<std::size_t>(n) + 1, 0.0);
        for (std::int32_t i = 1; i <= n; ++i) start[static_cast<std::size_t>(i)] = saved->cusum(i, p);
    }
    const modCusum::CusumRun run = modCusum::Recursion(s, n, t, k, start, r.labels, modCusum::Rows::Points);

    // Columns 1..P hold the saved values and P+1..P+T the new ones.
    r.cusum = Matrix::Zero(n + 1, p + t + 1);
    r.maxCusum.assign(static_cast<std::size_t>(p + t) + 1, 0.0);
    r.maxCusumId.assign(static_cast<std::size_t>(p + t) + 1, std::string());
    r.savedMaxCusum.assign(static_cast<std::size_t>(p) + 1, 0.0);
    // maxCusum starts each column at 0, so only a strictly positive value sets it and names its
    // point, and on a tie the first such point stays. savedMaxCusum starts from point 1 and so
    // keeps negatives. Example: values -2 and -1 leave maxCusum 0 with an empty ID, and
    // savedMaxCusum -1.
    for (std::int32_t c = 1; c <= p; ++c) {
        double largest = saved->cusum(1, c);
        for (std::int32_t i = 1; i <= n; ++i) {
            const double v = saved->cusum(i, c);
            r.cusum(i, c) = v;
            largest = std::max(largest, v);
            if (v > r.maxCusum[static_cast<std::size_t>(c)]) {
                r.maxCusum[static_cast<std::size_t>(c)] = v;
                r.maxCusumId[static_cast<std::size_t>(c)] = r.labels[static_cast<std::size_t>(i)];
            }
        }
        r.savedMaxCusum[static_cast<std::size_t>(c)] = largest;
    }
    // The recursion's columns 1..T are shifted by P, together with their largest value and the
    // region it names.
    for (std::int32_t c = 1; c <= t; ++c) {
        for (std::int32_t i = 1; i <= n; ++i) r.cusum(i, p + c) = run.cusum(i, c);
        r.maxCusum[static_cast<std::size_t>(p + c)] = run.maxCusum[static_cast<std::size_t>(c)];
        r.maxCusumId[static_cast<std::size_t>(p + c)] = run.maxRegion[static_cast<std::size_t>(c)];
    }
    return r;
} catch (const std::bad_alloc&) {
    raiseOutOfMemory(kSource, "There is not enough memory left to run the cusum on these " +
                                  integerText(pointCount) + " points.");
}

// One line per period 1..P+T, between an opening and a closing rule.
std::vector<std::string> PeriodListLines(const Result& r) {
    std::vector<std::string> lines{CusumLines::periodHeader(), CusumLines::rule()};
    for (std::int32_t c = 1; c <= r.periods(); ++c)
        lines.push_back(CusumLines::periodLine(c, r.maxCusum[static_cast<std::size_t>(c)],
                                               r.maxCusumId[static_cast<std::size_t>(c)]));
    lines.push_back(CusumLines::rule());
    return lines;
}

std::vector<std::int32_t> SignalledPoints(const Result& r, std::int32_t period) {
    // The period is a column of r.cusum, so saved periods 1..P can be asked for too.
    return modCusum::SignalledRegions(r.cusum, period, r.h);
}

std::string PointCaption(const Result& r, std::int32_t point, std::int32_t period) {
    // A period or point outside the matrix gives a cusum of 0.0, but labels.at still throws
    // std::out_of_range for a point beyond the labels.
    const double c = period >= 0 && period < r.cusum.cols() && point >= 0 && point < r.cusum.rows()
                         ? r.cusum(point, period)
                         : 0.0;
    return r.labels.at(static_cast<std::size_t>(point)) + " in " + integerText(period) + ": ---> " +
           formatMask(c, "0.00");
}

std::vector<std::string> CusumFileLines(const Result& r) {
    // All P+T columns are written, the saved ones included.
    return CusumFile::Lines(r.cusum, r.pointCount, r.periods());
}

void WriteCusumFile(const std::string& path, const Result& r) {
    CusumFile::Write(path, r.cusum, r.pointCount, r.periods());
}

std::vector<std::string> ReportLines(const Result& r) {
    // The report reads the same columns, maxima and labels as the period list.
    CusumState c;
    c.periodCount = r.periods();
    c.cusumValues = r.cusum;
    c.maxCusum = r.maxCusum;
    c.maxCusumRegion = r.maxCusumId;
    c.regionLabels = r.labels;
    return CusumLines::report(c, r.pointCount);
}

}  // namespace PointCusum
