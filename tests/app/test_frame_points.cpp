// The cluster test on point data as a user reaches it: the frame's point
// entry, the sample point file, every test for one bandwidth and a range,
// an identified point, the saved report, and a polygon study area opened
// afterwards.
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <fstream>

#include "platform/TextFile.h"
#include "retrospective/frmClusterDetectionTextfile.h"
#include "retrospective/frmSelectDataFormat.h"
#include "tests/app/FrameFixture.h"
#include "tests/support/RealClick.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WrittenAs.h"

namespace {

using namespace frametest;

class FramePoints : public FrameTest {};

TEST_F(FramePoints, TheSamplePointsFromTheMenuToTheReport) {
    const std::string sample = sourcePath("data/sample/points.txt");
    ASSERT_TRUE(std::filesystem::exists(sample));
    frame->mnuOpenTextRetro_Click();
    frame = ctx->find<MDIFrmMain>();
    ASSERT_NE(frame, nullptr);
    auto* w = ctx->find<frmClusterDetectionTextfile>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(ctx->state.shared.pointDataMode);
    EXPECT_FALSE(w->cmdRun->isEnabled());

    w->cmdLoadData_Click();
    auto* d = ctx->find<frmSelectDataFormat>();
    ASSERT_NE(d, nullptr);
    dlg->queueFile(sample);
    d->cmdContinue_Click();
    ASSERT_TRUE(takeMessages().empty());
    ASSERT_TRUE(w->cmdRun->isEnabled());
    EXPECT_EQ(ctx->state.points.pointCount, 300.0);

    for (ClusterTest test : {ClusterTest::Unadjusted, ClusterTest::AdjustedPoisson, ClusterTest::FreemanTukey,
                             ClusterTest::Rossi}) {
        w->selectTest(test);
        w->selectSingleSigma();
        w->cmdRun_Click();
        EXPECT_TRUE(takeMessages().empty());
        EXPECT_EQ(w->localLines().size(), 300u + 4u);
        w->selectSigmaRange();
        w->cmdRun_Click();
        EXPECT_TRUE(takeMessages().empty());
        EXPECT_EQ(w->globalLines().size(), 10u + 3u);
    }

    w->selectTest(ClusterTest::AdjustedPoisson);
    w->selectSingleSigma();
    w->cmdRun_Click();
    w->selectTool("optIdentify");
    const DevicePoint p = ctx->state.points.devicePoints[17];
    w->picPoint_MouseDown(1, 0, p.X, p.Y);
    EXPECT_EQ(w->lstLocalPatternSummary->currentRow(), 17 + 2);

    const std::string report = scratchDir("frame-points") + "/report.txt";
    dlg->queueFile(report);
    w->cmdSave_Click();
    EXPECT_EQ(readTextFileLines(report).size(), 14u + 300u + 1u);

    // A polygon study area opened next closes the point window and leaves
    // no class map of the points behind.
    openRetro(writeStudyArea(scratchDir("frame-points-shp"), "after"));
    EXPECT_EQ(ctx->find<frmClusterDetectionTextfile>(), nullptr);
    EXPECT_FALSE(ctx->state.shared.retroMapMode);
}

// The sample points as a spreadsheet or an editor writes them load as the
// same 300 points through Load Data and Continue, and every test lists what
// it lists for the sample itself: no point ID holds the byte order mark.
TEST_F(FramePoints, TheSamplePointsAsEditorsAndSpreadsheetsWriteThem) {
    frame->mnuOpenTextRetro_Click();
    frame = ctx->find<MDIFrmMain>();
    auto* w = ctx->find<frmClusterDetectionTextfile>();
    ASSERT_NE(w, nullptr);
    const std::vector<ClusterTest> tests = {ClusterTest::Unadjusted, ClusterTest::AdjustedPoisson,
                                            ClusterTest::FreemanTukey, ClusterTest::Rossi};
    auto loadAndRun = [&](const std::string& path) {
        realClick(w->cmdLoadData);
        auto* d = ctx->find<frmSelectDataFormat>();
        EXPECT_NE(d, nullptr);
        if (!d) return std::vector<std::vector<std::string>>{};
        dlg->queueFile(path);
        realClick(d->cmdContinue);
        EXPECT_EQ(takeMessages(), std::vector<std::string>{});
        EXPECT_EQ(ctx->state.points.pointCount, 300.0);
        std::vector<std::vector<std::string>> lists;
        for (ClusterTest test : tests) {
            w->selectTest(test);
            realClick(w->cmdRun);
            EXPECT_EQ(takeMessages(), std::vector<std::string>{});
            lists.push_back(w->localLines());
        }
        return lists;
    };
    const std::string sample = sourcePath("data/sample/points.txt");
    const auto expected = loadAndRun(sample);
    ASSERT_EQ(expected.size(), tests.size());
    ASSERT_EQ(expected[0].size(), 300u + 4u);
    const std::string dir = scratchDir("frame-points-written");
    for (WrittenAs how : kEveryWriting) {
        SCOPED_TRACE(writingName(how));
        const std::string path = dir + "/points.csv";
        rewriteAs(how, sample, path);
        EXPECT_EQ(loadAndRun(path), expected);
        EXPECT_EQ(ctx->state.area.centroidTable[1].ID, "PT001");
    }
}

// A point file that is not UTF-8 is read as Windows-1252, as the reports
// are written: two IDs that differ in one accented letter stay two IDs and
// are listed as written. A file that is no text is refused naming the file
// and the line, and the points loaded before stay.
TEST_F(FramePoints, EveryByteOfThePointFileIsReadAsWrittenOrItsCauseNamed) {
    frame->mnuOpenTextRetro_Click();
    frame = ctx->find<MDIFrmMain>();
    auto* w = ctx->find<frmClusterDetectionTextfile>();
    ASSERT_NE(w, nullptr);
    auto load = [&](const std::string& path) {
        realClick(w->cmdLoadData);
        auto* d = ctx->find<frmSelectDataFormat>();
        ASSERT_NE(d, nullptr);
        dlg->queueFile(path);
        realClick(d->cmdContinue);
    };
    std::vector<std::string> lines = linesOf(sourcePath("data/sample/points.txt"));
    ASSERT_EQ(lines[0].substr(0, 6), "PT001,");
    lines[0].replace(0, 5, "9262Z\xE9");
    lines[1].replace(0, 5, "9262Z\xE8");
    std::string bytes;
    for (const std::string& l : lines) bytes += l + "\r\n";
    const std::string dir = scratchDir("frame-points-bytes");
    const std::string latin = dir + "/latin.txt";
    std::ofstream(latin, std::ios::binary) << bytes;
    load(latin);
    ASSERT_EQ(takeMessages(), std::vector<std::string>{});
    EXPECT_EQ(ctx->state.area.centroidTable[1].ID, "9262Z\xC3\xA9");
    EXPECT_EQ(ctx->state.area.centroidTable[2].ID, "9262Z\xC3\xA8");
    w->selectTest(ClusterTest::Unadjusted);
    realClick(w->cmdRun);
    ASSERT_EQ(takeMessages(), std::vector<std::string>{});
    const std::vector<std::string> listed = w->localLines();
    EXPECT_EQ(linesHolding(listed, "9262Z\xC3\xA9"), 1u);
    EXPECT_EQ(linesHolding(listed, "9262Z\xC3\xA8"), 1u);
    EXPECT_EQ(linesHolding(listed, "\xEF\xBF\xBD"), 0u);

    // The same lines in UTF-16 that lost its byte order mark.
    const std::string unmarked = dir + "/unmarked.txt";
    std::ofstream(unmarked, std::ios::binary) << utf16Of("PT001,1,2,3,4\r\n", false).substr(2);
    load(unmarked);
    EXPECT_EQ(takeMessages(),
              std::vector<std::string>{"The point file \"" + unmarked + "\" could not be read: The file \"" + unmarked +
                                       "\" holds a NUL byte on line 1: it is not a text file (or a UTF-16 text "
                                       "without its byte order mark)."});
    EXPECT_EQ(ctx->state.points.pointCount, 300.0);
    EXPECT_EQ(ctx->state.area.centroidTable[1].ID, "9262Z\xC3\xA9");
}

}  // namespace
