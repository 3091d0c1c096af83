// The processor modes under which the engine computes, read rather than
// timed: the block products run on the kept threads with flush-to-zero and
// denormals-are-zero set and give those modes back, the thread that called
// (the one that runs the windows) keeps its own, flushing the far tails
// changes no digit a list, a report or a file shows, and every engine
// entry and every dispatched event starts from a clean upper vector state.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/CpuState.h"
#include "platform/Format.h"
#include "stats/CusumThreshold.h"
#include "stats/KernelProducts.h"
#include "stats/ParallelFor.h"
#include "stats/ScoreMomentRoute.h"
#include "stats/modClusterDetection.h"
#include "stats/modCusum.h"
#include "stats/modFunctions.h"
#include "stats/modPValue.h"
#include "tests/platform/DirtyUpperState.h"
#include "tests/stats/SyntheticArea.h"
#include "tests/support/TestPaths.h"

namespace {

namespace cd = modClusterDetection;
// Both mode bits in one mask, so a single AND shows whether either flush-to-zero or
// denormals-are-zero is set: the caller must start with neither, and the ordinary loop afterwards
// must see neither.
constexpr std::uint32_t kBothModes = CpuState::kFlushToZero | CpuState::kDenormalsAreZero;

// A study area where most kernel weights lie below 1E-154, so that most
// products of two of them fall below the smallest normal double.
AppState farTails(SyntheticArea::Counts counts) {
    // Size, spread and seed are fixed, so every build, route and count kind sees the same area,
    // and a flushed and an exact run of it can be compared digit by digit; the flushing test
    // asserts the share of tiny weights itself rather than relying on these values.
    SyntheticArea::Options o;
    o.n = 400;
    o.sigma = 0.3;
    o.seed = 77;
    o.counts = counts;
    return SyntheticArea::make(o);
}

// Rows and columns are 1-based with row and column 0 left out, so n is one less than the row count
// and the share is over n·n weights; 1E-154 is the cut because its square, 1E-308, is below
// DBL_MIN (about 2.2E-308). With n = 400, a share above 0.6 means more than 96,000 of the 160,000
// weights.
double shareOfTinyWeights(const Matrix& W) {
    const Eigen::Index n = W.rows() - 1;
    double tiny = 0.0;
    for (Eigen::Index j = 1; j <= n; ++j)
        for (Eigen::Index i = 1; i <= n; ++i) tiny += W(i, j) < 1e-154 ? 1.0 : 0.0;
    return tiny / static_cast<double>(n * n);
}

// The six global figures of one score run, taken once flushed and once exact and then compared
// pair by pair.
struct Globals {
    double df, mean, variance, z, chi, p;
};

// Runs the weights, local score, moments and standardization in that order on s.retro, overwriting
// what an earlier run left there; the adjusted p-value comes from the chi-square statistic and its
// degrees of freedom, the unadjusted one from z alone.
Globals scoreRun(AppState& s, bool adjusted) {
    cd::CalcScoreWeights(s.area, s.points, s.shared, s.retro);
    if (adjusted) {
        cd::CalcLocalScoreAdjusted(s.area, s.retro);
        cd::CalcScoreMomentsAdjusted(s.area, s.retro);
        cd::StandardizeScoreAdjusted(s.retro);
    } else {
        cd::CalcLocalScoreUnadjusted(s.area, s.retro);
        cd::CalcScoreMomentsUnadjusted(s.area, s.retro);
        cd::StandardizeScoreUnadjusted(s.retro);
    }
    const RetroState& r = s.retro;
    return {r.scoreDf, r.scoreMean, r.scoreVariance, r.scoreZ, r.scoreChiSquare,
            adjusted ? modPValue::GetChiSquarePValue(r.scoreChiSquare, r.scoreDf) : modPValue::GetNormalPValue(r.scoreZ)};
}

// The builds this processor can run, each in turn.
template <typename Fn>
void forEveryBuild(Fn&& fn) {
    // force returns false for a build this processor cannot run, and that build is skipped; each
    // build that runs is named in the trace of any failure inside fn.
    for (auto b : {KernelProducts::Build::Generic, KernelProducts::Build::Avx2, KernelProducts::Build::Avx512}) {
        if (!KernelProducts::force(b)) continue;
        SCOPED_TRACE(KernelProducts::name(b));
        fn();
    }
    // Puts the fastest build back, so a later test does not run on whichever build was forced
    // last.
    KernelProducts::useFastest();
}

TEST(BlockProducts, RunFlushedOnTheKeptThreadsAndLeaveTheCallersModes) {
#if !defined(__x86_64__)
    // GTEST_SKIP returns from the test body, so on other processors none of the mode checks below
    // run.
    GTEST_SKIP() << "no SSE control register on this processor";
#endif
    const std::uint32_t callerModes = CpuState::modes();
    // A caller that already had either mode set would leave the later equality check unable to
    // show that the blocks gave the modes back.
    ASSERT_EQ(callerModes & kBothModes, 0u);
    forEveryBuild([&] {
        for (bool direct : {false, true}) {
            SCOPED_TRACE(direct ? "direct route" : "centred route");
            ScoreMomentRoute::forceDirect(direct);
            AppState s = farTails(SyntheticArea::Counts::PopulationAndCases);
            // Recording is on only around the two runs, so the counts read below come from these
            // runs' blocks alone.
            KernelProducts::recordBlockModes(true);
            // Both variants run on one state; the second overwrites the first's results, and only
            // the block counts are read from either.
            scoreRun(s, true);
            scoreRun(s, false);
            const KernelProducts::BlockModes modes = KernelProducts::blockModes();
            KernelProducts::recordBlockModes(false);
            // The route goes back to centred before the checks, so the next pass and later tests
            // start from it even when a check fails.
            ScoreMomentRoute::forceDirect(false);
            // A floor on the count keeps the next two checks from passing with no blocks at all,
            // where 0 would equal 0.
            EXPECT_GT(modes.blocks, 20) << "the cross product and the moments went through the blocks";
            EXPECT_EQ(modes.flushed, modes.blocks) << "every block ran with flush-to-zero and denormals-are-zero";
            EXPECT_EQ(modes.onCaller, 0) << "no block ran on the calling thread";
            EXPECT_EQ(CpuState::modes(), callerModes) << "the calling thread's modes are its own";
        }
    });
    // Afterwards every thread of an ordinary loop computes with subnormal
    // numbers again: the kept threads gave the modes back.
    std::atomic<std::uint32_t> seen{0};
    std::atomic<int> subnormalsLost{0};
    // Each index ORs its thread's MXCSR into seen, so a single thread left with either bit set
    // shows in the union.
    ParallelFor::forEach(4000, true, [&](std::ptrdiff_t) {
        seen.fetch_or(CpuState::mxcsr());
        // volatile keeps the product at run time; 1E-160 squared is 1E-320, a subnormal, which
        // flush-to-zero would turn into 0 and count as lost.
        volatile double a = 1e-160;
        if (!(a * a > 0.0)) subnormalsLost.fetch_add(1);
    });
    EXPECT_EQ(seen.load() & kBothModes, 0u);
    EXPECT_EQ(subnormalsLost.load(), 0);
}

TEST(BlockProducts, FlushingTheFarTailsChangesNoShownDigit) {
    forEveryBuild([&] {
        // Two count kinds, two routes and two variants make eight cases per build, each run once
        // flushed and once exact.
        for (auto counts : {SyntheticArea::Counts::PopulationAndCases, SyntheticArea::Counts::ObservedAndExpected})
            for (bool direct : {false, true})
                for (bool adjusted : {false, true}) {
                    SCOPED_TRACE(std::string(direct ? "direct" : "centred") + (adjusted ? " adjusted" : " unadjusted") +
                                 (counts == SyntheticArea::Counts::PopulationAndCases ? " shares sum to 1" : " shares free"));
                    ScoreMomentRoute::forceDirect(direct);
                    // The copy is made before either run, so both start from the same area and
                    // weights.
                    AppState flushed = farTails(counts), exact = flushed;
                    const Globals f = scoreRun(flushed, adjusted);
                    // The exact run computes with flushing turned off, and flushing is turned back
                    // on before the next case.
                    KernelProducts::setFlushDenormals(false);
                    const Globals x = scoreRun(exact, adjusted);
                    KernelProducts::setFlushDenormals(true);
                    ScoreMomentRoute::forceDirect(false);

                    // An ASSERT, so a case whose area is not mostly far tails stops here instead
                    // of passing on numbers no flush could change.
                    ASSERT_GT(shareOfTinyWeights(exact.retro.scoreWeights), 0.6) << "a study area of far tails";
                    // The cross product, element by element: at most n terms
                    // below the smallest normal double went, and a sum they
                    // shared with larger terms moved by at most its last bit.
                    const Matrix& Cf = flushed.retro.weightCrossProduct;
                    const Matrix& Cx = exact.retro.weightCrossProduct;
                    // Row and column 0 are compared too, but n counts only the regions.
                    const double n = static_cast<double>(Cx.rows() - 1);
                    bool tinyElements = false;
                    for (Eigen::Index j = 0; j < Cx.cols(); ++j)
                        for (Eigen::Index i = 0; i < Cx.rows(); ++i) {
                            // The absolute allowance covers up to n dropped terms, each below
                            // DBL_MIN, doubled, plus one relative epsilon; with n = 400 the
                            // absolute part is 800·DBL_MIN, about 1.8E-305.
                            ASSERT_LE(std::fabs(Cf(i, j) - Cx(i, j)), 2.0 * n * DBL_MIN + DBL_EPSILON * std::fabs(Cx(i, j)))
                                << i << ", " << j;
                            // An element below 1E-290 that is not zero in the exact run is a sum
                            // of far-tail terms alone, which shows the flushing had something to
                            // drop.
                            tinyElements = tinyElements || (Cx(i, j) != 0.0 && Cx(i, j) < 1e-290);
                        }
                    EXPECT_TRUE(tinyElements) << "some sums of the cross product are made of far-tail terms alone";

                    // Each pair holds the flushed figure first and the exact one second.
                    const double pairs[][2] = {{f.df, x.df}, {f.mean, x.mean}, {f.variance, x.variance},
                                               {f.z, x.z},   {f.chi, x.chi},   {f.p, x.p}};
                    for (const auto& v : pairs) {
                        // The bound is relative to the exact figure, so an exact figure of zero
                        // demands an exactly equal flushed one.
                        EXPECT_LE(std::fabs(v[0] - v[1]), 1e-14 * std::fabs(v[1])) << v[0] << " vs " << v[1];
                        // Nine decimals: more than any list, report or file shows.
                        EXPECT_EQ(formatMask(v[0], "###0.000000000"), formatMask(v[1], "###0.000000000"));
                    }
                }
    });
}

// Qt's painting as the map does it: polygons, lines and text on an image.
void paintAMap() {
    // Draws into an image that is dropped at the end; only the painting code it runs matters to
    // the tests, which call it before each check.
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int k = 0; k < 60; ++k) {
        // k runs to 59, so the red channel reaches 236 and the green falls to 19, both within 0 to
        // 255; polygons reach x = 630 and lines reach down to y = 7, inside the 640 by 480 image.
        p.setBrush(QColor(k * 4, 255 - k * 4, 128));
        p.drawPolygon(QPolygon({QPoint(10 * k, 5), QPoint(10 * k + 40, 300), QPoint(10 * k + 5, 470)}), Qt::OddEvenFill);
        p.drawLine(0, k * 8, 639, 479 - k * 8);
    }
    p.drawText(20, 20, QStringLiteral("Legend 0.0000"));
}

// What the engine's routines are called with: a small study area whose
// score and M statistics, cusum and hull the routines below compute in turn.
struct EngineInputs {
    // The study area whose area, points, shared and retro states every routine in the table reads
    // and writes in turn.
    AppState s;
    Matrix A;  // a moment matrix (N x N), for the routines that take one
    Matrix B;  // the buffer momentTraces forms its product in
    Matrix W;  // the cusum kernel
    Matrix z, observed, expected, smoothed;
    TextArray names;
    modCusum::CusumRun run;
    // Periods are 1-based like regions, so the period matrices have kPeriods + 1 columns.
    static constexpr std::int32_t kPeriods = 4;

    EngineInputs() {
        SyntheticArea::Options o;
        // Small and seeded, so every run of the test calls the routines on the same inputs.
        o.n = 60;
        o.seed = 5;
        s = SyntheticArea::make(o);
        const std::int32_t n = s.area.regionCount;
        // Row and column 0 stay zero; only regions 1 to n and periods 1 to kPeriods are filled.
        z = observed = expected = Matrix::Zero(n + 1, kPeriods + 1);
        for (std::int32_t i = 1; i <= n; ++i)
            for (std::int32_t t = 1; t <= kPeriods; ++t) {
                // Expected counts cycle through 2, 3 and 4 and are never zero, so the division by
                // their square root is defined; for i = 1, t = 1 the expected count is 3, the
                // observed (7 + 3) mod 6 = 4, and z = 1/√3 ≈ 0.577.
                expected(i, t) = 2.0 + i % 3;
                observed(i, t) = static_cast<double>((i * 7 + t * 3) % 6);
                z(i, t) = (observed(i, t) - expected(i, t)) / std::sqrt(expected(i, t));
            }
        // Index 0 holds an empty name so the names line up with the 1-based regions, R1 to Rn.
        names.assign(static_cast<std::size_t>(n) + 1, "");
        for (std::int32_t i = 1; i <= n; ++i) names[static_cast<std::size_t>(i)] = "R" + std::to_string(i);
        // Entry 0 is a placeholder; points 1 to 4 are the corners of a 40 by 30 rectangle and
        // point 5 lies inside it, and pointCount counts the five from index 1.
        s.points.devicePoints = {{-1, -1}, {0, 0}, {40, 0}, {40, 30}, {0, 30}, {20, 10}};
        s.points.pointCount = 5;
        s.points.pointScaleX = s.points.pointScaleY = 2.0;
    }
    Eigen::Index n() const { return s.area.regionCount; }
};

// Every public routine of the engine that computes, called as the windows
// call it. A routine the engine gains goes here, or among the helpers
// below that compute nothing a window waits for; the check of the headers
// finds one that is in neither.
struct EngineEntry {
    // Must be the qualified name that the header scan yields, and the name the probe records,
    // since the test looks for it followed by "(" in the probe's first entry.
    const char* name;
    std::function<void(EngineInputs&)> call;
    // What the call needs made first, if anything, outside the engine.
    std::function<void(EngineInputs&)> before = {};
};

// Built once, and the order matters because all entries share one EngineInputs: the weights come
// before the local scores and moments; the before step of CalcScoreMoments fills A and sizes B n
// by n for momentTraces and cubeTrace further down; CalcSpatialWeights fills W for Smooth, whose
// result feeds Recursion, whose run feeds SignalledRegions.
const std::vector<EngineEntry>& engineEntries() {
    using E = EngineInputs;
    static const std::vector<EngineEntry> all = {
        {"modClusterDetection::CalcScoreWeights",
         [](E& e) { cd::CalcScoreWeights(e.s.area, e.s.points, e.s.shared, e.s.retro); }},
        {"modClusterDetection::CalcLocalScoreUnadjusted", [](E& e) { cd::CalcLocalScoreUnadjusted(e.s.area, e.s.retro); }},
        {"modClusterDetection::CalcLocalScoreAdjusted", [](E& e) { cd::CalcLocalScoreAdjusted(e.s.area, e.s.retro); }},
        {"modClusterDetection::CalcScoreMomentsUnadjusted",
         [](E& e) { cd::CalcScoreMomentsUnadjusted(e.s.area, e.s.retro); }},
        {"modClusterDetection::CalcScoreMomentsAdjusted", [](E& e) { cd::CalcScoreMomentsAdjusted(e.s.area, e.s.retro); }},
        {"modClusterDetection::CalcScoreMoments", [](E& e) { cd::CalcScoreMoments(e.s.area, e.s.retro, e.A); },
         [](E& e) {
             // Made in the before step, outside the armed probe, so MomentMatrixUnadjusted, which
             // is not an entry itself, never shows up as the first entry.
             e.A = cd::MomentMatrixUnadjusted(e.s.retro);
             e.B = Matrix::Zero(e.n(), e.n());
         }},
        {"modClusterDetection::StandardizeScoreUnadjusted", [](E& e) { cd::StandardizeScoreUnadjusted(e.s.retro); }},
        {"modClusterDetection::StandardizeScoreAdjusted", [](E& e) { cd::StandardizeScoreAdjusted(e.s.retro); }},
        {"modClusterDetection::CalcMWeights",
         [](E& e) { cd::CalcMWeights(e.s.area, e.s.points, e.s.shared, e.s.retro); }},
        {"modClusterDetection::CalcLocalMPoisson", [](E& e) { cd::CalcLocalMPoisson(e.s.area, e.s.retro); }},
        {"modClusterDetection::CalcLocalMFreemanTukey", [](E& e) { cd::CalcLocalMFreemanTukey(e.s.area, e.s.retro); }},
        {"modClusterDetection::CalcLocalMRossi", [](E& e) { cd::CalcLocalMRossi(e.s.area, e.s.retro); }},
        {"modClusterDetection::GetMaxLocalM", [](E& e) { (void)cd::GetMaxLocalM(e.s.area, e.s.retro); }},
        {"modClusterDetection::GetMCritical", [](E& e) { (void)cd::GetMCritical(e.s.area, e.s.shared, e.s.retro); }},
        {"modClusterDetection::GetChiSquareCritical", [](E&) { (void)cd::GetChiSquareCritical(0.05, 12.0); }},
        {"modPValue::GetNormalPValue", [](E&) { (void)modPValue::GetNormalPValue(1.96); }},
        {"modPValue::GetChiSquarePValue", [](E&) { (void)modPValue::GetChiSquarePValue(3.84, 1.0); }},
        {"modPValue::ChiSquareDeviate", [](E&) { (void)modPValue::ChiSquareDeviate(3.84, 1.0); }},
        {"KernelProducts::crossProduct",
         [](E& e) {
             // Offsetting by one outer stride and one element starts both pointers at element (1,
             // 1), so the product covers the n by n block of regions past the unused row and
             // column 0.
             const Matrix& W = e.s.retro.scoreWeights;
             Matrix& C = e.s.retro.weightCrossProduct;
             KernelProducts::crossProduct(W.data() + W.outerStride() + 1, W.outerStride(),
                                          C.data() + C.outerStride() + 1, C.outerStride(), e.n());
         }},
        {"KernelProducts::momentTraces",
         [](E& e) {
             (void)KernelProducts::momentTraces(e.A.data(), e.A.outerStride(), e.s.retro.expectedShare.data() + 1, e.n(),
                                                e.B.data(), e.B.outerStride());
         }},
        {"KernelProducts::cubeTrace", [](E& e) { (void)KernelProducts::cubeTrace(e.A.data(), e.A.outerStride(), e.n()); }},
        {"modCusum::CalcSpatialWeights",
         [](E& e) {
             double sigma = 1.0;
             e.W = modCusum::CalcSpatialWeights(sigma, e.s.area.regionCount, e.s.area.centroidTable, e.s.area.studyArea);
         }},
        {"modCusum::Smooth", [](E& e) { e.smoothed = modCusum::Smooth(e.W, e.z, E::kPeriods); }},
        {"modCusum::Recursion",
         [](E& e) { e.run = modCusum::Recursion(e.smoothed, e.s.area.regionCount, E::kPeriods, 0.5, {}, e.names); }},
        {"modCusum::SignalledRegions", [](E& e) { (void)modCusum::SignalledRegions(e.run.cusum, 2, 1.0); }},
        {"modCusum::Compute",
         [](E& e) { (void)modCusum::Compute(e.s.area, e.s.shared, e.z, E::kPeriods, 0.5, e.names); }},
        {"modCusum::SmoothedZValues",
         [](E& e) {
             (void)modCusum::SmoothedZValues(e.W, e.observed, e.expected, e.s.area.regionCount, E::kPeriods,
                                             modCusum::ZTransform::Poisson);
         }},
        {"modFunctions::ComputeConvexHull", [](E& e) { (void)modFunctions::ComputeConvexHull(e.s.points); }},
        {"modFunctions::ConvexHullArea", [](E& e) { (void)modFunctions::ConvexHullArea(e.s.points); }},
        {"cusumThreshold::multiplier",
         [](E&) { (void)cusumThreshold::multiplier(cusumThreshold::Variant::SpatialAutocorrelation, 60.0, 1.0); }},
        {"cusumThreshold::hForARL", [](E&) { (void)cusumThreshold::hForARL(0.5, 100.0, 60.0); }},
    };
    return all;
}

// The functions of the engine's headers that compute nothing a window waits
// for, each with why it does not enter.
const std::vector<std::pair<std::string, const char*>>& notEngineEntries() {
    // The reasons are for the reader; the table test reads only the names.
    static const std::vector<std::pair<std::string, const char*>> all = {
        {"retroResultsCurrent", "compares two generation numbers"},
        {"cusumThreshold::isThreshold", "one comparison"},
        {"EngineBuffers::take", "the engine's buffers"},
        {"EngineBuffers::giveBack", "the engine's buffers"},
        {"EngineBuffers::releaseAll", "the engine's buffers"},
        {"EngineBuffers::keptCount", "the engine's buffers"},
        {"KernelMemory::Require", "a size check before an allocation"},
        {"KernelProducts::available", "the choice of build"},
        {"KernelProducts::force", "the choice of build"},
        {"KernelProducts::useFastest", "the choice of build"},
        {"KernelProducts::current", "the choice of build"},
        {"KernelProducts::name", "the choice of build"},
        {"KernelProducts::implementationName", "the choice of build"},
        {"KernelProducts::setGenericOnly", "the choice of build"},
        {"KernelProducts::setFlushDenormals", "a setting"},
        {"KernelProducts::flushDenormals", "a setting"},
        {"KernelProducts::recordBlockModes", "a record for the tests"},
        {"KernelProducts::blockModes", "a record for the tests"},
        {"KernelProducts::detail::flushing", "inside the products, after their entry"},
        {"KernelProducts::detail::noteBlock", "inside the products, after their entry"},
        {"ParallelFor::workers", "the threads of the routines, after their entry"},
        {"ParallelFor::run", "the threads of the routines, after their entry"},
        {"ParallelFor::runFlushed", "the threads of the routines, after their entry"},
        {"ParallelFor::forEach", "the threads of the routines, after their entry"},
        {"ParallelFor::forEachWorker", "the threads of the routines, after their entry"},
        {"ParallelFor::forEachWorkerFlushed", "the threads of the routines, after their entry"},
        {"ScoreMomentRoute::last", "a record for the tests"},
        {"ScoreMomentRoute::forceDirect", "a switch for the tests"},
        {"modClusterDetection::ScoreWeightsUnadjusted", "built for the tests of the literal computation only"},
        {"modClusterDetection::ScoreWeightsAdjusted", "built for the tests of the literal computation only"},
        {"modClusterDetection::MomentMatrixUnadjusted", "built for the tests of the literal computation only"},
        {"modClusterDetection::MomentMatrixAdjusted", "built for the tests of the literal computation only"},
        {"modClusterDetection::FindCountOverflow", "checks the counts of the data inputs, before any run"},
        {"modClusterDetection::CountOverflowReason", "a text for the messages of the data inputs"},
        {"modCusum::Signals", "one comparison"},
        {"modCusum::CheckStudyArea", "checks the inputs of a run, before its routines enter"},
        {"modCusum::ZValue", "one value; SmoothedZValues computes them all"},
        {"modFunctions::WrapConvexHull", "a step of ConvexHullArea, after its entry"},
        {"modFunctions::Theta", "a step of ConvexHullArea, after its entry"},
        {"modFunctions::CommitConvexHull", "moves a computed hull into place"},
        {"modFunctions::SpanAnArea", "checks the points of a run, before its routines enter"},
        {"modFunctions::FindFarCoordinate", "checks the points of a point file as it is read"},
        {"modFunctions::FindPointDrawnApart", "checks the drawn points of a run, after ComputeConvexHull's entry"},
        {"modFunctions::PointDrawnApartText", "a text for the messages of the point runs"},
        {"modSorting::ShellSortInteger", "sorting, also for the legend"},
        {"modSorting::ShellSortDouble", "sorting, also for the legend"},
        {"modSorting::ShellSortByValue", "sorting, also for the legend"},
    };
    return all;
}

// The functions the engine's headers declare at namespace scope, qualified
// by their namespaces, as these headers are laid out: namespaces are not
// indented, so a declaration outside a class starts in the first column.
// Macros (all capitals) are left out.
std::string trimmed(const std::string& text) {
    // For all-blank text, from ends at the end and to at the beginning, hence the from < to test;
    // "  ab " gives "ab".
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    const auto from = std::find_if_not(text.begin(), text.end(), blank);
    const auto to = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    return from < to ? std::string(from, to) : std::string();
}

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

std::string firstWord(const std::string& text) {
    // Stops at the first non-word character: "namespace modCusum {" gives "namespace", and text
    // that opens with a brace gives "".
    std::size_t end = 0;
    while (end < text.size() && isWordChar(text[end])) ++end;
    return text.substr(0, end);
}

// The name of the namespace that `code` opens ("" without a name), or
// nothing when it opens none.
std::optional<std::string> namespaceOpened(std::string code) {
    // Six characters is "inline"; what is left must then open a namespace like any other line.
    if (firstWord(code) == "inline") code = trimmed(code.substr(6));
    // The caller passes non-empty text, which back() needs; only a line that ends in '{' opens a
    // namespace here.
    if (firstWord(code) != "namespace" || code.back() != '{') return std::nullopt;
    // Drops "namespace" (9 characters) and the closing '{': "namespace modCusum {" is 20 long,
    // substr(9, 10) is " modCusum ", trimmed to "modCusum"; "namespace {" gives "".
    return trimmed(code.substr(9, code.size() - 10));
}

// The name of the function that `code` declares or defines, or "".
std::string functionDeclared(std::string code) {
    if (firstWord(code) == "template") {
        // Everything up to the first '>' is taken as the template head, and the rest is read as a
        // plain declaration.
        const std::size_t close = code.find('>');
        if (close == std::string::npos) return "";
        code = trimmed(code.substr(close + 1));
    }
    static const std::set<std::string> notAFunction = {"using", "typedef", "struct", "class", "enum",
                                                       "union", "static_assert", "friend"};
    const std::size_t paren = code.find('('), equals = code.find('=');
    // A '=' before the first '(' marks an initialized variable, such as one whose initializer
    // calls a function, rather than a function.
    if (notAFunction.count(firstWord(code)) || paren == std::string::npos || equals < paren) return "";
    const std::string head = trimmed(code.substr(0, paren));
    // The name is the run of word characters just before the '(': "double GetNormalPValue(double
    // z);" gives "GetNormalPValue".
    std::size_t begin = head.size();
    while (begin > 0 && isWordChar(head[begin - 1])) --begin;
    const std::string name = head.substr(begin);
    // An empty name has no lowercase letter either, so it counts as a macro and returns "" before
    // name[0] is read.
    const bool macro = std::none_of(name.begin(), name.end(), [](char c) { return std::islower(c); });
    return macro || std::isdigit(static_cast<unsigned char>(name[0])) ? "" : name;
}

std::set<std::string> declaredEngineFunctions() {
    std::set<std::string> names;
    // Every header in the stats source directory; the names go into a set, so the directory's
    // order does not matter.
    for (const auto& file : std::filesystem::directory_iterator(sourcePath("stats"))) {
        if (file.path().extension() != ".h") continue;
        std::ifstream in(file.path());
        // The namespaces open at this line ("" for one without a name),
        // and every block open: true for a namespace.
        std::vector<std::string> open;
        std::vector<bool> blocks;
        for (std::string line; std::getline(in, line);) {
            // Lines that start with a blank (indented members and bodies) or with '#' are skipped,
            // which relies on the header layout described above.
            if (line.empty() || std::isspace(static_cast<unsigned char>(line[0])) || line[0] == '#') continue;
            const std::string code = trimmed(line.substr(0, line.find("//")));
            if (code.empty()) continue;
            // A line opening with '}' closes one block, and the namespace name along with it when
            // that block was a namespace; an unmatched one is ignored.
            if (code[0] == '}') {
                if (!blocks.empty()) {
                    if (blocks.back()) open.pop_back();
                    blocks.pop_back();
                }
                continue;
            }
            if (const std::optional<std::string> ns = namespaceOpened(code)) {
                open.push_back(*ns);
                blocks.push_back(true);
                continue;
            }
            // Inside a class, enum or function body, no line is taken as a namespace-scope
            // declaration.
            const bool inOtherBlock = std::find(blocks.begin(), blocks.end(), false) != blocks.end();
            const std::string name = inOtherBlock ? "" : functionDeclared(code);
            if (!name.empty()) {
                std::string qualified;
                for (const std::string& ns : open)
                    if (!ns.empty()) qualified += ns + "::";
                names.insert(qualified + name);
            }
            // A function defined with its brace on the same line is named first and then opens a
            // block, so its body is skipped.
            if (code.back() == '{') blocks.push_back(false);
        }
    }
    return names;
}

TEST(UpperVectorState, EveryEngineEntryAfterAPaintStartsClean) {
    // Where the processor can say, each routine must also find the state
    // clean after its entry; everywhere, each must enter before any other.
    const bool readable = CpuState::hasAvx() && CpuState::canReadStateInUse();
    // A first paint on its own; its effect on the state is recorded as a report property, not
    // asserted.
    paintAMap();
    ::testing::Test::RecordProperty("upper_state_in_use_after_paint", CpuState::upperStateInUse() ? "yes" : "no");
    dirtyUpperState();
    // True only when the processor can report the state and does report it in use after
    // dirtyUpperState, so the check below can tell clean from not.
    const bool shown = readable && CpuState::upperStateInUse();
    ::testing::Test::RecordProperty("upper_state_checked", shown ? "yes" : "no");

    EngineInputs inputs;
    std::int64_t entries = 0;
    for (const EngineEntry& entry : engineEntries()) {
        SCOPED_TRACE(entry.name);
        // The before step runs outside the armed probe, so what it calls is neither checked nor
        // counted.
        if (entry.before) entry.before(inputs);
        // After a paint, and after code that leaves the state in use.
        paintAMap();
        dirtyUpperState();
        // Armed only around the call, so the probe's first entry is the routine's own if the
        // routine entered the engine at all.
        CpuState::armEntryProbe(true);
        entry.call(inputs);
        const CpuState::EntryProbe probe = CpuState::entryProbe();
        CpuState::armEntryProbe(false);
        entries += probe.entries;
        const std::string first = probe.first;
        // The first recorded entry must carry the routine's name and "(", so a routine that
        // reached an inner engine function before its own entry fails.
        EXPECT_TRUE(first.find(std::string(entry.name) + "(") != std::string::npos)
            << "the routine did not enter the engine first; the first entry was " << (first.empty() ? "none" : first);
        if (shown) {
            EXPECT_EQ(probe.dirtyAfterClear, 0) << "an engine entry found the upper vector state in use";
        }
    }
    // A check on the totals as well: at least one recorded entry per routine in the table.
    EXPECT_GE(entries, static_cast<std::int64_t>(engineEntries().size()));
}

TEST(UpperVectorState, TheEntryTableHoldsEveryRoutineTheEngineDeclares) {
    // The check runs both ways: every declared name must be in one of the two tables, and every
    // listed name must still be declared.
    const std::set<std::string> declared = declaredEngineFunctions();
    std::set<std::string> listed;
    // insert().second is false for a name already present, so a name in both tables, or twice in
    // one, is reported.
    for (const EngineEntry& e : engineEntries()) EXPECT_TRUE(listed.insert(e.name).second) << "twice: " << e.name;
    for (const auto& [name, why] : notEngineEntries()) EXPECT_TRUE(listed.insert(name).second) << "twice: " << name;
    for (const std::string& name : declared)
        EXPECT_TRUE(listed.count(name)) << name << " is declared by the engine but neither called as an entry nor "
                                           "named as a helper that computes nothing a window waits for";
    for (const std::string& name : listed) EXPECT_TRUE(declared.count(name)) << name << " is no longer declared";
    // A floor on the scan's count, so a path or layout the scan reads wrongly fails here as well.
    EXPECT_GT(declared.size(), 50u);
}

// An object whose event handler reads the vector state it was dispatched in.
class StateReader : public QObject {
public:
    bool event(QEvent* e) override {
        // Only QEvent::User is counted; any other event goes to QObject as usual.
        if (e->type() != QEvent::User) return QObject::event(e);
        ++handled;
        // The flag is sticky across events, so one dirty dispatch is enough to fail.
        dirtyOnEntry = dirtyOnEntry || CpuState::upperStateInUse();
        return true;
    }
    int handled = 0;
    bool dirtyOnEntry = false;
};

TEST(UpperVectorState, EveryDispatchedEventStartsClean) {
    // Without a way to read the state, or with a dirtyUpperState the processor does not show as in
    // use, the final check would pass whatever the dispatch did.
    if (!CpuState::hasAvx() || !CpuState::canReadStateInUse())
        GTEST_SKIP() << "this processor cannot report the upper vector state (XGETBV 1)";
    dirtyUpperState();
    if (!CpuState::upperStateInUse()) GTEST_SKIP() << "this processor does not report the upper state as in use";
    StateReader reader;
    // Three rounds, each painting and dirtying the state just before a synchronous sendEvent to
    // the reader.
    for (int k = 0; k < 3; ++k) {
        paintAMap();
        dirtyUpperState();
        QEvent e(QEvent::User);
        QCoreApplication::sendEvent(&reader, &e);
    }
    // The count shows the handler ran each time, so a clean reading cannot come from no reading at
    // all.
    EXPECT_EQ(reader.handled, 3);
    EXPECT_FALSE(reader.dirtyOnEntry) << "a handler started with the upper vector state in use";
}

}  // namespace
