/*
 * Builds the point-data cluster window, which carries its own point map, legend, M-class picture
 * and range chart instead of using a separate map window. Points arrive through the data-format
 * dialog; pointDataLoaded then enables Run and clears what the window shows. A run measures the
 * points from the plain map picture and computes on a separate working AppState through
 * computeRun. Only on success does it commit that state, fill the lists and set lastRun_. Redraws,
 * list clicks, map tools and Save then read lastRun_, while any option change marks it invalid.
 */
#include "retrospective/frmClusterDetectionTextfile.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "map/PointMap.h"
#include "map/modLegend.h"
#include "platform/Convert.h"
#include "platform/Error.h"
#include "platform/Format.h"
#include "retrospective/ClusterReport.h"
#include "retrospective/ClusterRun.h"
#include "retrospective/frmSelectDataFormat.h"
#include "retrospective/frmSigmaChart.h"
#include "ui/Dialogs.h"
#include "ui/LineChart.h"
#include "ui/Pictures.h"
#include "ui/Twips.h"
#include "ui/WindowParts.h"

namespace {

using namespace WindowParts;

// The legend is drawn with 5 classes in every call here.
constexpr std::int16_t kLegendClasses = 5;
// The line layout used for points in all lists, charts and reports of this window.
constexpr ListLayout kLayout = ListLayout::Points;

// Unlike the polygon window there is no None case: any test that is not a score test gives M.
LegendStatistic legendStatisticOf(ClusterTest test) {
    return isScoreTest(test) ? LegendStatistic::Score : LegendStatistic::M;
}

}  // namespace

frmClusterDetectionTextfile::frmClusterDetectionTextfile(AppContext& ctx) : ctx_(ctx) {
    setObjectName("frmClusterDetectionTextfile");
    setWindowTitle("Cluster Detection --- Score and M test");
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    // Only the width is fixed here; Form_Load fixes the height.
    setFixedWidth(twipsToPixels(15450));

    Frame4 = frameBox(this, "Frame4", "Variables", twips(30, 30, 2655, 1425));
    optUnadjusted = option(Frame4, "optUnadjusted", "Unadjusted", twips(270, 300, 2200, 225));
    optAdjusted_Generic = option(Frame4, "optAdjusted_Generic", "Adjusted - Poisson", twips(270, 570, 2200, 225));
    optStandard = option(Frame4, "optStandard", "Freeman-Tukey", twips(270, 840, 2200, 225));
    optRossi = option(Frame4, "optRossi", "Rossi", twips(270, 1110, 2200, 225));
    Frame5 = frameBox(this, "Frame5", "Expression of Variables", twips(2730, 30, 3240, 1425));
    picEquation = control<QLabel>(Frame5, "picEquation", twips(80, 240, 3075, 1100));
    picEquation->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    fraSpatialEffect = frameBox(this, "fraSpatialEffect", "Bandwidth", twips(30, 1500, 2655, 2295));
    optSpatialSingleSigma = option(fraSpatialEffect, "optSpatialSingleSigma", "Single value", twips(240, 300, 2200, 255));
    txtSingleSigma = textBox(fraSpatialEffect, "txtSingleSigma", "1", twips(510, 600, 1290, 315));
    optSpatialSigmaRange = option(fraSpatialEffect, "optSpatialSigmaRange", "A range of values", twips(240, 1000, 2200, 255));
    Label1 = label(fraSpatialEffect, "Label1", "from", twips(240, 1320, 400, 225));
    txtFromSigma = textBox(fraSpatialEffect, "txtFromSigma", "0.2", twips(700, 1290, 840, 285));
    Label2 = label(fraSpatialEffect, "Label2", "to", twips(240, 1640, 400, 225));
    txtToSigma = textBox(fraSpatialEffect, "txtToSigma", "2.0", twips(700, 1610, 840, 285));
    Label3 = label(fraSpatialEffect, "Label3", "by", twips(240, 1960, 400, 225));
    txtStep = textBox(fraSpatialEffect, "txtStep", "0.2", twips(700, 1930, 840, 285));

    fraAlpha = frameBox(this, "fraAlpha", "Alpha", twips(2730, 2700, 3240, 1095));
    cboAlpha = alphaBox(fraAlpha, twips(510, 420, 1425, 315));

    Frame6 = frameBox(this, "Frame6", "", twips(2730, 1500, 3240, 1155));
    cmdLoadData = button(Frame6, "cmdLoadData", "&Load Data", twips(120, 180, 1440, 375));
    cmdRun = button(Frame6, "cmdRun", "&Run", twips(1680, 180, 1440, 375));
    cmdSave = button(Frame6, "cmdSave", "&Save", twips(120, 660, 1440, 375));
    cmdExit = button(Frame6, "cmdExit", "&Exit", twips(1680, 660, 1440, 375));

    // The lists are as wide as their longest lines in the fixed-pitch font
    // (the range rows' rule of 50 and the local rule of 82 characters), with
    // room for a scroll bar. The local list and the chart of a range run take
    // turns in one place below the map: a range run leaves the local list
    // empty, a single run shows no chart.
    Frame2 = frameBox(this, "Frame2", "Global Pattern Summary", twips(30, 3840, 5940, 6045));
    lstGlobalPatternSummary = control<QListWidget>(Frame2, "lstGlobalPatternSummary", twips(60, 240, 5820, 5745));
    Frame1 = frameBox(this, "Frame1", "Local Pattern Summary", twips(6030, 5175, 9390, 4710));
    lstLocalPatternSummary = control<QListWidget>(Frame1, "lstLocalPatternSummary", twips(60, 240, 9270, 4410));

    Frame7 = frameBox(this, "Frame7", "Map Display", twips(6030, 30, 9390, 5100));
    picMapDisplayTools = control<QWidget>(Frame7, "picMapDisplayTools", twips(120, 240, 7260, 330));
    optZoomIn = option(picMapDisplayTools, "optZoomIn", "Zoom In", twips(0, 30, 1350, 270));
    optZoomOut = option(picMapDisplayTools, "optZoomOut", "Zoom Out", twips(1400, 30, 1400, 270));
    optPan = option(picMapDisplayTools, "optPan", "Pan", twips(2850, 30, 1000, 270));
    optFullExtent = option(picMapDisplayTools, "optFullExtent", "Full Extent", twips(3900, 30, 1600, 270));
    optIdentify = option(picMapDisplayTools, "optIdentify", "Identify", twips(5550, 30, 1400, 270));
    // The point map draws from the shared state and keeps its zoom and pan in the shared
    // clusterMap view.
    picPoint = new PointMap(ctx_.state, ctx_.state.points.clusterMap, Frame7);
    picPoint->setObjectName("picPoint");
    picPoint->setGeometry(twips(120, 660, 5595, 4275));
    picLegend = new PictureBox(ScaleUnit::Twips, Frame7);
    picLegend->setObjectName("picLegend");
    picLegend->setGeometry(twips(5835, 660, 3435, 2250));
    imgM_Legend = control<QLabel>(Frame7, "imgM_Legend", twips(6225, 3000, 2655, 1935));
    imgM_Legend->setScaledContents(true);

    // Frame10 has the same rectangle as Frame1; showChartGroup shows one of the two at a time.
    Frame10 = frameBox(this, "Frame10", "Score/M statistics for a range of bandwidth", twips(6030, 5175, 9390, 4710));
    MSChart1 = new LineChart(Frame10);
    MSChart1->setObjectName("MSChart1");
    MSChart1->setGeometry(twips(120, 240, 7380, 3900));
    MSChart1->setSeriesColors({frmSigmaChart::kStatisticColor, frmSigmaChart::kCriticalColor});
    picMLegend = control<QWidget>(Frame10, "picMLegend", twips(7620, 300, 1650, 900));
    // The legend strokes use the chart's two series colours, so the Chi/M line and its critical
    // line match their labels.
    Line1 = WindowParts::legendLine(picMLegend, "Line1", frmSigmaChart::kStatisticColor, 4, 14);
    lblStats = label(picMLegend, "lblStats", "M", QRect(32, 6, 60, 18));
    Line2 = WindowParts::legendLine(picMLegend, "Line2", frmSigmaChart::kCriticalColor, 4, 38);
    lblCriticalStats = label(picMLegend, "lblCriticalStats", "M*", QRect(32, 30, 60, 18));
    txtXTitle = textBox(Frame10, "txtXTitle", "Bandwidth(Sigma)", twips(2610, 4200, 2400, 285));
    txtXTitle->setAlignment(Qt::AlignCenter);
    txtXTitle->setFrame(false);
    picEachRegionInfo = control<QWidget>(Frame10, "picEachRegionInfo", twips(7620, 1300, 1650, 900));
    lblEachRegionInfo = label(picEachRegionInfo, "lblEachRegionInfo", "", QRect(0, 0, 100, 60));

    onSignal(cmdLoadData, &QPushButton::clicked, this, [this] { cmdLoadData_Click(); });
    onSignal(cmdRun, &QPushButton::clicked, this, [this] { cmdRun_Click(); });
    onSignal(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    onSignal(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    connectOptions(this);
    connectList(this, lstLocalPatternSummary, &frmClusterDetectionTextfile::lstLocalPatternSummary_Click);
    connectList(this, lstGlobalPatternSummary, &frmClusterDetectionTextfile::lstGlobalPatternSummary_Click);
    onSignal(picPoint, &PictureBox::mouseDown, this,
            [this](int b, double x, double y) { picPoint_MouseDown(b, 0, x, y); });
    onSignal(picPoint, &PictureBox::mouseMove, this,
            [this](int b, double x, double y) { picPoint_MouseMove(b, 0, x, y); });
    onSignal(picPoint, &PictureBox::mouseUp, this, [this](int b, double x, double y) { picPoint_MouseUp(b, 0, x, y); });
    onSignal(picPoint, &PictureBox::clicked, this, [this] { picPoint_Click(); });

    Form_Load();
}

void frmClusterDetectionTextfile::Form_Load() {
    move(twipsToPixels(1), twipsToPixels(1));
    // The height is fixed on each load, together with the start position.
    setFixedHeight(twipsToPixels(9965));
    selectTest(ClusterTest::Unadjusted);
    selectSingleSigma();
    // The level box starts at the level the shared state already holds.
    setAlphaLevels(ctx_.state.retro.alpha);
    // Run stays off until points are loaded.
    cmdRun->setEnabled(false);
    cmdSave->setEnabled(false);
    showChartGroup(false);
    imgM_Legend->setVisible(false);
    PointMapView& view = ctx_.state.points.clusterMap;
    // The view goes back to its defaults, apart from the start zoom, so a reopened window starts
    // at full size.
    view = PointMapView{};
    view.pointZoom = PointMap::kStartZoom;
    txtXTitle->setEnabled(false);
    // No run is known, so list clicks, map tools and Save do nothing yet.
    lastRun_ = LastRun{};
}

void frmClusterDetectionTextfile::showChartGroup(bool show) {
    for (QWidget* w : {static_cast<QWidget*>(MSChart1), picEachRegionInfo, picMLegend, static_cast<QWidget*>(txtXTitle)})
        w->setVisible(show);
    // The chart's frame and the local list share their place.
    Frame10->setVisible(show);
    // The chart group and the local list swap places: one shown hides the other.
    Frame1->setVisible(!show);
}

// ---- Selection from code ----

void frmClusterDetectionTextfile::selectTool(const char* name) {
    // Checks the tool whose object name matches; with no match no tool changes.
    for (QRadioButton* o : {optZoomIn, optZoomOut, optPan, optFullExtent, optIdentify})
        if (o->objectName() == name) o->setChecked(true);
}

// ---- Options and buttons ----

void frmClusterDetectionTextfile::showEquation(const char* fileName) {
    Pictures::loadPicture(picEquation, fileName);
    // The formula pictures are drawn for a wide strip; in this taller box
    // they keep their proportions instead of being squeezed to its shape.
    const QPixmap picture = picEquation->pixmap();
    if (!picture.isNull())
        picEquation->setPixmap(picture.scaled(picEquation->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void frmClusterDetectionTextfile::settingsChanged() {
    cmdSave->setEnabled(false);
    // An invalid last run makes the list clicks, map tools, result redraws and Save do nothing
    // until the next run.
    lastRun_.valid = false;
}

void frmClusterDetectionTextfile::optUnadjusted_Click() {
    showEquation("unadjusted.jpg");
    settingsChanged();
}
void frmClusterDetectionTextfile::optAdjusted_Generic_Click() {
    showEquation("adjusted.jpg");
    settingsChanged();
}
void frmClusterDetectionTextfile::optStandard_Click() {
    showEquation("standard.jpg");
    settingsChanged();
}
void frmClusterDetectionTextfile::optRossi_Click() {
    showEquation("rossi.jpg");
    settingsChanged();
}
void frmClusterDetectionTextfile::optSpatialSingleSigma_Click() {
    settingsChanged();
    // A single bandwidth has no chart, so the local list takes its place again.
    showChartGroup(false);
}
void frmClusterDetectionTextfile::optSpatialSigmaRange_Click() { settingsChanged(); }

void frmClusterDetectionTextfile::cboAlpha_Click() { takeAlpha(ctx_.state); }

void frmClusterDetectionTextfile::cmdLoadData_Click() { ctx_.show<frmSelectDataFormat>(); }

void frmClusterDetectionTextfile::pointDataLoaded() {
    cmdRun->setEnabled(true);
    // New points make any earlier results outdated, so Save turns off and the last run is
    // forgotten.
    settingsChanged();
    // What the window shows belongs to the points before: the new points
    // stand plain, without lists, plot or legend, until they are run.
    runStart();
}

void frmClusterDetectionTextfile::cmdExit_Click() { ctx_.unload<frmClusterDetectionTextfile>(); }

void frmClusterDetectionTextfile::closeEvent(QCloseEvent* event) {
    if (!unloaded_) {
        unloaded_ = true;
        // The class map of these points must not be drawn over a polygon
        // study area opened later.
        ctx_.state.shared.retroMapMode = false;
        // Its data-type dialog loads points for this window only; left open
        // it would replace the centroids of a polygon study area opened next.
        ctx_.unload<frmSelectDataFormat>();
    }
    // The close is always accepted; unloaded_ only keeps the clean-up to one pass.
    event->accept();
}

// ---- Drawing ----

template <class F>
void frmClusterDetectionTextfile::drawing(F&& f) {
    // Runs a drawing step; an AppError ends the step with a warning, skipping whatever follows in
    // it, while other exceptions pass on.
    try {
        f();
    } catch (const AppError& e) {
        dialogs().warning("The point map could not be drawn: " + e.description());
    }
}

void frmClusterDetectionTextfile::DrawPointMap() { picPoint->DrawPointMap(); }

void frmClusterDetectionTextfile::DrawPointResultMap() {
    const AppState& s = ctx_.state;
    // Draws with the test of the last run, not the option checked now.
    if (!lastRun_.valid) return;
    picPoint->DrawPointClassMap(isScoreTest(lastRun_.test) ? s.retro.scoreMapValues : s.retro.mMapValues);
}

void frmClusterDetectionTextfile::DrawPointClassMap(const DoubleArray& values) { picPoint->DrawPointClassMap(values); }

void frmClusterDetectionTextfile::DrawLegend(DoubleArray& values, std::int16_t m) {
    AppState& s = ctx_.state;
    const LegendStatistic statistic = legendStatisticOf(lastRun_.test);
    // values is taken by non-const reference; the range paths hand in a copy of mapClassValues so
    // the map still draws from the original. M* is computed on demand at the state's level.
    modLegend::DrawPointLegend(s, picLegend->surface(), values, m, statistic,
                               [&s] { return modLegend::LegendMCritical(s); });
    picLegend->Refresh();
}

void frmClusterDetectionTextfile::HighlightPoint(std::int32_t i) { picPoint->HighlightPoint(i); }

void frmClusterDetectionTextfile::redrawResult() {
    // A single run redraws its own result map; a range run depends on the chosen row.
    if (!lastRun_.range) {
        DrawPointResultMap();
        return;
    }
    // A range run shades nothing until one of its bandwidths is chosen.
    if (chosenBandwidth() < 0) {
        DrawPointMap();
        return;
    }
    AppState& s = ctx_.state;
    // mapClassValues holds the bandwidth last chosen in the global list.
    DoubleArray legend = s.retro.mapClassValues;
    DrawLegend(legend, kLegendClasses);
    DrawPointClassMap(s.retro.mapClassValues);
}

int frmClusterDetectionTextfile::chosenBandwidth() const {
    const int k = ClusterLines::bandwidthOfRangeRow(lstGlobalPatternSummary->currentRow());
    // Gives -1 for a row outside the run's bandwidths: with 10 bandwidths, only k from 0 to 9
    // counts.
    return k >= 0 && k < lastRun_.bandwidths ? k : -1;
}

void frmClusterDetectionTextfile::clearLegend() {
    picLegend->surface().Cls();
    picLegend->Refresh();
}

void frmClusterDetectionTextfile::showMLegendFor(ClusterTest test) {
    if (isMTest(test)) {
        // The M-class picture shows only for an M test and is loaded each time it is shown.
        imgM_Legend->setVisible(true);
        Pictures::loadPicture(imgM_Legend, "M_Legend.jpg");
    } else {
        imgM_Legend->setVisible(false);
    }
}

// ---- Lists ----

void frmClusterDetectionTextfile::lstGlobalPatternSummary_Click() {
    if (!lastRun_.valid) return;
    AppState& s = ctx_.state;
    const std::int32_t n = lastRun_.n;
    // The class values are reset to n+1 zeros for any valid run, even a single one; with n = 4
    // that is 5 zeros.
    s.retro.mapClassValues.assign(static_cast<std::size_t>(n) + 1, 0.0);
    if (!lastRun_.range) return;
    const int k = chosenBandwidth();
    drawing([&] {
        // A chosen bandwidth shades the points with that row of rangeLocalStats; any other row
        // leaves the points plain with no legend.
        if (k >= 0) {
            for (std::int32_t i = 1; i <= n; ++i) {
                const double v = s.retro.rangeLocalStats(k, i);
                s.retro.mapClassValues[static_cast<std::size_t>(i)] = v;
            }
            // The shared bandwidth becomes the chosen one so the legend's M* matches it.
            s.shared.sigma = s.retro.rangeSigmas[static_cast<std::size_t>(k)];
            DoubleArray legend = s.retro.mapClassValues;
            DrawLegend(legend, kLegendClasses);
            DrawPointClassMap(s.retro.mapClassValues);
        } else {
            clearLegend();
            DrawPointMap();
        }
    });
    // The M classes' picture goes with a shaded M map.
    if (k >= 0) showMLegendFor(lastRun_.test);
    else imgM_Legend->setVisible(false);
}

void frmClusterDetectionTextfile::lstLocalPatternSummary_Click() {
    // Only a single run lists local rows.
    if (!lastRun_.valid || lastRun_.range) return;
    const int i = ClusterLines::pointOfLocalRow(lstLocalPatternSummary->currentRow());
    drawing([&] {
        DrawPointResultMap();
        // The result map is drawn again before the point is highlighted, and only indexes 1..n are
        // highlighted.
        if (i >= 1 && i <= lastRun_.n) HighlightPoint(i);
    });
}

// ---- The run ----

void frmClusterDetectionTextfile::runStart() {
    picPoint->copyPoints();
    // The tooltip set by Identify belongs to the last run.
    picPoint->setToolTip({});
    clearResultLists();
    // No legend, M-class picture or chart of the results before stands
    // beside the plain points.
    showChartGroup(false);
    clearLegend();
    imgM_Legend->setVisible(false);
    drawing([&] { DrawPointMap(); });
}

void frmClusterDetectionTextfile::cmdRun_Click() {
    // A refused bandwidth or level changes nothing: the last run's lists,
    // map, legend, chart, tools and report stay until a run starts.
    runRequested(ctx_.frame(), TooManyBandwidths::SayInvalidRange, ctx_.state);
}

std::optional<AppState> frmClusterDetectionTextfile::computePointRun(const RunRequest& run,
                                                                     const std::function<void(AppState&)>& compute) {
    // The study area of the points is measured from their pixels on the
    // plain map; they are measured as it would draw them, so that a run
    // that is refused leaves the map, and all else shown, as it was.
    const PointMapInput picture = picPoint->transformInput();
    return computeRun(ctx_.state, [&](AppState& w) {
        w.shared.sigma = run.sigma;
        // checkPointData can refuse the measured points, which leaves the run empty.
        ClusterRun::checkPointData(w, ClusterRun::measurePoints(w, picture));
        compute(w);
    });
}

bool frmClusterDetectionTextfile::runSingle(const RunRequest& run) {
    const ClusterTest test = run.test;
    ClusterRun::SingleResult result;
    std::optional<AppState> work =
        computePointRun(run, [&](AppState& w) { result = ClusterRun::computeSingle(w, test, kLayout); });
    if (!work) return false;

    // The run's tools, lists and plain map replace the last run's.
    optIdentify->setEnabled(true);
    // The old results go only after the new run has succeeded, with the notices shown on the
    // cleared window.
    runStart();
    showMCriticalNotices(result.lines.mCriticalNotices);
    AppState& s = ctx_.state;
    ClusterRun::commit(s, std::move(*work));
    lstGlobalPatternSummary->addItems(toQt(result.lines.global));
    lstLocalPatternSummary->addItems(toQt(result.lines.local));
    resultsListed({test, false, s.shared.sigma, kLayout});
    // Records a valid single run of this test over the committed point count, with no bandwidths.
    lastRun_ = LastRun{true, test, false, s.area.regionCount, 0};
    drawing([&] {
        DrawLegend(isScoreTest(test) ? s.retro.scoreLegendValues : s.retro.mLegendValues, kLegendClasses);
        DrawPointResultMap();
    });
    s.shared.retroMapMode = true;
    showMLegendFor(test);
    showChartGroup(false);
    cmdSave->setEnabled(true);
    return true;
}

bool frmClusterDetectionTextfile::runRange(const RunRequest& run) {
    const ClusterTest test = run.test;
    const BandwidthRange& b = run.bandwidths;
    ClusterRun::RangeResult result;
    std::optional<AppState> work = computePointRun(run, [&](AppState& w) {
        result = ClusterRun::computeRange(w, test, b.from, b.to, b.step, run.count, kLayout);
    });
    if (!work) return false;

    // A range run lists no local rows, so Identify is turned off.
    optIdentify->setEnabled(false);
    runStart();
    showMCriticalNotices(result.mCriticalNotices);
    AppState& s = ctx_.state;
    ClusterRun::commit(s, std::move(*work));
    lstGlobalPatternSummary->addItems(toQt(result.globalLines));
    resultsListed({test, true, s.shared.sigma, kLayout});
    // The bandwidth count bounds chosenBandwidth.
    lastRun_ = LastRun{true, test, true, s.area.regionCount, run.count};

    // The map mode is on, but redrawResult leaves the points plain until a bandwidth row is
    // chosen.
    s.shared.retroMapMode = true;
    showChartGroup(true);
    // Laid out once it is shown, with its labels in place: each row's
    // label is the bandwidth its values were computed at.
    MSChart1->setChartType(LineChart::kLineChart2D);
    MSChart1->setChartData(s.retro.chartData, toQt(ClusterLines::rangeChartLabels(s, kLayout)));
    // Loaded now but left hidden; a chosen bandwidth shows it.
    if (isMTest(test)) Pictures::loadPicture(imgM_Legend, "M_Legend.jpg");
    lblStats->setVisible(true);
    lblCriticalStats->setVisible(true);
    lblStats->setText(isScoreTest(test) ? "Chi" : "M");
    lblCriticalStats->setText(isScoreTest(test) ? "Chi*" : "M*");
    cmdSave->setEnabled(true);
    return true;
}

void frmClusterDetectionTextfile::redrawAtLevel(const ListedRun& run) {
    AppState& s = ctx_.state;
    if (run.range) {
        // The chart is reloaded from chartData at the new level.
        MSChart1->setChartData(s.retro.chartData, toQt(ClusterLines::rangeChartLabels(s, kLayout)));
        // Only a chosen bandwidth is shaded.
        if (chosenBandwidth() >= 0) drawing([&] { redrawResult(); });
        return;
    }
    // The result map as the run drew it, also after another option was
    // chosen since: its M classes are bounded by M* at the level in force.
    drawing([&] {
        // Uses the listed run's test, which stays right after an option change has invalidated
        // lastRun_.
        DoubleArray legend = isScoreTest(run.test) ? s.retro.scoreLegendValues : s.retro.mLegendValues;
        DrawLegend(legend, kLegendClasses);
        DrawPointClassMap(isScoreTest(run.test) ? s.retro.scoreMapValues : s.retro.mMapValues);
    });
}

// ---- Map tools ----

void frmClusterDetectionTextfile::picPoint_MouseDown(int, int, double X, double Y) {
    // The tools act only on points that have been run and listed.
    if (!lastRun_.valid || lstGlobalPatternSummary->count() == 0) return;
    drawing([&] {
        if (optZoomIn->isChecked()) {
            // Each zoom or full-extent click changes the view, clears the map and redraws the
            // result at the new scale.
            picPoint->zoomBy(PointMap::kZoomStep);
            picPoint->clearMap();
            redrawResult();
        } else if (optZoomOut->isChecked()) {
            picPoint->zoomBy(-PointMap::kZoomStep);
            picPoint->clearMap();
            redrawResult();
        } else if (optPan->isChecked()) {
            // Pan only records the start here; the mouse moves do the dragging.
            picPoint->startPan(X, Y);
        } else if (optFullExtent->isChecked()) {
            picPoint->fullExtent();
            picPoint->clearMap();
            redrawResult();
        } else if (optIdentify->isChecked() && optIdentify->isEnabled() && !lastRun_.range) {
            const std::int32_t nearest = picPoint->nearest(X, Y);
            // A result below 1 means no point was found.
            if (nearest < 1) return;
            redrawResult();
            selectLocalRow(ClusterLines::localRowOfPoint(nearest));
            const auto& c = ctx_.state.area.centroidTable;
            // The tooltip shows the point's ID only when the index lies inside the centroid table.
            if (static_cast<std::size_t>(nearest) < c.size())
                picPoint->setToolTip(QString::fromStdString(c[static_cast<std::size_t>(nearest)].ID));
        }
    });
}

void frmClusterDetectionTextfile::picPoint_MouseMove(int Button, int, double X, double Y) {
    if (!lastRun_.valid || lstGlobalPatternSummary->count() == 0) return;
    // Dragging needs the pan tool, button value 1 and a drag the map has started.
    if (!optPan->isChecked() || Button != 1 || !ctx_.state.points.clusterMap.dragStarted) return;
    drawing([&] {
        picPoint->dragTo(X, Y);
        redrawResult();
    });
}

void frmClusterDetectionTextfile::picPoint_MouseUp(int, int, double, double) {
    if (!lastRun_.valid || lstGlobalPatternSummary->count() == 0) return;
    picPoint->endPan();
}

void frmClusterDetectionTextfile::picPoint_Click() {
    PointMapView& view = ctx_.state.points.clusterMap;
    // A click resets the drag offsets so the next pan starts from zero.
    view.dragX = 0.0;
    view.dragY = 0.0;
}

// ---- The report ----

void frmClusterDetectionTextfile::cmdSave_Click() {
    // Nothing is saved after an option change or before a run.
    if (!lastRun_.valid) return;
    // The report's M* is computed at the level the box shows, as the lists
    // and the map show theirs.
    if (!takeAlpha(ctx_.state)) return;
    ClusterReport::save(lastSaveName_, [&] {
        // The report follows the last run's test and kind, not the options checked now.
        if (lastRun_.range) return ClusterLines::rangeReport(ctx_.state, lastRun_.test, kLayout);
        ReportLines report = ClusterLines::singleReport(ctx_.state, lastRun_.test, kLayout);
        showMCriticalNotices(report.mCriticalNotices);
        return std::move(report.lines);
    });
}
