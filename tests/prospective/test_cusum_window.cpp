// The cusum window end to end on small study areas: the name dialog, the
// run and its animation through the event pump, the period and signalled
// lists, the charts, the cusum file and the report, the messages, and the
// animation cancelled by a second run and by closing the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "map/frmPolygonSHP.h"
#include "map/modArea.h"
#include "map/modDrawPolygon.h"
#include "platform/DbfTable.h"
#include "platform/Format.h"
#include "platform/TextFile.h"
#include "prospective/frmGraph.h"
#include "prospective/frmSelectName.h"
#include "prospective/frmTxtFileOpen.h"
#include "prospective/frmUnivariate.h"
#include "prospective/modFileSaveOpen.h"
#include "tests/prospective/CusumFixture.h"
#include "tests/retrospective/RetroFixture.h"
#include "tests/support/AllocationLimit.h"
#include "tests/support/DialogsOutOfMemory.h"
#include "tests/support/RealClick.h"
#include "tests/support/StoppedSteps.h"
#include "tests/support/TestPaths.h"
#include "ui/LineChart.h"

using namespace retro_test;
using namespace cusum_test;

namespace {

// The worked run's area: two unit squares side by side (centroids one
// unit apart, area 2), three periods of z-values.
std::string writeWorkedArea(const std::string& dir) {
    // Values are listed by region, so A1's periods Z1 to Z3 hold 3, 1, -3 and A2's hold 1, 2, 3;
    // A2's STATE is null, shown later as "A2 () ".
    return writeRow(dir, 2, 1.0,
                    {texts("NAME", {"A1", "A2"}), texts("STATE", {"S1", std::nullopt}), numbers("Z1", {3.0, 1.0}),
                     numbers("Z2", {1.0, 2.0}), numbers("Z3", {-3.0, 3.0})});
}

// Each test builds its own Harness, so the application state, the open windows and the queued
// dialog answers start empty and no test sees what another left.
class CusumWindowTest : public ::testing::Test {
protected:
    Harness h;

    // Shorthand for the state the windows read and write; tests check results there as well as in
    // the widgets.
    AppState& s() { return h.ctx.state; }

    // What the prospective open road does: the study area, its areas and
    // centroids, the plain map, then the name dialog and its OK.
    frmUnivariate* open(const std::string& shp, const std::string& primary = "NAME", const std::string& secondary = {}) {
        // The study area's areas and centroids are computed before the name dialog opens the cusum
        // window: the worked weights rest on centroids one unit apart, and a study area of zero is
        // refused at Run (StudyAreaWithoutAreaIsRefusedBeforeAnyDivision).
        h.openStudyArea(shp);
        modFunctions::CalcPolygonArea(s());
        modFunctions::CalcPolygonCentroid(s());
        modDrawPolygon::DrawShapefile(h.ctx);
        frmSelectName* d = h.ctx.show<frmSelectName>();
        // EXPECT rather than ASSERT because gtest's ASSERT macros cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(d->pickField(d->cmbName1, primary));
        if (!secondary.empty()) {
            // The secondary box is checked before its combo takes a field, since cmbName2 is
            // disabled while the box is clear (NameDialogDefaultsAndRefusal).
            d->setSecondaryChecked(true);
            EXPECT_TRUE(d->pickField(d->cmbName2, secondary));
        }
        // The window is looked up after OK rather than returned by it; callers check it with
        // ASSERT_NE.
        d->cmdOK_Click();
        return h.ctx.find<frmUnivariate>();
    }

    // selectStartField and selectEndField take the field's index in the table, not a row of the
    // combo, so a test names fields whatever order the combos list them in.
    int fieldIndex(const std::string& name) { return s().area.dbfRecordset->FieldIndex(name); }

    // The start goes first: the end combo stays disabled until a start is accepted
    // (ParameterAndFieldMessages).
    void chooseRange(frmUnivariate* u, const std::string& from, const std::string& to) {
        u->selectStartField(fieldIndex(from));
        u->selectEndField(fieldIndex(to));
    }

    // Written as text, so the window's own parsing decides what is accepted;
    // ParameterAndFieldMessages feeds "abc", "inf" and negatives the same way.
    void setParameters(frmUnivariate* u, const char* k, const char* hv, const char* sigma) {
        u->txtKvalue->setText(k);
        u->txtHvalue->setText(hv);
        u->txtSigma->setText(sigma);
    }

    // Looked up on each call because the map window can be closed and built again during a cusum
    // session.
    frmPolygonSHP* map() { return h.ctx.find<frmPolygonSHP>(); }
};

// The cusums of the worked run, from the formulas: row weights (self,
// other) = (1, exp(-1/2)) / sqrt(1 + exp(-1)).
struct Worked {
    // Rows and columns are 1-based like the application's matrices; row 0 and column 0 stay zero,
    // so c[i][0] = 0 starts each region's recursion.
    double c[3][4] = {};
    Worked() {
        // With e = exp(-0.5) = 0.6065: self = 1 / sqrt(1.3679) = 0.8550 and other = 0.5186, whose
        // squares sum to 1.
        const double e = std::exp(-0.5), self = 1.0 / std::sqrt(1.0 + e * e), other = e / std::sqrt(1.0 + e * e);
        // z[i][p] is region i's value in period p, the same numbers writeWorkedArea puts in Z1 to
        // Z3.
        const double z[3][4] = {{}, {0, 3.0, 1.0, -3.0}, {0, 1.0, 2.0, 3.0}};
        for (int i = 1; i <= 2; ++i)
            for (int p = 1; p <= 3; ++p) {
                // 3 - i picks the other region: 2 for A1 and 1 for A2. For A1 in period 1: 0.8550
                // * 3 + 0.5186 * 1 = 3.0837.
                const double zs = self * z[i][p] + other * z[3 - i][p];
                // Each step adds the smoothed value to the last cusum, subtracts k = 0.5 and
                // floors at zero. A1: 2.58, 3.98, 2.47; A2: 1.91, 3.64, 4.15. With h = 2, period 1
                // signals only A1 and period 3 both.
                c[i][p] = std::max(0.0, zs + c[i][p - 1] - 0.5);
            }
    }
};

// F and R wrap the window's number mask and right alignment, so expected lines are built the way
// the window builds them.
std::string F(double v, const char* mask) { return formatMask(v, mask); }
std::string R(const std::string& t, std::size_t w) { return alignRight(t, w); }

}  // namespace

// The name dialog lists the five fields NAME, STATE, Z1, Z2 and Z3, preselects NAME as primary and
// refuses OK while the primary box is clear.
TEST_F(CusumWindowTest, NameDialogDefaultsAndRefusal) {
    h.openStudyArea(writeWorkedArea(scratchDir("cusum_names")));
    frmSelectName* d = h.ctx.show<frmSelectName>();
    EXPECT_EQ(d->windowTitle().toStdString(), "Select Name Fields");
    EXPECT_EQ(d->cmbName1->count(), 5);
    EXPECT_EQ(d->cmbName1->currentText().toStdString(), "NAME");
    EXPECT_TRUE(d->chkPrimaryID->isChecked());
    EXPECT_FALSE(d->chkSecondary->isChecked());
    EXPECT_FALSE(d->cmbName2->isEnabled());
    d->setPrimaryChecked(false);
    EXPECT_FALSE(d->cmbName1->isEnabled());
    // A secondary alone is not enough: OK is refused and the cusum window stays unopened.
    d->setSecondaryChecked(true);
    d->cmdOK_Click();
    ASSERT_EQ(h.messageTexts(), std::vector<std::string>{"At least Primary ID should be specified!"});
    EXPECT_EQ(h.dlg->messages[0].title, "Warning!");
    EXPECT_FALSE(h.ctx.isOpen<frmUnivariate>());
    d->setPrimaryChecked(true);
    // STATE is picked while the secondary box is still checked from before.
    d->pickField(d->cmbName2, "STATE");
    d->cmdOK_Click();
    EXPECT_EQ(s().cusum.primaryIdField, "NAME");
    EXPECT_EQ(s().cusum.secondaryIdField, "STATE");
    // Region ids are 1-based with an empty slot at 0, the same layout as Worked's rows.
    EXPECT_EQ(s().cusum.cusumRegionIds, (TextArray{"", "A1", "A2"}));
    EXPECT_FALSE(h.ctx.isOpen<frmSelectName>());
    EXPECT_TRUE(h.ctx.isOpen<frmUnivariate>());
}

TEST_F(CusumWindowTest, WorkedRunEndToEnd) {
    const std::string dir = scratchDir("cusum_worked");
    frmUnivariate* u = open(writeWorkedArea(dir));
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->windowTitle().toStdString(), "Univariate Cusum");
    setParameters(u, "0.5", "2", "1");
    chooseRange(u, "Z1", "Z3");
    // Called directly, so the animation's waits go through the harness pump, which counts them and
    // their seconds.
    u->cmdCalc_Click();
    EXPECT_TRUE(h.messageTexts().empty());
    // Fast: a wait of no time before each of the three periods.
    EXPECT_EQ(h.pump->waits, 3);
    // This small run's waits take no time, so the total stays 0.
    EXPECT_EQ(h.pump->seconds, 0.0);

    const Worked w;
    for (int i = 1; i <= 2; ++i)
        for (int p = 1; p <= 3; ++p) EXPECT_NEAR(s().cusum.cusumValues(i, p), w.c[i][p], 1e-12) << i << "," << p;
    // Right after a run the map's and the file's copies equal the run's values.
    EXPECT_TRUE(s().cusum.mapCusum == s().cusum.cusumValues);
    EXPECT_TRUE(s().cusum.csmCusum == s().cusum.cusumValues);
    EXPECT_EQ(s().cusum.periodCount, 3.0);
    // A sigma of 1 is kept as typed; a sigma of 0 is stored as 1e-9 instead
    // (SignalledAtJustUnderAndJustOverH).
    EXPECT_EQ(s().shared.sigma, 1.0);

    // Period maxima: A1, A1, A2.
    const std::vector<std::string> periods = u->periodLines();
    // Six lines: header, rule, one line per period, closing rule.
    ASSERT_EQ(periods.size(), 6u);
    EXPECT_EQ(periods[0], "  Year   Cusum     Region of max cusum value");
    EXPECT_EQ(periods[1], std::string(82, '-'));
    // Period 1's maximum is A1's 2.58 and period 3's is A2's 4.15, matching the worked recursion.
    EXPECT_EQ(periods[2], "    1  " + R(F(w.c[1][1], "###0.00"), 7) + "     " + R("A1", 16));
    EXPECT_EQ(periods[3], "    2  " + R(F(w.c[1][2], "###0.00"), 7) + "     " + R("A1", 16));
    EXPECT_EQ(periods[4], "    3  " + R(F(w.c[2][3], "###0.00"), 7) + "     " + R("A2", 16));
    // 7 + 7 + 5 + 16 = 35: the year prefix, the cusum in width 7, five blanks and the region in
    // width 16; the rules are 82 wide regardless.
    EXPECT_EQ(periods[2].size(), 35u);
    EXPECT_EQ(periods[5], std::string(82, '-'));

    // The last period is chosen: both regions signal in it.
    EXPECT_EQ(u->lstPeriod->currentRow(), 4);
    // Row 4 is period 3, since rows 0 and 1 are the header and rule; a finished run leaves the
    // last period chosen.
    EXPECT_EQ(s().shared.currentPeriod, 3);
    EXPECT_EQ(u->lblY->text().toStdString(), "3");
    // Each signalled region: its cusum right-aligned in 8, the marker, its label right-aligned in
    // 18; A1's 2.47 and A2's 4.15 are both above h = 2.
    EXPECT_EQ(u->regionLines(), (std::vector<std::string>{R(F(w.c[1][3], "###0.00"), 8) + " <---" + R("A1", 18),
                                                          R(F(w.c[2][3], "###0.00"), 8) + " <---" + R("A2", 18)}));
    EXPECT_TRUE(s().shared.cusumMapMode);
    ASSERT_NE(map(), nullptr);
    // In cusum map mode the map's Graph tool is enabled and pressed, and the band legend shows.
    EXPECT_TRUE(map()->isButtonEnabled("Graph"));
    EXPECT_TRUE(map()->isButtonPressed("Graph"));
    EXPECT_TRUE(map()->picLegend->isVisibleTo(map()));
    EXPECT_TRUE(u->cmdSaveCusum->isEnabled());
    EXPECT_TRUE(u->cmdSaveResult->isEnabled());

    // The maximum chart: the maxima against h.
    EXPECT_TRUE(u->MSChart1->isVisibleTo(u));
    // One chart row per period: column 0 is the period's maximum cusum and column 1 the flat h
    // line.
    ASSERT_EQ(u->MSChart1->rowCount(), 3);
    for (int p = 1; p <= 3; ++p) {
        EXPECT_DOUBLE_EQ(u->MSChart1->chartData()(p - 1, 0), s().cusum.maxCusum[static_cast<std::size_t>(p)]);
        EXPECT_EQ(u->MSChart1->chartData()(p - 1, 1), 2.0);
        EXPECT_EQ(u->MSChart1->rowLabel(p).toStdString(), std::to_string(p));
    }
    // The chart lays its axes out in the event loop.
    QCoreApplication::processEvents();
    // Deferred deletes are flushed between two event rounds so the saved images show the laid-out
    // axes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    map()->grab().save(QString::fromStdString(testOutputPath("cusum_map_period3.png")));
    u->MSChart1->grab().save(QString::fromStdString(testOutputPath("cusum_max_chart.png")));
    u->grab().save(QString::fromStdString(testOutputPath("cusum_window.png")));

    // Period 1: only A1 is above h.
    u->selectPeriodRow(2);
    // Row 2 is period 1, where only A1's 2.58 exceeds h; A2's 1.91 does not.
    EXPECT_EQ(s().shared.currentPeriod, 1);
    EXPECT_EQ(u->regionLines(), (std::vector<std::string>{R(F(w.c[1][1], "###0.00"), 8) + " <---" + R("A1", 18)}));
    EXPECT_EQ(s().cusum.signaledRegions, (std::vector<std::int32_t>{1}));

    // A signalled region flashes three times and is charted.
    const std::int64_t before = h.pump->waits;
    // Selecting a signalled region flashes it with three waits of 0.15 s each and opens the region
    // chart.
    u->selectRegionRow(0);
    EXPECT_EQ(h.pump->waits - before, 3);
    EXPECT_DOUBLE_EQ(h.pump->seconds, 3 * 0.15);
    frmGraph* g = h.ctx.find<frmGraph>();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->MSChart1->rowCount(), 3);
    for (int p = 1; p <= 3; ++p) {
        // The region chart holds A1's cusum for every period, not only up to the chosen one.
        EXPECT_DOUBLE_EQ(g->MSChart1->chartData()(p - 1, 0), w.c[1][p]);
        EXPECT_EQ(g->MSChart1->chartData()(p - 1, 1), 2.0);
    }
    // The caption names the region, the chosen period and that period's cusum with two decimals.
    EXPECT_EQ(g->Text1->text().toStdString(), "A1 in 1: ---> " + F(w.c[1][1], "0.00"));
    // Its own rows: the maximum chart is untouched.
    EXPECT_DOUBLE_EQ(u->MSChart1->chartData()(2, 0), s().cusum.maxCusum[3]);

    // The map's Graph tool charts the region it picked.
    s().shared.selectedRegion = 1;
    // selectedRegion is 0-based while cusum rows are 1-based: region 1 is A2, charted from
    // cusumValues row 2, whose period-3 value 4.15 lands in chart row 2. The caption keeps the
    // chosen period, 1.
    emit h.ctx.mapHub().regionCharted(1);
    EXPECT_DOUBLE_EQ(g->MSChart1->chartData()(2, 0), w.c[2][3]);
    EXPECT_EQ(g->Text1->text().toStdString().substr(0, 8), "A2 in 1:");

    // Choosing a rule shows the plain map and releases the tool.
    u->selectPeriodRow(1);
    // Row 1 is the rule under the header; choosing it empties the signalled list and lblY, leaves
    // cusum map mode and disables Graph.
    EXPECT_TRUE(u->regionLines().empty());
    EXPECT_TRUE(u->lblY->text().isEmpty());
    EXPECT_FALSE(s().shared.cusumMapMode);
    EXPECT_FALSE(map()->isButtonEnabled("Graph"));

    // The report.
    h.dlg->queueFile(dir + "/report.txt");
    // Saving the report disables only its own button; the cusum file can still be saved.
    u->cmdSaveResult_Click();
    EXPECT_FALSE(u->cmdSaveResult->isEnabled());
    EXPECT_TRUE(u->cmdSaveCusum->isEnabled());
    // The rule is 344 dashes wide at this period count.
    const std::string rule(344, '-');
    // Every cell ends in ", "; the maximum table's cells are 18 wide, and the region table's cells
    // are 7 wide after a 36-wide id column.
    std::string l3, l4, l5, l11 = R("RegionID", 36) + ", ", r1 = R("A1", 36) + ", ", r2 = R("A2", 36) + ", ";
    for (int p = 1; p <= 3; ++p) {
        l3 += R("period" + std::to_string(p), 18) + ", ";
        l4 += R(p == 3 ? "A2" : "A1", 18) + ", ";
        l5 += R(F(s().cusum.maxCusum[static_cast<std::size_t>(p)], "0.0000"), 18) + ", ";
        l11 += R("period" + std::to_string(p), 7) + ", ";
        r1 += R(F(w.c[1][p], "0.0000"), 7) + ", ";
        r2 += R(F(w.c[2][p], "0.0000"), 7) + ", ";
    }
    // The title lines are padded with blanks: 18 + 61 + 13 = 92 and 18 + 48 + 15 = 81 characters,
    // which the size checks below pin.
    const std::vector<std::string> report = {
        std::string(18, ' ') + "Table of maximum cusum and corresponding region for each year" + std::string(13, ' '),
        rule, l3, l4, l5, rule, "", "",
        std::string(18, ' ') + "Table of cusum for a given period in each region" + std::string(15, ' '),
        "", l11, rule, r1, r2, rule};
    std::string bytes;
    // Every line, blank ones included, ends in CR LF and the file holds nothing else.
    for (const std::string& l : report) bytes += l + "\r\n";
    EXPECT_EQ(readBytes(dir + "/report.txt"), bytes);
    EXPECT_EQ(report[0].size(), 92u);
    EXPECT_EQ(report[8].size(), 81u);

    // The cusum file, at the full path with its suffix added.
    h.dlg->queueFile(dir + "/saved");
    // The name has no suffix, so .csm is added and the full path is kept in csmPath for a later
    // continuation.
    u->cmdSaveCusum_Click();
    // A header of period names, then one line per region, each value followed by a comma: the
    // layout OpenCusumFile reads back.
    std::string csm = "period1,period2,period3,\r\n";
    for (int i = 1; i <= 2; ++i) {
        for (int p = 1; p <= 3; ++p) csm += formatGeneral(s().cusum.csmCusum(i, p)) + ",";
        csm += "\r\n";
    }
    EXPECT_EQ(readBytes(dir + "/saved.csm"), csm);
    EXPECT_EQ(s().cusum.csmPath, dir + "/saved.csm");
    EXPECT_EQ(h.dlg->fileCalls.back().request.filter, "cusum files (*.csm)|*.csm");
    // After the cusum file is saved both save buttons stay disabled until the next run.
    EXPECT_FALSE(u->cmdSaveCusum->isEnabled());
    EXPECT_FALSE(u->cmdSaveResult->isEnabled());
    EXPECT_TRUE(h.messageTexts().empty());
}

TEST_F(CusumWindowTest, SignalledAtJustUnderAndJustOverH) {
    // Regions far apart and sigma 0: no smoothing, the cusum is z - k.
    frmUnivariate* u = open(writeRow(scratchDir("cusum_edges"), 4, 50.0,
                                     {texts("NAME", {"AT", "UNDER", "OVER", "ZERO"}),
                                      numbers("Z1", {2.5, 2.499999, 2.500001, -1.0})}));
    // With the regions 50 apart and sigma 0 each cusum is z - 0.5: AT 2.0, UNDER 1.999999, OVER
    // 2.000001, ZERO -1.5 floored to 0.
    setParameters(u, "0.5", "2", "0");
    chooseRange(u, "Z1", "Z1");
    u->cmdCalc_Click();
    // AT's cusum equals h exactly and is not signalled: only a cusum above h is, so OVER (region
    // 3) alone is listed.
    EXPECT_EQ(s().cusum.cusumValues(1, 1), 2.0);
    EXPECT_EQ(s().cusum.cusumValues(4, 1), 0.0);
    EXPECT_EQ(s().shared.sigma, 1e-9);
    EXPECT_EQ(s().cusum.signaledRegions, (std::vector<std::int32_t>{3}));
    ASSERT_EQ(u->regionLines().size(), 1u);
    // OVER's 2.000001 shows rounded to 2.00, although AT's exact 2.00 is not listed.
    EXPECT_EQ(u->regionLines()[0], "    2.00 <---" + R("OVER", 18));
    // One period: header, rule, one line, rule; row 2 chosen.
    EXPECT_EQ(u->periodLines().size(), 4u);
    // With one period, row 2 is both the first and the last period line.
    EXPECT_EQ(u->lstPeriod->currentRow(), 2);
}

TEST_F(CusumWindowTest, ParameterAndFieldMessages) {
    // ZN holds a null and ZT the text "abc" in record 2, and both lie between Z1 and Z4 in the
    // table, so a Z1..Z4 range crosses them.
    frmUnivariate* u = open(writeRow(scratchDir("cusum_checks"), 2, 1.0,
                                     {texts("NAME", {"A", "B"}), numbers("Z1", {1.0, 2.0}),
                                      numbers("ZN", {1.0, std::nullopt}), texts("ZT", {"1", "abc"}),
                                      numbers("Z4", {0.5, 0.5})}));
    struct Case {
        const char* k;
        const char* hv;
        const char* sigma;
        const char* message;
    };
    // The checks run in order: parsing, then sign, then the field range; a sigma of 0 passes the
    // sign check, since the last case reaches the range message.
    for (const Case& c : {Case{"abc", "2", "0", "Parameters are not properly input."},
                          Case{"0.5", "inf", "0", "Parameters are not properly input."},
                          Case{"0.5", "2", "-1", "Parameters should be positive values."},
                          Case{"-0.1", "2", "0", "Parameters should be positive values."},
                          Case{"0.5", "2", "0", "Both start and end period should be determined."}}) {
        h.clearMessages();
        setParameters(u, c.k, c.hv, c.sigma);
        u->cmdCalc_Click();
        EXPECT_EQ(h.messageTexts(), std::vector<std::string>{c.message}) << c.k << " " << c.hv << " " << c.sigma;
    }
    // A refused run adds no lines: the list keeps what the last run left
    // (nothing here).
    EXPECT_TRUE(u->periodLines().empty());

    h.clearMessages();
    // Each refused start empties the start combo; the end combo stays disabled because no start
    // was accepted.
    u->selectStartField(fieldIndex("ZN"));
    u->selectStartField(fieldIndex("ZT"));
    EXPECT_EQ(h.messageTexts(), (std::vector<std::string>{"Data include null values. Check data and try again!",
                                                          "Data should be numerical values! Record 2 of the field "
                                                          "'ZT' holds 'abc', which is not a valid number."}));
    EXPECT_EQ(u->cboStartZ->currentIndex(), -1);
    EXPECT_FALSE(u->cboEndZ->isEnabled());

    h.clearMessages();
    // Z4 as start enables the end combo; Z1 lies before it, so the end is refused and emptied.
    u->selectStartField(fieldIndex("Z4"));
    EXPECT_TRUE(u->cboEndZ->isEnabled());
    u->selectEndField(fieldIndex("Z1"));
    EXPECT_EQ(h.messageTexts(), std::vector<std::string>{"Start and end priods were not set improperly!"});
    EXPECT_EQ(u->cboEndZ->currentIndex(), -1);

    // Every field between the ends is checked at Run, before anything changes.
    setParameters(u, "0.5", "2", "0");
    h.clearMessages();
    // Choosing Z1 and Z4 says nothing: only the chosen end fields are checked then, and ZN between
    // them is found at Run.
    chooseRange(u, "Z1", "Z4");
    EXPECT_TRUE(h.messageTexts().empty());
    // A matrix of 7.0 put in before Run shows that the refused Run wrote nothing to the state.
    s().cusum.cusumValues = Matrix::Constant(3, 2, 7.0);
    u->cmdCalc_Click();
    EXPECT_EQ(h.messageTexts(), std::vector<std::string>{"Data include null values. Check data and try again!"});
    EXPECT_TRUE(s().cusum.cusumValues == Matrix::Constant(3, 2, 7.0));

    // A start moved after the end is refused at Run.
    chooseRange(u, "Z1", "Z1");
    // Moving the start past an accepted end is not refused on selection, so Run checks the order
    // again.
    u->selectStartField(fieldIndex("Z4"));
    h.clearMessages();
    u->cmdCalc_Click();
    EXPECT_EQ(h.messageTexts(), std::vector<std::string>{"Start and end priods were not set improperly!"});
}

TEST_F(CusumWindowTest, AnimationDrawsEachPeriodAfterItsWait) {
    frmUnivariate* u = open(writeWorkedArea(scratchDir("cusum_steps")));
    setParameters(u, "0.5", "2", "1");
    chooseRange(u, "Z1", "Z3");
    std::vector<int> linesAtWait;
    std::vector<bool> runEnabled, optionsEnabled;
    // onWait runs at each wait, so it sees the window as each frame leaves it.
    h.pump->onWait = [&](std::int64_t) {
        linesAtWait.push_back(u->lstPeriod->count());
        runEnabled.push_back(u->cmdCalc->isEnabled());
        optionsEnabled.push_back(u->optFieldSelection->isEnabled() || u->txtKvalue->isEnabled() ||
                                 u->cmdSaveCusum->isEnabled());
    };
    u->cmdCalc_Click();
    // At wait n the list holds the header, the rule and n - 1 period lines: each wait comes before
    // its period's line.
    EXPECT_EQ(linesAtWait, (std::vector<int>{2, 3, 4}));
    for (std::size_t i = 0; i < runEnabled.size(); ++i) {
        // Run stays enabled during the animation so a second Run can cancel it, while options,
        // parameters and the cusum save are disabled.
        EXPECT_TRUE(runEnabled[i]);
        EXPECT_FALSE(optionsEnabled[i]);
    }
    EXPECT_TRUE(u->optFieldSelection->isEnabled());
    EXPECT_TRUE(u->txtKvalue->isEnabled());
    // Waits grow with the argument: 0 s at 1, 0.25 s at 120000 and 0.6 s at 300000.
    EXPECT_EQ(frmUnivariate::periodWait(1).seconds, 0.0);
    EXPECT_NEAR(frmUnivariate::periodWait(120000).seconds, 0.25, 1e-12);
    EXPECT_NEAR(frmUnivariate::periodWait(300000).seconds, 0.6, 1e-12);
}

// A redraw of the map during the animation (a resize, a zoom, a pan) shows
// the period the frames have reached, in a first run and in a run after a
// period of the one before was chosen.
TEST_F(CusumWindowTest, ARedrawDuringTheAnimationShowsThePeriodShown) {
    frmUnivariate* u = open(writeWorkedArea(scratchDir("cusum_redraw")));
    setParameters(u, "0.5", "2", "1");
    chooseRange(u, "Z1", "Z3");
    for (const char* run : {"first run", "after a period was chosen"}) {
        SCOPED_TRACE(run);
        QImage shown, redrawn;
        // Wait 2 comes after period 1 has been drawn; the map is copied, redrawn and copied again,
        // and the two copies must match.
        h.pump->onWait = [&](std::int64_t n) {
            if (n != 2) return;  // the first wait after period 1 was drawn
            shown = map()->picSHP->surface().image().copy();
            map()->RedrawByMode();
            redrawn = map()->picSHP->surface().image().copy();
        };
        // waits is reset so that n counts from the start of each run in the loop.
        h.pump->waits = 0;
        u->cmdCalc_Click();
        h.pump->onWait = nullptr;
        ASSERT_FALSE(shown.isNull());
        EXPECT_TRUE(shown == redrawn);
        // Choosing period 3 before the next run checks that a redraw there shows the frame
        // reached, not the period chosen earlier.
        u->lstPeriod->setCurrentRow(4);  // period 3
        ASSERT_EQ(s().shared.currentPeriod, 3);
    }
}

// An animation moves one point of the maximum chart per period: the chart is
// laid out as the run starts and at no frame after, whatever the number of
// periods; the Graph tool lays the region chart out once per click.
TEST_F(CusumWindowTest, ChartsAreLaidOutOncePerRunAndPerClickAtEveryLength) {
    // Sixty periods of three regions, with values that change from period to period so that the
    // maxima move.
    constexpr int kMost = 60;
    std::vector<Field> fields = {texts("NAME", {"A1", "A2", "A3"})};
    for (int p = 1; p <= kMost; ++p)
        fields.push_back(numbers("Z" + std::to_string(p), {std::sin(p) + 0.1 * p, std::cos(p), 0.02 * p}));
    frmUnivariate* u = open(writeRow(scratchDir("cusum_lengths"), 3, 1.0, fields));
    ASSERT_NE(u, nullptr);
    setParameters(u, "0.5", "2", "1");
    LineChart* chart = u->MSChart1;
    // Three run lengths share one window, so layoutCount is compared with its value before each
    // run.
    for (int periods : {3, 13, kMost}) {
        SCOPED_TRACE(periods);
        chooseRange(u, "Z1", "Z" + std::to_string(periods));
        const int before = chart->layoutCount();
        std::vector<int> atFrames;
        h.pump->onWait = [&](std::int64_t) { atFrames.push_back(chart->layoutCount()); };
        u->cmdCalc_Click();
        h.pump->onWait = nullptr;
        ASSERT_TRUE(h.messageTexts().empty());
        ASSERT_EQ(atFrames.size(), static_cast<std::size_t>(periods));
        // Exactly one layout as the run starts and none at any later frame.
        EXPECT_EQ(atFrames.front() - before, 1);
        EXPECT_EQ(atFrames.back(), atFrames.front());
        EXPECT_EQ(chart->layoutCount(), atFrames.front());
        ASSERT_EQ(chart->rowCount(), periods);
        EXPECT_EQ(chart->rowLabels(), LineChart::numberedRows(periods));
        ASSERT_EQ(chart->series(0)->count(), periods);
        for (int p = 1; p <= periods; ++p)
            EXPECT_DOUBLE_EQ(chart->series(0)->at(p - 1).y(), s().cusum.maxCusum[static_cast<std::size_t>(p)]) << p;

        // selectedRegion 2 is the third region, charted from cusumValues row 3.
        s().shared.selectedRegion = 2;
        emit h.ctx.mapHub().regionCharted(2);
        const frmGraph* g = h.ctx.find<frmGraph>();
        ASSERT_NE(g, nullptr);
        // The region chart is laid out once per charting call: 1 after the first call, 2 after the
        // repeat.
        EXPECT_EQ(g->MSChart1->layoutCount(), 1);
        EXPECT_EQ(g->MSChart1->rowLabels(), LineChart::numberedRows(periods));
        for (int p = 1; p <= periods; ++p) EXPECT_EQ(g->MSChart1->chartData()(p - 1, 0), s().cusum.cusumValues(3, p));
        emit h.ctx.mapHub().regionCharted(2);
        EXPECT_EQ(g->MSChart1->layoutCount(), 2);
    }
}

TEST_F(CusumWindowTest, SecondRunCancelsTheFirstAnimation) {
    frmUnivariate* u = open(writeWorkedArea(scratchDir("cusum_rerun")));
    setParameters(u, "0.5", "2", "1");
    chooseRange(u, "Z1", "Z3");
    bool again = true;
    // At wait 2 of the first run a region chart is shown and Run is clicked again; again keeps the
    // second run from doing the same at its own wait 2.
    h.pump->onWait = [&](std::int64_t n) {
        if (n == 2 && again) {
            again = false;
            // A region chart during the animation keeps to its own rows.
            s().shared.selectedRegion = 1;
            ShowRegionChart(h.ctx);
            u->cmdCalc_Click();
        }
    };
    u->cmdCalc_Click();
    // finishDeferredClicks lets the nested Run complete before the counts are checked.
    finishDeferredClicks();
    // The first run stopped in its second wait; the second ran whole.
    EXPECT_EQ(h.pump->waits, 2 + 3);
    // The list holds only the second run's lines, periods 1 and 3 at rows 2 and 4.
    ASSERT_EQ(u->periodLines().size(), 6u);
    EXPECT_EQ(u->periodLines()[2].substr(0, 5), "    1");
    EXPECT_EQ(u->periodLines()[4].substr(0, 5), "    3");
    for (int p = 1; p <= 3; ++p)
        EXPECT_DOUBLE_EQ(u->MSChart1->chartData()(p - 1, 0), s().cusum.maxCusum[static_cast<std::size_t>(p)]);
    EXPECT_TRUE(u->cmdSaveCusum->isEnabled());
}

TEST_F(CusumWindowTest, ClosingTheWindowCancelsTheAnimation) {
    frmUnivariate* u = open(writeWorkedArea(scratchDir("cusum_close")));
    setParameters(u, "0.5", "2", "1");
    chooseRange(u, "Z1", "Z3");
    h.pump->onWait = [&](std::int64_t n) {
        // Closing at wait 2 means no later wait happens, and the map leaves cusum mode with Graph
        // disabled and the legend hidden.
        if (n == 2) AppContext::topOf(u)->close();
    };
    u->cmdCalc_Click();
    EXPECT_EQ(h.pump->waits, 2);
    EXPECT_FALSE(h.ctx.isOpen<frmUnivariate>());
    EXPECT_FALSE(s().shared.cusumMapMode);
    ASSERT_NE(map(), nullptr);
    EXPECT_FALSE(map()->isButtonEnabled("Graph"));
    EXPECT_FALSE(map()->picLegend->isVisibleTo(map()));
}

TEST_F(CusumWindowTest, PeriodMatrixFileRun) {
    const std::string dir = scratchDir("cusum_text");
    frmUnivariate* u = open(writeWorkedArea(dir));
    setParameters(u, "0.5", "2", "1");
    // The text file option disables the field combos; the period file is asked for at Run.
    u->selectExistingTextfile();
    EXPECT_FALSE(u->cboStartZ->isEnabled());
    {
        std::ofstream f(dir + "/z.txt", std::ios::binary);
        // One line per region and one value per period, the worked area's numbers, so the worked
        // cusums apply.
        f << "3,1,-3\r\n1,2,3\r\n";
    }
    h.dlg->queueFile(dir + "/z.txt");
    u->cmdCalc_Click();
    EXPECT_TRUE(h.messageTexts().empty());
    const Worked w;
    EXPECT_NEAR(s().cusum.cusumValues(2, 3), w.c[2][3], 1e-12);
    EXPECT_EQ(s().cusum.textPeriodCount, 3.0);
    EXPECT_EQ(u->periodLines().size(), 6u);
    // Labels come from the study area's names, 1-based as elsewhere.
    EXPECT_EQ(s().cusum.regionLabels, (TextArray{"", "A1", "A2"}));

    // A short file is refused and the earlier results stay.
    {
        std::ofstream f(dir + "/bad.txt", std::ios::binary);
        // One line for two regions: refused with a message naming both counts, and the earlier
        // matrix kept.
        f << "3,1,-3\r\n";
    }
    const Matrix before = s().cusum.cusumValues;
    h.dlg->queueFile(dir + "/bad.txt");
    u->cmdCalc_Click();
    ASSERT_EQ(h.messageTexts().size(), 1u);
    EXPECT_NE(h.messageTexts()[0].find("holds 1 lines but the study area has 2 regions"), std::string::npos);
    EXPECT_TRUE(s().cusum.cusumValues == before);

    // A cancelled dialog: no message, and the last run's lines stay.
    h.clearMessages();
    // No file is queued, so the dialog answers as cancelled.
    u->cmdCalc_Click();
    EXPECT_TRUE(h.messageTexts().empty());
    EXPECT_EQ(u->periodLines().size(), 6u);
}

// A blank line among the lines of a period file is named by its number,
// whether it holds nothing or only blanks; counted as a region, it would
// have the study area's region count blamed. The last run stays shown.
TEST_F(CusumWindowTest, ABlankLineInThePeriodFileIsNamed) {
    const std::string dir = scratchDir("cusum_text_blank");
    frmUnivariate* u = open(writeWorkedArea(dir));
    setParameters(u, "0.5", "2", "1");
    u->selectExistingTextfile();
    writeBytes(dir + "/z.txt", "3,1,-3\r\n1,2,3\r\n");
    h.dlg->queueFile(dir + "/z.txt");
    realClick(u->cmdCalc);
    ASSERT_TRUE(h.messageTexts().empty());
    const Matrix before = s().cusum.cusumValues;
    const std::vector<std::string> periods = u->periodLines();

    // Each case puts the blank line at another place, and the message gives its 1-based line
    // number.
    const struct {
        const char* name;
        const char* bytes;
        int line;
    } cases[] = {
        {"an empty line", "3,1,-3\r\n\r\n1,2,3\r\n", 2},
        {"a line of blanks", "3,1,-3\r\n  \r\n1,2,3\r\n", 2},
        {"an empty first line", "\r\n3,1,-3\r\n1,2,3\r\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        h.clearMessages();
        const std::string path = dir + "/blank.txt";
        writeBytes(path, c.bytes);
        h.dlg->queueFile(path);
        realClick(u->cmdCalc);
        EXPECT_EQ(h.messageTexts(), std::vector<std::string>{"The period file was not read: The file \"" + path +
                                                             "\" has an empty line " + std::to_string(c.line) +
                                                             ": every line must hold the values of one region."});
        // The matrix and the period list are compared with the good run captured before the loop.
        EXPECT_TRUE(s().cusum.cusumValues == before);
        EXPECT_EQ(u->periodLines(), periods);
    }
}

// A refused Run, and a Run with "Previous" while its continuation is being
// set up, leave the last run's lists, charts and map tools answering.
TEST_F(CusumWindowTest, ARefusedRunLeavesTheLastRunWorking) {
    frmUnivariate* u = open(writeWorkedArea(scratchDir("cusum_refused")));
    setParameters(u, "0.5", "2", "1");
    chooseRange(u, "Z1", "Z3");
    u->cmdCalc_Click();
    ASSERT_TRUE(h.messageTexts().empty());
    const std::vector<std::string> periods = u->periodLines(), regions = u->regionLines();
    const Worked worked;

    // Each case sets parameters of its own, so that it is refused for its
    // own reason and no other.
    const struct {
        const char* name;
        std::function<void()> refuse;
        std::vector<std::string> messages;
        bool asksForAFile;
    } cases[] = {
        {"a k made of letters", [&] { setParameters(u, "abc", "2", "1"); }, {"Parameters are not properly input."},
         false},
        {"a cancelled period file", [&] {
             // h is set to 5 so that a run which did go through would change hValue from 2, which
             // the check below would catch.
             setParameters(u, "0.5", "5", "1");
             u->selectExistingTextfile();
         },
         {}, true},
        {"Previous, its dialog still open", [&] {
             setParameters(u, "0.5", "5", "1");
             // selectPrevious opens the continuation dialog and leaves it open, so Run goes no
             // further and asks for no file.
             u->selectPrevious();
         },
         {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        h.clearMessages();
        c.refuse();
        // A region chart is opened first so the checks after Run show that it is still open.
        u->selectRegionRow(0);
        ASSERT_TRUE(h.ctx.isOpen<frmGraph>());
        const std::size_t fileCalls = h.dlg->fileCalls.size();
        u->cmdCalc_Click();
        EXPECT_EQ(h.messageTexts(), c.messages);
        // Only the cancelled period-file case asks for a file, and it asks to open a text file.
        ASSERT_EQ(h.dlg->fileCalls.size(), fileCalls + (c.asksForAFile ? 1u : 0u));
        if (c.asksForAFile) {
            EXPECT_FALSE(h.dlg->fileCalls.back().save);
            EXPECT_EQ(h.dlg->fileCalls.back().request.filter, "Text File (*.txt)|*.txt");
        }
        EXPECT_FALSE(u->animating());
        EXPECT_EQ(u->periodLines(), periods);
        EXPECT_EQ(u->regionLines(), regions);
        EXPECT_EQ(u->lblY->text().toStdString(), "3");
        EXPECT_TRUE(h.ctx.isOpen<frmGraph>());
        EXPECT_EQ(s().cusum.hValue, 2.0);
        ASSERT_TRUE(map()->isButtonPressed("Graph"));

        // The Graph tool charts the region clicked on the map.
        const MapPoint a2 = mapToDeviceExact(s().view.transform, 0, 0,
                                             s().area.centroidTable[2].X, s().area.centroidTable[2].Y);
        // A2's centroid is mapped to device coordinates exactly, so the click lands on A2 and the
        // Graph tool charts its period-3 cusum, 4.15.
        map()->picSHP_MouseDown(1, 0, static_cast<float>(a2.X), static_cast<float>(a2.Y));
        frmGraph* g = h.ctx.find<frmGraph>();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->Text1->text().toStdString().substr(0, 8), "A2 in 3:");
        EXPECT_DOUBLE_EQ(g->MSChart1->chartData()(2, 0), worked.c[2][3]);

        // The header row empties lblY, releases Graph and shows the plain map.
        u->selectPeriodRow(0);
        EXPECT_TRUE(u->lblY->text().isEmpty());
        EXPECT_FALSE(map()->isButtonPressed("Graph"));
        EXPECT_FALSE(s().shared.cusumMapMode);
        // Row 4 brings back period 3 and cusum map mode for the next case.
        u->selectPeriodRow(4);
        EXPECT_TRUE(s().shared.cusumMapMode);
    }
    // The Previous case left its continuation dialog open.
    ASSERT_TRUE(h.ctx.isOpen<frmTxtFileOpen>());
}

// A name typed with another extension is saved with ".csm" added, and the
// dialog is told so, so that any question about replacing a file is about
// the file written (see the dialogs' own test); the file of the name as
// typed is not touched.
TEST_F(CusumWindowTest, ACusumFileIsSavedUnderTheNameItWillHave) {
    const std::string dir = scratchDir("cusum_save_extension");
    // An existing out.txt shows that saving never writes the name as typed.
    std::ofstream(dir + "/out.txt") << "earlier";
    frmUnivariate* u = open(writeWorkedArea(dir));
    setParameters(u, "0.5", "2", "1");
    chooseRange(u, "Z1", "Z3");
    u->cmdCalc_Click();
    h.dlg->queueFile(dir + "/out.txt");
    u->cmdSaveCusum_Click();
    ASSERT_FALSE(h.dlg->fileCalls.empty());
    EXPECT_TRUE(h.dlg->fileCalls.back().save);
    EXPECT_TRUE(h.dlg->fileCalls.back().request.extensionRequired);
    EXPECT_EQ(h.dlg->fileCalls.back().request.defaultExt, "csm");
    // rfind at position 0 checks only that the file starts with the header.
    EXPECT_EQ(readBytes(dir + "/out.txt.csm").rfind("period1,period2,period3,\r\n", 0), 0u);
    EXPECT_EQ(readBytes(dir + "/out.txt"), "earlier");
    EXPECT_EQ(s().cusum.csmPath, dir + "/out.txt.csm");
}

TEST_F(CusumWindowTest, SaveCusumFailureKeepsTheButton) {
    const std::string dir = scratchDir("cusum_save_fail");
    frmUnivariate* u = open(writeWorkedArea(dir));
    setParameters(u, "0.5", "2", "1");
    chooseRange(u, "Z1", "Z3");
    u->cmdCalc_Click();
    // A folder that does not exist makes the write fail; the window warns and keeps the button for
    // another try.
    h.dlg->queueFile(dir + "/no/such/folder/run.csm");
    u->cmdSaveCusum_Click();
    ASSERT_EQ(h.messageTexts().size(), 1u);
    EXPECT_EQ(h.dlg->messages[0].title, "Warning!");
    EXPECT_TRUE(u->cmdSaveCusum->isEnabled());
    // A cancel disables both.
    u->cmdSaveCusum_Click();
    EXPECT_FALSE(u->cmdSaveCusum->isEnabled());
    EXPECT_FALSE(u->cmdSaveResult->isEnabled());
}

TEST_F(CusumWindowTest, SecondaryNamesAndNullNames) {
    frmUnivariate* u = open(writeWorkedArea(scratchDir("cusum_second")), "NAME", "STATE");
    setParameters(u, "0.5", "2", "1");
    chooseRange(u, "Z1", "Z3");
    u->cmdCalc_Click();
    // A null secondary gives empty brackets; each label ends in a blank after its bracket.
    EXPECT_EQ(s().cusum.regionLabels, (TextArray{"", "A1 (S1) ", "A2 () "}));
}

TEST_F(CusumWindowTest, AnotherStudyAreaRefillsTheFieldLists) {
    frmUnivariate* u = open(writeWorkedArea(scratchDir("cusum_first")));
    setParameters(u, "0.7", "3", "1");
    chooseRange(u, "Z1", "Z3");
    u->cmdCalc_Click();
    h.openStudyArea(writeRow(scratchDir("cusum_second_area"), 3, 1.0,
                             {texts("ID", {"a", "b", "c"}), numbers("P1", {1.0, 2.0, 3.0})}));
    // studyAreaOpened refills the combos from the new table (ID and P1), empties the period list
    // and disables saving, but keeps k and h as typed.
    u->studyAreaOpened();
    EXPECT_EQ(u->cboStartZ->count(), 2);
    EXPECT_EQ(u->cboStartZ->itemText(1).toStdString(), "P1");
    EXPECT_TRUE(u->periodLines().empty());
    EXPECT_FALSE(u->cmdSaveCusum->isEnabled());
    EXPECT_EQ(u->txtKvalue->text().toStdString(), "0.7");
    EXPECT_EQ(u->txtHvalue->text().toStdString(), "3");
}

TEST_F(CusumWindowTest, ChartsFollowTheLastRunNotTheOptionShown) {
    frmUnivariate* u = open(writeWorkedArea(scratchDir("cusum_snapshot")));
    setParameters(u, "0.5", "2", "1");
    chooseRange(u, "Z1", "Z3");
    u->cmdCalc_Click();
    // The option changes; the map's Graph tool still charts the run's periods.
    u->selectExistingTextfile();
    // No region chart is open until the Graph tool is used; it then charts the last run's three
    // periods.
    EXPECT_FALSE(h.ctx.isOpen<frmGraph>());
    s().shared.selectedRegion = 0;
    emit h.ctx.mapHub().regionCharted(0);
    frmGraph* g = h.ctx.find<frmGraph>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->MSChart1->rowCount(), 3);
    EXPECT_EQ(u->periodLines().size(), 6u);
    // Row 3 is still period 2, from the last run's list.
    u->selectPeriodRow(3);
    EXPECT_EQ(s().shared.currentPeriod, 2);
}

TEST_F(CusumWindowTest, StudyAreaWithoutAreaIsRefusedBeforeAnyDivision) {
    frmUnivariate* u = open(writeWorkedArea(scratchDir("cusum_no_area")));
    setParameters(u, "0.5", "2", "1");
    chooseRange(u, "Z1", "Z3");
    // A study area of zero is refused before any cusum is stored, and sigma is not stored from the
    // box either.
    s().area.studyArea = 0.0;
    u->cmdCalc_Click();
    ASSERT_EQ(h.messageTexts().size(), 1u);
    EXPECT_NE(h.messageTexts()[0].find("The cusum cannot be computed on these data"), std::string::npos);
    EXPECT_EQ(s().cusum.cusumValues.size(), 0);
    EXPECT_FALSE(u->cmdSaveCusum->isEnabled());
    EXPECT_EQ(s().shared.sigma, 0.0);
}

TEST_F(CusumWindowTest, OpenCusumFileLoadsAndARefusalKeepsTheEarlierLoad) {
    const std::string dir = scratchDir("cusum_open");
    frmUnivariate* u = open(writeWorkedArea(dir));
    setParameters(u, "0.5", "2", "1");
    chooseRange(u, "Z1", "Z3");
    u->cmdCalc_Click();
    h.dlg->queueFile(dir + "/run.csm");
    u->cmdSaveCusum_Click();

    h.dlg->queueFile(dir + "/run.csm");
    // The count, header and previousCusum come from the file; values are compared with a relative
    // 1e-14 tolerance because they pass through text.
    EXPECT_EQ(modFileSaveOpen::OpenCusumFile(h.ctx), modFileSaveOpen::Outcome::Done);
    const CusumState& c = s().cusum;
    EXPECT_EQ(c.previousPeriodCount, 3.0);
    EXPECT_EQ(c.csmHeader, "period1,period2,period3,");
    EXPECT_EQ(c.csmPath, dir + "/run.csm");
    for (int i = 1; i <= 2; ++i)
        for (int p = 1; p <= 3; ++p)
            EXPECT_NEAR(c.previousCusum(i, p), c.csmCusum(i, p), std::abs(c.csmCusum(i, p)) * 1e-14);

    {
        std::ofstream f(dir + "/short.csm", std::ios::binary);
        // A header of one period and one value line, against a study area of two regions.
        f << "period1,\r\n1,\r\n";
    }
    const Matrix before = c.previousCusum;
    h.dlg->queueFile(dir + "/short.csm");
    // Failed leaves the earlier load, its count and its path as they were.
    EXPECT_EQ(modFileSaveOpen::OpenCusumFile(h.ctx), modFileSaveOpen::Outcome::Failed);
    ASSERT_EQ(h.messageTexts().size(), 1u);
    EXPECT_EQ(h.dlg->messages[0].title, "Warning!");
    EXPECT_TRUE(c.previousCusum == before);
    EXPECT_EQ(c.previousPeriodCount, 3.0);
    EXPECT_EQ(c.csmPath, dir + "/run.csm");
    // A cancel changes nothing either.
    EXPECT_EQ(modFileSaveOpen::OpenCusumFile(h.ctx), modFileSaveOpen::Outcome::Cancelled);
    EXPECT_EQ(h.dlg->fileCalls.back().request.filter, "cusum files (*.csm)|*.csm");
}

TEST_F(CusumWindowTest, MorePeriodsThanTheMapCanNumberAreRefused) {
    const std::string dir = scratchDir("cusum_many_periods");
    frmUnivariate* u = open(writeWorkedArea(dir));
    u->selectExistingTextfile();
    {
        std::ofstream f(dir + "/wide.txt", std::ios::binary);
        for (int line = 0; line < 2; ++line) {
            // 32768 values per line, one more than the 32767 periods the message allows.
            for (int p = 0; p < 32768; ++p) f << (p ? ",1" : "1");
            f << "\r\n";
        }
    }
    h.dlg->queueFile(dir + "/wide.txt");
    u->cmdCalc_Click();
    EXPECT_EQ(h.messageTexts(),
              std::vector<std::string>{"The period file was not read: The file \"" + dir +
                                       "/wide.txt\" has 32768 values on its first line; a run can have at most "
                                       "32767 periods."});
    EXPECT_EQ(s().cusum.cusumValues.size(), 0);
}

// An allocation that fails once the run shows the busy pointer, in the
// reading of the period file (the reader says so as the program's own
// error) or in the file dialog (which reaches the application's last
// resort), ends in one "Warning!", with the pointer back to normal and the
// last run's lists as they were.
TEST_F(CusumWindowTest, AnAllocationFailureInTheRunKeepsTheLastRun) {
    const std::string dir = scratchDir("cusum_memory");
    frmUnivariate* u = open(writeWorkedArea(dir));
    setParameters(u, "0.5", "2", "1");
    chooseRange(u, "Z1", "Z3");
    u->cmdCalc_Click();
    ASSERT_TRUE(h.messageTexts().empty());
    const std::vector<std::string> periods = u->periodLines(), regions = u->regionLines();
    u->selectExistingTextfile();
    // Two lines of 300,000 values: their text alone takes more than 1 MB.
    const std::string wide = dir + "/wide.txt";
    {
        std::ofstream f(wide, std::ios::binary);
        for (int line = 0; line < 2; ++line) {
            for (int p = 0; p < 300000; ++p) f << (p ? ",1" : "1");
            f << "\r\n";
        }
    }
    // DialogsOutOfMemory replaces the harness dialogs until the end of the test, and the frame
    // hook records every pointer change.
    auto failing = std::make_shared<DialogsOutOfMemory>();
    installDialogs(failing);
    std::vector<int> pointer;
    h.ctx.frame().install([&](int p) { pointer.push_back(p); }, {}, {});

    const struct {
        const char* name;
        std::function<void()> run;
        std::string says;
    } cases[] = {
        {"the period file's reader",
         [&] {
             failing->queueFile(wide);
             // The 512 KB limit is below the file's text, so the reader runs out and reports it in
             // its own words.
             const AllocationLimit limit(512 * 1024);
             realClick(u->cmdCalc);
         },
         "The period file was not read: There is not enough memory left to read the file \"" + wide + "\"."},
        {"the file dialog",
         [&] {
             // failNext makes the file dialog itself fail, which reaches the last-resort handler
             // that ExpectStoppedStep expects.
             failing->failNext = true;
             const ExpectStoppedStep stops;
             realClick(u->cmdCalc);
         },
         "There is not enough memory to finish this step. The step was stopped; the data and results from before it "
         "are kept."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        failing->messages.clear();
        pointer.clear();
        c.run();
        ASSERT_EQ(failing->messages.size(), 1u);
        EXPECT_EQ(failing->messages[0].text, c.says);
        EXPECT_EQ(failing->messages[0].title, "Warning!");
        // Two pointer changes: the busy pointer as the run begins and the normal one after the
        // refusal.
        EXPECT_EQ(pointer, (std::vector<int>{13, 0}));
        EXPECT_EQ(u->periodLines(), periods);
        EXPECT_EQ(u->regionLines(), regions);
        EXPECT_FALSE(u->animating());
        EXPECT_TRUE(u->cmdCalc->isEnabled());
    }
    h.ctx.frame().uninstall();
    installDialogs(h.dlg);
}

// A failure within a frame of the animation stops it: the window answers
// again (Run and the parameters enabled) and the pointer is normal.
TEST_F(CusumWindowTest, AFailureWithinTheAnimationLeavesTheWindowAnswering) {
    frmUnivariate* u = open(writeWorkedArea(scratchDir("cusum_animation_failure")));
    setParameters(u, "0.5", "2", "1");
    chooseRange(u, "Z1", "Z3");
    std::vector<int> pointer;
    h.ctx.frame().install([&](int p) { pointer.push_back(p); }, {}, {});
    h.pump->onWait = [&](std::int64_t n) {
        // The first wait throws, so the failure happens within the animation's first frame.
        if (n == 1) throw std::bad_alloc();
    };
    {
        const ExpectStoppedStep stops;
        realClick(u->cmdCalc);
    }
    ASSERT_EQ(h.messageTexts().size(), 1u);
    EXPECT_EQ(h.dlg->messages[0].title, "Warning!");
    EXPECT_FALSE(u->animating());
    for (QWidget* on : std::initializer_list<QWidget*>{u->cmdCalc, u->txtKvalue, u->txtHvalue, u->txtSigma})
        EXPECT_TRUE(on->isEnabled()) << on->objectName().toStdString();
    EXPECT_EQ(pointer, (std::vector<int>{13, 0}));
    h.ctx.frame().uninstall();

    // The next Run runs whole.
    h.pump->onWait = nullptr;
    h.clearMessages();
    u->cmdCalc_Click();
    EXPECT_TRUE(h.messageTexts().empty());
    EXPECT_EQ(u->periodLines().size(), 6u);
}

// Whatever allocation of a Run fails, at any limit, the run is refused with
// its own out-of-memory message (never the application's last resort), the
// pointer is normal again and the window shows what it showed, its saves
// included; a run that needs nothing beyond the limit runs whole.
TEST_F(CusumWindowTest, ARunOutOfMemoryAtAnyLimitKeepsWhatTheWindowShows) {
    const std::string dir = scratchDir("cusum_memory_limits");
    constexpr int kRegions = 200;
    std::vector<std::optional<std::string>> names;
    std::vector<std::optional<double>> z1, z2, z3;
    std::vector<std::string> rows;
    for (int i = 1; i <= kRegions; ++i) {
        names.push_back("R" + std::to_string(i));
        // Values cycle with periods 7, 5 and 3 across the 200 regions; the same values go to the
        // period file, so both roads compute one cusum.
        z1.push_back(i % 7 * 0.5);
        z2.push_back(i % 5 * 0.75);
        z3.push_back(i % 3 * 1.5);
        rows.push_back(formatGeneral(*z1.back()) + "," + formatGeneral(*z2.back()) + "," + formatGeneral(*z3.back()));
    }
    frmUnivariate* u = open(writeRow(dir, kRegions, 1.0,
                                     {texts("NAME", names), numbers("Z1", z1), numbers("Z2", z2), numbers("Z3", z3)}));
    const std::string periodFile = dir + "/periods.txt";
    writeTextFileLines(periodFile, rows);
    // h = 1 so that period 2 of the last run has signalled regions to compare.
    setParameters(u, "0.5", "1", "0.5");
    std::vector<int> pointer;
    h.ctx.frame().install([&](int p) { pointer.push_back(p); }, {}, {});
    const std::string computing =
        "The cusum cannot be computed on these data: There is not enough memory left to compute the cusum of this "
        "study area.";
    const std::string reading =
        "The period file was not read: There is not enough memory left to read the file \"" + periodFile + "\".";

    const struct {
        bool fromFile;
        std::size_t limit;
    } cases[] = {{false, 4 * 1024}, {false, 64 * 1024}, {false, 1024 * 1024},
                 {true, 4 * 1024},  {true, 64 * 1024},  {true, 1024 * 1024}};
    // Indexed by fromFile: [0] counts refusals from fields, [1] from the period file.
    int refused[2] = {0, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fromFile ? "period file" : "fields") + ", limit " + std::to_string(c.limit));
        const auto run = [&] {
            if (c.fromFile) h.dlg->queueFile(periodFile);
            realClick(u->cmdCalc);
        };
        // The last run, with a period chosen whose regions signal.
        if (c.fromFile) u->selectExistingTextfile();
        else {
            u->selectFieldSelection();
            chooseRange(u, "Z1", "Z3");
        }
        run();
        ASSERT_TRUE(h.messageTexts().empty()) << h.messageTexts()[0];
        // Row 3 is period 2, which sets lblY to "2", checked again after a refusal.
        u->selectPeriodRow(3);
        const std::vector<std::string> periods = u->periodLines(), regions = u->regionLines();
        ASSERT_FALSE(regions.empty());
        const Matrix cusum = s().cusum.cusumValues;
        pointer.clear();
        {
            const AllocationLimit limit(c.limit);
            run();
        }
        EXPECT_EQ(pointer, (std::vector<int>{13, 0}));
        EXPECT_FALSE(u->animating());
        const std::vector<std::string> said = h.messageTexts();
        h.clearMessages();
        if (said.empty()) {
            EXPECT_EQ(u->periodLines().size(), periods.size());
            continue;
        }
        ++refused[c.fromFile];
        ASSERT_EQ(said.size(), 1u);
        // From a file the limit may be met while reading or while computing, so either message is
        // accepted.
        if (c.fromFile) EXPECT_TRUE(said[0] == computing || said[0] == reading) << said[0];
        else EXPECT_EQ(said[0], computing);
        EXPECT_EQ(u->periodLines(), periods);
        EXPECT_EQ(u->regionLines(), regions);
        EXPECT_EQ(u->lblY->text().toStdString(), "2");
        EXPECT_TRUE(s().cusum.cusumValues == cusum);
        EXPECT_TRUE(u->cmdSaveCusum->isEnabled());
        EXPECT_TRUE(u->cmdCalc->isEnabled());
    }
    // The smallest limit refuses something of each road.
    EXPECT_GE(refused[0], 1);
    EXPECT_GE(refused[1], 1);
    h.ctx.frame().uninstall();
}
