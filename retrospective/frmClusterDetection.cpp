/*
 * Builds the polygon cluster-detection window, keeps its options, lists and Save button in step
 * with the shared AppState, and drives the separate map window through ClusterMapLink. Run hands
 * the request to runRequested, and the overridden runSingle and runRange compute on a separate
 * working AppState through computeRun. Only when that succeeds do they clear the lists, commit the
 * working state, list its lines and shade the map. The map hub's signals select rows here, and
 * Exit, closing or new counts withdraw the results from the map. Every option change turns Save
 * off until the next run.
 */
#include "retrospective/frmClusterDetection.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "platform/Error.h"
#include "platform/Format.h"
#include "retrospective/ClusterMapLink.h"
#include "retrospective/ClusterReport.h"
#include "retrospective/ClusterRun.h"
#include "retrospective/frmParameter.h"
#include "retrospective/frmSigmaChart.h"
#include "stats/AppState.h"
#include "ui/Dialogs.h"
#include "ui/LineChart.h"
#include "ui/Pictures.h"
#include "ui/Twips.h"
#include "ui/WindowParts.h"

using namespace WindowParts;

// Geometry is given in twips and converted, with each frame parenting the controls placed inside
// it; the signals are connected only after every widget exists, and Form_Load runs last.
frmClusterDetection::frmClusterDetection(AppContext& ctx) : ctx_(ctx) {
    setObjectName("frmClusterDetection");
    setWindowTitle("Cluster Detection --- Score and M Statistic");
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setFixedSize(twipsToPixels(7230), twipsToPixels(9495));

    Frame1 = frameBox(this, "Frame1", "Local Pattern Summary", twips(30, 30, 7185, 4575));
    lstLocalPatternSummary = control<QListWidget>(Frame1, "lstLocalPatternSummary", twips(90, 240, 7005, 4245));
    Frame4 = frameBox(this, "Frame4", "Variables", twips(30, 4620, 2015, 1425));
    optUnadjusted = option(Frame4, "optUnadjusted", "Unadjusted", twips(270, 300, 1215, 225));
    optAdjusted_Generic = option(Frame4, "optAdjusted_Generic", "Adjusted - Poisson", twips(270, 570, 1605, 225));
    optStandard = option(Frame4, "optStandard", "Freeman-Tukey", twips(270, 840, 1485, 225));
    optRossi = option(Frame4, "optRossi", "Rossi", twips(270, 1110, 735, 225));
    Frame5 = frameBox(this, "Frame5", "Expression of Variables", twips(2050, 4620, 5165, 855));
    picEquation = control<QLabel>(Frame5, "picEquation", twips(80, 240, 5000, 525));
    Frame6 = frameBox(this, "Frame6", "", twips(2050, 5400, 5155, 645));
    cmdRun = button(Frame6, "cmdRun", "&Run", twips(90, 170, 1185, 375));
    cmdSave = button(Frame6, "cmdSave", "&Save", twips(1350, 170, 1185, 375));
    cmdDataReset = button(Frame6, "cmdDataReset", "&Reset Data", twips(2610, 165, 1185, 375));
    cmdExit = button(Frame6, "cmdExit", "&Exit", twips(3870, 170, 1185, 375));
    fraSpatialEffect = frameBox(this, "fraSpatialEffect", "Bandwidth", twips(30, 6060, 2015, 2745));
    optSpatialSingleSigma = option(fraSpatialEffect, "optSpatialSingleSigma", "Single value", twips(240, 360, 1200, 255));
    Frame3 = frameBox(fraSpatialEffect, "Frame3", "", twips(510, 570, 1425, 540));
    txtSingleSigma = textBox(Frame3, "txtSingleSigma", "1", twips(75, 150, 1290, 315));
    optSpatialSigmaRange = option(fraSpatialEffect, "optSpatialSigmaRange", "A range of values", twips(240, 1290, 1605, 255));
    fra = frameBox(fraSpatialEffect, "fra", "", twips(510, 1500, 1425, 1155));
    Label1 = label(fra, "Label1", "from", twips(120, 150, 345, 225));
    txtFromSigma = textBox(fra, "txtFromSigma", "0.2", twips(510, 150, 840, 285));
    Label2 = label(fra, "Label2", "to", twips(270, 480, 165, 225));
    txtToSigma = textBox(fra, "txtToSigma", "2.0", twips(510, 480, 840, 285));
    Label3 = label(fra, "Label3", "by", twips(240, 810, 195, 225));
    txtStep = textBox(fra, "txtStep", "0.2", twips(510, 810, 840, 285));
    Frame2 = frameBox(this, "Frame2", "Global Pattern Summary", twips(2060, 6060, 5155, 3405));
    lstGlobalPatternSummary = control<QListWidget>(Frame2, "lstGlobalPatternSummary", twips(90, 240, 4970, 3075));
    fraAlpha = frameBox(this, "fraAlpha", "Alpha", twips(30, 8820, 2015, 645));
    cboAlpha = alphaBox(fraAlpha, twips(510, 240, 1425, 315));
    // Lets the formula picture stretch to the label's fixed box.
    picEquation->setScaledContents(true);

    onSignal(cmdRun, &QPushButton::clicked, this, [this] { cmdRun_Click(); });
    onSignal(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    onSignal(cmdDataReset, &QPushButton::clicked, this, [this] { cmdDataReset_Click(); });
    onSignal(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    connectOptions(this);
    // List row changes reach the click handlers through member pointers, so the handlers run for
    // keyboard moves as well as clicks.
    connectList(this, lstLocalPatternSummary, &frmClusterDetection::lstLocalPatternSummary_Click);
    connectList(this, lstGlobalPatternSummary, &frmClusterDetection::lstGlobalPatternSummary_Click);
    connectMap();

    // Runs after the wiring, so the test and bandwidth it selects go through the same handlers and
    // legend update as a user's choice.
    Form_Load();
}

void frmClusterDetection::connectMap() {
    // What the map's tools pick, this window shows in its lists; a window
    // that is closing but not yet gone no longer answers.
    MapHub& hub = ctx_.mapHub();
    onSignal(&hub, &MapHub::regionFound, this, [this](int region) {
        // Each hub signal first checks that this is the window the context knows; a region picked
        // on the map becomes the local row that lists it.
        if (ctx_.find<frmClusterDetection>() == this) selectLocalRow(ClusterLines::localRowOfRegion(region));
    });
    onSignal(&hub, &MapHub::rangeRowChosen, this, [this](int index) {
        // A bandwidth index chosen on the map's range controls becomes its global row.
        if (ctx_.find<frmClusterDetection>() == this) selectGlobalRow(ClusterLines::rangeRowOfBandwidth(index));
    });
    // The results shown belong to the study area before.
    onSignal(&hub, &MapHub::studyAreaOpened, this, [this] {
        if (ctx_.find<frmClusterDetection>() == this) countsReplaced();
    });
    // The map's legend follows the chosen test.
    for (QRadioButton* o : {optUnadjusted, optAdjusted_Generic, optStandard, optRossi})
        onSignal(o, &QRadioButton::toggled, this, [this] { ctx_.state.legend.legendStatistic = legendStatistic(); });
}

// M for the two M tests (Freeman-Tukey, Rossi), Score for the two score tests, and None when no
// test option is checked.
LegendStatistic frmClusterDetection::legendStatistic() const {
    if (optStandard->isChecked() || optRossi->isChecked()) return LegendStatistic::M;
    if (optUnadjusted->isChecked() || optAdjusted_Generic->isChecked()) return LegendStatistic::Score;
    return LegendStatistic::None;
}

void frmClusterDetection::Form_Load() {
    move(twipsToPixels(8000), twipsToPixels(1));
    selectTest(ClusterTest::Unadjusted);
    selectSingleSigma();
    // The shared level is set to 0.05 each time the window loads.
    ctx_.state.retro.alpha = 0.05;
    // Save stays off until a run succeeds.
    cmdSave->setEnabled(false);
}

// ---- Options ----

void frmClusterDetection::showEquation(const char* fileName) { Pictures::loadPicture(picEquation, fileName); }

// Each test option shows its formula and turns Save off, because cmdSave_Click builds the report
// for selectedTest(), which would no longer match the listed results.
void frmClusterDetection::optUnadjusted_Click() {
    showEquation("unadjusted.jpg");
    cmdSave->setEnabled(false);
}

void frmClusterDetection::optAdjusted_Generic_Click() {
    showEquation("adjusted.jpg");
    cmdSave->setEnabled(false);
}

void frmClusterDetection::optStandard_Click() {
    showEquation("standard.jpg");
    cmdSave->setEnabled(false);
}

void frmClusterDetection::optRossi_Click() {
    showEquation("rossi.jpg");
    cmdSave->setEnabled(false);
}

// Save is built for the bandwidth option checked now, so a switch turns it off too.
void frmClusterDetection::optSpatialSigmaRange_Click() { cmdSave->setEnabled(false); }

void frmClusterDetection::optSpatialSingleSigma_Click() {
    cmdSave->setEnabled(false);
    // A single bandwidth has no statistics plot, so a range run's plot closes.
    ctx_.unload<frmSigmaChart>();
}

void frmClusterDetection::cboAlpha_Click() { takeAlpha(ctx_.state); }

// ---- Buttons ----

void frmClusterDetection::cmdDataReset_Click() { ctx_.show<frmParameter>(); }

// ctx is copied into a local first because unloading may delete this window, after which ctx_
// could no longer be read.
void frmClusterDetection::cmdExit_Click() {
    AppContext& ctx = ctx_;
    ctx.unload<frmClusterDetection>();
    ClusterMapLink::closeMapWindow(ctx);
}

void frmClusterDetection::closeEvent(QCloseEvent* event) {
    // unloaded_ makes the withdrawal run once even if close events repeat; the close itself is
    // always accepted.
    if (!unloaded_) {
        unloaded_ = true;
        Form_Unload();
        // The map's legend no longer follows any test of this window.
        ctx_.state.legend.legendStatistic = LegendStatistic::None;
    }
    event->accept();
}

void frmClusterDetection::Form_Unload() { withdrawResults(); }

void frmClusterDetection::countsReplaced() {
    // The lists go first so no row can be clicked for results that are being withdrawn.
    clearResultLists();
    cmdSave->setEnabled(false);
    withdrawResults();
}

void frmClusterDetection::withdrawResults() {
    // The map's animation of these results ends before they go.
    ClusterMapLink::stopWaiting(ctx_);
    // With retroMapMode off, any later redraw of the map draws plain outlines.
    ctx_.state.shared.retroMapMode = false;
    ctx_.unload<frmSigmaChart>();
    // Without an open map window only the state and the plot are reset.
    if (!ClusterMapLink::mapWindowOpen(ctx_)) return;
    // Each step runs in order; an AppError stops the remaining steps and is shown as a warning
    // instead of closing the window.
    try {
        ClusterMapLink::setFindTool(ctx_, false, false);
        ClusterMapLink::setMapAnimationEnabled(ctx_, false, false);
        ClusterMapLink::hideRangeControls(ctx_, false);
        ClusterMapLink::clearLegend(ctx_, false);
        ClusterMapLink::redrawShapefile(ctx_);
    } catch (const AppError& e) {
        dialogs().warning("The map could not be redrawn: " + e.description());
    }
}

// ---- Lists ----

void frmClusterDetection::lstLocalPatternSummary_Click() {
    const int r = lstLocalPatternSummary->currentRow();
    // Nothing happens for no row (-1), for results no longer current, or with the map window
    // closed.
    if (r < 0 || !retroResultsCurrent(ctx_.state) || !ClusterMapLink::mapWindowOpen(ctx_)) return;
    try {
        ClusterMapLink::highlightRegion(ctx_, ClusterLines::regionOfLocalRow(r));
    } catch (const AppError& e) {
        dialogs().warning("The region could not be highlighted: " + e.description());
    }
}

void frmClusterDetection::lstGlobalPatternSummary_Click() {
    // Only the rows of a range run shade the map; after a single run the
    // map keeps the result it shows.
    if (!optSpatialSigmaRange->isChecked() || !retroResultsCurrent(ctx_.state) || !ClusterMapLink::mapWindowOpen(ctx_))
        return;
    AppState& s = ctx_.state;
    const int r = lstGlobalPatternSummary->currentRow();
    // The row is turned into a bandwidth index k; rows that name no bandwidth give a k outside
    // 0..bandwidthCount-1.
    const int k = ClusterLines::bandwidthOfRangeRow(r);
    const std::int32_t n = s.area.regionCount;
    // rangeLocalStats is read at (k, i) for regions 1..n, so it needs more rows than bandwidths
    // and n+1 columns, and rangeSigmas an entry per k.
    const bool tablesFit = s.retro.bandwidthCount > 0 && s.retro.rangeLocalStats.rows() > s.retro.bandwidthCount &&
                           s.retro.rangeLocalStats.cols() == n + 1 &&
                           s.retro.rangeSigmas.size() > static_cast<std::size_t>(s.retro.bandwidthCount);
    const bool shaded = tablesFit && k >= 0 && k < s.retro.bandwidthCount;
    try {
        if (shaded) {
            // Regions are 1-based: with n = 5 the array gets 6 entries, entry 0 stays 0 and
            // entries 1..5 take columns 1..5 of row k.
            s.retro.mapClassValues.assign(static_cast<std::size_t>(n) + 1, 0.0);
            for (std::int32_t i = 1; i <= n; ++i)
                s.retro.mapClassValues[static_cast<std::size_t>(i)] = s.retro.rangeLocalStats(k, i);
            // The shared bandwidth becomes the chosen one so the class map and its legend are
            // drawn for it.
            s.shared.sigma = s.retro.rangeSigmas[static_cast<std::size_t>(k)];
            ClusterMapLink::redrawClassMap(ctx_);
            // The map's range slider is moved to the same bandwidth the list shows.
            ClusterMapLink::setRangeSlider(ctx_, k);
            s.shared.retroMapMode = true;
        } else {
            // No bandwidth is named: the map's redraws stay plain too.
            s.shared.retroMapMode = false;
            ClusterMapLink::clearLegend(ctx_, false);
            ClusterMapLink::redrawShapefile(ctx_);
        }
        // The M-class legend shows only when a bandwidth is shaded with an M test.
        ClusterMapLink::showMLegend(ctx_, shaded && isMTest(selectedTest()), false);
    } catch (const AppError& e) {
        dialogs().warning("The map could not be drawn: " + e.description());
    }
}

void frmClusterDetection::appendLines(const ResultLines& lines) {
    lstGlobalPatternSummary->addItems(toQt(lines.global));
    lstLocalPatternSummary->addItems(toQt(lines.local));
}

void frmClusterDetection::ListUnadjustedScore() { appendLines(ClusterLines::unadjustedScore(ctx_.state)); }

void frmClusterDetection::ListAdjustedScore() {
    const ResultLines lines = ClusterLines::adjustedScore(ctx_.state);
    // The notices about the M critical value are shown before the lines are listed.
    showMCriticalNotices(lines.mCriticalNotices);
    appendLines(lines);
}

void frmClusterDetection::ListMStatistic() {
    const ResultLines lines = ClusterLines::mStatistic(ctx_.state);
    showMCriticalNotices(lines.mCriticalNotices);
    appendLines(lines);
}

// ---- The run ----

void frmClusterDetection::runStart() {
    // The map's animation of the results shown so far ends before they change.
    // The legend goes with the map it explains, when the run's map replaces it.
    ClusterMapLink::stopWaiting(ctx_);
    // Hidden before the new results arrive; a single run leaves them hidden.
    ClusterMapLink::hideRangeControls(ctx_, true);
    clearResultLists();
}

void frmClusterDetection::cmdRun_Click() {
    // A refused bandwidth or level changes nothing: the last run's lists,
    // map, legend, plot, report and bandwidth stay until a run starts.
    runRequested(ctx_.frame(), TooManyBandwidths::SayWhy, ctx_.state);
}

bool frmClusterDetection::runSingle(const RunRequest& run) {
    const ClusterTest test = run.test;
    ClusterRun::SingleResult result;
    // The sigma is set and the data checked inside the working state, so a refused run returns an
    // empty optional and nothing shown has changed.
    std::optional<AppState> work = computeRun(ctx_.state, [&](AppState& w) {
        w.shared.sigma = run.sigma;
        ClusterRun::checkData(w, test);
        result = ClusterRun::computeSingle(w, test);
    });
    if (!work) return false;
    showMCriticalNotices(result.lines.mCriticalNotices);

    // The old results are cleared only now that the new ones are known to exist.
    runStart();
    AppState& s = ctx_.state;
    // The working state replaces the shared inputs and results, so the map and report read the new
    // run.
    ClusterRun::commit(s, std::move(*work));
    // The lines were built from these very results in the run's order.
    appendLines(result.lines);
    // Describes the listed run: its test, a single bandwidth, the bandwidth used and the region
    // layout.
    resultsListed({test, false, s.shared.sigma, ListLayout::Regions});
    try {
        // Score tests shade with the score values and legend, M tests with the M ones.
        if (isScoreTest(test))
            ClusterMapLink::showClassMap(ctx_, s.retro.scoreLegendValues, s.retro.scoreMapValues);
        else
            ClusterMapLink::showClassMap(ctx_, s.retro.mLegendValues, s.retro.mMapValues);
    } catch (const AppError& e) {
        dialogs().warning("The map could not be drawn: " + e.description());
    }

    // A single run turns the find tool on and the map animation off.
    ClusterMapLink::setFindTool(ctx_, true, true);
    ClusterMapLink::setMapAnimationEnabled(ctx_, false, true);
    // With retroMapMode on, the map's own later redraws keep drawing this class map.
    s.shared.retroMapMode = true;
    ClusterMapLink::showMLegend(ctx_, isMTest(test), true);
    cmdSave->setEnabled(true);
    return true;
}

bool frmClusterDetection::runRange(const RunRequest& run) {
    const ClusterTest test = run.test;
    ClusterRun::RangeResult result;
    std::optional<AppState> work = computeRun(ctx_.state, [&](AppState& w) {
        ClusterRun::checkData(w, test);
        result = ClusterRun::computeRange(w, test, run.bandwidths.from, run.bandwidths.to, run.bandwidths.step,
                                          run.count);
    });
    if (!work) return false;
    showMCriticalNotices(result.mCriticalNotices);

    runStart();
    AppState& s = ctx_.state;
    ClusterRun::commit(s, std::move(*work));
    lstGlobalPatternSummary->addItems(toQt(result.globalLines));
    resultsListed({test, true, s.shared.sigma, ListLayout::Regions});
    // Nothing is shaded until a bandwidth is chosen, on any redraw of the
    // map either: the classes of an earlier run go with its legend.
    s.shared.retroMapMode = false;
    try {
        // The old legend is cleared only when the map was actually redrawn.
        if (ClusterMapLink::redrawShapefile(ctx_)) ClusterMapLink::clearLegend(ctx_, true);
    } catch (const AppError& e) {
        dialogs().warning("The map could not be drawn: " + e.description());
    }

    // Loads or returns the statistics plot and labels its series Chi or M and their critical
    // values.
    frmSigmaChart* chart = ctx_.load<frmSigmaChart>();
    chart->lblStats->setText(isScoreTest(test) ? "Chi" : "M");
    chart->lblCriticalStats->setText(isScoreTest(test) ? "Chi*" : "M*");

    // Each row is labelled with the bandwidth its values were computed at.
    LineChart* c = chart->chartPlotStatistics;
    c->setChartType(LineChart::kLineChart2D);
    c->setChartData(s.retro.chartData, toQt(ClusterLines::rangeChartLabels(s)));

    ClusterMapLink::setFindTool(ctx_, false, true);
    ClusterMapLink::setMapAnimationEnabled(ctx_, true, true);
    chart->setWindowTitle("Global spatial statistics");
    // The plot's outer sub-window frame, when there is one, takes the same title.
    if (QWidget* top = AppContext::topOf(chart)) top->setWindowTitle("Global spatial statistics");
    c->setVisible(true);
    // The M legend waits for a bandwidth to be chosen in the global list.
    ClusterMapLink::showMLegend(ctx_, false, true);
    cmdSave->setEnabled(true);
    return true;
}

void frmClusterDetection::redrawAtLevel(const ListedRun& run) {
    AppState& s = ctx_.state;
    // A range run's plot is reloaded from chartData, which holds the critical values at the new
    // level.
    if (frmSigmaChart* chart = ctx_.find<frmSigmaChart>(); chart && run.range)
        chart->chartPlotStatistics->setChartData(s.retro.chartData, toQt(ClusterLines::rangeChartLabels(s)));
    // The class map as the map's own redraws draw it, its M classes bounded
    // by M* at the level in force.
    if (!s.shared.retroMapMode || !ClusterMapLink::mapWindowOpen(ctx_)) return;
    try {
        ClusterMapLink::redrawClassMap(ctx_);
    } catch (const AppError& e) {
        dialogs().warning("The map could not be drawn: " + e.description());
    }
}

// ---- The report ----

void frmClusterDetection::cmdSave_Click() {
    // Results no longer current cannot be saved, so Save turns off.
    if (!retroResultsCurrent(ctx_.state)) {
        cmdSave->setEnabled(false);
        return;
    }
    bool single = false;
    // With neither bandwidth option checked nothing is saved.
    if (optSpatialSingleSigma->isChecked()) single = true;
    else if (!optSpatialSigmaRange->isChecked()) return;
    // The report's M* is computed at the level the box shows, as the lists
    // and the map show theirs.
    if (!takeAlpha(ctx_.state)) return;
    const ClusterTest test = selectedTest();
    // The report lines are built inside the save call from the current state; only a single run's
    // report carries M-critical notices to show.
    ClusterReport::save(lastSaveName_, [&] {
        if (!single) return ClusterLines::rangeReport(ctx_.state, test);
        ReportLines report = ClusterLines::singleReport(ctx_.state, test);
        showMCriticalNotices(report.mCriticalNotices);
        return std::move(report.lines);
    });
}
