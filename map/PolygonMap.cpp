/*
 * Routes each map request either to the open polygon map window or to the drawing routines that
 * paint the map. Requests aimed at the window's controls go through mapWindow, which uses the
 * window already open. Only with When::Load does mapWindow open a window when none is; in the
 * other cases those requests do nothing. highlightRegion goes through the window when one is open,
 * so that a region highlighted while it blinks is remembered.
 */
#include "map/PolygonMap.h"

#include <QLabel>
#include <QSlider>

#include "map/frmPolygonSHP.h"
#include "map/modDrawPolygon.h"
#include "ui/Pictures.h"

namespace PolygonMap {

namespace {

// Yields null when no window is open and When::Load was not asked, so each caller below skips its
// work.
frmPolygonSHP* mapWindow(AppContext& ctx, When when) {
    if (frmPolygonSHP* w = ctx.find<frmPolygonSHP>()) return w;
    return when == When::Load ? ctx.load<frmPolygonSHP>() : nullptr;
}

}  // namespace

bool isOpen(AppContext& ctx) { return ctx.find<frmPolygonSHP>() != nullptr; }

void close(AppContext& ctx) { ctx.unload<frmPolygonSHP>(); }

bool drawOutlines(AppContext& ctx) { return modDrawPolygon::RedrawShapefile(ctx); }

void drawPlainMap(AppContext& ctx) { modDrawPolygon::DrawShapefile(ctx); }

void showClassMap(AppContext& ctx, DoubleArray& legendValues, const DoubleArray& mapValues) {
    modDrawPolygon::ShowClassMap(ctx, legendValues, mapValues);
}

void drawCusumPeriod(AppContext& ctx, std::int16_t period) { modDrawPolygon::DrawCusumMap(ctx, period); }

void highlightRegion(AppContext& ctx, std::int32_t record) {
    // The open map keeps a region highlighted during its blink for the blink's end.
    if (frmPolygonSHP* w = ctx.find<frmPolygonSHP>()) w->highlightRegion(record);
    else modDrawPolygon::HighlightRegion(ctx, record);
}

void clearLegend(AppContext& ctx, When when) {
    if (frmPolygonSHP* w = mapWindow(ctx, when)) w->Cls();
}

void setToolEnabled(AppContext& ctx, const std::string& key, bool enabled, When when) {
    if (frmPolygonSHP* w = mapWindow(ctx, when)) w->setButtonEnabled(key, enabled);
}

void setToolPressed(AppContext& ctx, const std::string& key, bool pressed, When when) {
    if (frmPolygonSHP* w = mapWindow(ctx, when)) w->setButtonPressed(key, pressed);
}

// The legend picture is loaded again on each show; a window without the label has nothing to show
// or hide.
void showMLegend(AppContext& ctx, bool show, When when) {
    frmPolygonSHP* w = mapWindow(ctx, when);
    if (!w || !w->imgM_Legend) return;
    if (show) {
        w->imgM_Legend->show();
        Pictures::loadPicture(w->imgM_Legend, "M_Legend.jpg");
    } else {
        w->imgM_Legend->hide();
    }
}

void showCusumLegend(AppContext& ctx, bool show, When when) {
    frmPolygonSHP* w = mapWindow(ctx, when);
    if (!w || !w->picLegend) return;
    w->showCusumLegend(show);
}

// Each of the three controls is hidden only if it exists.
void hideRangeControls(AppContext& ctx, When when) {
    if (frmPolygonSHP* w = mapWindow(ctx, when)) {
        if (w->sliderStatsRange) w->sliderStatsRange->hide();
        if (w->lblAni) w->lblAni->hide();
        if (w->imgM_Legend) w->imgM_Legend->hide();
    }
}

void setRangeSlider(AppContext& ctx, int index, When when) {
    if (frmPolygonSHP* w = mapWindow(ctx, when)) w->setSliderRow(index);
}

// Never opens a window: with none open there is nothing to stop.
void stopWaiting(AppContext& ctx) {
    if (frmPolygonSHP* w = ctx.find<frmPolygonSHP>()) w->stopWaiting();
}

}  // namespace PolygonMap
