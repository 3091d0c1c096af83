/*
 * Builds the text of the retrospective cluster tests' results: the global summary and the per-row
 * local list, the bandwidth-range table with its chart labels, and the report. Every number goes
 * through F, which throws an Overflow AppError on a non-finite value. Every array read goes
 * through at, which raises a subscript error outside the vector. Either way, a bad value throws
 * out of whichever list is being built. ListLayout chooses between point IDs from the centroid
 * table and region IDs in one or two columns. Per-row arrays are read at 1..regionCount, and range
 * arrays from 0.
 */
#include "retrospective/ClusterLines.h"

#include <cmath>

#include "platform/Error.h"
#include "platform/Format.h"
#include "stats/AppState.h"
#include "stats/modClusterDetection.h"
#include "stats/modPValue.h"

namespace ClusterLines {

// NaN or ±infinity throws here instead of reaching formatMask, so no list ever shows a formatted
// non-number.
std::string F(double value, const char* mask) {
    if (!std::isfinite(value))
        throw AppError(RuntimeErrors::Overflow, "A result of the test is not a finite number.", "ClusterLines");
    return formatMask(value, mask);
}

std::string R(const std::string& text, std::size_t width) { return alignRight(text, width); }

namespace {

// The dashed rule of the list lines, 82 wide: it goes above the header, under it and after the
// last row.
const std::string kListRule(82, '-');

// M* as the lines show it, counting each one without a value.
double mCritical(const AppState& s, std::int32_t& notices) {
    // When GetMCritical reports M* as undefined, its value is still returned and printed. The miss
    // is counted in notices, which the ResultLines or ReportLines of the caller carries out.
    const modClusterDetection::MCritical m = modClusterDetection::GetMCritical(s.area, s.shared, s.retro);
    if (!m.defined) ++notices;
    return m.value;
}

std::string pValueListLine(double p) {
    if (!std::isfinite(p))
        throw AppError(RuntimeErrors::Overflow, "A p-value of the test is not a finite number.", "ClusterLines");
    // Below 0.001 the p-value is shown as a bound. For example, 0.0004 gives "< 0.001" and 0.0123
    // gives "= 0.0123".
    if (p < 0.001) return "   ---> p-value < 0.001";
    return "   ---> p-value = " + F(p, "0.0000");
}

const std::string& idAt(const std::vector<std::string>& ids, std::int32_t i) {
    static const std::string empty;
    // An index outside ids yields an empty name instead of raising, unlike at, so a short ID list
    // prints blanks rather than aborting the list.
    return i >= 0 && static_cast<std::size_t>(i) < ids.size() ? ids[static_cast<std::size_t>(i)] : empty;
}

// The name of row i: a point's ID from the point file, or the region's
// primary ID.
const std::string& nameAt(const AppState& s, ListLayout layout, std::int32_t i) {
    static const std::string empty;
    if (layout == ListLayout::Regions) return idAt(s.retro.primaryIds, i);
    const auto& c = s.area.centroidTable;
    // For points the name comes from the centroid table's ID, with the same empty result outside
    // the table.
    return i >= 0 && static_cast<std::size_t>(i) < c.size() ? c[static_cast<std::size_t>(i)].ID : empty;
}

double at(const std::vector<double>& a, std::int32_t i) {
    // Per-row callers pass 1..regionCount, so every per-row array must hold index regionCount or
    // the list throws.
    if (i < 0 || static_cast<std::size_t>(i) >= a.size()) raiseSubscriptOutOfRange("ClusterLines");
    return a[static_cast<std::size_t>(i)];
}

// Rows 1 to 9 of both score lists after their first line.
void appendScoreGlobalRows(AppState& s, std::vector<std::string>& g) {
    g.push_back("");
    g.push_back("A chi-squared approximation = " + F(s.retro.scoreChiSquare, "0.000"));
    g.push_back("Degree of Freedom = " + F(s.retro.scoreDf, "0.000"));
    // The critical value uses the chosen alpha and the same degrees of freedom as the chi-squared
    // approximation above it.
    g.push_back("Critical Value = " + F(modClusterDetection::GetChiSquareCritical(s.retro.alpha, s.retro.scoreDf), "0.000"));
    // The chi-squared p-value comes first and the normal one follows the normal approximation.
    // Both are formatted by pValueListLine.
    g.push_back(pValueListLine(modPValue::GetChiSquarePValue(s.retro.scoreChiSquare, s.retro.scoreDf)));
    g.push_back("");
    g.push_back("A normal approximation = " + F(s.retro.scoreZ, "0.000"));
    g.push_back(pValueListLine(modPValue::GetNormalPValue(s.retro.scoreZ)));
}

std::vector<std::string> pointScoreLocalLines(const AppState& s, const DoubleArray& u, const DoubleArray& z) {
    std::vector<std::string> l;
    // Reserves room for the regionCount data rows plus three rules and one header line.
    l.reserve(static_cast<std::size_t>(s.area.regionCount) + 4);
    l.push_back(kListRule);
    l.push_back(R("ID", 13) + R("U(i) ", 11) + R("Z[U(i)]", 9) + R("Observed", 11) + R("Expected", 11));
    l.push_back(kListRule);
    // Rows start at 1, so slot 0 of each array is never printed.
    for (std::int32_t i = 1; i <= s.area.regionCount; ++i)
        l.push_back(ColumnLine()
                        .cell(nameAt(s, ListLayout::Points, i), 13)
                        .cell(F(at(u, i), "###0.000"), 10)
                        .cell(F(at(z, i), "0.000"), 10)
                        .cell(F(at(s.retro.observed, i), "0.000"), 11)
                        .cell(F(at(s.retro.expected, i), "0.000"), 11)
                        .str());
    l.push_back(kListRule);
    return l;
}

std::vector<std::string> pointMLocalLines(const AppState& s) {
    std::vector<std::string> l;
    l.reserve(static_cast<std::size_t>(s.area.regionCount) + 4);
    l.push_back(kListRule);
    l.push_back(R("ID", 13) + R("M(i) ", 11) + R("Observed", 10) + R("Expected", 11));
    l.push_back(kListRule);
    for (std::int32_t i = 1; i <= s.area.regionCount; ++i)
        l.push_back(ColumnLine()
                        .cell(nameAt(s, ListLayout::Points, i), 13)
                        .cell(F(at(s.retro.localM, i), "###0.000"), 10)
                        .cell(F(at(s.retro.observed, i), "0.000"), 11)
                        .cell(F(at(s.retro.expected, i), "0.000"), 11)
                        .str());
    l.push_back(kListRule);
    return l;
}

std::vector<std::string> scoreLocalLines(const AppState& s, bool unadjusted, ListLayout layout) {
    // The flag picks the unadjusted U and Z arrays or the adjusted ones. The point layout is
    // handed off before any region header is written.
    const DoubleArray& u = unadjusted ? s.retro.localScoreUnadjusted : s.retro.localScoreAdjusted;
    const DoubleArray& z = unadjusted ? s.retro.localScoreZUnadjusted : s.retro.localScoreZAdjusted;
    if (layout == ListLayout::Points) return pointScoreLocalLines(s, u, z);
    std::vector<std::string> l;
    l.reserve(static_cast<std::size_t>(s.area.regionCount) + 4);
    l.push_back(kListRule);
    if (!s.retro.secondaryIdOn) {
        // Without secondary IDs, the Expected column of the unadjusted list is one wider (12) than
        // the adjusted one (11), in the header and the rows alike.
        const std::size_t we = unadjusted ? 12 : 11;
        l.push_back(R("ID", 13) + R("U(i) ", 11) + R("Z[U(i)]", 9) + R("Observed", 10) + R("Expected", we));
        l.push_back(kListRule);
        for (std::int32_t i = 1; i <= s.area.regionCount; ++i)
            l.push_back(ColumnLine()
                            .cell(idAt(s.retro.primaryIds, i), 13)
                            .cell(F(at(u, i), "###0.000"), 10)
                            .cell(F(at(z, i), "0.000"), 10)
                            .cell(F(at(s.retro.observed, i), "0.000"), 10)
                            .cell(F(at(s.retro.expected, i), "0.000"), we)
                            .str());
    } else {
        // With secondary IDs on, the list gains an ID(2) column, and the other columns narrow to
        // keep the line inside the 82-dash rule.
        l.push_back(R("ID(1)", 13) + R("ID(2)", 13) + R("U(i) ", 10) + R("Z[U(i)]", 8) + R("Obs", 9) + R("Exp", 9));
        l.push_back(kListRule);
        for (std::int32_t i = 1; i <= s.area.regionCount; ++i)
            l.push_back(ColumnLine()
                            .cell(idAt(s.retro.primaryIds, i), 13)
                            .cell(idAt(s.retro.secondaryIds, i), 13)
                            .cell(F(at(u, i), "###0.000"), 9)
                            .cell(F(at(z, i), "0.000"), 9)
                            .cell(F(at(s.retro.observed, i), "0.000"), 9)
                            .cell(F(at(s.retro.expected, i), "0.000"), 9)
                            .str());
    }
    l.push_back(kListRule);
    return l;
}

std::vector<std::string> mLocalLines(const AppState& s, ListLayout layout) {
    // Points use their own M list. Regions continue below with one or two ID columns.
    if (layout == ListLayout::Points) return pointMLocalLines(s);
    std::vector<std::string> l;
    l.reserve(static_cast<std::size_t>(s.area.regionCount) + 4);
    l.push_back(kListRule);
    if (!s.retro.secondaryIdOn) {
        l.push_back(R("ID", 13) + R("M(i) ", 11) + R("Observed", 9) + R("Expected", 10));
        l.push_back(kListRule);
        for (std::int32_t i = 1; i <= s.area.regionCount; ++i)
            l.push_back(ColumnLine()
                            .cell(idAt(s.retro.primaryIds, i), 13)
                            .cell(F(at(s.retro.localM, i), "###0.000"), 10)
                            .cell(F(at(s.retro.observed, i), "0.000"), 10)
                            .cell(F(at(s.retro.expected, i), "0.000"), 10)
                            .str());
    } else {
        // The two-ID M list widens the first ID column to 15, both in the header and in each row.
        l.push_back(R("ID(1)", 15) + R("ID(2)", 13) + R("M(i) ", 11) + R("Observed", 9) + R("Expected", 10));
        l.push_back(kListRule);
        for (std::int32_t i = 1; i <= s.area.regionCount; ++i)
            l.push_back(ColumnLine()
                            .cell(idAt(s.retro.primaryIds, i), 15)
                            .cell(idAt(s.retro.secondaryIds, i), 13)
                            .cell(F(at(s.retro.localM, i), "###0.000"), 10)
                            .cell(F(at(s.retro.observed, i), "0.000"), 10)
                            .cell(F(at(s.retro.expected, i), "0.000"), 10)
                            .str());
    }
    l.push_back(kListRule);
    return l;
}

}  // namespace

// Starts with a blank line, then branches on the test. The unadjusted test returns right after its
// score rows, without an M* line. The adjusted test adds the maximum M after the score rows.
// FreemanTukey and Rossi print only the maximum M. Those last three go on to the M* line, which
// counts an undefined M* in r.mCriticalNotices.
ResultLines globalLines(AppState& s, ClusterTest test) {
    ResultLines r;
    std::vector<std::string>& g = r.global;
    g.push_back("");
    switch (test) {
    case ClusterTest::Unadjusted:
        g.push_back("U-statistic (unadjusted) = " + F(s.retro.globalScoreUnadjusted, "0.000"));
        appendScoreGlobalRows(s, g);
        return r;
    case ClusterTest::AdjustedPoisson:
        g.push_back("U statistic (adjusted) = " + F(s.retro.globalScoreAdjusted, "0.000"));
        appendScoreGlobalRows(s, g);
        g.push_back("");
        g.push_back("Maximum M statistic = " + F(modClusterDetection::GetMaxLocalM(s.area, s.retro), "0.000"));
        break;
    case ClusterTest::FreemanTukey:
    case ClusterTest::Rossi:
        g.push_back("Maximum M-statistic = " + F(modClusterDetection::GetMaxLocalM(s.area, s.retro), "0.000"));
        break;
    }
    g.push_back("");
    g.push_back("M Critical (M*) = " + F(mCritical(s, r.mCriticalNotices), "0.000"));
    g.push_back("");
    return r;
}

ResultLines unadjustedScore(AppState& s, ListLayout layout) {
    // The global lines come first, then the local list of unadjusted U(i) and Z[U(i)] is attached
    // to the same result.
    ResultLines r = globalLines(s, ClusterTest::Unadjusted);
    r.local = scoreLocalLines(s, true, layout);
    return r;
}

ResultLines adjustedScore(AppState& s, ListLayout layout) {
    ResultLines r = globalLines(s, ClusterTest::AdjustedPoisson);
    r.local = scoreLocalLines(s, false, layout);
    return r;
}

ResultLines mStatistic(AppState& s, ListLayout layout) {
    // The M list is labelled FreemanTukey, and globalLines treats it exactly like Rossi.
    ResultLines r = globalLines(s, ClusterTest::FreemanTukey);
    r.local = mLocalLines(s, layout);
    return r;
}

// The range table's rule is 50 dashes, narrower than the 82 of the local lists.
std::string rangeRule() { return std::string(50, '-'); }

std::vector<std::string> rangeChartLabels(const AppState& s, ListLayout layout) {
    // Point labels have two decimals and region labels three. There is one label per bandwidth:
    // three bandwidths give labels from rangeSigmas[0..2].
    const char* mask = layout == ListLayout::Points ? "0.00" : "0.000";
    std::vector<std::string> labels;
    for (std::int32_t k = 0; k < s.retro.bandwidthCount; ++k) labels.push_back(F(at(s.retro.rangeSigmas, k), mask));
    return labels;
}

namespace {

std::string pointRangeHeader(ClusterTest test) {
    switch (test) {
    case ClusterTest::Unadjusted: return R("Sigma", 6) + R("U", 9) + R("Chi", 8) + R("DF   ", 11) + R("P-Val", 7);
    case ClusterTest::AdjustedPoisson:
        return R("Sigma", 5) + R("U", 7) + R("Chi ", 8) + R("DF  ", 7) + R("M(M*)", 8) + R("P-Val", 8);
    case ClusterTest::FreemanTukey:
    case ClusterTest::Rossi: break;
    }
    return R("Sigma", 6) + R("M  ", 8) + R("M* ", 5);
}

std::string pointRangeRow(ClusterTest test, const RangeRow& row) {
    // A p-value under 0.001 is printed as the text "<0.001" instead of a number.
    const bool small = row.pValue < 0.001;
    switch (test) {
    case ClusterTest::Unadjusted:
        return ColumnLine()
            .cell(F(row.sigma, "0.00"), 6)
            .cell(F(row.statistic, "0.0"), 9)
            .cell(F(row.chiSquare, "0.0"), 8)
            .cell(F(row.df, "0.00"), 8)
            .cell(small ? " <0.001" : F(row.pValue, "0.0000"), small ? 10 : 9)
            .str();
    case ClusterTest::AdjustedPoisson:
        return ColumnLine()
            .cell(F(row.sigma, "0.00"), 5)
            .cell(F(row.statistic, "0.0"), 7)
            .cell(F(row.chiSquare, "0.0"), 7)
            .cell(F(row.df, "0.0"), 6)
            .cell(F(row.maxM, "0.0"), 5)
            .text("(" + R(F(row.mCritical, "0.0"), 3) + ")")
            .cell(small ? " <0.001" : F(row.pValue, "0.0000"), 8)
            .str();
    case ClusterTest::FreemanTukey:
    case ClusterTest::Rossi: break;
    }
    // FreemanTukey and Rossi rows show only sigma, the M statistic and M*.
    return ColumnLine()
        .cell(F(row.sigma, "0.00"), 6)
        .cell(F(row.statistic, "0.00"), 6)
        .cell(F(row.mCritical, "0.00"), 6)
        .str();
}

}  // namespace

std::string rangeHeader(ClusterTest test, ListLayout layout) {
    if (layout == ListLayout::Points) return pointRangeHeader(test);
    switch (test) {
    case ClusterTest::Unadjusted:
        // The region headers are spaced differently from the point headers, so the labels line up
        // over the region rows' wider cells.
        return R("Sigma", 6) + R("U", 10) + R("Chi", 9) + R("DF   ", 12) + R("P-Val", 6);
    case ClusterTest::AdjustedPoisson:
        return R("Sigma", 5) + R("U", 7) + R("Chi ", 8) + R("DF  ", 7) + R("M(M*)", 8) + R("P-Val", 8);
    case ClusterTest::FreemanTukey:
    case ClusterTest::Rossi:
        break;
    }
    return R("Sigma", 6) + R("M  ", 8) + R("M* ", 5);
}

std::string rangeRow(ClusterTest test, const RangeRow& row, ListLayout layout) {
    if (layout == ListLayout::Points) return pointRangeRow(test, row);
    switch (test) {
    case ClusterTest::Unadjusted: {
        const bool small = row.pValue < 0.001;
        return ColumnLine()
            .cell(F(row.sigma, "0.000"), 6)
            .cell(F(row.statistic, "0.00"), 10)
            .cell(F(row.chiSquare, "0.00"), 9)
            .cell(F(row.df, "0.00"), 9)
            .cell(small ? "<0.001" : F(row.pValue, "0.0000"), 9)
            .str();
    }
    case ClusterTest::AdjustedPoisson: {
        const bool small = row.pValue < 0.001;
        // In the adjusted region row, a p-value under 0.001 also drops M and M* to one decimal.
        // For example, a maxM of 12.346 prints as 12.3 rather than 12.35.
        const char* m = small ? "0.0" : "0.00";
        return ColumnLine()
            .cell(F(row.sigma, "0.00"), 5)
            .cell(F(row.statistic, "0.0"), 7)
            .cell(F(row.chiSquare, "0.0"), 7)
            .cell(F(row.df, "0.0"), 6)
            .cell(F(row.maxM, m), 5)
            .text("(" + R(F(row.mCritical, m), 3) + ")")
            .cell(small ? "<0.001" : F(row.pValue, "0.000"), small ? 8 : 6)
            .str();
    }
    case ClusterTest::FreemanTukey:
    case ClusterTest::Rossi:
        break;
    }
    return ColumnLine()
        .cell(F(row.sigma, "0.000"), 6)
        .cell(F(row.statistic, "0.00"), 6)
        .cell(F(row.mCritical, "0.00"), 6)
        .str();
}

std::vector<std::string> rangeLines(const AppState& s, ClusterTest test, ListLayout layout) {
    // The table is the header, a rule, one row per bandwidth and a closing rule.
    std::vector<std::string> lines{rangeHeader(test, layout), rangeRule()};
    for (std::int32_t k = 0; k < s.retro.bandwidthCount; ++k) {
        // The RangeRow fields are in order: sigma, statistic, chi-square, df, p-value, max M and
        // M*. All seven arrays must hold bandwidthCount entries, even the ones the chosen test
        // does not print, because at throws on any of them.
        const RangeRow row{at(s.retro.rangeSigmas, k),  at(s.retro.rangeStatistic, k), at(s.retro.rangeChiSquare, k),
                           at(s.retro.rangeDf, k),      at(s.retro.rangePValue, k),    at(s.retro.rangeMaxM, k),
                           at(s.retro.rangeMCritical, k)};
        lines.push_back(rangeRow(test, row, layout));
    }
    lines.push_back(rangeRule());
    return lines;
}

// ---- The report ----

namespace {

// The report's rules: 58 dashes normally, and 78 for the adjusted range table, which has two extra
// columns.
const std::string kD58(58, '-');
const std::string kD78(78, '-');

// Pads each title on the right with a given number of blanks, e.g. 25 for the score titles.
std::string withBlanks(const char* text, std::size_t blanks) { return std::string(text) + std::string(blanks, ' '); }

}  // namespace

ReportLines singleReport(AppState& s, ClusterTest test, ListLayout layout) {
    ReportLines report;
    std::vector<std::string>& out = report.lines;
    out.reserve(static_cast<std::size_t>(s.area.regionCount) + 20);
    switch (test) {
    case ClusterTest::Unadjusted: out.push_back(withBlanks("Summary of Global Score Statistic", 25)); break;
    case ClusterTest::AdjustedPoisson: out.push_back(withBlanks("Summary of Global Score and Maximum M Statistic", 25)); break;
    case ClusterTest::FreemanTukey: out.push_back(withBlanks("Summary of Maximum M Statistic (Standard)", 17)); break;
    case ClusterTest::Rossi: out.push_back(withBlanks("Summary of Maximum M Statistic (Rossi)", 20)); break;
    }
    out.push_back(kD58);
    // The score tests, as isScoreTest decides, print their statistic with both approximations.
    // Here the p-values have four plain decimals, with none of the "< 0.001" bound the list lines
    // use.
    if (isScoreTest(test)) {
        if (test == ClusterTest::Unadjusted)
            out.push_back("U-statistic (unadjusted) = " + F(s.retro.globalScoreUnadjusted, "0.000"));
        else
            out.push_back("U-statistic (adjusted) = " + F(s.retro.globalScoreAdjusted, "0.000"));
        out.push_back("A chi-squared approximation = " + F(s.retro.scoreChiSquare, "0.000"));
        out.push_back("Degree of Freedom = " + F(s.retro.scoreDf, "0.000"));
        out.push_back("   ---> p-value: " + F(modPValue::GetChiSquarePValue(s.retro.scoreChiSquare, s.retro.scoreDf), "0.0000"));
        out.push_back("A normal approximation = " + F(s.retro.scoreZ, "0.000"));
        out.push_back("   ---> p-value: " + F(modPValue::GetNormalPValue(s.retro.scoreZ), "0.0000"));
    } else {
        out.push_back("Maximum M-statistic = " + F(modClusterDetection::GetMaxLocalM(s.area, s.retro), "0.000"));
        // The M tests print the maximum M and M*. An undefined M* is counted in
        // report.mCriticalNotices.
        out.push_back("M Critical (M*) = " + F(mCritical(s, report.mCriticalNotices), "0.000"));
    }
    out.push_back(kD58);
    out.push_back("");
    switch (test) {
    case ClusterTest::Unadjusted: out.push_back(withBlanks("Summary of Local Score Statistic", 25)); break;
    case ClusterTest::AdjustedPoisson: out.push_back(withBlanks("Summary of Local Score and M Statistic", 25)); break;
    case ClusterTest::FreemanTukey:
    case ClusterTest::Rossi: out.push_back(withBlanks("Summary of Local M Statistic", 25)); break;
    }
    out.push_back(kD58);

    // The second ID column appears only for regions with secondary IDs on. Points always have a
    // single ID column.
    const bool two = layout == ListLayout::Regions && s.retro.secondaryIdOn;
    std::string header = R(two ? "ID(1)" : "ID", 15);
    if (two) header += R("ID(2)", 13);
    if (isScoreTest(test))
        header += R("U(i)", 10) + R("Z[U(i)]", 10);
    else
        header += R("M(i)", 10);
    header += R("Observed", 10) + R("Expected", 10);
    out.push_back(header);
    out.push_back(kD58);

    // The unadjusted test reads the unadjusted U and Z arrays. Every other test reads the adjusted
    // ones.
    const bool unadj = test == ClusterTest::Unadjusted;
    const DoubleArray& u = unadj ? s.retro.localScoreUnadjusted : s.retro.localScoreAdjusted;
    const DoubleArray& z = unadj ? s.retro.localScoreZUnadjusted : s.retro.localScoreZAdjusted;
    for (std::int32_t i = 1; i <= s.area.regionCount; ++i) {
        ColumnLine line;
        // nameAt picks the point ID or the primary region ID according to the layout, giving an
        // empty name out of range.
        line.cell(nameAt(s, layout, i), 15);
        if (two) line.cell(idAt(s.retro.secondaryIds, i), 13);
        if (isScoreTest(test))
            line.cell(F(at(u, i), "###0.00"), 10).cell(F(at(z, i), "0.00"), 10);
        else
            line.cell(F(at(s.retro.localM, i), "###0.00"), 10);
        line.cell(F(at(s.retro.observed, i), "0.00"), 10).cell(F(at(s.retro.expected, i), "0.00"), 10);
        out.push_back(line.str());
    }
    out.push_back(kD58);
    return report;
}

std::vector<std::string> rangeReport(const AppState& s, ClusterTest test, ListLayout layout) {
    // The point report names its p-value column in full.
    const char* pHeader = layout == ListLayout::Points ? "p-value    " : "P-Val    ";
    std::vector<std::string> out;
    // K is the size of rangeSigmas less one, or 0 when it is empty, so rows cover k = 0..K-1: five
    // sigmas give four rows. Unlike rangeLines, this count comes from the vector, not from
    // bandwidthCount.
    const std::int32_t K = s.retro.rangeSigmas.empty() ? 0 : static_cast<std::int32_t>(s.retro.rangeSigmas.size()) - 1;
    // Every test closes with the 58-dash rule except the adjusted one, which switches to 78.
    const std::string* dash = &kD58;
    std::string header;
    switch (test) {
    case ClusterTest::Unadjusted:
        out.push_back("A summary for a range of bandwidths (Score statistic - unadjusted)");
        header = R("Sigma", 6) + R("U-Stats", 12) + R("Chi", 12) + R("DF", 8) + R(pHeader, 16);
        break;
    case ClusterTest::AdjustedPoisson:
        out.push_back("A summary for a range of bandwidths (Score statistic - adjusted)");
        header = R("Sigma", 6) + R("U-Stats", 12) + R("Chi ", 12) + R("DF  ", 8) + R("M  ", 6) + R("M* ", 6) +
                 R(pHeader, 16);
        dash = &kD78;
        break;
    case ClusterTest::FreemanTukey:
        out.push_back("A summary for a range of bandwidths (M statistic - standard)");
        header = R("Sigma", 6) + R("M  ", 6) + R("M* ", 6);
        break;
    case ClusterTest::Rossi:
        out.push_back("A summary for a range of bandwidths (M statistic - Rossi)");
        header = R("Sigma", 6) + R("M  ", 6) + R("M* ", 6);
        break;
    }
    out.push_back("");
    out.push_back(header);
    out.push_back(*dash);
    for (std::int32_t k = 0; k < K; ++k) {
        ColumnLine line;
        line.cell(F(at(s.retro.rangeSigmas, k), "0.000"), 6);
        switch (test) {
        case ClusterTest::Unadjusted:
            line.cell(F(at(s.retro.rangeStatistic, k), "0.00"), 12)
                .cell(F(at(s.retro.rangeChiSquare, k), "0.00"), 12)
                .cell(F(at(s.retro.rangeDf, k), "0.00"), 8)
                .cell(F(at(s.retro.rangePValue, k), "0.000000000000"), 16);
            break;
        case ClusterTest::AdjustedPoisson:
            line.cell(F(at(s.retro.rangeStatistic, k), "0.00"), 12)
                .cell(F(at(s.retro.rangeChiSquare, k), "0.00"), 12)
                .cell(F(at(s.retro.rangeDf, k), "0.00"), 8)
                .cell(F(at(s.retro.rangeMaxM, k), "0.00"), 6)
                .cell(F(at(s.retro.rangeMCritical, k), "0.00"), 6)
                .cell(F(at(s.retro.rangePValue, k), "0.000000000000"), 16);
            break;
        case ClusterTest::FreemanTukey:
        case ClusterTest::Rossi:
            // The M rows have only M and M* after sigma, each in a 6-wide cell.
            line.cell(F(at(s.retro.rangeStatistic, k), "0.00"), 6).cell(F(at(s.retro.rangeMCritical, k), "0.00"), 6);
            break;
        }
        out.push_back(line.str());
    }
    out.push_back(*dash);
    return out;
}

}  // namespace ClusterLines
