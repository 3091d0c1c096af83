// Opening a polygon shapefile from both entries of the main frame: what is
// loaded, which windows close and open, and every refusal, which keeps the
// study area opened before.
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/frmAttTable.h"
#include "app/modLoad.h"
#include "map/frmInfo.h"
#include "map/frmPolygonSHP.h"
#include "map/modDrawPolygon.h"
#include "platform/DbfTable.h"
#include "retrospective/frmClusterDetection.h"
#include "retrospective/frmParameter.h"
#include "retrospective/frmSigmaChart.h"
#include "tests/app/FrameFixture.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TestPaths.h"
#include "tests/support/Unprivileged.h"
#include "platform/Ascii.h"

namespace fs = std::filesystem;
using namespace frametest;

namespace {

// The pixel of a map point under the transform the last drawing left.
DevicePoint pixelOf(const AppState& s, double X, double Y) {
    // The column is the map X scaled by mapScaleX and shifted by the scaled mapOffsetX, then moved
    // right by marginX and by any pan drag still under way. With mapScaleX 10, mapOffsetX 0,
    // marginX 5 and no drag, X = 2 lands at column 25. The sum is rounded only once, when the
    // point is returned, so the column keeps its fraction until then.
    const double x = s.view.transform.mapScaleX * X + s.view.transform.mapScaleX * s.view.transform.mapOffsetX + s.view.transform.marginX + s.view.panDragX;
    // The map's Y is scaled and rounded on its own before the flip. Pixel rows grow downward while
    // map Y grows upward, so rounding here is kept apart from the margin and the drag added next.
    const double y1 = std::nearbyint(s.view.transform.mapScaleY * Y + s.view.transform.mapScaleY * s.view.transform.mapOffsetY);
    // The flip counts rows from the bottom of the drawn area. With drawnHeight 150, mapScaleY 10,
    // mapOffsetY 0, marginY 3 and no drag, Y = 5 gives y1 = 50 and row 150 - 50 + 3 = 103.
    const double y = s.view.transform.drawnHeight - y1 + s.view.transform.marginY + s.view.panDragY;
    return {static_cast<std::int32_t>(std::nearbyint(x)), static_cast<std::int32_t>(std::nearbyint(y))};
}

// Used to match a replaced file's name against the study area's own files whatever its case. This
// lets "PIPES.SHX" remove pipes.shx before the pipe takes its place, so the open finds only the
// special file.
std::string lowerCaseName(const std::string& s) { return ascii::toLower(s); }

}  // namespace

// Adds a study area opened before each refusal test and a check that the refusal left that area in
// place.
class FrameOpen : public FrameTest {
protected:
    // The study area every refusal test opens first and must keep.
    void openFirst() {
        // Written to a folder of its own so that the files a refusal case prepares never touch it.
        folder = scratchDir("open-first");
        firstShp = writeStudyArea(folder, "first");
        openRetro(firstShp);
        ASSERT_EQ(ctx->state.area.regionCount, 3);
        // The first region's polygon object is kept by pointer. Later checks compare identity, so
        // a reload of the same file would not pass as "kept".
        firstPolygons = ctx->state.area.polygons.Item(1);
        // The table is kept by pointer for the same reason: an equal table read again would be a
        // different object.
        firstTable = ctx->state.area.dbfRecordset;
        // Clears what the opening said, so each refusal case sees only its own message.
        takeMessages();
    }
    // Checks that everything the first opening set is still there: the same objects, the names
    // from "first.shp", and the 20 by 15 extent of the written study area.
    void expectFirstStillLoaded() {
        const AppState& s = ctx->state;
        EXPECT_EQ(s.area.regionCount, 3);
        EXPECT_EQ(s.area.polygons.Count(), 3);
        EXPECT_EQ(s.area.polygons.Item(1), firstPolygons);
        EXPECT_EQ(s.area.dbfRecordset, firstTable);
        EXPECT_EQ(s.area.shpPath, firstShp);
        EXPECT_EQ(s.area.dbfFileName, "first.dbf");
        EXPECT_EQ(s.area.mapWindowTitle, "first.shp");
        EXPECT_DOUBLE_EQ(s.view.mapExtent.Width, 20.0);
        EXPECT_DOUBLE_EQ(s.view.mapExtent.Height, 15.0);
    }

    std::string folder, firstShp;
    std::shared_ptr<CPolygon> firstPolygons;
    std::shared_ptr<DbfTable> firstTable;
};

// The retrospective entry asks for the file, loads shapes and table, shows the data input, and
// only after that draws the plain map.
TEST_F(FrameOpen, RetrospectiveEntryLoadsTheStudyAreaAndDrawsThePlainMap) {
    const std::string dir = scratchDir("open-retro");
    const std::string shp = writeStudyArea(dir, "counties");
    // Set by the data input hook, so the test can tell the entry reached that dialog.
    bool sawDataInput = false;
    // The fixture calls this hook with the data input window. The checks inside it see the state
    // at that moment, before the map exists.
    dataInput = [&](QWidget* w) {
        // The data input sees the new table and regions before the map is drawn.
        sawDataInput = true;
        EXPECT_NE(qobject_cast<frmParameter*>(w), nullptr);
        EXPECT_EQ(ctx->state.area.regionCount, 3);
        ASSERT_TRUE(ctx->state.area.dbfRecordset);
        EXPECT_EQ(ctx->state.area.dbfRecordset->RecordCount(), 3);
        // No map window yet: the study area is loaded before the map is drawn, not the other way
        // round.
        EXPECT_EQ(ctx->find<frmPolygonSHP>(), nullptr);
        // Closing the dialog's top window lets the entry go on to draw the map.
        AppContext::topOf(w)->close();
    };
    openRetro(shp);
    EXPECT_TRUE(sawDataInput);
    EXPECT_TRUE(dlg->messages.empty());

    // A single open dialog, not a save, with a filter in the pipe-separated form of description
    // and pattern pairs.
    ASSERT_EQ(dlg->fileCalls.size(), 1u);
    EXPECT_FALSE(dlg->fileCalls[0].save);
    EXPECT_EQ(dlg->fileCalls[0].request.filter, "SHP Files (*.shp)|*.shp|All Files (*.*)|*.*|");

    const AppState& s = ctx->state;
    EXPECT_EQ(s.area.shpPath, shp);
    EXPECT_EQ(s.area.shpFileTitle, "counties.shp");
    EXPECT_EQ(s.area.shpBaseName, "counties");
    // The folder is kept with its trailing slash, so dbfPath is that folder followed by the file
    // name.
    EXPECT_EQ(s.area.dbfFolder, dir + "/");
    EXPECT_EQ(s.area.dbfFileName, "counties.dbf");
    EXPECT_EQ(s.area.dbfPath, dir + "/counties.dbf");
    EXPECT_EQ(s.area.mapWindowTitle, "counties.shp");
    EXPECT_EQ(s.area.regionCount, 3);
    EXPECT_EQ(s.area.polygons.Count(), 3);
    // The header box read from the written file spans 0 to 20 across and 0 to 15 up.
    EXPECT_DOUBLE_EQ(s.area.shpHeaderBox.Left, 0.0);
    EXPECT_DOUBLE_EQ(s.area.shpHeaderBox.Bottom, 0.0);
    EXPECT_DOUBLE_EQ(s.area.shpHeaderBox.Right, 20.0);
    EXPECT_DOUBLE_EQ(s.area.shpHeaderBox.Top, 15.0);
    // The extent is held by its upper-left corner (Left, Top) plus a width and a height. Top is
    // therefore the box's greatest Y, 15.
    EXPECT_DOUBLE_EQ(s.view.mapExtent.Left, 0.0);
    EXPECT_DOUBLE_EQ(s.view.mapExtent.Top, 15.0);
    EXPECT_DOUBLE_EQ(s.view.mapExtent.Width, 20.0);
    EXPECT_DOUBLE_EQ(s.view.mapExtent.Height, 15.0);
    EXPECT_DOUBLE_EQ(s.view.mapZoom, 1.0);
    // Areas and centroids, computed by hand for the three rectangles.
    EXPECT_DOUBLE_EQ(s.area.studyArea, 300.0);
    // One entry more than there are regions: the table is indexed from 1 and entry 0 is not
    // checked.
    ASSERT_EQ(s.area.centroidTable.size(), 4u);
    // Row 0 is only a filler for the unused index. Each rectangle's centroid is its centre, and
    // the three areas add up to the 300 checked above.
    const double want[4][2] = {{0, 0}, {5, 5}, {15, 5}, {10, 12.5}};
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.area.centroidTable[static_cast<std::size_t>(i)].ID, std::to_string(i));
        EXPECT_NEAR(s.area.centroidTable[static_cast<std::size_t>(i)].X, want[i][0], 1e-12);
        EXPECT_NEAR(s.area.centroidTable[static_cast<std::size_t>(i)].Y, want[i][1], 1e-12);
    }
    // Opening a polygon study area turns on polygon mode and clears the point and both map-mode
    // flags.
    EXPECT_TRUE(s.shared.polygonDataMode);
    EXPECT_FALSE(s.shared.pointDataMode);
    EXPECT_FALSE(s.shared.retroMapMode);
    EXPECT_FALSE(s.shared.cusumMapMode);

    // The map window shows the plain outlines under the file's title.
    frmPolygonSHP* map = ctx->find<frmPolygonSHP>();
    // The map window exists only after the data input was closed.
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(AppContext::topOf(map)->windowTitle().toStdString(), "counties.shp");
    const PictureSurface& pic = map->picSHP->surface();
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const auto& c = s.area.centroidTable[static_cast<std::size_t>(i)];
        const DevicePoint p = pixelOf(s, c.X, c.Y);
        // The pixel of a region's centroid is still white, because the plain map draws outlines
        // without fills.
        EXPECT_EQ(pic.Point(p.X, p.Y), 0xFFFFFF);  // an outline is not filled
    }
    // X = 10 is the edge that regions 1 and 2 share, so its pixel carries the black outline.
    const DevicePoint edge = pixelOf(s, 10, 5);  // the border between regions 1 and 2
    EXPECT_EQ(pic.Point(edge.X, edge.Y), 0x000000);
    // A point left of the extent falls in the margin, which stays white.
    const DevicePoint outside = pixelOf(s, -2, 5);
    EXPECT_EQ(pic.Point(outside.X, outside.Y), 0xFFFFFF);

    // The five entries are on.
    for (const char* name : {"mnuScore_M", "mnuUnivariateCusumShapefile", "mnuGetCentroid", "mnuAttTable", "mnuExport"})
        EXPECT_TRUE(frame->isMenuEnabled(name)) << name;

    // Saves a picture of the whole frame to the test output folder so it can be looked at; nothing
    // checks it.
    frame->grab().save(QString::fromStdString(testOutputPath("main-frame.png")));
}

// Runs only when the sample data ships with the sources.
TEST_F(FrameOpen, TheSampleStudyAreaOpensFromBothEntries) {
    const std::string sample = sourcePath("data/sample/sample.shp");
    if (!fs::exists(sample)) GTEST_SKIP() << "no sample study area";
    // The counts and extent as shapelib's own reader sees them.
    SHPHandle h = SHPOpen(sample.c_str(), "rb");
    ASSERT_NE(h, nullptr);
    int n = 0, type = 0;
    double mn[4], mx[4];
    SHPGetInfo(h, &n, &type, mn, mx);
    SHPClose(h);
    // Both entries run in turn in the same frame, so the prospective pass also opens over the
    // study area the retrospective one left.
    for (bool retro : {true, false}) {
        SCOPED_TRACE(retro ? "retrospective" : "prospective");
        if (retro) openRetro(sample);
        else openPro(sample);
        EXPECT_TRUE(dlg->messages.empty()) << (dlg->messages.empty() ? "" : dlg->messages[0].text);
        EXPECT_EQ(ctx->state.area.regionCount, n);
        EXPECT_EQ(ctx->state.area.dbfRecordset->RecordCount(), n);
        EXPECT_DOUBLE_EQ(ctx->state.view.mapExtent.Left, mn[0]);
        // The extent's Top is the header's greatest Y, mx[1].
        EXPECT_DOUBLE_EQ(ctx->state.view.mapExtent.Top, mx[1]);
        EXPECT_DOUBLE_EQ(ctx->state.view.mapExtent.Width, mx[0] - mn[0]);
        EXPECT_DOUBLE_EQ(ctx->state.view.mapExtent.Height, mx[1] - mn[1]);
        EXPECT_GT(ctx->state.area.studyArea, 0.0);
        ASSERT_NE(ctx->find<frmPolygonSHP>(), nullptr);
        if (retro) frame->grab().save(QString::fromStdString(testOutputPath("main-frame-sample.png")));
    }
}

// The prospective entry must reset flags left over from earlier work and must not open the
// retrospective data input.
TEST_F(FrameOpen, ProspectiveEntrySetsItsFlagsAndNeedsNoDataInput) {
    // These flags are set beforehand so the test shows that the entry clears them.
    ctx->state.shared.retroMapMode = true;
    ctx->state.shared.pointDataMode = true;
    // The hook fails the test if any dialog is waited for.
    dataInput = [](QWidget*) { ADD_FAILURE() << "the prospective entry waited for a dialog"; };
    openPro(writeStudyArea(scratchDir("open-pro"), "pro"));
    EXPECT_TRUE(dlg->messages.empty());
    EXPECT_EQ(ctx->state.area.regionCount, 3);
    EXPECT_TRUE(ctx->state.shared.polygonDataMode);
    EXPECT_FALSE(ctx->state.shared.pointDataMode);
    EXPECT_FALSE(ctx->state.shared.retroMapMode);
    EXPECT_NE(ctx->find<frmPolygonSHP>(), nullptr);
    EXPECT_EQ(ctx->find<frmParameter>(), nullptr);
    EXPECT_DOUBLE_EQ(ctx->state.area.studyArea, 300.0);
    EXPECT_TRUE(frame->isMenuEnabled("mnuExport"));
}

// Each entry closes the earlier analysis windows, except the test window that belongs to that same
// entry.
TEST_F(FrameOpen, EachEntryClosesTheWindowsOfTheEarlierAnalysisButItsOwnTestWindow) {
    const std::string shp = writeStudyArea(scratchDir("open-close"), "close");
    // Retrospective: the test window of an earlier analysis stays open.
    openRetro(shp);
    // A cluster window and a chart window stand for the earlier retrospective analysis.
    ctx->show<frmClusterDetection>();
    ctx->show<frmSigmaChart>();
    frmPolygonSHP* oldMap = ctx->find<frmPolygonSHP>();
    ASSERT_NE(oldMap, nullptr);
    openRetro(shp);
    EXPECT_NE(ctx->find<frmClusterDetection>(), nullptr);
    EXPECT_EQ(ctx->find<frmSigmaChart>(), nullptr);
    ASSERT_NE(ctx->find<frmPolygonSHP>(), nullptr);
    // A second opening builds a fresh map window instead of reusing the old one.
    EXPECT_NE(ctx->find<frmPolygonSHP>(), oldMap);  // a new map window

    // Prospective: the retrospective test window closes too.
    ctx->show<frmSigmaChart>();
    // The prospective entry closes the retrospective cluster window too, because that window is
    // not its own.
    openPro(shp);
    EXPECT_EQ(ctx->find<frmClusterDetection>(), nullptr);
    EXPECT_EQ(ctx->find<frmSigmaChart>(), nullptr);
    EXPECT_NE(ctx->find<frmPolygonSHP>(), nullptr);
}

// Opening a second file replaces the study area and resets zoom and pan.
TEST_F(FrameOpen, OpeningASecondShapefileReplacesTheStudyAreaAndResetsTheView) {
    openFirst();
    // Zoom and pan are changed by hand so the reset can be seen.
    ctx->state.view.mapZoom = 2.6;
    ctx->state.view.panShiftX = 30;
    const std::string dir = scratchDir("open-second");
    const std::string second =
        writeStudyArea(dir, "second", {{rectCW(100, 100, 110, 120)}, {rectCW(110, 100, 130, 120)}});
    openRetro(second);
    EXPECT_TRUE(dlg->messages.empty());
    EXPECT_EQ(ctx->state.area.regionCount, 2);
    EXPECT_EQ(ctx->state.area.dbfRecordset->RecordCount(), 2);
    // The second area runs from 100 to 130 across, so its width is 30. Its areas are 10 by 20 and
    // 20 by 20, which sum to 600.
    EXPECT_DOUBLE_EQ(ctx->state.view.mapExtent.Left, 100.0);
    EXPECT_DOUBLE_EQ(ctx->state.view.mapExtent.Width, 30.0);
    EXPECT_DOUBLE_EQ(ctx->state.view.mapZoom, 1.0);
    EXPECT_DOUBLE_EQ(ctx->state.view.panShiftX, 0.0);
    EXPECT_DOUBLE_EQ(ctx->state.area.studyArea, 600.0);
}

// An open attribute table stays the same window and shows the new table, while the region info
// window is closed.
TEST_F(FrameOpen, TheAttributeTableFollowsANewStudyAreaAndTheRegionInfoCloses) {
    openFirst();
    frmAttTable* table = ctx->show<frmAttTable>();
    // One row more than the three records; the same rule gives 3 rows for the two records of the
    // second area.
    ASSERT_EQ(table->Rows(), 4);
    EXPECT_EQ(table->windowTitle().toStdString(), "first.dbf");
    // Selecting region 0 gives the info window a region to show.
    ctx->state.shared.selectedRegion = 0;
    ctx->show<frmInfo>();
    ASSERT_TRUE(ctx->isOpen<frmInfo>());

    const std::string dir = scratchDir("open-follow");
    openRetro(writeStudyArea(dir, "second", {{rectCW(100, 100, 110, 120)}, {rectCW(110, 100, 130, 120)}}));
    ASSERT_EQ(ctx->state.area.regionCount, 2);
    // The same window object, refilled and retitled, not a new one.
    ASSERT_EQ(ctx->find<frmAttTable>(), table);
    EXPECT_EQ(table->windowTitle().toStdString(), "second.dbf");
    EXPECT_EQ(table->Rows(), 3);
    EXPECT_EQ(table->TextMatrix(2, 2), "Region 2");
    EXPECT_FALSE(ctx->isOpen<frmInfo>());
}

// Checks the warnings when the header's box misses every region, and when the .shp later loses its
// records.
TEST_F(FrameOpen, AMapThatWouldShowNothingSaysWhy) {
    // A header box that holds none of the regions: the map is drawn at the
    // regions' own extent, and says so.
    folder = scratchDir("open-empty-map");
    const std::string shp = writeStudyArea(folder, "offbox");
    {
        // The box's four doubles are overwritten in place. The shapefile header keeps its bounding
        // box from byte 36 onward: Xmin, Ymin, Xmax, Ymax.
        std::fstream f(shp, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(36);
        const double box[4] = {500, 500, 501, 501};
        f.write(reinterpret_cast<const char*>(box), sizeof box);
    }
    openRetro(shp);
    // One warning, and the map is still drawn, at the regions' own 20 by 15 extent.
    ASSERT_EQ(dlg->messages.size(), 1u);
    EXPECT_EQ(dlg->messages[0].title, "Warning!");
    EXPECT_NE(dlg->messages[0].text.find("does not hold all of its regions"), std::string::npos);
    EXPECT_DOUBLE_EQ(ctx->state.view.mapExtent.Left, 0.0);
    EXPECT_DOUBLE_EQ(ctx->state.view.mapExtent.Width, 20.0);
    EXPECT_DOUBLE_EQ(ctx->state.view.mapExtent.Height, 15.0);
    auto* map = ctx->find<frmPolygonSHP>();
    ASSERT_NE(map, nullptr);
    const QImage& img = map->picSHP->surface().image();
    // Counts pure black pixels, ignoring alpha, to show that outlines were drawn.
    int black = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) black += (img.pixel(x, y) & 0xFFFFFF) == 0;
    EXPECT_GT(black, 100);  // the outlines are there
    takeMessages();

    // A .shp cut to its header after it was opened.
    fs::resize_file(shp, 100);
    // Redrawing reads the records again. It finds 0 against the 3 regions loaded and says so
    // instead of drawing stale shapes.
    modDrawPolygon::RedrawShapefile(*ctx);
    ASSERT_EQ(dlg->messages.size(), 1u);
    EXPECT_EQ(dlg->messages[0].title, "Warning!");
    EXPECT_NE(dlg->messages[0].text.find("holds 0 records now, but the study area has 3 regions"), std::string::npos);
}

// A header box that holds the regions is the map's extent, unless it is so
// much larger that the regions would be drawn as a dot: then the map is
// drawn at the regions' own extent, with the warning.
TEST_F(FrameOpen, AHeaderBoxFarLargerThanItsRegionsIsNotTheMapsExtent) {
    // Each case gives a box, whether the map falls back to the regions' extent with the warning,
    // and the extent's expected left edge and width.
    const struct {
        const char* name;
        double box[4];  // Xmin, Ymin, Xmax, Ymax
        bool fitted;
        double left, width;
    } cases[] = {
        {"the box of the regions", {0, 0, 20, 15}, false, 0.0, 20.0},
        {"a box written rounded outward", {-1, -1, 21, 16}, false, -1.0, 22.0},
        {"a box of 1e300 about the origin", {-1e300, -1e300, 1e300, 1e300}, true, 0.0, 20.0},
        {"a box far wider only", {-1e6, 0, 1e6, 15}, true, 0.0, 20.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder = scratchDir("open-large-box");
        const std::string shp = writeStudyArea(folder, "bigbox");
        {
            std::fstream f(shp, std::ios::binary | std::ios::in | std::ios::out);
            f.seekp(36);
            f.write(reinterpret_cast<const char*>(c.box), sizeof c.box);
        }
        // Clears earlier messages so only this opening's messages are checked.
        takeMessages();
        openRetro(shp);
        const std::vector<std::string> messages = takeMessages();
        // A box far wider than the regions, even in only one direction, is replaced by the
        // regions' 0 to 20 extent. A box close to the regions is kept as given, even when rounded
        // outward to -1 and 22 wide.
        if (c.fitted) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].find("gives an extent far larger than its regions"), std::string::npos)
                << messages[0];
            EXPECT_NE(messages[0].find("The map is drawn at the extent of the regions themselves."), std::string::npos);
        } else {
            EXPECT_TRUE(messages.empty());
        }
        EXPECT_DOUBLE_EQ(ctx->state.view.mapExtent.Left, c.left);
        EXPECT_DOUBLE_EQ(ctx->state.view.mapExtent.Width, c.width);
    }
}

// Thirty identical unit squares give the grid enough rows to test row height and column fit.
TEST_F(FrameOpen, TheAttributeGridShowsCompactRowsAndWholeValues) {
    folder = scratchDir("open-grid");
    const std::vector<Region> many(30, Region{rectCW(0, 0, 1, 1)});
    openRetro(writeStudyArea(folder, "many", many));
    frmAttTable* table = ctx->show<frmAttTable>();
    QTableWidget* grid = table->MSFlexGrid1;
    // A row is a line of text high, so the window's height shows at least 15 of them
    // (the default rows of the grid let it show 9).
    EXPECT_LE(grid->rowHeight(0), grid->fontMetrics().height() + 6);
    // The window's height divided by one row's height must fit at least 15 rows.
    EXPECT_GE(table->height() / grid->rowHeight(0), 15);
    // Every value fits its column.
    for (int c = 0; c < grid->columnCount(); ++c)
        for (int r = 0; r < grid->rowCount(); ++r)
            EXPECT_LE(grid->fontMetrics().horizontalAdvance(grid->item(r, c)->text()), grid->columnWidth(c))
                << r << ", " << c;
}

// Checks how the base name and table name come from the chosen file's title, and where the table
// is looked for.
TEST_F(FrameOpen, NamesAreDerivedFromTheFileTitleAndTheTableIsSoughtBesideTheShp) {
    struct Case {
        const char* name;
        std::string folderName, fileTitle;
        std::string baseName, tableFile;
    } cases[] = {
        {"eight characters open", "plain", "abcdefgh.shp", "abcdefgh", "abcdefgh.dbf"},
        {"two dots cut at the first", "dots", "abc.def.shp", "abc", "abc.dbf"},
        {"a dotted folder is no extension", "maps.old", "region.shp", "region", "region.dbf"},
        {"upper-case table found", "upper", "upper.shp", "upper", "UPPER.DBF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = scratchDir("names") + "/" + c.folderName;
        fs::create_directories(dir);
        const std::string shp = dir + "/" + c.fileTitle;
        // The shapes under the full title, the table under its base name.
        // (shapelib's writer cuts a name at its first dot, so the pair is
        // written under a plain name and renamed.)
        const std::string stem = shp.substr(0, shp.size() - 4);
        writeShapes(dir + "/plainname", threeRegions());
        fs::rename(dir + "/plainname.shp", stem + ".shp");
        fs::rename(dir + "/plainname.shx", stem + ".shx");
        writeTable(dir + "/" + c.baseName, 3);
        // Only the upper-case case renames the table, to "UPPER.DBF". The entry must still find it
        // while reporting the name "upper.dbf".
        if (c.tableFile != c.baseName + ".dbf") fs::rename(dir + "/" + c.baseName + ".dbf", dir + "/" + c.tableFile);
        openRetro(shp);
        EXPECT_TRUE(dlg->messages.empty()) << (dlg->messages.empty() ? "" : dlg->messages[0].text);
        EXPECT_EQ(ctx->state.area.shpBaseName, c.baseName);
        EXPECT_EQ(ctx->state.area.dbfFileName, c.baseName + ".dbf");
        EXPECT_EQ(ctx->state.area.dbfPath, dir + "/" + c.tableFile);
        EXPECT_EQ(ctx->state.area.regionCount, 3);
        takeMessages();
    }
}

// Every refusal shows exactly one message and leaves the first study area, zoom and windows as
// they were.
TEST_F(FrameOpen, EveryRefusalKeepsTheEarlierStudyArea) {
    openFirst();
    using Prepare = std::function<std::string(const std::string& dir)>;  // returns the path to choose
    // The three regions and their table, the shapes written as `type`.
    const auto writtenAs = [](std::string name, int type) -> Prepare {
        return [name, type](const std::string& d) {
            writeShapes(d + "/" + name, threeRegions(), type);
            writeTable(d + "/" + name, 3);
            return d + "/" + name + ".shp";
        };
    };
    struct Case {
        const char* name;
        Prepare prepare;
        std::string message;  // a part of the message shown
        // When false, the message is the table reader's own: a plain title and no icon.
        bool warningBox;      // "Warning!" with the critical icon; else the table's own message
    } cases[] = {
        {"no file chosen", [](const std::string&) { return std::string(); }, "You didn't specify shapefile.", true},
        {"nine-character base name",
         [](const std::string& d) { return writeStudyArea(d, "abcdefghi"); },
         "The length of filename should be less than 8.", true},
        {"missing table",
         [](const std::string& d) {
             const std::string shp = writeStudyArea(d, "notable");
             fs::remove(d + "/notable.dbf");
             return shp;
         },
         "does not exist", false},
        {"broken table header",
         [](const std::string& d) {
             const std::string shp = writeStudyArea(d, "badtable");
             std::ofstream(d + "/badtable.dbf", std::ios::binary | std::ios::trunc) << "not a table at all, really";
             return shp;
         },
         "badtable.dbf", false},
        {"table with fewer records",
         [](const std::string& d) {
             const std::string shp = writeStudyArea(d, "fewer");
             writeTable(d + "/fewer", 2);
             return shp;
         },
         "has 2 records, but the shapefile has 3 regions", true},
        {"table with more records",
         [](const std::string& d) {
             const std::string shp = writeStudyArea(d, "more");
             writeTable(d + "/more", 5);
             return shp;
         },
         "has 5 records, but the shapefile has 3 regions", true},
        {"missing index",
         [](const std::string& d) {
             const std::string shp = writeStudyArea(d, "noshx");
             fs::remove(d + "/noshx.shx");
             return shp;
         },
         "cannot be opened", true},
        {"truncated shp",
         [](const std::string& d) {
             const std::string shp = writeStudyArea(d, "cut");
             fs::resize_file(shp, fs::file_size(shp) - 60);
             return shp;
         },
         "cannot be opened", true},
        {"record lying about its size",
         [](const std::string& d) {
             const std::string shp = writeStudyArea(d, "liar");
             std::fstream f(shp, std::ios::binary | std::ios::in | std::ios::out);
             f.seekp(100 + 8 + 40);  // NumParts of the first record
             const char huge[4] = {'\x00', '\x00', '\x00', '\x7f'};
             f.write(huge, 4);
             return shp;
         },
         "cannot be opened", true},
        {"not a shapefile at all",
         [](const std::string& d) {
             const std::string shp = writeStudyArea(d, "junk");
             // Three hundred bytes is longer than a header, so this fails as "cannot be opened"
             // rather than as a short file.
             std::ofstream(shp, std::ios::binary | std::ios::trunc) << std::string(300, 'j');
             return shp;
         },
         "cannot be opened", true},
        {"shorter than a header",
         [](const std::string& d) {
             const std::string shp = writeStudyArea(d, "tiny");
             // Four bytes, less than the 100-byte header, gives its own message.
             std::ofstream(shp, std::ios::binary | std::ios::trunc) << "tiny";
             return shp;
         },
         "shorter than a shapefile header", true},
        {"polyline shapefile", writtenAs("lines", SHPT_ARC), "Unsupported shape type", true},
        {"point shapefile", writtenAs("pts", SHPT_POINT), "Unsupported shape type", true},
        {"multipoint shapefile", writtenAs("multi", SHPT_MULTIPOINT), "Unsupported shape type", true},
        {"no regions",
         [](const std::string& d) { return writeStudyArea(d, "empty", {}); },
         "holds no regions", true},
        {"a region without a shape",
         [](const std::string& d) {
             // The middle region has no rings, so the message names record 2.
             return writeStudyArea(d, "holey", {{rectCW(0, 0, 10, 10)}, {}, {rectCW(0, 10, 20, 15)}});
         },
         "Record 2 of holey.shp has no shape", true},
        {"only null shapes",
         [](const std::string& d) { return writeStudyArea(d, "nulls", {{}, {}}); },
         "Record 1 of nulls.shp has no shape", true},
        {"a name the file specification refuses",
         [](const std::string& d) { return d + "/../x/first.shp"; },
         "cannot be used", true},
        {"a chosen file that does not exist",
         [](const std::string& d) {
             // Only the table is written, so the chosen .shp does not exist even though its table
             // does.
             writeTable(d + "/ghost", 3);
             return d + "/ghost.shp";
         },
         "cannot be opened", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case prepares its files and returns the path the file dialog will give.
        const std::string path = c.prepare(scratchDir("refusal"));
        openRetro(path);
        ASSERT_EQ(dlg->messages.size(), 1u);
        const auto& m = dlg->messages[0];
        EXPECT_NE(m.text.find(c.message), std::string::npos) << m.text;
        if (c.warningBox) {
            EXPECT_EQ(m.title, "Warning!");
            EXPECT_EQ(m.icon, MsgIcon::Critical);
        } else {
            EXPECT_EQ(m.title, "Korvane");
            EXPECT_EQ(m.icon, MsgIcon::None);
        }
        // Checks the first area is still loaded, then that neither the data input nor a new map
        // was opened.
        expectFirstStillLoaded();
        // The entry stopped before its data input and its map.
        EXPECT_EQ(ctx->find<frmParameter>(), nullptr);
        EXPECT_EQ(ctx->find<frmPolygonSHP>(), nullptr);
        EXPECT_DOUBLE_EQ(ctx->state.view.mapZoom, 1.0);
        takeMessages();
    }
    // The program keeps working: the first study area opens again.
    openRetro(firstShp);
    EXPECT_TRUE(dlg->messages.empty());
    EXPECT_NE(ctx->find<frmPolygonSHP>(), nullptr);
}

// A named pipe or a folder in place of any file the open reads is reported at once, without
// blocking on a read.
TEST_F(FrameOpen, APipeOrAFolderUnderAnyNameTheOpenReadsIsRefusedWithoutWaiting) {
    openFirst();
    // Each case replaces one file of a written study area; the pipes are
    // held by the test, so nothing can wait on them.
    struct Case {
        const char* name;
        const char* replaced;  // the file, in the folder, that is not a regular file
        bool folder;           // a folder there; else a named pipe
        std::string problem;
    } cases[] = {
        {"the .shp is a pipe", "pipes.shp", false, "is not a regular file"},
        {"the .shx is a pipe", "pipes.shx", false, "is not a regular file"},
        {"the .shx in another case is a pipe", "PIPES.SHX", false, "is not a regular file"},
        {"the .dbf is a pipe", "pipes.dbf", false, "is not a regular file"},
        {"the .cpg is a pipe", "pipes.cpg", false, "is not a regular file"},
        {"the .shx is a folder", "pipes.shx", true, "is a folder, not a file"},
        {"the .cpg is a folder", "pipes.cpg", true, "is a folder, not a file"},
    };
    for (const bool retro : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (retro ? " (retrospective)" : " (prospective)"));
            const std::string dir = scratchDir("special");
            const std::string shp = writeStudyArea(dir, "pipes");
            // A .cpg is written so that it, too, can be replaced.
            std::ofstream(dir + "/pipes.cpg") << "UTF-8";
            // Removes the regular file whose lower-cased name matches the replaced one. The
            // special file is then the only one under that name in any case.
            for (const char* ext : {".shp", ".shx", ".dbf", ".cpg"})
                if (lowerCaseName(c.replaced) == std::string("pipes") + ext) fs::remove(dir + "/pipes" + ext);
            const std::string special = dir + "/" + c.replaced;
            // The pipe object lives until the end of the loop body, so the pipe exists for the
            // whole open.
            std::unique_ptr<HeldPipe> pipe;
            if (c.folder) fs::create_directory(special);
            else pipe = std::make_unique<HeldPipe>(special);

            if (retro) openRetro(shp);
            else openPro(shp);
            ASSERT_EQ(dlg->messages.size(), 1u);
            const auto& m = dlg->messages[0];
            // The message names the special file's full path followed by what it is.
            EXPECT_NE(m.text.find(special + " " + c.problem), std::string::npos) << m.text;
            EXPECT_NE(m.text.find("The study area open before stays loaded."), std::string::npos) << m.text;
            EXPECT_EQ(m.title, "Warning!");
            EXPECT_EQ(m.icon, MsgIcon::Critical);
            expectFirstStillLoaded();
            EXPECT_EQ(ctx->find<frmParameter>(), nullptr);
            EXPECT_EQ(ctx->find<frmPolygonSHP>(), nullptr);
            takeMessages();
        }
    }
}

// Each failing .shp raises an error from the extent reader that names the real cause, and the
// entry shows that cause.
TEST_F(FrameOpen, AShpThatCannotServeIsRefusedWithItsRealCause) {
    // Each reader of the .shp names what is wrong with it: the extent
    // reader, the shapefile reader and the open entry.
    const OpenScratchDir open("real-cause");
    const std::string dir = open.path();
    fs::create_directory(dir + "/folder.shp");
    HeldPipe pipe(dir + "/pipe.shp");
    const std::string unreadable = writeStudyArea(dir, "locked");
    // Mode 0600 grants no read right to other users. The case is marked to run as a user that mode
    // stops.
    ASSERT_EQ(::chmod(unreadable.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string shp;
        // The error number that each cause must raise.
        std::int32_t number;
        std::string cause;
        bool unprivileged;  // needs a user whom the mode stops
    } cases[] = {
        {"missing", dir + "/none.shp", 53, "File not found: " + dir + "/none.shp", false},
        {"folder", dir + "/folder.shp", 75, dir + "/folder.shp (is a folder, not a file)", false},
        {"pipe", dir + "/pipe.shp", 75, dir + "/pipe.shp (is not a regular file)", false},
        {"device", "/dev/null", 75, "/dev/null (is not a regular file)", false},
        {"no read permission", unreadable, 75, unreadable + " (cannot be read: permission denied)", true},
    };
    UnprivilegedCases asNeeded;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = [&] {
            // A fresh staged area that holds only the path, so the extent reader is the first to
            // touch the file.
            modLoad::StagedStudyArea staged;
            staged.shpPath = c.shp;
            try {
                modLoad::ReadShapefileExtent(staged);
                ADD_FAILURE() << "the extent was read";
            } catch (const AppError& e) {
                EXPECT_EQ(e.number(), c.number);
                EXPECT_NE(e.description().find(c.cause), std::string::npos) << e.description();
                EXPECT_EQ(e.source(), "ReadShapefileExtent");
            }
        };
        // Marked cases go through UnprivilegedCases; the others run as they are.
        asNeeded.run(c.unprivileged, run);
    }
    // The entry names the cause too, and keeps the earlier study area.
    openFirst();
    asNeeded.run(true, [&] { openRetro(unreadable); });
    // Skips when the unprivileged run could not be made. The checks below need the open to have
    // run as that user.
    if (asNeeded.skipped()) GTEST_SKIP() << asNeeded.why();
    ASSERT_EQ(dlg->messages.size(), 1u);
    EXPECT_NE(dlg->messages[0].text.find(unreadable + " cannot be read: permission denied"), std::string::npos)
        << dlg->messages[0].text;
    EXPECT_EQ(dlg->messages[0].title, "Warning!");
    expectFirstStillLoaded();
}

TEST_F(FrameOpen, TheAttributeTableEntryShowsTheTableUnderItsFileName) {
    openRetro(writeStudyArea(scratchDir("att"), "atts"));
    // The recordset is left at its end first, so the table window must show every record wherever
    // the cursor stands.
    ctx->state.area.dbfRecordset->MoveFirst();
    while (!ctx->state.area.dbfRecordset->IsEOF()) ctx->state.area.dbfRecordset->MoveNext();
    frame->mnuAttTable_Click();
    frmAttTable* w = ctx->find<frmAttTable>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle().toStdString(), "atts.dbf");
    // Four rows for the three records, with row 1 holding the first region's name in column 2.
    EXPECT_EQ(w->Rows(), 4);
    EXPECT_EQ(w->TextMatrix(1, 2), "Region 1");
}

TEST_F(FrameOpen, ClosingAndActivatingTheMapSwitchTheMapEntries) {
    openRetro(writeStudyArea(scratchDir("map-menus"), "menus"));
    frmPolygonSHP* map = ctx->find<frmPolygonSHP>();
    ASSERT_NE(map, nullptr);
    map->Form_Activate();
    EXPECT_TRUE(frame->isMenuEnabled("mnuAttTable"));
    // Unloading the map turns off the entries that need it, while export stays on.
    ctx->unload<frmPolygonSHP>();
    EXPECT_FALSE(frame->isMenuEnabled("mnuAttTable"));
    EXPECT_FALSE(frame->isMenuEnabled("mnuGetCentroid"));
    EXPECT_TRUE(frame->isMenuEnabled("mnuExport"));
    // The map comes back with the next drawing; activating it switches them on.
    modDrawPolygon::DrawShapefile(*ctx);
    map = ctx->find<frmPolygonSHP>();
    ASSERT_NE(map, nullptr);
    map->Form_Activate();
    EXPECT_TRUE(frame->isMenuEnabled("mnuAttTable"));
    EXPECT_TRUE(frame->isMenuEnabled("mnuGetCentroid"));
}

TEST_F(FrameOpen, TheMapWritesItsCoordinatesToTheStatusBar) {
    openRetro(writeStudyArea(scratchDir("status"), "status"));
    frmPolygonSHP* map = ctx->find<frmPolygonSHP>();
    ASSERT_NE(map, nullptr);
    // A move over the picture writes the pointer's map coordinates to the status bar.
    map->picSHP_MouseMove(0, 0, 50, 60);
    EXPECT_FALSE(frame->statusPanelText().empty());
    // The status panel and the map's own coordinate text agree.
    EXPECT_EQ(frame->statusPanelText(), map->coordinateText());
    EXPECT_EQ(frame->statusPanelText().rfind("(X: ", 0), 0u);
}

TEST_F(FrameOpen, AnotherStudyAreaClearsTheEarlierMapsCoordinates) {
    // From either entry, whichever entry opened the map before.
    const std::string dir = scratchDir("status-cleared");
    const std::string first = writeStudyArea(dir, "first");
    const std::string second = writeStudyArea(dir, "second", {{rectCW(100, 100, 110, 120)}});
    const struct {
        const char* name;
        bool retro;
    } entries[] = {{"retrospective", true}, {"prospective", false}};
    // Opens through either entry, chosen by the flag, so all four orders of entries run.
    const auto open = [this](bool retro, const std::string& shp) { retro ? openRetro(shp) : openPro(shp); };
    for (const auto& before : entries)
        for (const auto& after : entries) {
            SCOPED_TRACE(std::string(before.name) + " then " + after.name);
            open(before.retro, first);
            frmPolygonSHP* map = ctx->find<frmPolygonSHP>();
            ASSERT_NE(map, nullptr);
            map->picSHP_MouseMove(0, 0, 50, 60);
            ASSERT_EQ(frame->statusPanelText().rfind("(X: ", 0), 0u);

            open(after.retro, second);
            ASSERT_EQ(ctx->state.area.shpPath, second);
            // The new study area empties the status panel until the pointer moves over the new
            // map.
            EXPECT_EQ(frame->statusPanelText(), "");
            map = ctx->find<frmPolygonSHP>();
            ASSERT_NE(map, nullptr);
            map->picSHP_MouseMove(0, 0, 50, 60);
            EXPECT_EQ(frame->statusPanelText().rfind("(X: ", 0), 0u);
            takeMessages();
        }
}

// LoadShapes raises error 9999 for each shape type but polygons, and the entry shows the error
// with what the file holds.
TEST_F(FrameOpen, LoadShapesRaisesError9999ForEveryShapefileButPolygons) {
    const std::string dir = scratchDir("load-shapes-types");
    const struct {
        const char* name;
        int type;
        const char* says;  // what the message box adds under the error's own text
    } cases[] = {
        {"points", SHPT_POINT, "holds points (shape type 1)"},
        {"polylines", SHPT_ARC, "holds polylines (shape type 3)"},
        {"multipoints", SHPT_MULTIPOINT, "holds multipoints (shape type 8)"},
        {"polylines with z", SHPT_ARCZ, "(shape type 13)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first five letters of the case name plus the type number give names of at most 8
        // characters, such as "polyl13". The entry refuses longer base names, so the type is what
        // gets refused.
        const std::string base = dir + "/" + std::string(c.name).substr(0, 5) + std::to_string(c.type);
        writeShapes(base, threeRegions(), c.type);
        writeTable(base, 3);
        modLoad::StagedStudyArea staged;
        staged.shpPath = base + ".shp";
        staged.shpFileTitle = base.substr(base.rfind('/') + 1) + ".shp";
        try {
            modLoad::LoadShapes(staged);
            ADD_FAILURE() << "no error raised";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), 9999);
            EXPECT_EQ(e.description(), "Unsupported shape type");
            EXPECT_EQ(e.source(), "button click");
        }
        // The shape type is recorded before the refusal, while no region or polygon is kept.
        EXPECT_EQ(staged.shapeType, c.type);
        EXPECT_EQ(staged.regionCount, 0);
        EXPECT_EQ(staged.polygons.Count(), 0);

        // The entry shows the error's text first, then what the file holds.
        openRetro(base + ".shp");
        ASSERT_EQ(dlg->messages.size(), 1u);
        const std::string& text = dlg->messages[0].text;
        // The error's own text comes first, followed by a blank line, before the description of
        // the file.
        EXPECT_EQ(text.rfind("Unsupported shape type\n\n", 0), 0u) << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_EQ(dlg->messages[0].title, "Warning!");
        takeMessages();
    }
    // A polygon shapefile loads every record as a polygon, in record order.
    const std::string poly = writeStudyArea(dir, "polys");
    modLoad::StagedStudyArea staged;
    staged.shpPath = poly;
    modLoad::LoadShapes(staged);
    // 5 is shapelib's SHPT_POLYGON.
    EXPECT_EQ(staged.shapeType, 5);
    EXPECT_EQ(staged.regionCount, 3);
    ASSERT_EQ(staged.polygons.Count(), 3);
    // Items count from 1; the third region is the top one, reaching Y = 15.
    EXPECT_DOUBLE_EQ(staged.polygons.Item(3)->Top(), 15.0);
}

// Checks each sample region's area and centroid against a reference computed straight from the
// file, and that the plain map draws only outlines.
TEST_F(FrameOpen, TheSampleStudyAreaHasTheAreasCentroidsAndMapOfItsShapes) {
    const std::string sample = sourcePath("data/sample/sample.shp");
    if (!fs::exists(sample)) GTEST_SKIP() << "no sample study area";
    // Areas and centroids straight from the file through shapelib: each
    // region's signed shoelace sum over its rings as stored, the centroid
    // as the first moments over that signed sum.
    SHPHandle h = SHPOpen(sample.c_str(), "rb");
    ASSERT_NE(h, nullptr);
    int n = 0, type = 0;
    double mn[4], mx[4];
    SHPGetInfo(h, &n, &type, mn, mx);
    ASSERT_EQ(type, SHPT_POLYGON);
    // One slot per region plus an unused slot 0, so indices match the 1-based region numbers.
    std::vector<double> area(static_cast<std::size_t>(n) + 1), cx(area.size()), cy(area.size());
    std::vector<MapPoint> firstVertex(area.size());
    double total = 0.0;
    for (int i = 1; i <= n; ++i) {
        SHPObject* o = SHPReadObject(h, i - 1);
        ASSERT_NE(o, nullptr);
        double signedArea = 0.0, mx1 = 0.0, my1 = 0.0;
        for (int part = 0; part < o->nParts; ++part) {
            const int a = o->panPartStart[part];
            // A part ends where the next part starts, or at the end of the vertices for the last
            // part.
            const int b = part + 1 < o->nParts ? o->panPartStart[part + 1] : o->nVertices;
            // Rings are stored closed, their last vertex repeating the first. Pairing each vertex
            // with the next up to b - 1 therefore covers every edge.
            for (int k = a; k + 1 < b; ++k) {
                // The shoelace term of one edge. Its half adds to the signed area, and its product
                // with the summed end coordinates adds to the first moments.
                const double c = o->padfX[k] * o->padfY[k + 1] - o->padfX[k + 1] * o->padfY[k];
                signedArea += c / 2;
                mx1 += c * (o->padfX[k] + o->padfX[k + 1]);
                my1 += c * (o->padfY[k] + o->padfY[k + 1]);
            }
        }
        const auto at = static_cast<std::size_t>(i);
        area[at] = std::fabs(signedArea);
        // The centroid is the moment divided by six times the signed area. The sign cancels, so
        // clockwise and counter-clockwise rings give the same point.
        cx[at] = mx1 / (6 * signedArea);
        cy[at] = my1 / (6 * signedArea);
        // A ring's first vertex lies on the outline, so its pixel must be black.
        firstVertex[at] = {o->padfX[0], o->padfY[0]};
        total += area[at];
        SHPDestroyObject(o);
    }
    SHPClose(h);

    openRetro(sample);
    ASSERT_TRUE(dlg->messages.empty()) << dlg->messages[0].text;
    const AppState& s = ctx->state;
    ASSERT_EQ(s.area.regionCount, n);
    // A relative tolerance, so the check scales with the sample's large areas.
    EXPECT_NEAR(s.area.studyArea, total, 1e-9 * total);
    ASSERT_EQ(s.area.centroidTable.size(), static_cast<std::size_t>(n) + 1);
    ASSERT_EQ(s.area.partAreas.size(), static_cast<std::size_t>(n) + 1);
    for (int i = 1; i <= n; ++i) {
        SCOPED_TRACE(i);
        const auto at = static_cast<std::size_t>(i);
        EXPECT_NEAR(s.area.partAreas[at][1].PolygonArea, area[at], 1e-9 * area[at]);
        EXPECT_EQ(s.area.centroidTable[at].ID, std::to_string(i));
        // Within a ten-thousandth of a map unit (regions here are about
        // 1,000 units across): with coordinates near 4,000,000 the sums,
        // run in another order, cancel differently in the last digits.
        EXPECT_NEAR(s.area.centroidTable[at].X, cx[at], 1e-4);
        EXPECT_NEAR(s.area.centroidTable[at].Y, cy[at], 1e-4);
    }

    // The plain map: outlines on white, nothing filled, nothing drawn
    // outside the drawn rectangle of the map.
    frmPolygonSHP* map = ctx->find<frmPolygonSHP>();
    ASSERT_NE(map, nullptr);
    const PictureSurface& pic = map->picSHP->surface();
    for (int i : {1, n}) {
        SCOPED_TRACE(i);
        const auto at = static_cast<std::size_t>(i);
        const DevicePoint corner = pixelOf(s, firstVertex[at].X, firstVertex[at].Y);
        EXPECT_EQ(pic.Point(corner.X, corner.Y), 0x000000);
        const DevicePoint inside = pixelOf(s, cx[at], cy[at]);
        EXPECT_EQ(pic.Point(inside.X, inside.Y), 0xFFFFFF);
    }
    // The drawn rectangle is widened by one pixel on each side, so an outline drawn on its border
    // is not counted as stray.
    const int left = static_cast<int>(std::floor(s.view.transform.marginX)) - 1;
    const int top = static_cast<int>(std::floor(s.view.transform.marginY)) - 1;
    const int right = static_cast<int>(std::ceil(s.view.transform.marginX + s.view.transform.drawnWidth)) + 1;
    const int bottom = static_cast<int>(std::ceil(s.view.transform.marginY + s.view.transform.drawnHeight)) + 1;
    // Points five pixels left of and below the drawn rectangle must stay white.
    EXPECT_EQ(pic.Point(left - 5, (top + bottom) / 2), 0xFFFFFF);
    EXPECT_EQ(pic.Point((left + right) / 2, bottom + 5), 0xFFFFFF);
    int black = 0, stray = 0;
    for (int y = 0; y < pic.heightPx(); ++y)
        for (int x = 0; x < pic.widthPx(); ++x) {
            const BgrColor c = pic.Point(x, y);
            // Every pixel is pure black or pure white, so no fill and no blended colour is
            // allowed.
            EXPECT_TRUE(c == 0x000000 || c == 0xFFFFFF) << x << "," << y;
            if (c != 0x000000) continue;
            ++black;
            stray += x < left || x > right || y < top || y > bottom;
        }
    // At least ten black pixels per region on average, so every outline has something drawn.
    EXPECT_GT(black, 100 * n / 10);
    EXPECT_EQ(stray, 0);
}

// A class result left from the first area must not shade the new area's plain map or leave its
// legend behind.
TEST_F(FrameOpen, TheEarlierClassMapIsNotDrawnAroundTheNewRegions) {
    openFirst();
    AppState& s = ctx->state;
    // A cluster result of the first study area shades its map.
    s.shared.retroMapMode = true;
    s.retro.mapClassValues = {0.0, 5.0, -5.0, 0.5};

    const std::string dir = scratchDir("open-after-class-map");
    const std::string second =
        writeStudyArea(dir, "second", {{rectCW(100, 100, 110, 120)}, {rectCW(110, 100, 130, 120)}});
    openRetro(second);  // the data input is closed without OK

    // The new opening clears the retrospective map mode.
    EXPECT_FALSE(s.shared.retroMapMode);
    frmPolygonSHP* map = ctx->find<frmPolygonSHP>();
    ASSERT_NE(map, nullptr);
    const PictureSurface& pic = map->picSHP->surface();
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        const auto& c = s.area.centroidTable[static_cast<std::size_t>(i)];
        const DevicePoint p = pixelOf(s, c.X, c.Y);
        // Each new centroid pixel is white, so no class fill was drawn.
        EXPECT_EQ(pic.Point(p.X, p.Y), 0xFFFFFF);
    }
    // No class legend stands beside the plain map.
    const PictureSurface& surface = map->formSurface->surface();
    const QImage& legend = surface.image();
    // The class colours of the legend; no pixel of the legend surface may carry any of them.
    const std::vector<BgrColor> classColours = {0xFF0000, 0xFF8080, 0xFFC0C0, 0xC0C0FF, 0x8080FF, 0x0000FF};
    int shaded = 0;
    for (int y = 0; y < legend.height(); ++y)
        for (int x = 0; x < legend.width(); ++x)
            for (BgrColor c : classColours)
                if (surface.Point(x, y) == c) ++shaded;
    EXPECT_EQ(shaded, 0);
}
