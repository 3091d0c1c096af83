#pragma once
// The study area of point data: the area of the convex hull of the points
// as the point map last drew them, converted to square map units.

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/Records.h"

struct PointState;

namespace modFunctions {

// The hull of devicePoints 1..pointCount (rounded, halves to even) in
// square map units: shoelace area in pixels divided by pointScaleX and
// pointScaleY. Reorders devicePoints (hull vertices first, in wrapping
// order) and sets hullInputCount, hullVertexCount and hullPoints.
// One point, or all points on one pixel, has area 0. A pointCount beyond
// the stored points raises 9; a zero pixel scale raises 11; an area beyond
// the doubles (coordinates of 1E160 and more) raises 6 with a text that
// says so.
double ConvexHullArea(PointState& points);

// Gift wrapping in place on devicePoints 1..hullInputCount; sets
// hullVertexCount.
void WrapConvexHull(PointState& points);

// Pseudo-angle of the direction from (x1, y1) to (x2, y2), in single
// precision: grows with the angle from +x towards +y, 0 up to 360;
// coincident points give 3600.
float Theta(float x1, float y1, float x2, float y2);

// The hull computation on a copy, for callers that must not commit
// anything before their own checks passed.
struct HullResult {
    std::vector<DevicePoint> points;      // the reordered device points
    std::vector<DevicePoint> hullPoints;  // 0..M-1
    std::int32_t inputCount = 0;
    std::int32_t vertexCount = 0;
    double area = 0.0;
};
HullResult ComputeConvexHull(const PointState& points);
void CommitConvexHull(PointState& points, HullResult&& hull);

// Whether points 1..n (n <= points.size() - 1) span an area in map units:
// not all of them on one line (or on one spot), within the rounding of
// their coordinates. The hull of the drawn pixels gives points on one
// slanted line a small area of rounding steps; this asks the coordinates.
bool SpanAnArea(const std::vector<CentroidRecord>& points, std::int32_t n);

// A coordinate of points 1..n so far from the others that the square of
// its distance from one of them leaves the doubles (the kernel's squared
// distances, and the area of the hull, with it): the readers of point
// files refuse it by its line, since every later step would blame
// something else. `record` is 0 when the points are fine.
struct FarCoordinate {
    std::int32_t record = 0;
    bool isY = false;
    double value = 0.0;
    explicit operator bool() const noexcept { return record != 0; }
};
// On the axis whose spread squares beyond the doubles (the wider if both
// do), the coordinate named is the end of the spread farther from the
// median, at its first line: the point that stands apart from the rest.
FarCoordinate FindFarCoordinate(const std::vector<CentroidRecord>& points, std::int32_t n);
// What a refusal of such a coordinate says after naming it.
inline constexpr const char* kFarCoordinateReason =
    "lies so far from the other points that the squared distances between them are beyond what this program can "
    "hold.";

// A point that the map draws apart from all the others while it draws them
// on one pixel, though their own coordinates differ: so far from them that
// the transform, fitting it into the picture, leaves the rest no room, and
// the hull of the drawn pixels has no area. `drawn` holds the pixels of
// points 1..n in their own order (not the hull's reordering). The
// coordinate named is that on the axis where the point lies farther from
// the others. `record` is 0 when no single point stands apart (points on
// one line, a thin strip, or others that share one spot anyway).
FarCoordinate FindPointDrawnApart(const std::vector<DevicePoint>& drawn, const std::vector<CentroidRecord>& points,
                                  std::int32_t n);
// "the point on line 5 (P5) lies so far from the others, at the X
// coordinate 1E+150, that the map draws all the others on one spot", for
// a refusal to give after it says why the run cannot compute. Point i is
// line i of either point file; a point without an ID is named by its line.
std::string PointDrawnApartText(const FarCoordinate& apart, const std::vector<CentroidRecord>& points);

}  // namespace modFunctions
