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

// The points that the map draws apart from a spot where it draws all the
// others, though the others' own coordinates differ: so far from them that
// the transform, fitting them into the picture, leaves the others less than
// a pixel, and the hull of the drawn pixels has no area but what the
// rounding of that spot gives it. `drawn` holds the pixels of points 1..n in
// their own order (not the hull's reordering), drawn at scaleX and scaleY
// pixels per map unit. The spot is the one where the most points are drawn
// within less than a pixel of one another (the first by line among equals);
// the points apart are the rest, when they are no more than the spot holds,
// each at least two pixels from it, and all of them on one line through it
// as drawn (points apart that span an area of their own give the hull its
// area). None when the points lie on a drawn line, spread, or share one spot
// in their own coordinates anyway. A run names them only in a refusal it
// makes anyway (a drawn hull without area, or points on one line in their
// own coordinates); where the rounding gives the drawn hull an area and the
// points span one of their own, it runs.
struct PointsDrawnApart {
    // The first three of them by line, each with its coordinate on the axis
    // where it lies farther from the spot.
    std::vector<FarCoordinate> named;
    std::int32_t count = 0;  // how many points are drawn apart
    explicit operator bool() const noexcept { return count != 0; }
};
PointsDrawnApart FindPointDrawnApart(const std::vector<DevicePoint>& drawn, double scaleX, double scaleY,
                                     const std::vector<CentroidRecord>& points, std::int32_t n);
// "the point on line 5 (P5) lies so far from the others, at the X
// coordinate 1E+150, that the map draws all the others on one spot", or for
// several "the points on line 1 (P1), at the X coordinate 1E+150, and on
// line 8 (P8), at the X coordinate -1E+150, lie so far from the others that
// the map draws all the others on one spot" (three named at most, then "and
// 4 more"), for a refusal to give after it says why the run cannot compute.
// Point i is line i of either point file; a point without an ID is named by
// its line.
std::string PointDrawnApartText(const PointsDrawnApart& apart, const std::vector<CentroidRecord>& points);

}  // namespace modFunctions
