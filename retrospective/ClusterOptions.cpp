/*
 * Holds the option logic that both cluster windows share. connectOptions and the select methods
 * send user clicks and code selections to each window's own virtual handlers. runRequested checks
 * the typed bandwidths (requestedRun) and the alpha box (alphaShown), puts that level in force,
 * and hands off to the window's runSingle or runRange. changeLevel switches state.retro.alpha.
 * When listed_ records a run, it rebuilds the global list at the new level. If that rebuild
 * throws, it rolls back the level, the range tables and the chart. clearResultLists resets
 * listed_, so a later level change leaves empty lists alone.
 */
#include "retrospective/ClusterOptions.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScopeGuard>
#include <utility>

#include "context/FrameServices.h"
#include "map/modLegend.h"
#include "platform/Error.h"
#include "platform/Format.h"
#include "retrospective/ClusterRun.h"
#include "stats/AppState.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/WindowParts.h"

using WindowParts::onSignal;

QComboBox* ClusterOptions::alphaBox(QWidget* frame, QRect geometry) {
    auto* box = WindowParts::control<QComboBox>(frame, "cboAlpha", geometry);
    box->setEditable(true);
    // With NoInsert, a typed level stays only as edit text; alphaShown reads it through
    // currentText.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setEditText("0.05");
    return box;
}

std::optional<double> ClusterOptions::singleBandwidth(const QLineEdit* box) {
    const std::string typed = box->text().toStdString();
    const auto value = parseNumber(typed);
    if (!value) {
        dialogs().warning("Bandwidth should be numerical." + decimalCommaHint(typed));
        return std::nullopt;
    }
    if (*value < 0.0) {
        dialogs().warning("Bandwidth should not be negative.");
        return std::nullopt;
    }
    return *value == 0.0 ? 1e-8 : *value;
}

std::optional<ClusterOptions::BandwidthRange> ClusterOptions::bandwidthRange(const QLineEdit* from, const QLineEdit* to,
                                                                             const QLineEdit* step) {
    const std::string typed[] = {from->text().toStdString(), to->text().toStdString(), step->text().toStdString()};
    const auto f = parseNumber(typed[0]);
    const auto t = parseNumber(typed[1]);
    const auto s = parseNumber(typed[2]);
    if (!f || !t || !s) {
        dialogs().warning("A range of bandwidth parameters should be numeric." +
                          decimalCommaHint(typed[!f ? 0 : !t ? 1 : 2]));
        return std::nullopt;
    }
    // Written as a negated conjunction, so a comparison with NaN also refuses the range. From 0,
    // to 2, step 0.5 passes; from 2, to 2 fails on f < t.
    if (!(*f >= 0.0 && *t > 0.0 && *f < *t && *s > 0.0)) {
        dialogs().warning(kInvalidRange);
        return std::nullopt;
    }
    return BandwidthRange{*f, *t, *s};
}

std::optional<double> ClusterOptions::alphaShown(double inForce) {
    const std::string text = cboAlpha->currentText().toStdString();
    // Matches exact doubles: "0.010" parses to the same value as 0.01 and is taken, while "0.1"
    // falls through to the warning.
    if (const auto typed = parseNumber(text))
        for (const double level : kAlphaLevels)
            if (*typed == level) return level;
    dialogs().warning("Alpha should be one of the levels offered: " + formatGeneral(kAlphaLevels[0]) + " or " +
                      formatGeneral(kAlphaLevels[1]) + "." + decimalCommaHint(text));
    // Puts the box back on the level in force, so it never keeps showing a refused text.
    showLevel(inForce);
    return std::nullopt;
}

void ClusterOptions::showLevel(double level) {
    const QString text = QString::fromStdString(formatGeneral(level));
    WindowParts::quietly(cboAlpha, [&text](QComboBox* c) {
        // For a text that is not an item, findText gives -1 and nothing is selected; setEditText
        // still shows the text.
        c->setCurrentIndex(c->findText(text));
        c->setEditText(text);
    });
}

bool ClusterOptions::takeAlpha(AppState& state) {
    const auto level = alphaShown(state.retro.alpha);
    // Short-circuits, so changeLevel runs only for an offered level.
    return level && changeLevel(state, *level);
}

bool ClusterOptions::changeLevel(AppState& state, double level) {
    double& alpha = state.retro.alpha;
    // An unchanged level leaves the lists untouched and counts as success.
    if (level == alpha) return true;
    const double before = alpha;
    alpha = level;
    // With no run listed, only alpha changes; no line depends on it.
    if (!listed_) return true;
    const ListedRun run = *listed_;
    std::vector<std::string> lines;
    std::int32_t notices = 0;
    // The range tables as they were, for a level at which the lines cannot
    // be written after all.
    const DoubleArray mCriticals = state.retro.rangeMCritical, chiCriticals = state.retro.rangeChiCritical;
    const Matrix chart = state.retro.chartData;
    try {
        if (run.range) {
            // Recomputes the range tables' critical values at the new level; rangeLines then reads
            // those tables.
            notices = ClusterRun::rangeCriticalsAtLevel(state, run.test);
            lines = ClusterLines::rangeLines(state, run.test, run.layout);
        } else {
            // M* of a single run belongs to its bandwidth.
            const double sigma = std::exchange(state.shared.sigma, run.sigma);
            // The guard puts the user's bandwidth back on normal exit and when globalLines throws,
            // so the catch already sees it restored.
            const auto restore = qScopeGuard([&state, sigma] { state.shared.sigma = sigma; });
            ResultLines global = ClusterLines::globalLines(state, run.test);
            lines = std::move(global.global);
            notices = global.mCriticalNotices;
        }
    } catch (const AppError& e) {
        // The lists are not touched until after the try, so restoring the level, the two tables
        // and the chart undoes everything the attempt changed.
        alpha = before;
        state.retro.rangeMCritical = mCriticals;
        state.retro.rangeChiCritical = chiCriticals;
        state.retro.chartData = chart;
        dialogs().warning("The results cannot be shown at the level " + formatGeneral(level) + ": " +
                          e.description());
        showLevel(before);
        return false;
    }
    // Order: notices first, then the rewritten list, then the window's own drawings at the level
    // now in force.
    showMCriticalNotices(notices);
    rewriteGlobalList(lines);
    redrawAtLevel(run);
    return true;
}

void ClusterOptions::rewriteGlobalList(const std::vector<std::string>& lines) {
    WindowParts::quietly(lstGlobalPatternSummary, [&lines](QListWidget* list) {
        // A changed row count forces a rebuild that keeps the current row index. With the same
        // count, the texts change in place, which keeps both the selection and the scroll
        // position.
        if (list->count() != static_cast<int>(lines.size())) {
            const int row = list->currentRow();
            list->clear();
            list->addItems(WindowParts::toQt(lines));
            list->setCurrentRow(row);
            return;
        }
        // Row for row, in place.
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setText(QString::fromStdString(lines[static_cast<std::size_t>(i)]));
    });
}

void ClusterOptions::connectOptions(QWidget* window) {
    onSignal(cboAlpha, &QComboBox::activated, window, [this] { cboAlpha_Click(); });
    const struct {
        QRadioButton* option;
        void (ClusterOptions::*handler)();
    } options[] = {
        {optUnadjusted, &ClusterOptions::optUnadjusted_Click},
        {optAdjusted_Generic, &ClusterOptions::optAdjusted_Generic_Click},
        {optStandard, &ClusterOptions::optStandard_Click},
        {optRossi, &ClusterOptions::optRossi_Click},
        {optSpatialSingleSigma, &ClusterOptions::optSpatialSingleSigma_Click},
        {optSpatialSigmaRange, &ClusterOptions::optSpatialSigmaRange_Click},
    };
    // A pointer to a virtual member dispatches virtually, so each click reaches the window's
    // override.
    for (const auto& o : options)
        onSignal(o.option, &QRadioButton::clicked, window, [this, handler = o.handler] { (this->*handler)(); });
}

void ClusterOptions::selectOption(QRadioButton* option, void (ClusterOptions::*handler)()) {
    // Checking from code emits no click, so the handler runs here, once;
    // whatever follows the option's state (toggled) hears of it as usual.
    option->setChecked(true);
    (this->*handler)();
}

void ClusterOptions::selectTest(ClusterTest test) {
    switch (test) {
    case ClusterTest::Unadjusted: selectOption(optUnadjusted, &ClusterOptions::optUnadjusted_Click); break;
    case ClusterTest::AdjustedPoisson: selectOption(optAdjusted_Generic, &ClusterOptions::optAdjusted_Generic_Click); break;
    case ClusterTest::FreemanTukey: selectOption(optStandard, &ClusterOptions::optStandard_Click); break;
    case ClusterTest::Rossi: selectOption(optRossi, &ClusterOptions::optRossi_Click); break;
    }
}

void ClusterOptions::selectSingleSigma() {
    selectOption(optSpatialSingleSigma, &ClusterOptions::optSpatialSingleSigma_Click);
}

void ClusterOptions::selectSigmaRange() {
    selectOption(optSpatialSigmaRange, &ClusterOptions::optSpatialSigmaRange_Click);
}

void ClusterOptions::selectAlpha(int index) {
    // An index outside the list is ignored, and no handler runs.
    if (index < 0 || index >= cboAlpha->count()) return;
    WindowParts::quietly(cboAlpha, [index](QComboBox* c) { c->setCurrentIndex(index); });
    // Selected quietly, so the handler below runs exactly once.
    cboAlpha_Click();
}

ClusterTest ClusterOptions::selectedTest() const {
    if (optUnadjusted->isChecked()) return ClusterTest::Unadjusted;
    if (optAdjusted_Generic->isChecked()) return ClusterTest::AdjustedPoisson;
    if (optStandard->isChecked()) return ClusterTest::FreemanTukey;
    // Rossi is the fallback, so it is also returned when no test option is checked.
    return ClusterTest::Rossi;
}

void ClusterOptions::setAlphaLevels(double& alpha) {
    WindowParts::quietly(cboAlpha, [](QComboBox* c) {
        c->clear();
        for (const double level : kAlphaLevels) c->addItem(QString::fromStdString(formatGeneral(level)));
    });
    // Set directly, not through changeLevel, so the lists are not rewritten here.
    alpha = kAlphaLevels[0];
    showLevel(alpha);
}

void ClusterOptions::selectLocalRow(int row) {
    WindowParts::quietly(lstLocalPatternSummary, [row](QListWidget* l) { l->setCurrentRow(row); });
    // Runs even for row -1, when nothing is selected.
    lstLocalPatternSummary_Click();
}

void ClusterOptions::selectGlobalRow(int row) {
    WindowParts::quietly(lstGlobalPatternSummary, [row](QListWidget* l) { l->setCurrentRow(row); });
    lstGlobalPatternSummary_Click();
}

std::vector<std::string> ClusterOptions::globalLines() const { return WindowParts::fromList(lstGlobalPatternSummary); }
std::vector<std::string> ClusterOptions::localLines() const { return WindowParts::fromList(lstLocalPatternSummary); }

std::optional<ClusterOptions::RunRequest> ClusterOptions::requestedRun(TooManyBandwidths tooMany) const {
    RunRequest run;
    run.test = selectedTest();
    // A checked single option wins; with neither option checked, the result is none and no warning
    // is shown.
    if (optSpatialSingleSigma->isChecked()) {
        const auto sigma = singleBandwidth(txtSingleSigma);
        if (!sigma) return std::nullopt;
        run.sigma = *sigma;
        return run;
    }
    if (!optSpatialSigmaRange->isChecked()) return std::nullopt;
    const auto range = bandwidthRange(txtFromSigma, txtToSigma, txtStep);
    if (!range) return std::nullopt;
    run.range = true;
    run.bandwidths = *range;
    try {
        // A range that gives too many bandwidths throws here; `tooMany` decides whether the
        // warning says why or calls the range invalid.
        run.count = ClusterRun::rangeCount(range->from, range->to, range->step);
    } catch (const AppError& e) {
        dialogs().warning(tooMany == TooManyBandwidths::SayWhy ? ClusterRun::failureText(e) : kInvalidRange);
        return std::nullopt;
    }
    return run;
}

std::optional<AppState> ClusterOptions::computeRun(const AppState& state, const std::function<void(AppState&)>& compute) {
    try {
        // Any AppError becomes a warning and no result; `state` itself is never written.
        return ClusterRun::computeOnCopy(state, compute);
    } catch (const AppError& e) {
        dialogs().warning(ClusterRun::failureText(e));
        return std::nullopt;
    }
}

void ClusterOptions::showMCriticalNotices(std::int32_t count) {
    // A count of 0 shows no notice.
    for (std::int32_t i = 0; i < count; ++i) modLegend::ShowMCriticalNotice();
}

void ClusterOptions::runRequested(FrameServices& frame, TooManyBandwidths tooMany, AppState& state) {
    const auto run = requestedRun(tooMany);
    if (!run) return;
    const auto level = alphaShown(state.retro.alpha);
    if (!level) return;
    // The run computes at the level shown; the results it replaces are not
    // written at it first.
    const double before = state.retro.alpha;
    // Set before the run, so the computation uses the shown level.
    state.retro.alpha = *level;
    bool replaced = false;
    {
        // The braces end the busy pointer before a refused run restores the level, and before any
        // warning from changeLevel.
        const BusyPointer busy(frame, run->range ? 0 : 1);
        replaced = run->range ? runRange(*run) : runSingle(*run);
    }
    if (replaced) return;
    // alpha goes back first because changeLevel returns early on an equal level. The earlier run's
    // lists are then rewritten at the shown level, as if the user had picked it.
    state.retro.alpha = before;
    changeLevel(state, *level);
}

void ClusterOptions::clearResultLists() {
    // With listed_ reset, later level changes no longer rewrite these lists.
    listed_.reset();
    for (QListWidget* list : {lstGlobalPatternSummary, lstLocalPatternSummary}) {
        WindowParts::clearQuietly(list);
        list->setFont(listFont());
    }
}
