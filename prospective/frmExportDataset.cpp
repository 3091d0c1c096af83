/*
 * Lets the user pick an observed and an expected range of fields in the open attribute table,
 * computes kernel-smoothed z-values for every region and period, and saves them as a period matrix
 * file. The four lists offer the table's field names. Each choice is tested over the whole field
 * and enables the next list, from Obs start to Obs end, Exp start and Exp end. Export tests the
 * ranges again from the lists' current positions, calls Compute and hands its lines to
 * saveTextFile. When a study area is opened, the lists are refilled and the stored positions are
 * reset to 0.
 */
#include "prospective/frmExportDataset.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>
#include <new>
#include <optional>

#include "platform/DbfTable.h"
#include "platform/Error.h"
#include "platform/Format.h"
#include "prospective/CusumFiles.h"
#include "ui/Dialogs.h"
#include "ui/TextSave.h"
#include "ui/WindowParts.h"

namespace {

using WindowParts::captioned;
using WindowParts::control;
using WindowParts::onSignal;
using WindowParts::quietly;
using WindowParts::twips;

constexpr int kWidthTwips = 5700;
constexpr int kHeightTwips = 3360;
constexpr const char* kSource = "frmExportDataset";
// Used for both an OutOfMemory AppError and a raw std::bad_alloc during the export.
constexpr const char* kOutOfMemory = "There is not enough memory left to compute the z-values of this study area.";

const char* const kNotSelected = "Data was not properly selected";
const char* const kBadRange = "Start and end priods were not set improperly!";
const char* const kUnequalRanges = "Periods for Obs and Exp are not identical. ";

// Never returns: raises an InvalidArgument AppError from kSource.
[[noreturn]] void refuse(const std::string& text) { throw AppError(RuntimeErrors::InvalidArgument, text, kSource); }

// Why the value of `record` in `field` cannot be a count, or nothing when
// it can. A value that is no number is named with its place.
struct CountProblem {
    std::string text;
    // When false, Compute appends the field and record to the text itself.
    bool placed = false;  // whether the text names the record and the field
};
// Tests run in order: null, too wide, not a number, negative. Numbers are taken as they are and
// text is parsed; any other kind fails. number is written only when the value passes. Zero passes;
// text "12" gives 12 and text "-1" gives the invalid-values text.
std::optional<CountProblem> countProblem(const DbfValue& v, double& number, std::int32_t record,
                                         const std::string& field) {
    if (v.IsNull()) return CountProblem{"Data include null values. Check data and try again!"};
    if (v.IsTooWide()) return CountProblem{"Data include " + v.InvalidText() + ". Check data and try again!"};
    const std::optional<double> parsed = v.IsNumber()                     ? std::optional(v.number)
                                         : v.kind == DbfValue::Kind::Text ? parseNumber(v.text)
                                                                          : std::nullopt;
    if (!parsed) return CountProblem{"Data should be numerical values! " + v.PlacedText(record, field), true};
    number = *parsed;
    if (number < 0.0) return CountProblem{"Data include invalid values. Check data and try again!"};
    return std::nullopt;
}

}  // namespace

frmExportDataset::frmExportDataset(AppContext& ctx) : ctx_(ctx) {
    setObjectName("frmExportDataset");
    setWindowTitle("Export Dataset");
    // The size is fixed, converted from twips.
    setFixedSize(twipsToPixels(kWidthTwips), twipsToPixels(kHeightTwips));

    Frame10 = captioned<QGroupBox>(this, "Frame10", "Export dataset", twips(120, 60, 5460, 3180));
    Frame11 = captioned<QGroupBox>(Frame10, "Frame11", "Obs", twips(120, 270, 2520, 1260));
    captioned<QLabel>(Frame11, "Label1", "Start", twips(120, 330, 600, 255));
    cboObsFrom = control<QComboBox>(Frame11, "cboObsFrom", twips(780, 300, 1620, 315));
    captioned<QLabel>(Frame11, "Label2", "End", twips(120, 780, 600, 255));
    cboObsTo = control<QComboBox>(Frame11, "cboObsTo", twips(780, 750, 1620, 315));
    Frame12 = captioned<QGroupBox>(Frame10, "Frame12", "Exp", twips(2820, 270, 2520, 1260));
    captioned<QLabel>(Frame12, "Label3", "Start", twips(120, 330, 600, 255));
    cboExpFrom = control<QComboBox>(Frame12, "cboExpFrom", twips(780, 300, 1620, 315));
    captioned<QLabel>(Frame12, "Label4", "End", twips(120, 780, 600, 255));
    cboExpTo = control<QComboBox>(Frame12, "cboExpTo", twips(780, 750, 1620, 315));
    Frame1 = captioned<QGroupBox>(Frame10, "Frame1", "Sigma", twips(120, 1650, 1500, 780));
    txtSigma = captioned<QLineEdit>(Frame1, "txtSigma", "0", twips(120, 330, 1260, 315));
    Frame5 = captioned<QGroupBox>(Frame10, "Frame5", "Z-value option", twips(1740, 1650, 3600, 780));
    optGeneric = captioned<QRadioButton>(Frame5, "optGeneric", "Poisson", twips(120, 360, 1100, 255));
    optStandard = captioned<QRadioButton>(Frame5, "optStandard", "Standard", twips(1260, 360, 1200, 255));
    optRossi = captioned<QRadioButton>(Frame5, "optRossi", "Rossi", twips(2520, 360, 1000, 255));
    cmdExport = captioned<QPushButton>(Frame10, "cmdExport", "&Export", twips(1980, 2640, 1500, 375));

    // The lists offer the table's fields only: a typed name would not say
    // which position the export reads.
    for (QComboBox* c : {cboObsFrom, cboObsTo, cboExpFrom, cboExpTo}) c->setEditable(false);
    // activated fires only on a user choice, so a setCurrentIndex in code runs no handler;
    // chooseField calls them itself.
    onSignal(cboObsFrom, &QComboBox::activated, this, [this] { cboObsFrom_Click(); });
    onSignal(cboObsTo, &QComboBox::activated, this, [this] { cboObsTo_Click(); });
    onSignal(cboExpFrom, &QComboBox::activated, this, [this] { cboExpFrom_Click(); });
    onSignal(cboExpTo, &QComboBox::activated, this, [this] { cboExpTo_Click(); });
    onSignal(cmdExport, &QPushButton::clicked, this, [this] { cmdExport_Click(); });
    // The lists name the fields of the table that is open: positions chosen
    // in another table would read this one's fields under the other's names.
    onSignal(&ctx_.mapHub(), &MapHub::studyAreaOpened, this, [this] {
        // Only the window ctx_.find returns reacts to the opened study area.
        if (ctx_.find<frmExportDataset>() == this) studyAreaOpened();
    });
    Form_Load();
}

void frmExportDataset::Form_Load() {
    // Centred in the MDI area on both axes, clamped at 0.
    if (QMdiArea* area = ctx_.mdiArea()) {
        const QSize f = area->size();
        move(std::max(0, (f.width() - width()) / 2), std::max(0, (f.height() - height()) / 2));
    }
    fillFieldLists();
}

void frmExportDataset::fillFieldLists() {
    for (QComboBox* c : {cboObsFrom, cboObsTo, cboExpFrom, cboExpTo}) {
        // Signals are blocked while a list is refilled. Index -1 leaves nothing chosen, and with
        // no table open the lists stay empty.
        const QSignalBlocker block(c);
        c->clear();
        if (const auto& table = ctx_.state.area.dbfRecordset)
            for (const DbfField& f : table->Fields()) c->addItem(QString::fromStdString(f.Name));
        c->setCurrentIndex(-1);
    }
}

void frmExportDataset::studyAreaOpened() {
    // Nothing of the choice made in the table before is kept; the bandwidth
    // and the z option are no fields and stay.
    fillFieldLists();
    // The stored start and end positions are reset to 0 along with the refilled lists.
    obsStartIndex = obsEndIndex = expStartIndex = expEndIndex = 0.0;
}

// Sets the index with signals blocked, then runs the same handler as a user choice of that list.
void frmExportDataset::chooseField(QComboBox* list, int index) {
    quietly(list, [index](QComboBox* c) { c->setCurrentIndex(index); });
    if (list == cboObsFrom) cboObsFrom_Click();
    else if (list == cboObsTo) cboObsTo_Click();
    else if (list == cboExpFrom) cboExpFrom_Click();
    else if (list == cboExpTo) cboExpTo_Click();
}

void frmExportDataset::selectOption(QRadioButton* option) {
    // Checks the option with its signals blocked; no handler runs.
    quietly(option, [](QRadioButton* b) { b->setChecked(true); });
}

bool frmExportDataset::checkChosenField(QComboBox* list) {
    const auto& table = ctx_.state.area.dbfRecordset;
    // -1 when no table is open or the index lies beyond its fields. The field < 0 problem then
    // ends the loop before the table is touched.
    const int field = table && list->currentIndex() < table->FieldCount() ? list->currentIndex() : -1;
    std::optional<std::string> problem;
    if (field < 0) problem = kNotSelected;
    // Records are 1-based; the first record that cannot be a count stops the test, and its text is
    // shown.
    for (std::int32_t r = 1; !problem && r <= table->RecordCount(); ++r) {
        double v = 0.0;
        if (auto p = countProblem(table->ValueAt(r, field), v, r, table->Field(field).Name))
            problem = std::move(p->text);
    }
    if (!problem) return true;
    dialogs().warning(*problem);
    // A refused field leaves its list with nothing chosen.
    quietly(list, [](QComboBox* c) { c->setCurrentIndex(-1); });
    return false;
}

void frmExportDataset::cboObsFrom_Click() {
    if (cboObsFrom->currentIndex() < 0) return;
    obsStartIndex = cboObsFrom->currentIndex();
    if (checkChosenField(cboObsFrom)) cboObsTo->setEnabled(true);
}

void frmExportDataset::cboObsTo_Click() {
    if (cboObsTo->currentIndex() < 0) return;
    obsEndIndex = cboObsTo->currentIndex();
    if (!checkChosenField(cboObsTo)) return;
    // Equal positions pass: a range of one field.
    if (obsStartIndex <= obsEndIndex) {
        cboExpFrom->setEnabled(true);
        return;
    }
    dialogs().warning(kBadRange);
    quietly(cboObsTo, [](QComboBox* c) { c->setCurrentIndex(-1); });
}

void frmExportDataset::cboExpFrom_Click() {
    if (cboExpFrom->currentIndex() < 0) return;
    expStartIndex = cboExpFrom->currentIndex();
    if (checkChosenField(cboExpFrom)) cboExpTo->setEnabled(true);
}

void frmExportDataset::cboExpTo_Click() {
    if (cboExpTo->currentIndex() < 0) return;
    expEndIndex = cboExpTo->currentIndex();
    if (!checkChosenField(cboExpTo)) return;
    // A reversed range is named before unequal lengths. Example: Obs 2..4 spans 2 steps but Exp
    // 5..6 spans 1, so kUnequalRanges.
    const char* problem = expStartIndex > expEndIndex                                   ? kBadRange
                          : expEndIndex - expStartIndex != obsEndIndex - obsStartIndex ? kUnequalRanges
                                                                                        : nullptr;
    if (!problem) return;
    dialogs().warning(problem);
    quietly(cboExpTo, [](QComboBox* c) { c->setCurrentIndex(-1); });
}

Matrix frmExportDataset::Compute(const StudyAreaState& area, int obsStart, int expStart, int periods, double sigma,
                                 modCusum::ZTransform transform) {
    // Refuses a missing table, a record count that differs from the region count, and a range that
    // runs past the last field.
    if (!area.dbfRecordset) refuse("No attribute table is open.");
    const DbfTable& table = *area.dbfRecordset;
    const std::int32_t n = area.regionCount;
    if (table.RecordCount() != n)
        refuse("The attribute table holds " + integerText(table.RecordCount()) + " records but the shapefile has " +
               integerText(n) + " regions.");
    // Example: obsStart 3 with 4 periods reads fields 3..6, so the table needs at least 7 fields.
    if (periods < 1 || obsStart < 0 || expStart < 0 || obsStart + periods > table.FieldCount() ||
        expStart + periods > table.FieldCount())
        refuse(kBadRange);
    // Only the Standard transform accepts an expected count of 0.
    const bool dividesByE = transform != modCusum::ZTransform::Standard;
    Matrix observed = Matrix::Zero(n + 1, periods + 1), expected = Matrix::Zero(n + 1, periods + 1);
    for (int t = 1; t <= periods; ++t) {
        for (int which = 0; which < 2; ++which) {
            // Period t reads the t-th field of the Obs range, or of the Exp range when which is 1.
            const int field = (which == 0 ? obsStart : expStart) + t - 1;
            Matrix& into = which == 0 ? observed : expected;
            for (std::int32_t i = 1; i <= n; ++i) {
                double v = 0.0;
                const std::string& name = table.Fields()[static_cast<std::size_t>(field)].Name;
                if (const auto problem = countProblem(table.ValueAt(i, field), v, i, name))
                    refuse(problem->placed ? problem->text
                                           : problem->text + " (field " + name + ", record " + integerText(i) + ")");
                if (which == 1 && dividesByE && v == 0.0)
                    refuse("The expected count of record " + integerText(i) + " in field " + name +
                           " is 0; the Poisson and Rossi z-values divide by it.");
                into(i, t) = v;
            }
        }
    }
    // One kernel serves every period.
    double exportSigma = sigma;
    // The bandwidth goes through a local copy, so the caller's value stays as it is whatever the
    // call does with it.
    const Matrix w = modCusum::CalcSpatialWeights(exportSigma, n, area.centroidTable, area.studyArea);
    return modCusum::SmoothedZValues(w, observed, expected, n, periods, transform);
}

void frmExportDataset::cmdExport_Click() {
    // All four lists must hold a choice before anything is parsed.
    for (QComboBox* c : {cboObsFrom, cboObsTo, cboExpFrom, cboExpTo})
        if (c->currentIndex() < 0) {
            dialogs().warning(kNotSelected);
            return;
        }
    const std::string typed = txtSigma->text().toStdString();
    const auto sigma = parseNumber(typed);
    if (!sigma) {
        dialogs().warning("Bandwidth should be numeric." + decimalCommaHint(typed));
        return;
    }
    if (*sigma < 0.0) {
        dialogs().warning("Bandwidth should not be negative.");
        return;
    }
    const std::optional<modCusum::ZTransform> transform =
        optGeneric->isChecked()    ? std::optional(modCusum::ZTransform::Poisson)
        : optStandard->isChecked() ? std::optional(modCusum::ZTransform::Standard)
        : optRossi->isChecked()    ? std::optional(modCusum::ZTransform::Rossi)
                                   : std::nullopt;
    // With no z option checked the click does nothing, without a warning.
    if (!transform) return;
    // The ranges as the lists hold them now: a later choice of the Obs
    // range was never tested against the Exp range.
    const int obsStart = cboObsFrom->currentIndex(), obsEnd = cboObsTo->currentIndex();
    const int expStart = cboExpFrom->currentIndex(), expEnd = cboExpTo->currentIndex();
    if (obsStart > obsEnd || expStart > expEnd) {
        dialogs().warning(kBadRange);
        return;
    }
    if (expEnd - expStart != obsEnd - obsStart) {
        dialogs().warning(kUnequalRanges);
        return;
    }
    // Inclusive ranges: positions 2..4 give 3 periods.
    const int periods = obsEnd - obsStart + 1;
    const std::int32_t n = ctx_.state.area.regionCount;
    std::vector<std::string> lines;
    try {
        lines = PeriodMatrixFile::Lines(Compute(ctx_.state.area, obsStart, expStart, periods, *sigma, *transform), n,
                                        periods);
    } catch (const AppError& e) {
        // The engine's own words for running out of memory speak of the cusum.
        if (e.number() == RuntimeErrors::OutOfMemory)
            dialogs().warning(kOutOfMemory);
        else
            dialogs().warning(e.source() == kSource ? e.description()
                                                    : "The z-values cannot be computed on these data: " + e.description());
        return;
    } catch (const std::bad_alloc&) {
        dialogs().warning(kOutOfMemory);
        return;
    }

    // The computed lines are handed over as they are; the message names the file and the cause,
    // whatever the save step.
    saveTextFile([&] { return lines; }, [](SaveStep, const std::string& file, const std::string& cause) {
        return "The z-values could not be written to \"" + file + "\": " + cause;
    });
}
