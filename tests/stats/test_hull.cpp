// The convex-hull study area of drawn points.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

#include "platform/Error.h"
#include "stats/AppState.h"
#include "stats/modFunctions.h"

namespace {

AppState withPoints(const std::vector<DevicePoint>& points, double scaleX = 1.0, double scaleY = 1.0) {
    AppState s;
    s.points.devicePoints.push_back({-999, -999});  // element 0 holds nothing
    for (const auto& p : points) s.points.devicePoints.push_back(p);
    s.points.pointCount = static_cast<double>(points.size());
    s.points.pointScaleX = scaleX;
    s.points.pointScaleY = scaleY;
    return s;
}

struct HullCase {
    const char* name;
    std::vector<DevicePoint> points;
    double scale;
    double area;
    int vertices;
};

TEST(ConvexHullArea, Examples) {
    const HullCase cases[] = {
        {"rectangle with an inner point", {{100, 50}, {50, 25}, {0, 50}, {100, 0}, {0, 0}}, 2.0, 1250.0, 4},
        // Out along the line and straight back: all three become vertices.
        {"three points on a line", {{0, 0}, {5, 5}, {10, 10}}, 1.0, 0.0, 3},
        {"three points on a line, far one first", {{10, 10}, {0, 0}, {5, 5}}, 1.0, 0.0, 2},
        {"two distinct points", {{3, 4}, {10, 4}}, 1.0, 0.0, 2},
        {"repeated hull vertex", {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {100, 50}, {0, 0}}, 2.0, 1250.0, 4},
        {"triangle", {{0, 0}, {10, 0}, {0, 10}}, 1.0, 50.0, 3},
        {"one point", {{7, 7}}, 1.0, 0.0, 1},
        {"all on one pixel", {{7, 7}, {7, 7}, {7, 7}}, 1.0, 0.0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppState s = withPoints(c.points, c.scale, c.scale);
        EXPECT_DOUBLE_EQ(modFunctions::ConvexHullArea(s.points), c.area);
        if (c.vertices >= 0) {
            EXPECT_EQ(s.points.hullVertexCount, c.vertices);
        }
        EXPECT_EQ(s.points.hullInputCount, static_cast<int>(c.points.size()));
        EXPECT_EQ(s.points.hullPoints.size(), static_cast<std::size_t>(s.points.hullVertexCount));
        EXPECT_EQ(s.points.devicePoints[0].X, -999);
    }
}

TEST(ConvexHullArea, WrapsFromTheAnchorInOrder) {
    AppState s = withPoints({{100, 50}, {50, 25}, {0, 50}, {100, 0}, {0, 0}}, 2.0, 2.0);
    modFunctions::ConvexHullArea(s.points);
    const int xs[] = {0, 100, 100, 0}, ys[] = {0, 0, 50, 50};
    ASSERT_EQ(s.points.hullPoints.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(s.points.hullPoints[static_cast<std::size_t>(k)].X, xs[k]);
        EXPECT_EQ(s.points.hullPoints[static_cast<std::size_t>(k)].Y, ys[k]);
        // The hull's vertices come first in devicePoints.
        EXPECT_EQ(s.points.devicePoints[static_cast<std::size_t>(k) + 1].X, xs[k]);
    }
}

struct WrapCase {
    const char* name;
    std::vector<DevicePoint> points;
    std::vector<DevicePoint> hull;  // in wrapping order
    double area;
};

// Points on an edge at the same pseudo-angle: the first in index order is
// taken, so whether they become vertices depends on where they stand.
TEST(ConvexHullArea, WrappingOrderAndCollinearPoints) {
    const WrapCase cases[] = {
        {"edge point after the corner", {{0, 0}, {100, 0}, {50, 0}, {50, 50}}, {{0, 0}, {100, 0}, {50, 50}}, 2500.0},
        {"edge point before the corner", {{0, 0}, {50, 0}, {100, 0}, {50, 50}}, {{0, 0}, {50, 0}, {100, 0}, {50, 50}}, 2500.0},
        {"anchor found last", {{60, 40}, {0, 40}, {30, 0}}, {{30, 0}, {60, 40}, {0, 40}}, 1200.0},
        // From (9, 9) the duplicate anchor and (5, 5) lie at the same angle
        // as the anchor itself, which closes the hull first.
        {"duplicate of the anchor is never a vertex", {{5, 5}, {0, 0}, {9, 9}, {0, 0}, {9, 0}}, {{0, 0}, {9, 0}, {9, 9}}, 40.5},
        {"points above the anchor wrap left to right", {{40, 10}, {20, 0}, {0, 10}, {20, 20}},
         {{20, 0}, {40, 10}, {20, 20}, {0, 10}}, 400.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppState s = withPoints(c.points);
        EXPECT_DOUBLE_EQ(modFunctions::ConvexHullArea(s.points), c.area);
        ASSERT_EQ(s.points.hullVertexCount, static_cast<int>(c.hull.size()));
        ASSERT_EQ(s.points.hullPoints.size(), c.hull.size());
        for (std::size_t k = 0; k < c.hull.size(); ++k) {
            EXPECT_EQ(s.points.hullPoints[k].X, c.hull[k].X) << k;
            EXPECT_EQ(s.points.hullPoints[k].Y, c.hull[k].Y) << k;
            EXPECT_EQ(s.points.devicePoints[k + 1].X, c.hull[k].X) << k;
            EXPECT_EQ(s.points.devicePoints[k + 1].Y, c.hull[k].Y) << k;
        }
    }
}

TEST(ConvexHullArea, WrapConvexHullOnItsOwn) {
    AppState s = withPoints({{100, 50}, {50, 25}, {0, 50}, {100, 0}, {0, 0}});
    s.points.hullInputCount = 5;
    modFunctions::WrapConvexHull(s.points);
    EXPECT_EQ(s.points.hullVertexCount, 4);
    EXPECT_TRUE(s.points.hullPoints.empty());  // only the area routine copies the vertices
    const int xs[] = {0, 100, 100, 0, 50}, ys[] = {0, 0, 50, 50, 25};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(s.points.devicePoints[static_cast<std::size_t>(k) + 1].X, xs[k]);
        EXPECT_EQ(s.points.devicePoints[static_cast<std::size_t>(k) + 1].Y, ys[k]);
    }
}

TEST(ConvexHullArea, AnchorTieTakesSmallerX) {
    AppState s = withPoints({{5, 3}, {2, 3}, {4, 9}});
    modFunctions::ConvexHullArea(s.points);
    EXPECT_EQ(s.points.hullPoints[0].X, 2);
    EXPECT_EQ(s.points.hullPoints[0].Y, 3);
}

TEST(ConvexHullArea, LargeCoordinatesDoNotOverflow) {
    AppState s = withPoints({{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}});
    EXPECT_DOUBLE_EQ(modFunctions::ConvexHullArea(s.points), 1e10);
}

TEST(ConvexHullArea, Failures) {
    AppState zeroScale = withPoints({{0, 0}, {10, 0}, {0, 10}}, 0.0, 1.0);
    try {
        modFunctions::ConvexHullArea(zeroScale.points);
        ADD_FAILURE();
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), 11);
    }
    AppState tooFew = withPoints({{0, 0}, {10, 0}});
    tooFew.points.pointCount = 5;
    try {
        modFunctions::ConvexHullArea(tooFew.points);
        ADD_FAILURE();
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), 9);
    }
    EXPECT_EQ(tooFew.points.hullVertexCount, 0);
}

TEST(Theta, PseudoAngles) {
    EXPECT_EQ(modFunctions::Theta(0, 0, 1, 0), 0.0f);
    EXPECT_EQ(modFunctions::Theta(0, 0, 0, 1), 90.0f);
    EXPECT_EQ(modFunctions::Theta(0, 0, -1, 0), 180.0f);
    EXPECT_EQ(modFunctions::Theta(0, 0, 0, -1), 270.0f);
    EXPECT_EQ(modFunctions::Theta(0, 0, 1, 1), 45.0f);
    EXPECT_EQ(modFunctions::Theta(3, 3, 3, 3), 3600.0f);
    EXPECT_EQ(modFunctions::Theta(0, 0, -1, 1), 135.0f);
    EXPECT_EQ(modFunctions::Theta(0, 0, -1, -1), 225.0f);
    EXPECT_EQ(modFunctions::Theta(0, 0, 1, -1), 315.0f);
    EXPECT_EQ(modFunctions::Theta(0, 0, 1, -3), (-0.75f + 4.0f) * 90.0f);
    // Single precision throughout: (1/3) * 90 rounded twice.
    EXPECT_EQ(modFunctions::Theta(0, 0, 2, 1), (1.0f / 3.0f) * 90.0f);
}

}  // namespace

// Whether points span an area in their own coordinates, whatever their
// drawing would round them to.
TEST(SpanAnArea, AskedOfTheCoordinates) {
    const struct {
        const char* name;
        std::vector<std::pair<double, double>> xy;
        bool spans;
    } cases[] = {
        {"a triangle", {{0, 0}, {4, 0}, {0, 3}}, true},
        {"a thin triangle", {{0, 0}, {1000, 0}, {500, 0.01}}, true},
        {"three on a slanted line", {{0, 0}, {1, 2}, {3, 6}}, false},
        {"a line of rounded coordinates", {{1.3, 3.7}, {2.6, 4.4}, {3.9, 5.1}, {65.0, 38.0}, {13.0, 10.0}}, false},
        {"a line far from the origin", {{1e6, 1e6}, {1e6 + 0.1, 1e6 + 0.3}, {1e6 + 0.2, 1e6 + 0.6}}, false},
        {"a line of huge coordinates", {{-1e300, -1e300}, {0, 0}, {1e300, 1e300}}, false},
        {"a triangle of huge coordinates", {{-1e300, 0}, {1e300, 0}, {0, 1e300}}, true},
        {"one spot", {{2, 2}, {2, 2}, {2, 2}}, false},
        {"two points", {{0, 0}, {1, 5}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CentroidRecord> points(1);
        for (const auto& [x, y] : c.xy) points.push_back({"", x, y});
        EXPECT_EQ(modFunctions::SpanAnArea(points, static_cast<std::int32_t>(c.xy.size())), c.spans);
    }
}

// A coordinate is far when its distance from another point along one axis
// squares beyond the doubles; the one named is the end of that axis that
// stands apart from the median, not merely the largest. Points as far apart
// as the doubles allow (a diamond whose box's diagonal alone would
// overflow) are not.
TEST(FindFarCoordinate, NamesThePointThatStandsApart) {
    std::vector<std::pair<double, double>> cluster;
    for (int i = 0; i < 999; ++i) cluster.push_back({1e200 + i * 1e186, 5.0 * i});
    cluster.push_back({0, 7});
    const struct {
        const char* name;
        std::vector<std::pair<double, double>> xy;
        std::int32_t record;  // 0: not far
        bool isY;
        double value;
    } cases[] = {
        {"a field of metres", {{502975.1, 4003233.7}, {509828.8, 4003384.2}, {503783.9, 4002364}}, 0, false, 0},
        {"a diamond as wide as the doubles allow", {{-6e153, 0}, {6e153, 0}, {0, -6e153}, {0, 6e153}}, 0, false, 0},
        {"X of 1E+308 among metres", {{502975, 4e6}, {509828, 4e6 + 5}, {1e308, 4e6 + 9}, {503783, 4e6 + 2}}, 3,
         false, 1e308},
        {"X of -1E+308 among metres", {{502975, 4e6}, {509828, 4e6 + 5}, {-1e308, 4e6 + 9}, {503783, 4e6 + 2}}, 3,
         false, -1e308},
        {"Y of 1E+200 among metres", {{502975, 4e6}, {509828, 4e6 + 5}, {503783, 1e200}}, 3, true, 1e200},
        {"both ends of the doubles", {{0, 0}, {1e308, 1}, {-1e308, 2}, {5, 3}}, 2, false, 1e308},
        {"one point at 0 beside 999 near 1E+200", cluster, 1000, false, 0},
        {"the wider of two far axes", {{0, 0}, {1e160, 1}, {2, 1e170}}, 3, true, 1e170},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CentroidRecord> points(1);
        for (const auto& [x, y] : c.xy) points.push_back({"", x, y});
        const auto far = modFunctions::FindFarCoordinate(points, static_cast<std::int32_t>(c.xy.size()));
        EXPECT_EQ(far.record, c.record);
        if (!c.record) continue;
        EXPECT_EQ(far.isY, c.isY);
        EXPECT_EQ(far.value, c.value);
    }
}

// The points drawn apart from a spot where the map draws all the others
// (within less than a pixel of one another where it would draw them
// exactly, on one pixel or across the border of two) are found from the
// pixels in the points' own order, whichever lines they are on and however
// many points there are; the coordinate named is that on the axis where a
// point lies farther from the spot. None stand apart when the pixels form a
// line, when the others share one spot in their own coordinates (the far
// points have not put them there), when the points apart span an area of
// their own or outnumber the spot, or when one is drawn beside the spot.
TEST(FindPointDrawnApart, NamesThePointsTheMapLeavesApart) {
    using XY = std::vector<std::pair<double, double>>;
    using modFunctions::FarCoordinate;
    // A field of `count` points about (1E+5, 2E+5), with the points of
    // `replaced` (line, x, y) in place of its own.
    auto field = [](std::size_t count, std::vector<std::tuple<std::size_t, double, double>> replaced) {
        XY xy;
        for (std::size_t k = 1; k <= count; ++k)
            xy.push_back({100000.0 + static_cast<double>((k * 37) % 101), 200000.0 + static_cast<double>((k * 59) % 89)});
        for (const auto& [line, x, y] : replaced) xy[line - 1] = {x, y};
        return xy;
    };
    const XY five = field(5, {});
    const struct {
        const char* name;
        XY xy;
        double scale;  // pixels per map unit: the points are drawn at (25 + x, 407 - y) scaled
        std::vector<std::pair<std::size_t, DevicePoint>> moved;  // pixels rounded otherwise, by line
        std::vector<FarCoordinate> named;
        std::int32_t count;
    } cases[] = {
        {"far X on the first of 5", field(5, {{1, 1e150, 200005}}), 1e-148, {}, {{1, false, 1e150}}, 1},
        {"far X on the second of 5", field(5, {{2, 1e150, 200005}}), 1e-148, {}, {{2, false, 1e150}}, 1},
        {"far Y on the middle of 5", field(5, {{3, 100004, 1e152}}), 1e-150, {}, {{3, true, 1e152}}, 1},
        {"far -X on the last of 5", field(5, {{5, -1e154, 200005}}), 1e-152, {}, {{5, false, -1e154}}, 1},
        {"off both axes, farther in Y", field(5, {{4, 3e151, 2e153}}), 1e-151, {}, {{4, true, 2e153}}, 1},
        {"off both axes, farther in X", field(5, {{4, -4e153, 1e150}}), 1e-151, {}, {{4, false, -4e153}}, 1},
        {"far X on the last of 6", field(6, {{6, 1e150, 200005}}), 1e-148, {}, {{6, false, 1e150}}, 1},
        {"far X on the first of 50", field(50, {{1, 1e150, 200005}}), 1e-148, {}, {{1, false, 1e150}}, 1},
        {"far Y on the middle of 50", field(50, {{25, 100004, -1e150}}), 1e-148, {}, {{25, true, -1e150}}, 1},
        {"far X on the last of 50", field(50, {{50, 1e12, 200005}}), 4e-10, {}, {{50, false, 1e12}}, 1},
        // The rounding draws the others across the border of two pixels.
        {"the others across two pixels", field(6, {{6, 1e12, 200005}}), 4e-10, {{2, {25, 406}}, {4, {26, 406}}},
         {{6, false, 1e12}}, 1},
        {"two far points on one X", field(8, {{3, 1e150, 200020}, {6, 1e150, 200070}}), 1e-148, {},
         {{3, false, 1e150}, {6, false, 1e150}}, 2},
        {"far points at both ends", field(8, {{1, 1e150, 200020}, {8, -1e150, 200020}}), 1e-148, {},
         {{1, false, 1e150}, {8, false, -1e150}}, 2},
        {"two far points on one spot", field(8, {{4, 1e150, 200020}, {5, 1e150, 200020}}), 1e-148, {},
         {{4, false, 1e150}, {5, false, 1e150}}, 2},
        {"three far points", field(9, {{2, 1e150, 200020}, {5, 2e150, 200030}, {9, -1e150, 200040}}), 1e-148, {},
         {{2, false, 1e150}, {5, false, 2e150}, {9, false, -1e150}}, 3},
        {"two groups 1E+153 apart", field(8, {{5, 1e153, 200010}, {6, 1e153, 200050}, {7, 1e153, 200030},
                                              {8, 1e153, 200070}}),
         1e-151, {}, {{5, false, 1e153}, {6, false, 1e153}, {7, false, 1e153}}, 4},
        {"all on one pixel", five, 1e-148, {}, {}, 0},
        {"points on a drawn line", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}, 1, {}, {}, 0},
        {"others on one spot in their own coordinates",
         {{100003, 200011}, {100003, 200011}, {1e150, 200005}, {100003, 200011}, {100003, 200011}}, 1e-148, {}, {}, 0},
        {"two points", {{100003, 200011}, {1e150, 200005}}, 1e-148, {}, {}, 0},
        {"far points that span an area of their own", field(8, {{2, 1e150, 200005}, {7, 5e149, 1e150}}), 1e-148, {},
         {}, 0},
        {"more points apart than on the spot",
         field(7, {{1, 1e150, 0}, {3, 2e150, 0}, {5, 3e150, 0}, {7, 4e150, 0}}), 1e-148, {}, {}, 0},
        {"a point drawn beside the spot", field(5, {{3, 1e150, 200005}}), 1e-148, {{3, {26, 407}}}, {}, 0},
        {"a point drawn at the ends of the 32 bits", field(5, {{5, 1e150, 200005}}), 1e-148,
         {{5, {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()}}},
         {{5, false, 1e150}}, 1},
        {"the spot at the ends of the 32 bits", field(5, {{1, 1e150, 200005}}), 1e-148,
         {{2, {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()}},
          {3, {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()}},
          {4, {std::numeric_limits<std::int32_t>::min() + 1, std::numeric_limits<std::int32_t>::max()}},
          {5, {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max() - 1}}},
         {{1, false, 1e150}}, 1},
        {"a point drawn a pixel off the spot", field(5, {{3, 1e150, 200005}}), 1e-148, {{3, {27, 407}}},
         {{3, false, 1e150}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CentroidRecord> points(1);
        std::vector<DevicePoint> drawn{{-999, -999}};
        for (const auto& [x, y] : c.xy) {
            points.push_back({"P" + std::to_string(points.size()), x, y});
            drawn.push_back({25 + static_cast<std::int32_t>(std::llround(x * c.scale)),
                             407 - static_cast<std::int32_t>(std::llround(y * c.scale))});
        }
        for (const auto& [line, pixel] : c.moved) drawn[line] = pixel;
        const auto n = static_cast<std::int32_t>(c.xy.size());
        const auto apart = modFunctions::FindPointDrawnApart(drawn, c.scale, c.scale, points, n);
        EXPECT_EQ(apart.count, c.count);
        EXPECT_EQ(static_cast<bool>(apart), c.count != 0);
        ASSERT_EQ(apart.named.size(), c.named.size());
        for (std::size_t k = 0; k < c.named.size(); ++k) {
            EXPECT_EQ(apart.named[k].record, c.named[k].record);
            EXPECT_EQ(apart.named[k].isY, c.named[k].isY);
            EXPECT_EQ(apart.named[k].value, c.named[k].value);
        }
        // Fewer pixels than points: none to go by.
        drawn.pop_back();
        EXPECT_EQ(modFunctions::FindPointDrawnApart(drawn, c.scale, c.scale, points, n).count, 0);
    }
}

TEST(FindPointDrawnApart, TextNamesLineIdAndCoordinate) {
    using modFunctions::PointsDrawnApart;
    const std::vector<CentroidRecord> points{{}, {"P1", 1, 2}, {"", 3, -2.5e151}, {"P 3", 1e150, 4},
                                             {"P4", -1e150, 4}, {"P5", 2e150, 4}};
    EXPECT_EQ(modFunctions::PointDrawnApartText(PointsDrawnApart{{{3, false, 1e150}}, 1}, points),
              "the point on line 3 (P 3) lies so far from the others, at the X coordinate 1E+150, that the map draws "
              "all the others on one spot");
    // Without an ID, by its line alone.
    EXPECT_EQ(modFunctions::PointDrawnApartText(PointsDrawnApart{{{2, true, -2.5e151}}, 1}, points),
              "the point on line 2 lies so far from the others, at the Y coordinate -2.5E+151, that the map draws all "
              "the others on one spot");
    // An ID shows what cannot be seen in it by its code.
    const std::vector<CentroidRecord> marked{{}, {"P1", 1, 2}, {"P2", 3, 4}, {"P\xC2\x81" "3", 1e150, 4}};
    EXPECT_EQ(modFunctions::PointDrawnApartText(PointsDrawnApart{{{3, false, 1e150}}, 1}, marked),
              "the point on line 3 (P<U+0081>3) lies so far from the others, at the X coordinate 1E+150, that the map "
              "draws all the others on one spot");
    // Several, each with its coordinate; past three, how many more.
    EXPECT_EQ(modFunctions::PointDrawnApartText(PointsDrawnApart{{{3, false, 1e150}, {4, false, -1e150}}, 2}, points),
              "the points on line 3 (P 3), at the X coordinate 1E+150, and on line 4 (P4), at the X coordinate "
              "-1E+150, lie so far from the others that the map draws all the others on one spot");
    EXPECT_EQ(modFunctions::PointDrawnApartText(
                  PointsDrawnApart{{{2, true, -2.5e151}, {3, false, 1e150}, {5, false, 2e150}}, 3}, points),
              "the points on line 2, at the Y coordinate -2.5E+151, on line 3 (P 3), at the X coordinate 1E+150, and "
              "on line 5 (P5), at the X coordinate 2E+150, lie so far from the others that the map draws all the "
              "others on one spot");
    EXPECT_EQ(modFunctions::PointDrawnApartText(
                  PointsDrawnApart{{{3, false, 1e150}, {4, false, -1e150}, {5, false, 2e150}}, 10}, points),
              "the points on line 3 (P 3), at the X coordinate 1E+150, on line 4 (P4), at the X coordinate -1E+150, "
              "on line 5 (P5), at the X coordinate 2E+150, and 7 more lie so far from the others that the map draws "
              "all the others on one spot");
}
