#include "stats/modFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "platform/CpuState.h"
#include "platform/Convert.h"
#include "platform/Error.h"
#include "platform/Format.h"
#include "platform/Utf8Text.h"
#include "stats/AppState.h"

namespace modFunctions {

namespace {

constexpr const char* kSource = "modFunctions::ConvexHullArea";

// Points 1..n must all be among the drawn device points.
void requireDrawnPoints(const PointState& points, std::int32_t n, const char* text, const char* source) {
    if (n < 0 || (n > 0 && static_cast<std::size_t>(n) >= points.devicePoints.size()))
        throw AppError(RuntimeErrors::SubscriptOutOfRange, text, source);
}

// Wraps points[1..n] in place and returns the number of hull vertices.
std::int32_t wrap(std::vector<DevicePoint>& P, std::int32_t n) {
    if (n < 1) return 0;
    auto at = [&P](std::int32_t i) -> DevicePoint& { return P[static_cast<std::size_t>(i)]; };
    std::int32_t k = 1;
    for (std::int32_t i = 2; i <= n; ++i)
        if (at(i).Y < at(k).Y || (at(i).Y == at(k).Y && at(i).X < at(k).X)) k = i;
    std::swap(at(1), at(k));

    auto theta = [&](std::int32_t a, std::int32_t b) {
        return Theta(static_cast<float>(at(a).X), static_cast<float>(at(a).Y), static_cast<float>(at(b).X),
                     static_cast<float>(at(b).Y));
    };
    std::int32_t m = 1;
    float v = 0.0f;
    for (;;) {
        float best = 360.0f;
        std::int32_t next = 0;
        for (std::int32_t i = m + 1; i <= n; ++i) {
            const float t = theta(m, i);
            if (t >= v && t < best) {
                next = i;
                best = t;
            }
        }
        const float t1 = theta(m, 1);
        if (t1 >= v && t1 <= best) break;
        // No point left to turn to: the hull is closed as far as it goes (all
        // points on one pixel, or rounding of the pseudo-angle at the end).
        if (next == 0) break;
        m = m + 1;
        std::swap(at(m), at(next));
        v = best;
    }
    return m;
}

}  // namespace

float Theta(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float s = std::fabs(dx) + std::fabs(dy);
    float t;
    if (s == 0.0f)
        t = 360.0f / 9.0f;
    else
        t = dy / s;
    if (dx < 0.0f)
        t = 2.0f - t;
    else if (dy < 0.0f)
        t = t + 4.0f;
    return t * 90.0f;
}

HullResult ComputeConvexHull(const PointState& points) {
    CpuState::enterEngine();
    HullResult r;
    r.inputCount = toInt32(points.pointCount, kSource);
    requireDrawnPoints(points, r.inputCount, "The point map holds fewer drawn points than the data have points.", kSource);
    r.points = points.devicePoints;
    r.vertexCount = wrap(r.points, r.inputCount);
    r.hullPoints.assign(r.points.begin() + (r.vertexCount > 0 ? 1 : 0),
                        r.points.begin() + (r.vertexCount > 0 ? 1 + r.vertexCount : 0));

    // Shoelace over every edge of the closed hull; 64-bit products cannot
    // overflow for pixel coordinates.
    double sum = 0.0;
    const auto m = static_cast<std::size_t>(r.vertexCount);
    for (std::size_t k = 0; k < m; ++k) {
        const DevicePoint& a = r.hullPoints[k];
        const DevicePoint& b = r.hullPoints[(k + 1) % m];
        const std::int64_t d = static_cast<std::int64_t>(a.X) * b.Y - static_cast<std::int64_t>(b.X) * a.Y;
        sum = sum + static_cast<double>(d) * 0.5;
    }
    const double invX = checkedDivide(1.0, points.pointScaleX, kSource);
    const double invY = checkedDivide(1.0, points.pointScaleY, kSource);
    r.area = std::fabs(sum) * invX * invY;
    if (!std::isfinite(r.area))
        throw AppError(RuntimeErrors::Overflow,
                       "The coordinates of the points are too large: the area of their convex hull is beyond the "
                       "numbers this program can hold.",
                       kSource);
    return r;
}

void CommitConvexHull(PointState& points, HullResult&& hull) {
    points.devicePoints = std::move(hull.points);
    points.hullPoints = std::move(hull.hullPoints);
    points.hullInputCount = hull.inputCount;
    points.hullVertexCount = hull.vertexCount;
}

double ConvexHullArea(PointState& points) {
    CpuState::enterEngine();
    HullResult hull = ComputeConvexHull(points);
    const double area = hull.area;
    CommitConvexHull(points, std::move(hull));
    return area;
}

bool SpanAnArea(const std::vector<CentroidRecord>& points, std::int32_t n) {
    if (n < 3 || points.size() < static_cast<std::size_t>(n) + 1) return false;
    // In long double the differences and products of any two finite
    // coordinates stay finite.
    using Real = long double;
    auto at = [&points](std::int32_t i) -> const CentroidRecord& { return points[static_cast<std::size_t>(i)]; };
    // The line through point 1 and the point farthest from it ...
    const CentroidRecord& a = at(1);
    std::int32_t far = 1;
    Real farthest = 0, largest = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        const Real dx = Real(at(i).X) - a.X, dy = Real(at(i).Y) - a.Y;
        if (const Real d = dx * dx + dy * dy; d > farthest) {
            farthest = d;
            far = i;
        }
        largest = std::max({largest, std::fabs(Real(at(i).X)), std::fabs(Real(at(i).Y))});
    }
    if (farthest == 0) return false;
    const Real length = std::sqrt(farthest);
    const Real ux = (Real(at(far).X) - a.X) / length, uy = (Real(at(far).Y) - a.Y) / length;
    // ... and how far any point stands off it, against the rounding of the
    // coordinates and a billionth of the set's own size.
    const Real tolerance = 1e-9L * length + 8 * std::numeric_limits<double>::epsilon() * largest;
    for (std::int32_t i = 1; i <= n; ++i) {
        const Real off = std::fabs(ux * (Real(at(i).Y) - a.Y) - uy * (Real(at(i).X) - a.X));
        if (off > tolerance) return true;
    }
    return false;
}

FarCoordinate FindFarCoordinate(const std::vector<CentroidRecord>& points, std::int32_t n) {
    if (n < 2 || points.size() < static_cast<std::size_t>(n) + 1) return {};
    auto at = [&points](std::int32_t i) -> const CentroidRecord& { return points[static_cast<std::size_t>(i)]; };
    double minX = at(1).X, maxX = minX, minY = at(1).Y, maxY = minY;
    for (std::int32_t i = 2; i <= n; ++i) {
        minX = std::min(minX, at(i).X);
        maxX = std::max(maxX, at(i).X);
        minY = std::min(minY, at(i).Y);
        maxY = std::max(maxY, at(i).Y);
    }
    const double spreadX = maxX - minX, spreadY = maxY - minY;
    const bool farX = !std::isfinite(spreadX * spreadX), farY = !std::isfinite(spreadY * spreadY);
    if (!farX && !farY) return {};
    // Of the two points at the ends of the axis, the one farther from the
    // median is the one that stands apart; the other is among the rest.
    const bool onY = !farX || (farY && spreadY > spreadX);
    auto coordinate = [&](std::int32_t i) { return onY ? at(i).Y : at(i).X; };
    std::vector<double> values(static_cast<std::size_t>(n));
    for (std::int32_t i = 1; i <= n; ++i) values[static_cast<std::size_t>(i - 1)] = coordinate(i);
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>((values.size() - 1) / 2);
    std::nth_element(values.begin(), middle, values.end());
    const double median = *middle, low = onY ? minY : minX, high = onY ? maxY : maxX;
    // In long double, so that the distances of two ends of any sign compare.
    using Real = long double;
    const double far = Real(high) - median >= Real(median) - low ? high : low;
    for (std::int32_t i = 1; i <= n; ++i)
        if (coordinate(i) == far) return {i, onY, far};
    return {};
}

PointsDrawnApart FindPointDrawnApart(const std::vector<DevicePoint>& drawn, double scaleX, double scaleY,
                                     const std::vector<CentroidRecord>& points, std::int32_t n) {
    if (n < 3 || drawn.size() < static_cast<std::size_t>(n) + 1 || points.size() < static_cast<std::size_t>(n) + 1)
        return {};
    // In 64 bits, so that a box's corner beside any pixel and the gaps
    // between pixels at the ends of the 32 bits stay exact.
    using Pixel = std::pair<std::int64_t, std::int64_t>;
    auto pixel = [&drawn](std::int32_t i) {
        const DevicePoint& p = drawn[static_cast<std::size_t>(i)];
        return Pixel{p.X, p.Y};
    };
    auto at = [&points](std::int32_t i) -> const CentroidRecord& { return points[static_cast<std::size_t>(i)]; };
    // In long double, so that coordinates of any sign subtract without
    // overflow and their differences scale to pixels.
    using Real = long double;
    std::map<Pixel, std::vector<std::int32_t>> onPixel;
    for (std::int32_t i = 1; i <= n; ++i) onPixel[pixel(i)].push_back(i);

    // A spot is drawn on one pixel, or across the border of two to four by
    // the rounding: every box of two by two pixels that holds a point is a
    // candidate, named by its corner of least X and Y.
    auto inBox = [](Pixel corner, Pixel p) {
        return p.first - corner.first >= 0 && p.first - corner.first <= 1 && p.second - corner.second >= 0 &&
               p.second - corner.second <= 1;
    };
    std::set<Pixel> corners;
    for (const auto& entry : onPixel)
        for (std::int64_t dx = 0; dx <= 1; ++dx)
            for (std::int64_t dy = 0; dy <= 1; ++dy) corners.insert({entry.first.first - dx, entry.first.second - dy});
    std::size_t spotCount = 0;
    std::int32_t spotFirst = 0;
    Pixel spot{};
    std::vector<std::int32_t> members;
    for (const Pixel& corner : corners) {
        members.clear();
        for (std::int64_t dx = 0; dx <= 1; ++dx)
            for (std::int64_t dy = 0; dy <= 1; ++dy)
                if (const auto it = onPixel.find({corner.first + dx, corner.second + dy}); it != onPixel.end())
                    members.insert(members.end(), it->second.begin(), it->second.end());
        if (members.size() < 2) continue;
        const std::int32_t first = *std::min_element(members.begin(), members.end());
        if (members.size() < spotCount || (members.size() == spotCount && first >= spotFirst)) continue;
        // Within less than a pixel of one another where the map would draw
        // them exactly, and not one spot in their own coordinates (then the
        // points apart have not put them there).
        Real minX = at(first).X, maxX = minX, minY = at(first).Y, maxY = minY;
        for (const std::int32_t i : members) {
            minX = std::min<Real>(minX, at(i).X);
            maxX = std::max<Real>(maxX, at(i).X);
            minY = std::min<Real>(minY, at(i).Y);
            maxY = std::max<Real>(maxY, at(i).Y);
        }
        if (minX == maxX && minY == maxY) continue;
        if (!((maxX - minX) * std::fabs(Real(scaleX)) < 1 && (maxY - minY) * std::fabs(Real(scaleY)) < 1)) continue;
        spotCount = members.size();
        spotFirst = first;
        spot = corner;
    }
    if (spotCount == 0) return {};
    const auto apartCount = static_cast<std::size_t>(n) - spotCount;
    if (apartCount == 0 || apartCount > spotCount) return {};

    // Each point apart two pixels or more from the spot, and all of them
    // within a pixel of one line through the spot as the map would draw
    // them exactly: the drawn hull has no area but what rounding gives it.
    std::vector<std::int32_t> apart;
    Real farthest = 0, ux = 0, uy = 0;
    auto offset = [&](std::int32_t i) {  // pixels from the spot's first point, north up
        return std::pair<Real, Real>{(Real(at(i).X) - at(spotFirst).X) * Real(scaleX),
                                     (Real(at(i).Y) - at(spotFirst).Y) * Real(scaleY)};
    };
    Pixel low{std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max()};
    Pixel high{std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min()};
    for (std::int32_t i = 1; i <= n; ++i)
        if (const Pixel p = pixel(i); inBox(spot, p)) {
            low = {std::min(low.first, p.first), std::min(low.second, p.second)};
            high = {std::max(high.first, p.first), std::max(high.second, p.second)};
        }
    for (std::int32_t i = 1; i <= n; ++i) {
        const Pixel p = pixel(i);
        if (inBox(spot, p)) continue;
        const std::int64_t gapX = std::max<std::int64_t>({low.first - p.first, p.first - high.first, 0});
        const std::int64_t gapY = std::max<std::int64_t>({low.second - p.second, p.second - high.second, 0});
        if (std::max(gapX, gapY) < 2) return {};
        apart.push_back(i);
        const auto [dx, dy] = offset(i);
        if (const Real d = std::hypot(dx, dy); d > farthest) {
            farthest = d;
            ux = dx / d;
            uy = dy / d;
        }
    }
    if (!(farthest > 0) || !std::isfinite(farthest)) return {};
    for (const std::int32_t i : apart) {
        const auto [dx, dy] = offset(i);
        if (!(std::fabs(ux * dy - uy * dx) <= 1)) return {};
    }

    PointsDrawnApart out;
    out.count = static_cast<std::int32_t>(apart.size());
    for (std::size_t k = 0; k < apart.size() && k < 3; ++k) {
        const std::int32_t a = apart[k];
        // Its distance on each axis from the nearest point of the spot.
        Real gapX = std::numeric_limits<Real>::infinity(), gapY = gapX;
        for (std::int32_t i = 1; i <= n; ++i) {
            if (!inBox(spot, pixel(i))) continue;
            gapX = std::min(gapX, std::fabs(Real(at(a).X) - at(i).X));
            gapY = std::min(gapY, std::fabs(Real(at(a).Y) - at(i).Y));
        }
        const bool onY = gapY > gapX;
        out.named.push_back({a, onY, onY ? at(a).Y : at(a).X});
    }
    return out;
}

std::string PointDrawnApartText(const PointsDrawnApart& apart, const std::vector<CentroidRecord>& points) {
    auto line = [&points](const FarCoordinate& p) {
        const std::string& id = points.at(static_cast<std::size_t>(p.record)).ID;
        return "line " + integerText(p.record) + (id.empty() ? "" : " (" + visibleText(id) + ")");
    };
    auto coordinate = [](const FarCoordinate& p) {
        return std::string("the ") + (p.isY ? "Y" : "X") + " coordinate " + formatGeneral(p.value);
    };
    if (apart.named.empty()) return {};
    if (apart.count == 1)
        return "the point on " + line(apart.named[0]) + " lies so far from the others, at " +
               coordinate(apart.named[0]) + ", that the map draws all the others on one spot";
    std::string text = "the points";
    const std::size_t shown = apart.named.size();
    const auto more = static_cast<std::size_t>(apart.count) - shown;
    for (std::size_t k = 0; k < shown; ++k) {
        const bool last = k + 1 == shown && more == 0;
        text += std::string(k == 0 ? " " : last ? " and " : " ") + "on " + line(apart.named[k]) + ", at " +
                coordinate(apart.named[k]) + ",";
    }
    if (more > 0) text += " and " + integerText(static_cast<std::int64_t>(more)) + " more";
    return text + " lie so far from the others that the map draws all the others on one spot";
}

void WrapConvexHull(PointState& points) {
    const std::int32_t n = points.hullInputCount;
    requireDrawnPoints(points, n, "The point map holds fewer drawn points than the hull is given.",
                       "modFunctions::WrapConvexHull");
    points.hullVertexCount = wrap(points.devicePoints, n);
}

}  // namespace modFunctions
