// One significance level is in force at a time, the one the alpha box
// shows, and everything a cluster window shows is at it. After a run,
// another level chosen in the box (picked from its list, or typed and taken
// by a Save, a cancelled one too, or by a Run that is then refused) writes
// the global list's critical values and M*, the range rows and the chart at
// once at that level, and the map is drawn again with the breaks of its M*:
// the window shows what a run at that level shows, and a report saved then
// says the same. Picking back the run's level shows exactly what the run
// showed.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "map/frmPolygonSHP.h"
#include "map/PointMap.h"
#include "platform/Format.h"
#include "platform/TextFile.h"
#include "retrospective/ClusterLines.h"
#include "retrospective/ClusterRun.h"
#include "retrospective/frmClusterDetection.h"
#include "retrospective/frmClusterDetectionTextfile.h"
#include "retrospective/frmSelectDataFormat.h"
#include "retrospective/frmSigmaChart.h"
#include "stats/modClusterDetection.h"
#include "tests/retrospective/RetroFixture.h"
#include "tests/support/AllocationLimit.h"
#include "tests/support/RealClick.h"
#include "tests/support/TestPaths.h"
#include "ui/LineChart.h"
#include "ui/PictureSurface.h"

using namespace retro_test;

namespace {

// Regions or points: enough that a run refused for memory (at a limit of
// 4 KB, which meets the copies of a run) is refused before it computes.
constexpr int kItems = 100;
constexpr std::size_t kRefusingLimit = 4 * 1024;

// What a window shows of its results, its saved report included.
struct Shown {
    std::vector<std::string> global, local;
    int globalRow = -1;  // the row chosen in the global list
    QImage map, legend;
    Matrix chart;
    std::vector<std::string> report;
};

bool sameChart(const Matrix& a, const Matrix& b) {
    return a.rows() == b.rows() && a.cols() == b.cols() && a == b;
}

void expectShown(const Shown& seen, const Shown& expected) {
    EXPECT_EQ(seen.global, expected.global);
    EXPECT_EQ(seen.local, expected.local);
    EXPECT_EQ(seen.globalRow, expected.globalRow);
    EXPECT_TRUE(seen.map == expected.map) << "the map";
    EXPECT_TRUE(seen.legend == expected.legend) << "the legend";
    EXPECT_TRUE(sameChart(seen.chart, expected.chart)) << "the chart";
    EXPECT_EQ(seen.report, expected.report);
}

// One of the two cluster windows on its data, driven through its controls.
class Window {
public:
    explicit Window(const char* name) : name(name), dir(scratchDir("level-in-force")) {}
    virtual ~Window() = default;

    virtual ClusterOptions& options() = 0;
    virtual QPushButton* run() = 0;
    virtual QPushButton* save() = 0;
    virtual QImage map() = 0;
    virtual QImage legend() = 0;
    // The chart of a range run, empty when none is shown.
    virtual Matrix chart() = 0;
    // Bandwidth k of a range run chosen the way this window's map follows
    // the rows: the polygon map's slider, the point window's global list.
    virtual void chooseBandwidth(int k) = 0;
    // The map drawn again by its own tool, at its whole extent.
    virtual void wholeExtent() = 0;

    Shown shown() {
        const std::string path = dir + "/report" + std::to_string(reports++) + ".txt";
        h.dlg->queueFile(path);
        save()->click();
        return {options().globalLines(), options().localLines(), options().lstGlobalPatternSummary->currentRow(),
                map(),
                legend(),
                chart(),
                readTextFileLines(path)};
    }

    const char* name;
    Harness h;
    std::string dir;
    int reports = 0;
};

class PolygonWindow : public Window {
public:
    PolygonWindow() : Window("polygons") {
        h.openStudyArea(writeGrid(dir, "grid", 10, kItems / 10, clusteredCounts(kItems)));
        h.inputPopCase("POP", "CASES", "NAME");
        w = h.ctx.find<frmClusterDetection>();
        m = h.ctx.find<frmPolygonSHP>();
    }
    ClusterOptions& options() override { return *w; }
    QPushButton* run() override { return w->cmdRun; }
    QPushButton* save() override { return w->cmdSave; }
    QImage map() override { return m->picSHP->surface().image().copy(); }
    QImage legend() override { return m->formSurface->surface().image().copy(); }
    Matrix chart() override {
        const frmSigmaChart* c = h.ctx.find<frmSigmaChart>();
        return c ? c->chartPlotStatistics->chartData() : Matrix();
    }
    void chooseBandwidth(int k) override {
        // The animation shows the slider, which then moves to the bandwidth.
        m->Toolbar1_ButtonClick("MapAnimation");
        m->sliderStatsRange->setValue(k);
    }
    void wholeExtent() override { m->Toolbar1_ButtonClick("FullExt"); }

    frmClusterDetection* w = nullptr;
    frmPolygonSHP* m = nullptr;
};

class PointWindow : public Window {
public:
    PointWindow() : Window("points") {
        w = h.ctx.show<frmClusterDetectionTextfile>();
        h.ctx.state.shared.pointDataMode = true;
        h.ctx.state.shared.polygonDataMode = false;
        w->cmdLoadData_Click();
        h.dlg->queueFile(writeClusteredPoints(dir + "/points.txt", kItems));
        h.ctx.find<frmSelectDataFormat>()->cmdContinue_Click();
    }
    ClusterOptions& options() override { return *w; }
    QPushButton* run() override { return w->cmdRun; }
    QPushButton* save() override { return w->cmdSave; }
    QImage map() override { return w->picPoint->surface().image().copy(); }
    QImage legend() override { return w->picLegend->surface().image().copy(); }
    Matrix chart() override { return w->MSChart1->isVisibleTo(w) ? w->MSChart1->chartData() : Matrix(); }
    void chooseBandwidth(int k) override { w->selectGlobalRow(ClusterLines::rangeRowOfBandwidth(k)); }
    void wholeExtent() override {
        w->selectTool("optFullExtent");
        w->picPoint_MouseDown(1, 0, 5, 5);
    }

    frmClusterDetectionTextfile* w = nullptr;
};

std::unique_ptr<Window> makeWindow(bool points) {
    if (points) return std::make_unique<PointWindow>();
    return std::make_unique<PolygonWindow>();
}

// A run of each kind, with the bandwidth a range run then shows chosen.
struct RunKind {
    const char* name;
    ClusterTest test;
    bool range;
};
constexpr int kChosenBandwidth = 3;
const RunKind kRuns[] = {
    {"Freeman-Tukey", ClusterTest::FreemanTukey, false},
    {"adjusted", ClusterTest::AdjustedPoisson, false},
    {"unadjusted", ClusterTest::Unadjusted, false},
    {"Freeman-Tukey over a range", ClusterTest::FreemanTukey, true},
    {"adjusted over a range", ClusterTest::AdjustedPoisson, true},
    {"unadjusted over a range", ClusterTest::Unadjusted, true},
};

// The run at entry `level` of the alpha list.
void runAt(Window& win, const RunKind& r, int level) {
    ClusterOptions& o = win.options();
    o.selectAlpha(level);
    o.selectTest(r.test);
    if (r.range) {
        o.selectSigmaRange();
        o.txtFromSigma->setText("0.2");
        o.txtToSigma->setText("1.4");
        o.txtStep->setText("0.3");
    } else {
        o.selectSingleSigma();
        o.txtSingleSigma->setText("1");
    }
    realClick(win.run());
    if (r.range) win.chooseBandwidth(kChosenBandwidth);
}

// An arrow key on the alpha box, as a user moves through its levels.
void pressOnBox(QComboBox* box, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &press);
    QCoreApplication::sendEvent(box, &release);
}

// The ways a user chooses a level after a run: entry `index` of the alpha
// list (0 is 0.05, 1 is 0.01), or its level typed as `typed`.
struct Way {
    const char* name;
    std::function<void(Window&, int index, const char* typed)> choose;
};

const Way kWays[] = {
    {"an arrow key on the list",
     [](Window& win, int index, const char*) { pressOnBox(win.options().cboAlpha, index == 1 ? Qt::Key_Down : Qt::Key_Up); }},
    {"typed, then a Save cancelled",
     [](Window& win, int, const char* typed) {
         win.options().cboAlpha->setEditText(typed);
         win.h.dlg->queueFile("");
         realClick(win.save());
     }},
    {"typed, then a Save",
     [](Window& win, int, const char* typed) {
         win.options().cboAlpha->setEditText(typed);
         win.h.dlg->queueFile(win.dir + "/typed.txt");
         realClick(win.save());
     }},
    {"typed, then a Run refused for memory",
     [](Window& win, int, const char* typed) {
         win.options().cboAlpha->setEditText(typed);
         {
             const AllocationLimit limit(kRefusingLimit);
             realClick(win.run());
         }
         EXPECT_EQ(win.h.messageTexts(), std::vector<std::string>{ClusterRun::kOutOfMemoryText});
         win.h.clearMessages();
     }},
};

}  // namespace

TEST(LevelInForce, ALevelChosenAfterARunShowsWhatARunAtThatLevelShows) {
    for (const bool points : {false, true}) {
        const std::unique_ptr<Window> win = makeWindow(points);
        Window& w = *win;
        for (const RunKind& r : kRuns) {
            SCOPED_TRACE(std::string(w.name) + ", " + r.name);
            runAt(w, r, 1);
            const Shown at01 = w.shown();
            runAt(w, r, 0);
            const Shown at05 = w.shown();
            ASSERT_TRUE(w.h.messageTexts().empty()) << w.h.messageTexts()[0];
            // The two levels give other critical values (and, for the M
            // tests, other classes on the map) on these data.
            ASSERT_TRUE(at01.global != at05.global || !sameChart(at01.chart, at05.chart));
            if (isMTest(r.test)) {
                ASSERT_FALSE(at01.map == at05.map);
            }

            for (const Way& way : kWays) {
                SCOPED_TRACE(way.name);
                way.choose(w, 1, " 0.010 ");
                EXPECT_TRUE(w.h.messageTexts().empty());
                EXPECT_EQ(w.h.ctx.state.retro.alpha, 0.01);
                EXPECT_TRUE(w.save()->isEnabled());
                expectShown(w.shown(), at01);
                // The map's own redraws draw the same.
                w.wholeExtent();
                EXPECT_TRUE(w.map() == at01.map);

                way.choose(w, 0, "0.05");
                EXPECT_TRUE(w.h.messageTexts().empty());
                EXPECT_EQ(w.h.ctx.state.retro.alpha, 0.05);
                expectShown(w.shown(), at05);
            }
            // The report saved with a level typed is the one a run at it saves.
            w.options().cboAlpha->setEditText("0.01");
            w.h.dlg->queueFile(w.dir + "/typed.txt");
            realClick(w.save());
            EXPECT_EQ(readTextFileLines(w.dir + "/typed.txt"), at01.report);
        }
    }
}

// The M* the list shows is the one whose breaks class the map, whenever the
// map is drawn: for a range run, the M* of the row of each bandwidth the map
// shows, however that bandwidth is chosen.
TEST(LevelInForce, TheMapIsClassedByTheMStarItsListShows) {
    for (const bool points : {false, true}) {
        const std::unique_ptr<Window> win = makeWindow(points);
        Window& w = *win;
        SCOPED_TRACE(w.name);
        const DoubleArray& breaks = w.h.ctx.state.legend.classBreaks;
        ClusterOptions& o = w.options();
        for (const int level : {1, 0}) {
            SCOPED_TRACE(level);
            runAt(w, kRuns[0], 1 - level);
            pressOnBox(o.cboAlpha, level == 1 ? Qt::Key_Down : Qt::Key_Up);
            w.wholeExtent();
            ASSERT_EQ(o.globalLines().size(), 5u);
            ASSERT_EQ(breaks.size(), 7u);
            EXPECT_EQ(o.globalLines()[3], "M Critical (M*) = " + formatMask(breaks[5], "0.000"));
            EXPECT_EQ(breaks[1], -breaks[5]);

            runAt(w, kRuns[3], 1 - level);
            pressOnBox(o.cboAlpha, level == 1 ? Qt::Key_Down : Qt::Key_Up);
            const std::int16_t count = w.h.ctx.state.retro.bandwidthCount;
            ASSERT_EQ(count, 5);
            for (int k = 0; k < count; ++k) {
                SCOPED_TRACE(k);
                w.chooseBandwidth(k);
                const std::vector<std::string> row =
                    wordsOf(o.globalLines()[static_cast<std::size_t>(ClusterLines::rangeRowOfBandwidth(k))]);
                ASSERT_EQ(row.size(), 3u);
                EXPECT_EQ(row[2], formatMask(breaks[5], "0.00"));
                EXPECT_EQ(o.lstGlobalPatternSummary->currentRow(), ClusterLines::rangeRowOfBandwidth(k));
            }
        }
    }
}

// A level at which the results shown cannot be written is refused with a
// warning that says why, and the level in force stays, shown in the box
// again with everything at it. (A chi-square critical value has a value at
// 0.01 but none at 0.05 for a degree of freedom between about 0.026 and
// 0.039; one bandwidth of the range is given such a degree here.)
TEST(LevelInForce, ALevelTheResultsCannotBeWrittenAtIsRefused) {
    for (const bool points : {false, true}) {
        const std::unique_ptr<Window> win = makeWindow(points);
        Window& w = *win;
        SCOPED_TRACE(w.name);
        runAt(w, kRuns[5], 1);
        ASSERT_TRUE(w.h.messageTexts().empty());
        w.h.ctx.state.retro.rangeDf[2] = 0.03;
        const Shown before = w.shown();
        pressOnBox(w.options().cboAlpha, Qt::Key_Up);
        EXPECT_EQ(w.h.messageTexts(),
                  std::vector<std::string>{"The results cannot be shown at the level 0.05: The chi-square critical "
                                           "value has no value for 0.03 degrees of freedom."});
        EXPECT_EQ(w.h.ctx.state.retro.alpha, 0.01);
        EXPECT_EQ(w.options().cboAlpha->currentText().toStdString(), "0.01");
        w.h.clearMessages();
        expectShown(w.shown(), before);
        EXPECT_TRUE(w.h.messageTexts().empty());
    }
}

// The M* of a single run's list belongs to the run's bandwidth, also after a
// row of an earlier range run, clicked once "A range of values" is chosen
// again, has shaded the map with another bandwidth.
TEST(LevelInForce, TheListOfASingleRunKeepsItsBandwidth) {
    PolygonWindow w;
    ClusterOptions& o = w.options();
    runAt(w, kRuns[3], 0);
    runAt(w, kRuns[0], 0);
    const double sigma = w.h.ctx.state.shared.sigma;
    o.optSpatialSigmaRange->click();
    o.selectGlobalRow(ClusterLines::rangeRowOfBandwidth(0));
    ASSERT_NE(w.h.ctx.state.shared.sigma, sigma);
    pressOnBox(o.cboAlpha, Qt::Key_Down);
    AppState at = w.h.ctx.state;
    at.shared.sigma = sigma;
    ASSERT_EQ(o.globalLines().size(), 5u);
    EXPECT_EQ(o.globalLines()[3],
              "M Critical (M*) = " + formatMask(modClusterDetection::GetMCritical(at.area, at.shared, at.retro).value, "0.000"));
}
