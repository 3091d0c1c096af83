/*
 * Runs the cusum for regions and for points in two steps. First a compute step reads the state as
 * const and returns a Work value. Then a noexcept commit moves that value into the state, so a
 * compute that throws leaves the state as it was. Checks such as checkArea, checkPeriodCount and
 * checkPointFiles refuse bad input with an AppError tagged kRefusalSource. failureText shows those
 * refusals as written and prefixes every other error with a sentence that the cusum cannot be
 * computed.
 */
#include "prospective/CusumRun.h"

#include <new>

#include "platform/DbfTable.h"
#include "platform/Format.h"

namespace CusumRun {

namespace {

// The kRefusalSource tag is what lets failureText pass the text through unchanged.
[[noreturn]] void refuse(const std::string& text) {
    throw AppError(RuntimeErrors::InvalidArgument, text, kRefusalSource);
}

}  // namespace

std::string tooManyPeriodsText(std::int64_t periods) {
    return "A run can have at most " + integerText(kMostPeriods) + " periods; these data have " +
           integerText(periods) + ".";
}

// `shown` may include the periods of a previous run. A count equal to kMostPeriods passes.
void checkPeriodCount(std::int64_t shown) {
    if (shown > kMostPeriods) refuse(tooManyPeriodsText(shown));
}

// Picks the wait from the delay thresholds, checked from slowest to fastest. A delay at or above
// the slow threshold waits the slow time; below the medium threshold, it waits the fast time.
Wait periodWait(std::int32_t delay) {
    const double seconds = delay >= kSlow.polygonDelay ? kSlow.seconds
                           : delay >= kMedium.polygonDelay ? kMedium.seconds
                                                           : kFast.seconds;
    return Wait{seconds};
}

std::string failureText(const AppError& e) {
    if (e.source() == kRefusalSource) return e.description();
    return "The cusum cannot be computed on these data: " + e.description();
}

// `from` may be null. When given, its start must hold n + 1 entries: slot 0 plus one per region.
void checkArea(const AppState& s, const Continuation* from) {
    const std::int32_t n = s.area.regionCount;
    if (!s.area.dbfRecordset) refuse("No attribute table is open.");
    if (s.area.dbfRecordset->RecordCount() != n)
        refuse("The attribute table holds " + integerText(s.area.dbfRecordset->RecordCount()) +
               " records but the shapefile has " + integerText(n) + " regions.");
    if (from && from->start.size() != static_cast<std::size_t>(n) + 1)
        refuse("The loaded cusum file does not hold one row for each of the " + integerText(n) + " regions.");
}

// The period limit counts the previous periods only when the continuation keeps previous and
// current. For example, 10 new periods plus 5 previous are checked as 15. A sigma of 0 becomes
// 1e-9, and that value is what commit stores. The recursion starts from the continuation's start,
// or from an empty array when there is none.
Work compute(const AppState& s, Periods&& in, double k, double h, double sigma, const Continuation* from) try {
    Work w;
    w.withPrevious = from && from->previousAndCurrent;
    w.labelOffset = w.withPrevious ? from->previousPeriodCount : 0.0;
    checkPeriodCount(static_cast<std::int64_t>(in.count) + static_cast<std::int64_t>(w.labelOffset));
    w.k = k;
    w.h = h;
    w.sigma = sigma == 0.0 ? 1e-9 : sigma;
    w.periods = in.count;
    w.fromText = in.fromText;
    const std::int32_t n = s.area.regionCount;
    {
        // The kernel lives only while it smooths.
        const Matrix weights = modCusum::CalcSpatialWeights(w.sigma, n, s.area.centroidTable, s.area.studyArea);
        // The weights matrix is scoped to this block, so it is released before the recursion runs.
        w.smoothed = modCusum::Smooth(weights, in.z, in.count);
    }
    // The names are passed here before they are moved into the Work below; moving them first would
    // hand Recursion an empty list.
    w.result = modCusum::Recursion(w.smoothed, n, in.count, k, from ? from->start : DoubleArray{}, in.names);
    if (w.withPrevious) w.previousMax = from->previousMax;
    w.names = std::move(in.names);
    return w;
} catch (const std::bad_alloc&) {
    raiseOutOfMemory("CusumRun::compute", kOutOfMemoryText);
}

// Only assignments and moves, so it cannot fail partway. The text columns, period count and
// z-scores change only for a run from text. The previous maxima change only for a continuation;
// otherwise the earlier values stay. Coloring is switched on and the shown period is reset to 0.
void commit(AppState& s, Work&& w) noexcept {
    CusumState& c = s.cusum;
    c.kValue = w.k;
    c.hValue = w.h;
    s.shared.sigma = w.sigma;
    c.periodCount = w.periods;
    if (w.fromText) {
        c.textColumnCount = w.periods;
        c.textPeriodCount = w.periods;
        c.textZScores = std::move(w.smoothed);
    }
    c.lastRunFromText = w.fromText;
    c.periodLabelOffset = w.labelOffset;
    if (w.withPrevious) c.previousMaxCusum = std::move(w.previousMax);
    c.cusumValues = std::move(w.result.cusum);
    c.maxCusum = std::move(w.result.maxCusum);
    c.maxCusumRegion = std::move(w.result.maxRegion);
    c.regionLabels = std::move(w.names);
    c.cusumColoring = true;
    c.periodIndex = 0;
}

// ---- The point run ----

namespace {

// The convex hull of points 1..n as the plain map would draw them on
// `picture` with the view's drag, without drawing over what the map shows
// (none when the map could not draw them: an extent without width or
// height), and the points it would draw apart from a spot of all the others.
struct DrawnPoints {
    std::optional<modFunctions::HullResult> hull;
    modFunctions::PointsDrawnApart apart;
};
// Coordinate arrays have n + 1 slots with slot 0 zero, and points beyond the vector stay at 0.
// When no transform can be computed, an empty result is returned: no hull and the default
// drawn-apart value.
DrawnPoints measureHull(const std::vector<CentroidRecord>& points, std::int32_t n, PointMapInput picture,
                        const PointMapView& view) {
    DoubleArray xs(static_cast<std::size_t>(n) + 1, 0.0), ys(static_cast<std::size_t>(n) + 1, 0.0);
    for (std::size_t i = 1; i < xs.size() && i < points.size(); ++i) {
        xs[i] = points[i].X;
        ys[i] = points[i].Y;
    }
    picture.extent = findPointExtent(xs, ys);
    const std::optional<PointTransform> t = computePointTransform(picture);
    if (!t) return {};
    PointState drawn;
    drawn.pointCount = n;
    drawn.pointScaleX = t->scaleX;
    drawn.pointScaleY = t->scaleY;
    drawn.devicePoints = pointDevicePositions(*t, view.dragX, view.dragY, points, n);
    return {modFunctions::ComputeConvexHull(drawn),
            modFunctions::FindPointDrawnApart(drawn.devicePoints, t->scaleX, t->scaleY, points, n)};
}

}  // namespace

// Newly read z-values are always required. A saved file is required only when continuing from a
// previous run.
void checkPointFiles(const PointCusumVars& v, bool previous) {
    if (!v.newZ || (previous && !v.saved)) refuse("Read the input files of the chosen start again before the run.");
}

// The limit counts the saved periods plus the new columns. The hull is measured only for a nonzero
// sigma and at least two points; otherwise an area of 0 is passed to the run.
PointWork computePoints(const PointCusumVars& v, bool previous, double k, double h, double sigma,
                        const PointMapInput& picture) try {
    const std::int64_t saved = previous ? static_cast<std::int64_t>(v.saved->periodCount) : 0;
    checkPeriodCount(saved + v.newZ->columns);
    PointWork w;
    const std::int32_t n = v.coords.count;
    w.points = v.coords.points;
    w.count = n;
    // The study area of the kernel is the hull of the points as the plain
    // map draws them.
    DrawnPoints drawn;
    if (sigma != 0.0 && n >= 2) drawn = measureHull(w.points, n, picture, v.view);
    w.hull = std::move(drawn.hull);
    w.result = PointCusum::Run(w.points, n, v.newZ->z, v.newZ->columns, k, h, sigma, w.hull ? w.hull->area : 0.0,
                               previous ? &*v.saved : nullptr, drawn.apart);
    w.lines = PointCusum::PeriodListLines(w.result);
    return w;
} catch (const std::bad_alloc&) {
    raiseOutOfMemory("CusumRun::computePoints", "There is not enough memory left to compute the cusum of these points.");
}

// The shown period is reset and the signalled points are cleared, so nothing from the last result
// remains alongside the new one.
void commitPoints(PointCusumVars& v, PointWork&& w) noexcept {
    v.mapPoints = std::move(w.points);
    v.mapCount = w.count;
    v.result = std::move(w.result);
    v.shownPeriod = 0;
    v.signaledPoints.clear();
}

}  // namespace CusumRun
