/*
 * Computes a cusum threshold h for a k-value and an ARL0 in one of three variants: the overall
 * region, a Bonferroni correction over a number of regions, or a spatial autocorrelation
 * adjustment that also reads sigma. The constructor lays out the controls in twips, wires the
 * button, then Form_Load places the window and focuses ARL0. On a click, the checked option
 * chooses the variant and the result box it fills. The inputs that variant reads are parsed, then
 * tested, each in order, before cusumThreshold is asked for h.
 */
#include "prospective/frmCusumTools.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>

#include <optional>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/Format.h"
#include "stats/CusumThreshold.h"
#include "ui/Dialogs.h"
#include "ui/Twips.h"
#include "ui/WindowParts.h"

namespace {

using WindowParts::button;
using WindowParts::frameBox;
using WindowParts::label;
using WindowParts::onSignal;
using WindowParts::textBox;
using WindowParts::twips;

// Twip heights shared by every label and text box in both frames.
constexpr int kLabelHeight = 255, kBoxHeight = 285;

// The one warning for any input that parses but fails its range test.
constexpr const char* kInvalid = "k-value and ARL0 should be positive numerical values";

}  // namespace

frmCusumTools::frmCusumTools(AppContext& ctx) : QWidget(nullptr), ctx_(ctx) {
    setObjectName("frmCusumTools");
    setWindowTitle("Get h-value from ARL");
    // The layout is given in twips and converted to pixels; the starting size is also the minimum.
    resize(twipsToPixels(5970), twipsToPixels(2940));
    setMinimumSize(size());
    buildControls();
    Form_Load();
}

void frmCusumTools::buildControls() {
    Frame1 = frameBox(this, "Frame1", "Parameters", twips(120, 120, 2700, 2175));
    Label1 = label(Frame1, "Label1", "k-value", twips(120, 390, 1200, kLabelHeight));
    txtKvalue = textBox(Frame1, "txtKvalue", "0.5", twips(1380, 360, 1170, kBoxHeight));
    Label3 = label(Frame1, "Label3", "# of region", twips(120, 840, 1200, kLabelHeight));
    txtNumRegion = textBox(Frame1, "txtNumRegion", "100", twips(1380, 810, 1170, kBoxHeight));
    Label2 = label(Frame1, "Label2", "Sigma", twips(120, 1290, 1200, kLabelHeight));
    txtSigma = textBox(Frame1, "txtSigma", "1", twips(1380, 1260, 1170, kBoxHeight));
    lblARL0 = label(Frame1, "lblARL0", "ARL0", twips(120, 1740, 1200, kLabelHeight));
    txtARL0 = textBox(Frame1, "txtARL0", "", twips(1380, 1710, 1170, kBoxHeight));

    Frame2 = frameBox(this, "Frame2", "ARL0 Options", twips(2940, 120, 2910, 2175));
    // Option buttons share their left edge, width and height; only the caption and top differ.
    const auto option = [this](const char* name, const char* caption, int top) {
        return WindowParts::option(Frame2, name, caption, twips(120, top, 2520, kLabelHeight));
    };
    optOverallRegion = option("optOverallRegion", "Overall Region", 270);
    optBonferroniCorrection = option("optBonferroniCorrection", "Bonferroni correction", 960);
    optAdjustForLocalStatistics = option("optAdjustForLocalStatistics", "Spatial autocorrelation", 1470);
    // The three result boxes are paired by index with the three options and their "h-value"
    // labels.
    QLineEdit** results[3] = {&txtHvalue_NoAdjustment, &txtBonferroni_Correction, &txtLocalStatistics};
    const char* resultNames[3] = {"txtHvalue_NoAdjustment", "txtBonferroni_Correction", "txtLocalStatistics"};
    // Each label sits 30 twips below its box's top; the second box is raised 30 twips.
    const int resultTops[3] = {570, 1260 - 30, 1770};
    for (int i = 0; i < 3; ++i) {
        Label8[i] = label(Frame2, "Label8", "h-value", twips(360, resultTops[i] + 30, 900, kLabelHeight));
        // The three labels share the name Label8; the "index" property tells them apart.
        Label8[i]->setProperty("index", i);
        *results[i] = textBox(Frame2, resultNames[i], "", twips(1380, resultTops[i], 1350, kBoxHeight));
    }

    cmdGetResult = button(this, "cmdGetResult", "&Get Result", twips(4570, 2415, 1280, 375));
    onSignal(cmdGetResult, &QPushButton::clicked, this, [this] { cmdGetResult_Click(); });

    // ARL0 comes first in the tab order, so it has the focus at opening.
    setTabOrder(txtARL0, txtKvalue);
    setTabOrder(txtKvalue, txtNumRegion);
    setTabOrder(txtNumRegion, txtSigma);
    setTabOrder(txtSigma, optOverallRegion);
    setTabOrder(optOverallRegion, txtHvalue_NoAdjustment);
    setTabOrder(txtHvalue_NoAdjustment, optBonferroniCorrection);
    setTabOrder(optBonferroniCorrection, txtBonferroni_Correction);
    setTabOrder(txtBonferroni_Correction, optAdjustForLocalStatistics);
    setTabOrder(optAdjustForLocalStatistics, txtLocalStatistics);
    setTabOrder(txtLocalStatistics, cmdGetResult);
}

// Centres the window across the main window's frame and a third of the way down, clamped at 0 when
// the frame is smaller.
void frmCusumTools::Form_Load() {
    // Centred across the main frame, a third of the way down.
    if (QMdiArea* area = ctx_.mdiArea()) {
        const QSize outer = area->window()->frameGeometry().size();
        move(std::max(0, (outer.width() - width()) / 2), std::max(0, (outer.height() - height()) / 3));
    }
    txtARL0->setFocus();
}

void frmCusumTools::cmdGetResult_Click() {
    using cusumThreshold::Variant;
    Variant variant;
    QLineEdit* result = nullptr;
    // With no option checked, the click does nothing.
    if (optOverallRegion->isChecked()) {
        variant = Variant::OverallRegion;
        result = txtHvalue_NoAdjustment;
    } else if (optBonferroniCorrection->isChecked()) {
        variant = Variant::Bonferroni;
        result = txtBonferroni_Correction;
    } else if (optAdjustForLocalStatistics->isChecked()) {
        variant = Variant::SpatialAutocorrelation;
        result = txtLocalStatistics;
    } else {
        return;
    }

    // The inputs the variant reads, with the test each must pass, in the
    // order they are tested.
    struct Input {
        QLineEdit* box;
        const char* name;  // as a refusal names the box
        // Captureless lambdas below convert to this plain function pointer.
        bool (*valid)(double);
        double value = 0;
    };
    // k and ARL0 are always read. The number of regions is added for every variant but the overall
    // region, and sigma only for spatial autocorrelation, so they sit at indexes 2 and 3 as read
    // below.
    std::vector<Input> inputs = {{txtKvalue, "The k-value", [](double v) { return v > 0; }},
                                 {txtARL0, "ARL0", [](double v) { return v > 0; }}};
    if (variant != Variant::OverallRegion)
        inputs.push_back({txtNumRegion, "The number of regions", [](double v) { return v > 0; }});
    if (variant == Variant::SpatialAutocorrelation)
        inputs.push_back({txtSigma, "Sigma", [](double v) { return v >= 0; }});

    // Text that is no number leaves everything as it is, without a word,
    // but for a number written with a decimal comma, which is easily taken
    // for one: the refusal says the decimal sign is a point.
    for (Input& in : inputs) {
        const std::string typed = in.box->text().toStdString();
        const std::optional<double> v = parseNumber(typed);
        if (!v) {
            // An empty hint means the text is no number at all, and the click ends without a
            // warning.
            if (const std::string hint = decimalCommaHint(typed); !hint.empty())
                dialogs().warning(std::string(in.name) + " should be numeric." + hint);
            return;
        }
        in.value = *v;
    }
    // Range tests start only when every input has parsed. The first failing box is cleared and no
    // later one is tested. Example: k 0.5 and ARL0 -3 warn and clear ARL0.
    for (Input& in : inputs) {
        if (!in.valid(in.value)) {
            dialogs().warning(kInvalid);
            in.box->clear();
            return;
        }
    }

    const double k = inputs[0].value;
    const double arl0 = inputs[1].value;
    // The overall region reads neither count nor sigma; 0 is passed for both.
    const double regions = variant == Variant::OverallRegion ? 0 : inputs[2].value;
    const double sigma = variant == Variant::SpatialAutocorrelation ? inputs[3].value : 0;
    // The messages name only the inputs the variant reads.
    const std::string counted =
        variant == Variant::OverallRegion ? "the k-value or ARL0" : "the k-value, ARL0 or number of regions";
    try {
        // The variant's multiplier is computed from the region count and sigma, and h from k and
        // ARL0 with it.
        const double h = cusumThreshold::hForARL(k, arl0, cusumThreshold::multiplier(variant, regions, sigma));
        // A value that is no threshold clears the box, so an earlier h does not stay beside inputs
        // it does not fit.
        if (!cusumThreshold::isThreshold(h)) {
            result->clear();
            dialogs().warning("No h-value fits these inputs: the approximation gives a threshold below 0 (" + counted +
                              " is too small" +
                              (variant == Variant::SpatialAutocorrelation ? ", or the sigma too large" : "") + ").");
            return;
        }
        result->setText(QString::fromStdString(formatGeneral(h)));
    } catch (const AppError&) {
        // An AppError from the arithmetic leaves the result box as it was.
        dialogs().warning("The h-value cannot be computed: " + counted + " is too large for the arithmetic.");
    }
}
