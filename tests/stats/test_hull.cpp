// The convex-hull study area of drawn points.
#include <gtest/gtest.h>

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

// A point drawn apart from all the others, which the map draws on one
// pixel, is found from the pixels in the points' own order, whichever line
// it is on; its coordinate named is that on the axis where it lies farther
// from the others. No single point stands apart when the pixels form a line
// or two groups, or when the others share one spot in their own
// coordinates (the far point has not put them there).
TEST(FindPointDrawnApart, NamesThePointTheMapLeavesAlone) {
    using XY = std::vector<std::pair<double, double>>;
    const XY field = {{100010, 200020}, {100003, 200011}, {100007, 200002}, {100001, 200009}};
    auto fieldWith = [&](std::size_t line, double x, double y) {
        XY xy = field;
        xy.insert(xy.begin() + static_cast<std::ptrdiff_t>(line - 1), {x, y});
        return xy;
    };
    // Five points, all but the one on `line` on pixel (25, 407).
    auto spotWith = [](std::size_t line, DevicePoint apart) {
        std::vector<DevicePoint> drawn(5, DevicePoint{25, 407});
        drawn[line - 1] = apart;
        return drawn;
    };
    const struct {
        const char* name;
        std::vector<DevicePoint> drawn;
        XY xy;
        std::int32_t record;  // 0: no point stands apart
        bool isY;
        double value;
    } cases[] = {
        {"far X on the first line", spotWith(1, {482, 407}), fieldWith(1, 1e150, 200005), 1, false, 1e150},
        {"far X on the second line", spotWith(2, {482, 407}), fieldWith(2, 1e150, 200005), 2, false, 1e150},
        {"far Y on a middle line", spotWith(3, {25, 12}), fieldWith(3, 100004, 1e152), 3, true, 1e152},
        {"far -X on the last line", spotWith(5, {3, 407}), fieldWith(5, -1e154, 200005), 5, false, -1e154},
        {"off both axes, farther in Y", spotWith(4, {30, 3}), fieldWith(4, 3e151, 2e153), 4, true, 2e153},
        {"off both axes, farther in X", spotWith(4, {482, 400}), fieldWith(4, -4e153, 1e150), 4, false, -4e153},
        {"all on one pixel", spotWith(2, {25, 407}), fieldWith(2, 100005, 200005), 0, false, 0},
        {"two apart from the rest", {{25, 407}, {482, 407}, {25, 407}, {482, 407}, {25, 407}},
         fieldWith(2, 1e150, 200005), 0, false, 0},
        {"the first two apart, each alone", {{3, 407}, {482, 407}, {25, 407}, {25, 407}, {25, 407}},
         fieldWith(2, 1e150, 200005), 0, false, 0},
        {"points on a drawn line", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}, fieldWith(5, 9, 9), 0, false, 0},
        {"others on one spot in their own coordinates", spotWith(3, {482, 407}),
         {{100003, 200011}, {100003, 200011}, {1e150, 200005}, {100003, 200011}, {100003, 200011}}, 0, false, 0},
        {"two points", {{25, 407}, {482, 407}}, {{100003, 200011}, {1e150, 200005}}, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CentroidRecord> points(1);
        for (const auto& [x, y] : c.xy) points.push_back({"P" + std::to_string(points.size()), x, y});
        std::vector<DevicePoint> drawn{{-999, -999}};
        drawn.insert(drawn.end(), c.drawn.begin(), c.drawn.end());
        const auto n = static_cast<std::int32_t>(c.xy.size());
        const auto apart = modFunctions::FindPointDrawnApart(drawn, points, n);
        EXPECT_EQ(apart.record, c.record);
        if (c.record) {
            EXPECT_EQ(apart.isY, c.isY);
            EXPECT_EQ(apart.value, c.value);
        }
        // Fewer pixels than points: none to go by.
        drawn.pop_back();
        EXPECT_EQ(modFunctions::FindPointDrawnApart(drawn, points, n).record, 0);
    }
}

TEST(FindPointDrawnApart, TextNamesLineIdAndCoordinate) {
    const std::vector<CentroidRecord> points{{}, {"P1", 1, 2}, {"", 3, -2.5e151}, {"P 3", 1e150, 4}};
    EXPECT_EQ(modFunctions::PointDrawnApartText({3, false, 1e150}, points),
              "the point on line 3 (P 3) lies so far from the others, at the X coordinate 1E+150, that the map draws "
              "all the others on one spot");
    // Without an ID, by its line alone.
    EXPECT_EQ(modFunctions::PointDrawnApartText({2, true, -2.5e151}, points),
              "the point on line 2 lies so far from the others, at the Y coordinate -2.5E+151, that the map draws all "
              "the others on one spot");
    // An ID shows what cannot be seen in it by its code.
    const std::vector<CentroidRecord> marked{{}, {"P1", 1, 2}, {"P2", 3, 4}, {"P\xC2\x81" "3", 1e150, 4}};
    EXPECT_EQ(modFunctions::PointDrawnApartText({3, false, 1e150}, marked),
              "the point on line 3 (P<U+0081>3) lies so far from the others, at the X coordinate 1E+150, that the map "
              "draws all the others on one spot");
}
