// The map coordinates under the pointer as the status bar shows them, for
// study areas in any unit: up to seven significant digits, and from 1E+07
// up (as metres of a projection reach) or below 1E-04 an exponent written
// as the program writes every exponent, with an upper-case E ("1.5E+07").
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "map/modDrawPolygon.h"
#include "test_map_support.h"
#include "tests/support/TestPaths.h"

using namespace maptest;

namespace {

// Two squares of 10 map units side by side, their lower left corner at
// (x, y), drawn in a map window.
std::unique_ptr<MapHarness> drawnSquaresAt(double x, double y) {
    const std::string base = scratchDir("map_coordinates") + "/squares";
    const std::vector<Region> regions = {{rectCW(x, y, x + 10, y + 10)}, {rectCW(x + 10, y, x + 20, y + 10)}};
    writeShapefile(base, regions);
    auto h = std::make_unique<MapHarness>();
    h->useShapefile(base, 2);
    for (const Region& r : regions) h->ctx.state.area.polygons.Add(polygonOf(r));
    modDrawPolygon::DrawShapefile(h->ctx);
    return h;
}

}  // namespace

TEST(MapCoordinates, LargeAndSmallCoordinatesTakeAnUpperCaseExponent) {
    const std::unique_ptr<MapHarness> h = drawnSquaresAt(0, 0);
    MapTransform& t = h->ctx.state.view.transform;
    ASSERT_TRUE(h->ctx.state.view.mapTransformValid);
    // A transform set by hand: the pixel (0, 0) stands at the map point
    // (-offset X, offset Y) at scale 1, or at a hundred-thousandth of it.
    t.marginX = t.marginY = 0;
    t.drawnHeight = 0;
    const struct {
        double scale, offsetX, offsetY;
        const char* text;
    } cases[] = {
        {1, -9999999, 0, "(X: 9999999, Y: 0)"},
        {1, -1e7, 0, "(X: 1E+07, Y: 0)"},
        {1, -12345678, -1.5e7, "(X: 1.234568E+07, Y: 1.5E+07)"},
        {1, 2.5e8, 3e9, "(X: -2.5E+08, Y: -3E+09)"},
        {1, -1e20, 0, "(X: 1E+20, Y: 0)"},
        {1e5, -1.5, 0.25, "(X: 1.5, Y: -0.25)"},
        {1e5, -1.5e-5, 2.5e-5, "(X: 1.5E-05, Y: -2.5E-05)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        t.mapScaleX = t.mapScaleY = c.scale;
        t.mapOffsetX = c.offsetX;
        t.mapOffsetY = c.offsetY;
        h->window().picSHP_MouseMove(0, 0, 0, 0);
        EXPECT_EQ(h->window().coordinateText(), c.text);
    }
}

// A study area whose northings pass ten million metres (a southern
// projection's false northing), under the pointer as drawn.
TEST(MapCoordinates, AStudyAreaBeyondTenMillionShowsItsExponentInUpperCase) {
    const std::unique_ptr<MapHarness> h = drawnSquaresAt(500000, 12000000);
    const DevicePoint middle = h->pixelOf(500005, 12000005);
    h->window().picSHP_MouseMove(0, 0, static_cast<float>(middle.X), static_cast<float>(middle.Y));
    const std::string text = h->window().coordinateText();
    EXPECT_EQ(text.rfind("(X: 500", 0), 0u) << text;
    EXPECT_NE(text.find(", Y: 1.2"), std::string::npos) << text;
    EXPECT_NE(text.find("E+07)"), std::string::npos) << text;
    EXPECT_EQ(text.find('e'), std::string::npos) << text;
}
