// A level chosen after a run, in the cases beside the plain run-then-level
// walk: a range run's first bandwidth chosen on the point map, a range run
// of which no bandwidth is chosen yet, lists emptied by new counts, and a
// long list scrolled away from its top.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <string>
#include <vector>

#include "map/PointMap.h"
#include "map/frmPolygonSHP.h"
#include "retrospective/ClusterLines.h"
#include "retrospective/frmClusterDetection.h"
#include "retrospective/frmClusterDetectionTextfile.h"
#include "retrospective/frmParameter.h"
#include "retrospective/frmSelectDataFormat.h"
#include "tests/retrospective/RetroFixture.h"
#include "tests/support/RealClick.h"
#include "tests/support/TestPaths.h"
#include "ui/PictureSurface.h"

using namespace retro_test;

namespace {

constexpr int kItems = 100;
constexpr int kAt005 = 0, kAt001 = 1;  // the entries of the alpha list

// A cluster window on its data: the regions of a grid with the map window
// beside it, or a point case file on the window's own map.
class Cluster {
public:
    explicit Cluster(bool points) : points(points), dir(scratchDir("level-change-checks")) {
        if (points) {
            pointWindow = h.ctx.show<frmClusterDetectionTextfile>();
            h.ctx.state.shared.pointDataMode = true;
            h.ctx.state.shared.polygonDataMode = false;
            loadPoints(kItems);
        } else {
            h.openStudyArea(writeGrid(dir, "grid", 10, kItems / 10, clusteredCounts(kItems)));
            h.inputPopCase("POP", "CASES", "NAME");
            polygonWindow = h.ctx.find<frmClusterDetection>();
        }
    }

    ClusterOptions& options() {
        if (points) return *pointWindow;
        return *polygonWindow;
    }
    QPushButton* runButton() { return points ? pointWindow->cmdRun : polygonWindow->cmdRun; }
    QImage map() {
        if (points) return pointWindow->picPoint->surface().image().copy();
        return h.ctx.find<frmPolygonSHP>()->picSHP->surface().image().copy();
    }
    QImage legend() {
        if (points) return pointWindow->picLegend->surface().image().copy();
        return h.ctx.find<frmPolygonSHP>()->formSurface->surface().image().copy();
    }
    // Another point case file loaded through Load Data, or other counts
    // through Reset Data and OK: the results shown go.
    void newCounts() {
        if (points) {
            loadPoints(kItems + 10);
            return;
        }
        realClick(polygonWindow->cmdDataReset);
        auto* input = h.ctx.find<frmParameter>();
        ASSERT_NE(input, nullptr);
        ASSERT_TRUE(input->pickField(input->cboBasePopulation, "POP"));
        ASSERT_TRUE(input->pickField(input->cboCase, "CASES"));
        ASSERT_TRUE(input->pickField(input->cboPrimaryID, "NAME"));
        input->cmdOK_Click();
    }

    // The test over one bandwidth or a range, run at entry `level` of the
    // alpha list.
    void runSingle(ClusterTest test, int level) {
        options().selectAlpha(level);
        options().selectTest(test);
        options().selectSingleSigma();
        options().txtSingleSigma->setText("1");
        realClick(runButton());
        QCoreApplication::processEvents();
    }
    void runRange(ClusterTest test, int level, const char* from, const char* to, const char* step) {
        options().selectAlpha(level);
        options().selectTest(test);
        options().selectSigmaRange();
        options().txtFromSigma->setText(from);
        options().txtToSigma->setText(to);
        options().txtStep->setText(step);
        realClick(runButton());
        QCoreApplication::processEvents();
    }

    const bool points;
    Harness h;
    std::string dir;
    frmClusterDetection* polygonWindow = nullptr;
    frmClusterDetectionTextfile* pointWindow = nullptr;

private:
    void loadPoints(int n) {
        pointWindow->cmdLoadData_Click();
        h.dlg->queueFile(writeClusteredPoints(dir + "/points" + std::to_string(n) + ".txt", n));
        h.ctx.find<frmSelectDataFormat>()->cmdContinue_Click();
    }
};

const char* nameOf(bool points) { return points ? "points" : "polygons"; }
std::string levelOf(int entry) { return entry == kAt001 ? "alpha 0.01" : "alpha 0.05"; }

}  // namespace

// On the point map a range run's rows shade the map themselves: the row of
// each bandwidth, the first one too, shows after another level what a run
// at that level shows at that row.
TEST(LevelChangeChecks, EveryBandwidthOfAPointRangeShowsAtTheNewLevelWhatARunThereShows) {
    Cluster c(true);
    ClusterOptions& o = c.options();
    constexpr int kBandwidths = 5;  // 0.2, 0.5, ... 1.4
    const auto runAndChoose = [&](int level, int k) {
        c.runRange(ClusterTest::FreemanTukey, level, "0.2", "1.4", "0.3");
        ASSERT_EQ(c.h.ctx.state.retro.bandwidthCount, kBandwidths);
        o.selectGlobalRow(ClusterLines::rangeRowOfBandwidth(k));
    };
    for (int k = 0; k < kBandwidths; ++k) {
        SCOPED_TRACE("bandwidth " + std::to_string(k));
        runAndChoose(kAt001, k);
        const QImage map01 = c.map(), legend01 = c.legend();
        const std::vector<std::string> lines01 = o.globalLines();
        runAndChoose(kAt005, k);
        ASSERT_TRUE(c.h.messageTexts().empty()) << c.h.messageTexts()[0];
        // The classes of M at the two levels differ on these points at the
        // first bandwidth, the row a test for "a row is chosen" can miss
        // (its index is 0).
        if (k == 0) {
            ASSERT_FALSE(c.map() == map01);
        }

        o.selectAlpha(kAt001);
        EXPECT_TRUE(c.h.messageTexts().empty());
        EXPECT_EQ(o.globalLines(), lines01);
        EXPECT_EQ(o.lstGlobalPatternSummary->currentRow(), ClusterLines::rangeRowOfBandwidth(k));
        EXPECT_TRUE(c.map() == map01) << "the map";
        EXPECT_TRUE(c.legend() == legend01) << "the legend";
    }
}

// Nothing is shaded until a bandwidth of a range run is chosen: another
// level leaves the plain map and the empty legend as they are, also where
// a single run shaded the map before.
TEST(LevelChangeChecks, ARangeRunWithNoBandwidthChosenStaysUnshadedAtAnotherLevel) {
    for (const bool points : {false, true}) {
        SCOPED_TRACE(nameOf(points));
        Cluster c(points);
        ClusterOptions& o = c.options();
        c.runSingle(ClusterTest::FreemanTukey, kAt005);
        const QImage shaded = c.map();
        c.runRange(ClusterTest::FreemanTukey, kAt005, "0.2", "1.4", "0.3");
        ASSERT_TRUE(c.h.messageTexts().empty()) << c.h.messageTexts()[0];
        ASSERT_LT(o.lstGlobalPatternSummary->currentRow(), ClusterLines::rangeRowOfBandwidth(0));
        const QImage plain = c.map(), legend = c.legend();
        ASSERT_FALSE(plain == shaded);
        const bool mapMode = c.h.ctx.state.shared.retroMapMode;

        for (const int level : {kAt001, kAt005}) {
            SCOPED_TRACE(levelOf(level));
            o.selectAlpha(level);
            EXPECT_TRUE(c.h.messageTexts().empty());
            EXPECT_TRUE(c.map() == plain) << "the map";
            EXPECT_TRUE(c.legend() == legend) << "the legend";
            EXPECT_EQ(c.h.ctx.state.shared.retroMapMode, mapMode);
        }
    }
}

// New counts (Reset Data and OK in the polygon window, Load Data in the
// point window) take the results with them: another level then brings no
// line of the run before back, nor its classes on the map.
TEST(LevelChangeChecks, AfterNewCountsAnotherLevelBringsNoResultsBack) {
    for (const bool points : {false, true}) {
        for (const bool range : {false, true}) {
            SCOPED_TRACE(std::string(nameOf(points)) + (range ? ", a range" : ", one bandwidth"));
            Cluster c(points);
            ClusterOptions& o = c.options();
            if (range) {
                c.runRange(ClusterTest::FreemanTukey, kAt005, "0.2", "1.4", "0.3");
                o.selectGlobalRow(ClusterLines::rangeRowOfBandwidth(1));
            } else {
                c.runSingle(ClusterTest::FreemanTukey, kAt005);
            }
            ASSERT_FALSE(o.globalLines().empty());
            c.newCounts();
            ASSERT_TRUE(c.h.messageTexts().empty()) << c.h.messageTexts()[0];
            ASSERT_TRUE(o.globalLines().empty());
            ASSERT_TRUE(o.localLines().empty());
            const QImage map = c.map(), legend = c.legend();

            for (const int level : {kAt001, kAt005}) {
                SCOPED_TRACE(levelOf(level));
                o.selectAlpha(level);
                EXPECT_TRUE(c.h.messageTexts().empty());
                EXPECT_TRUE(o.globalLines().empty());
                EXPECT_TRUE(o.localLines().empty());
                EXPECT_TRUE(c.map() == map) << "the map";
                EXPECT_TRUE(c.legend() == legend) << "the legend";
            }
        }
    }
}

// The range rows are written again where they stand: a list scrolled to its
// end stays there at another level, with the same row chosen, or none.
TEST(LevelChangeChecks, TheRangeListKeepsItsScrolledPlaceAtAnotherLevel) {
    for (const bool points : {false, true}) {
        // Rows enough to scroll each window's list: 20 bandwidths (23 rows
        // with the header and the rules) in the polygon window, 40 in the
        // taller point list.
        const char* to = points ? "4.1" : "2.1";
        const int rows = points ? 43 : 23;
        for (const int chosen : {-1, ClusterLines::rangeRowOfBandwidth(0)}) {
            SCOPED_TRACE(std::string(nameOf(points)) + ", row chosen " + std::to_string(chosen));
            Cluster c(points);
            ClusterOptions& o = c.options();
            c.runRange(ClusterTest::FreemanTukey, kAt005, "0.2", to, "0.1");
            ASSERT_TRUE(c.h.messageTexts().empty()) << c.h.messageTexts()[0];
            QListWidget* list = o.lstGlobalPatternSummary;
            ASSERT_EQ(list->count(), rows);
            if (chosen >= 0) o.selectGlobalRow(chosen);
            QCoreApplication::processEvents();
            QScrollBar* bar = list->verticalScrollBar();
            ASSERT_GT(bar->maximum(), 0) << "the list does not scroll";
            bar->setValue(bar->maximum());
            const int bottom = bar->value();

            for (const int level : {kAt001, kAt005}) {
                SCOPED_TRACE(levelOf(level));
                o.selectAlpha(level);
                QCoreApplication::processEvents();
                EXPECT_TRUE(c.h.messageTexts().empty());
                EXPECT_EQ(bar->value(), bottom);
                EXPECT_EQ(list->currentRow(), chosen);
            }
        }
    }
}
