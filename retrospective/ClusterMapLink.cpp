/*
 * Forwards each map action of the cluster test window to PolygonMap. The `load` flag becomes a
 * PolygonMap::When through one helper, so every call that takes it treats a closed map window the
 * same way. The slider, the redraws and the highlight act as PolygonMap decides, without that
 * flag.
 */
#include "retrospective/ClusterMapLink.h"

#include "map/PolygonMap.h"

namespace ClusterMapLink {

namespace {

// true gives When::Load, which opens a closed map window again; false gives When::IfOpen, which
// acts only on an open one.
PolygonMap::When when(bool load) { return load ? PolygonMap::When::Load : PolygonMap::When::IfOpen; }

}  // namespace

bool mapWindowOpen(AppContext& ctx) { return PolygonMap::isOpen(ctx); }

void closeMapWindow(AppContext& ctx) { PolygonMap::close(ctx); }

void clearLegend(AppContext& ctx, bool load) { PolygonMap::clearLegend(ctx, when(load)); }

void hideRangeControls(AppContext& ctx, bool load) { PolygonMap::hideRangeControls(ctx, when(load)); }

// Always IfOpen: moving the slider never opens the map window.
void setRangeSlider(AppContext& ctx, int index) { PolygonMap::setRangeSlider(ctx, index, PolygonMap::When::IfOpen); }

void stopWaiting(AppContext& ctx) { PolygonMap::stopWaiting(ctx); }

void showClassMap(AppContext& ctx, DoubleArray& legendValues, const DoubleArray& mapValues) {
    PolygonMap::showClassMap(ctx, legendValues, mapValues);
}

void redrawClassMap(AppContext& ctx) {
    AppState& s = ctx.state;
    // The legend sorts its values; the map keeps them in region order.
    DoubleArray legend = s.retro.mapClassValues;
    // The legend gets its own copy because showClassMap takes it by non-const reference; passing
    // mapClassValues twice would let the legend's sort reorder the map's values as well.
    PolygonMap::showClassMap(ctx, legend, s.retro.mapClassValues);
}

bool redrawShapefile(AppContext& ctx) { return PolygonMap::drawOutlines(ctx); }

void highlightRegion(AppContext& ctx, std::int32_t region) { PolygonMap::highlightRegion(ctx, region); }

void setFindTool(AppContext& ctx, bool on, bool load) {
    // One flag drives both calls, so Find is never enabled and released, or disabled and pressed.
    PolygonMap::setToolEnabled(ctx, "Find", on, when(load));
    PolygonMap::setToolPressed(ctx, "Find", on, when(load));
}

void setMapAnimationEnabled(AppContext& ctx, bool on, bool load) {
    PolygonMap::setToolEnabled(ctx, "MapAnimation", on, when(load));
}

void showMLegend(AppContext& ctx, bool show, bool load) { PolygonMap::showMLegend(ctx, show, when(load)); }

}  // namespace ClusterMapLink
