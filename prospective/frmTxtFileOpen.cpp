/*
 * Dialog that continues the univariate cusum from a cusum file loaded earlier. The constructor
 * builds and wires the controls, and ties Open to the cusum window's animation state. Form_Load
 * places the dialog, names the loaded file and picks "current period only". OK checks the loaded
 * matrix against the open study area. It then packs each region's last loaded cusum, plus
 * per-period maxima when both periods are wanted, into a Continuation for
 * frmUnivariate::continueRun. The loaded cusum lives in the shared state, not in the dialog, so it
 * survives closing and reopening.
 */
#include "prospective/frmTxtFileOpen.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>

#include "platform/Format.h"
#include "prospective/frmUnivariate.h"
#include "prospective/modFileSaveOpen.h"
#include "ui/Dialogs.h"
#include "ui/WindowParts.h"

namespace {

using WindowParts::captioned;
using WindowParts::onSignal;
using WindowParts::quietly;
using WindowParts::twips;

constexpr int kWidthTwips = 5400;
constexpr int kHeightTwips = 3300;

}  // namespace

frmTxtFileOpen::frmTxtFileOpen(AppContext& ctx) : ctx_(ctx) {
    setObjectName("frmTxtFileOpen");
    setWindowTitle("Open cusum (.csm) file");
    setFixedSize(twipsToPixels(kWidthTwips), twipsToPixels(kHeightTwips));

    Frame2 = captioned<QGroupBox>(this, "Frame2", "Select .csm file", twips(120, 60, 5160, 780));
    txtOpenFilePath = WindowParts::control<QLineEdit>(Frame2, "txtOpenFilePath", twips(120, 300, 3600, 315));
    txtOpenFilePath->setReadOnly(true);
    cmdOpen = captioned<QPushButton>(Frame2, "cmdOpen", "&Open", twips(3840, 270, 1200, 375));
    Frame1 = captioned<QGroupBox>(this, "Frame1", "Period for displaying cusum chart", twips(120, 900, 5160, 1100));
    optCurrent = captioned<QRadioButton>(Frame1, "optCurrent", "Display current period only",
                                         twips(150, 300, 4800, 255));
    optPreviousCurrent = captioned<QRadioButton>(Frame1, "optPreviousCurrent",
                                                 "Display both previous and current period", twips(150, 660, 4800, 255));
    cmdOK = captioned<QPushButton>(this, "cmdOK", "&OK", twips(960, 2280, 1400, 375));
    cmdExit = captioned<QPushButton>(this, "cmdExit", "&Exit", twips(3000, 2280, 1400, 375));

    onSignal(cmdOpen, &QPushButton::clicked, this, [this] { cmdOpen_Click(); });
    onSignal(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    onSignal(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    // A loaded file is not replaced while a run animates from it.
    if (frmUnivariate* u = ctx_.find<frmUnivariate>()) {
        // With no cusum window open, find returns null and Open stays enabled throughout.
        onSignal(u, &frmUnivariate::animatingChanged, this, [this](bool on) { cmdOpen->setEnabled(!on); });
        cmdOpen->setEnabled(!u->animating());
    }
    Form_Load();
}

void frmTxtFileOpen::Form_Load() {
    if (QMdiArea* area = ctx_.mdiArea()) {
        const QSize f = area->size();
        // The spare width is divided by 4.7 and the spare height by 1.7, so a 940-pixel spare
        // width gives x = 200; a frame smaller than the dialog clamps to 0.
        move(std::max(0, static_cast<int>(std::lround((f.width() - width()) / 4.7))),
             std::max(0, static_cast<int>(std::lround((f.height() - height()) / 1.7))));
    }
    // The loaded cusum outlives the dialog: a new one names it at once.
    showLoadedFile();
    selectCurrent();
    // While this dialog is up, the cusum window's Save cusum is off.
    if (frmUnivariate* u = ctx_.find<frmUnivariate>()) u->cmdSaveCusum->setEnabled(false);
}

void frmTxtFileOpen::selectCurrent() {
    quietly(optCurrent, [](QRadioButton* b) { b->setChecked(true); });
}

void frmTxtFileOpen::selectPreviousCurrent() {
    quietly(optPreviousCurrent, [](QRadioButton* b) { b->setChecked(true); });
}

void frmTxtFileOpen::cmdOpen_Click() {
    modFileSaveOpen::OpenCusumFile(ctx_);
    // A refused or cancelled Open keeps the earlier load, and a cusum file
    // saved since is not loaded: the box names what OK goes on from.
    showLoadedFile();
}

void frmTxtFileOpen::showLoadedFile() {
    // The path comes from shared state, so each new dialog and every Open attempt show the file
    // last loaded.
    txtOpenFilePath->setText(QString::fromStdString(ctx_.state.cusum.previousCusumPath));
}

// Closing goes through the context, which also clears its record of this window.
void frmTxtFileOpen::cmdExit_Click() { ctx_.unload<frmTxtFileOpen>(); }

void frmTxtFileOpen::cmdOK_Click() {
    AppState& s = ctx_.state;
    const CusumState& c = s.cusum;
    const std::int32_t n = s.area.regionCount;
    // Zero rows means no file has been loaded yet.
    if (c.previousCusum.rows() == 0) {
        dialogs().warning("No cusum file is loaded. Open a cusum (.csm) file first.");
        return;
    }
    // A file of another study area is named as such, whatever its rows.
    if (c.previousCusumGeneration != s.area.generation) {
        dialogs().warning("The loaded cusum file was opened for another study area. Open a cusum (.csm) file of "
                          "this study area first.");
        return;
    }
    // Row 0 is unused, so 25 regions need 26 rows; the message reports rows minus one.
    if (c.previousCusum.rows() != static_cast<Eigen::Index>(n) + 1) {
        dialogs().warning("The loaded cusum file holds " + integerText(c.previousCusum.rows() - 1) +
                          " rows of cusums but the study area has " + integerText(n) + " regions.");
        return;
    }
    // The cusum window reads k, h, the bandwidth and the data option.
    frmUnivariate* u = ctx_.load<frmUnivariate>();

    frmUnivariate::Continuation from;
    // The loaded file's last period is also its last column index.
    const auto last = static_cast<Eigen::Index>(c.previousPeriodCount);
    from.previousPeriodCount = c.previousPeriodCount;
    // Index 0 is unused; every start stays 0.0 when the last period is not a column of the matrix.
    from.start.assign(static_cast<std::size_t>(n) + 1, 0.0);
    if (last >= 1 && last < c.previousCusum.cols())
        for (std::int32_t i = 1; i <= n; ++i) from.start[static_cast<std::size_t>(i)] = c.previousCusum(i, last);
    from.previousAndCurrent = optPreviousCurrent->isChecked();
    if (from.previousAndCurrent) {
        // Each loaded period's largest cusum over the regions.
        from.previousMax.assign(static_cast<std::size_t>(last) + 1, 0.0);
        for (Eigen::Index p = 1; p <= last && p < c.previousCusum.cols(); ++p)
            from.previousMax[static_cast<std::size_t>(p)] = c.previousCusum.col(p).segment(1, n).maxCoeff();
    }
    // continueRun may refuse, or defer the run until any running wait ends.
    u->continueRun(from);
}
