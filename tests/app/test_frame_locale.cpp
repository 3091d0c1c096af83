// The program on a desktop whose locale writes numbers with a decimal comma
// (German) or folds the letter i in its own way (Turkish): the same walk
// through every window, under the "C" locale and under the other, must read,
// show and write exactly the same. The locale is set by the test itself
// once the frame stands, as a dialog or a library of the platform may set
// it at any time: typed numbers, a cluster Run in both cluster windows,
// every kind of file the program reads (the attribute table, the period
// matrix, cusum, point case, point coordinate and z-score files) and writes
// (the reports, the cusum files, the export, the centroids), and a study
// area whose files differ in letter case.
#include <QComboBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <filesystem>

#include "app/frmCalculatePValue.h"
#include "map/frmPolygonSHP.h"
#include "platform/DbfTable.h"
#include "platform/TextFile.h"
#include "prospective/frmCusumTools.h"
#include "prospective/frmExportDataset.h"
#include "prospective/frmTxtFileOpen.h"
#include "prospective/frmUnivariate.h"
#include "prospective/frmUnivariateCusumTextfile.h"
#include "retrospective/frmClusterDetection.h"
#include "retrospective/frmClusterDetectionTextfile.h"
#include "retrospective/frmSelectDataFormat.h"
#include "tests/app/FrameFixture.h"
#include "tests/support/CaseNames.h"
#include "tests/support/GlobalLocale.h"
#include "tests/support/TestPaths.h"
#include "ui/PictureSurface.h"

namespace frametest {
namespace {

namespace fs = std::filesystem;

// What the walk saw, one entry a line: the texts of a window's lists,
// labels and boxes, the bytes of the files written, the messages shown.
using Transcript = std::vector<std::string>;

template <typename T>
std::vector<T*> byName(QWidget* w) {
    std::vector<T*> found;
    for (T* child : w->findChildren<T*>()) found.push_back(child);
    std::sort(found.begin(), found.end(), [](T* a, T* b) { return a->objectName() < b->objectName(); });
    return found;
}

// The scratch folder of a walk, which differs from walk to walk, is
// written as "<dir>" in the transcript.
std::string g_dir;

std::string withoutDir(std::string text) {
    for (std::size_t at; !g_dir.empty() && (at = text.find(g_dir)) != std::string::npos;)
        text.replace(at, g_dir.size(), "<dir>");
    return text;
}

// Every list, label, box, list box and picture of `w`, by object name: a
// picture as a digest of its pixels, which hold the printed labels of the
// map legends.
void addShown(Transcript& t, const std::string& step, QWidget* w) {
    const std::size_t first = t.size();
    for (QListWidget* l : byName<QListWidget>(w))
        for (int i = 0; i < l->count(); ++i)
            t.push_back(step + " " + l->objectName().toStdString() + ": " + l->item(i)->text().toStdString());
    for (QLabel* l : byName<QLabel>(w))
        t.push_back(step + " " + l->objectName().toStdString() + ": " + l->text().toStdString());
    for (QLineEdit* e : byName<QLineEdit>(w))
        t.push_back(step + " " + e->objectName().toStdString() + ": " + e->text().toStdString());
    for (QComboBox* c : byName<QComboBox>(w)) {
        t.push_back(step + " " + c->objectName().toStdString() + " shows: " + c->currentText().toStdString());
        for (int i = 0; i < c->count(); ++i)
            t.push_back(step + " " + c->objectName().toStdString() + " offers: " + c->itemText(i).toStdString());
    }
    for (PictureBox* p : byName<PictureBox>(w)) {
        const QImage& image = p->surface().image();
        const QByteArray pixels(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
        t.push_back(step + " " + p->objectName().toStdString() + " pixels: " +
                    QCryptographicHash::hash(pixels, QCryptographicHash::Sha256).toHex().toStdString());
    }
    for (std::size_t i = first; i < t.size(); ++i) t[i] = withoutDir(t[i]);
}

void addFile(Transcript& t, const std::string& step, const std::string& path) {
    t.push_back(step + " wrote " + fs::path(path).filename().string() + ":\n" + withoutDir(fileContents(path)));
}

class FrameLocale : public FrameTest, public ::testing::WithParamInterface<const char*> {
protected:
    void addMessages(Transcript& t, const std::string& step) {
        for (const std::string& m : takeMessages()) t.push_back(step + " said: " + withoutDir(m));
    }

    // The sample study area under names that differ in letter case, with
    // an i among their letters: REGIONS.SHP beside regions.shx and
    // Regions.dbf.
    std::string caseMixedStudyArea(const std::string& dir) {
        fs::copy_file(sourcePath("data/sample/sample.shp"), dir + "/REGIONS.SHP");
        fs::copy_file(sourcePath("data/sample/sample.shx"), dir + "/regions.shx");
        fs::copy_file(sourcePath("data/sample/sample.dbf"), dir + "/Regions.dbf");
        return dir + "/REGIONS.SHP";
    }

    // The whole walk, under `locale`, which is set after the frame stands.
    Transcript walk(const char* locale) {
        const GlobalLocale global(locale);
        Transcript t;
        const std::string dir = scratchDir(std::string("locale-") + sanitisedCaseName(locale));
        g_dir = dir;
        const std::string shp = caseMixedStudyArea(dir);

        // The cluster test on polygons: typed bandwidths, one and a range,
        // the level the box offers, the report.
        openRetroWithFields(shp);
        addMessages(t, "open");
        auto* retro = ctx->find<frmClusterDetection>();
        EXPECT_NE(retro, nullptr);
        if (retro == nullptr) return t;
        retro->selectTest(ClusterTest::FreemanTukey);
        retro->selectSingleSigma();
        retro->txtSingleSigma->setText("1.5");
        retro->cmdRun_Click();
        addMessages(t, "retro run");
        addShown(t, "retro run", retro);
        if (auto* map = ctx->find<frmPolygonSHP>()) {
            addShown(t, "retro map", map);
            // The map coordinates under the mouse, in the status bar.
            map->picSHP_MouseMove(0, 0, 201.5F, 117.25F);
            t.push_back("retro map shows " + map->coordinateText());
        }
        dlg->queueFile(dir + "/retro.txt");
        retro->cmdSave_Click();
        addFile(t, "retro save", dir + "/retro.txt");
        retro->selectSigmaRange();
        retro->txtFromSigma->setText("0.5");
        retro->txtToSigma->setText("2.25");
        retro->txtStep->setText("0.25");
        retro->cmdRun_Click();
        addMessages(t, "retro range");
        addShown(t, "retro range", retro);
        dlg->queueFile(dir + "/centroids.txt");
        frame->mnuGetCentroid_Click();
        addMessages(t, "centroids");
        addFile(t, "centroids", dir + "/centroids.txt");

        // The cusum on polygons: the table's fields, typed k, h and sigma,
        // the cusum file and the report written, the export, the period
        // matrix file and the continuation from the cusum file read.
        frmUnivariate* u = openProWithNames(shp);
        if (u == nullptr) return t;
        chooseSampleRange(u);
        u->txtKvalue->setText("0.5");
        u->txtHvalue->setText("2.5");
        u->txtSigma->setText("0.75");
        u->cmdCalc_Click();
        addMessages(t, "cusum run");
        addShown(t, "cusum run", u);
        if (auto* map = ctx->find<frmPolygonSHP>()) addShown(t, "cusum map", map);
        dlg->queueFile(dir + "/run.csm");
        u->cmdSaveCusum_Click();
        addFile(t, "cusum save", dir + "/run.csm");
        dlg->queueFile(dir + "/cusum.txt");
        u->cmdSaveResult_Click();
        addFile(t, "cusum report", dir + "/cusum.txt");

        frame->mnuExport_Click();
        auto* x = ctx->find<frmExportDataset>();
        EXPECT_NE(x, nullptr);
        if (x == nullptr) return t;
        chooseSampleExportFields(x);
        x->selectOption(x->optGeneric);
        x->txtSigma->setText("0.5");
        dlg->queueFile(dir + "/z.txt");
        x->cmdExport_Click();
        addMessages(t, "export");
        addFile(t, "export", dir + "/z.txt");

        u->selectExistingTextfile();
        dlg->queueFile(dir + "/z.txt");
        u->cmdCalc_Click();
        addMessages(t, "cusum of the export");
        addShown(t, "cusum of the export", u);
        u->selectPrevious();
        u->cmdCalc_Click();
        auto* open = ctx->find<frmTxtFileOpen>();
        EXPECT_NE(open, nullptr);
        if (open == nullptr) return t;
        dlg->queueFile(dir + "/run.csm");
        open->cmdOpen_Click();
        open->cmdOK_Click();
        addMessages(t, "continuation");
        addShown(t, "continuation", u);

        // The tools: typed numbers in, numbers out.
        frame->mnuGetPValue_Click();
        if (auto* p = ctx->find<frmCalculatePValue>()) {
            p->txtInputNormalZScore->setText("1.96");
            p->cmdCalculate_Click();
            addMessages(t, "p-value");
            addShown(t, "p-value", p);
        }
        frame->mnuCusumTool_Click();
        if (auto* tool = ctx->find<frmCusumTools>()) {
            tool->txtKvalue->setText("0.5");
            tool->txtNumRegion->setText("100");
            tool->txtSigma->setText("1.5");
            tool->txtARL0->setText("520");
            tool->cmdGetResult_Click();
            addMessages(t, "cusum tool");
            addShown(t, "cusum tool", tool);
        }

        // The cluster test on points: the point case file, a Run, the report.
        frame->mnuOpenTextRetro_Click();
        frame = ctx->find<MDIFrmMain>();
        auto* points = ctx->find<frmClusterDetectionTextfile>();
        EXPECT_NE(points, nullptr);
        if (points == nullptr) return t;
        points->cmdLoadData_Click();
        dlg->queueFile(sourcePath("data/sample/points.txt"));
        ctx->find<frmSelectDataFormat>()->cmdContinue_Click();
        // A score test: its legend prints the classes' bounds.
        points->selectTest(ClusterTest::AdjustedPoisson);
        points->selectSingleSigma();
        points->txtSingleSigma->setText("0.75");
        points->cmdRun_Click();
        addMessages(t, "point run");
        addShown(t, "point run", points);
        dlg->queueFile(dir + "/points-report.txt");
        points->cmdSave_Click();
        addFile(t, "point save", dir + "/points-report.txt");

        // The cusum on points: the coordinate and z-score files, a Run,
        // the cusum file and the report.
        frame->mnuOpenTextPro_Click();
        frame = ctx->find<MDIFrmMain>();
        auto* pc = ctx->find<frmUnivariateCusumTextfile>();
        EXPECT_NE(pc, nullptr);
        if (pc == nullptr) return t;
        dlg->queueFile(sourcePath("data/sample/cusum_points.txt"));
        pc->cmdFileOpenIDXY->click();
        dlg->queueFile(sourcePath("data/sample/cusum_points_z.txt"));
        pc->cmdNewZScore->click();
        pc->txtKvalue->setText("0.5");
        pc->txtHvalue->setText("3.5");
        pc->txtSigma->setText("12.5");
        pc->cmdRun->click();
        addMessages(t, "point cusum");
        addShown(t, "point cusum", pc);
        dlg->queueFile(dir + "/points.csm");
        pc->cmdSaveCusum_Click();
        addFile(t, "point cusum save", dir + "/points.csm");
        dlg->queueFile(dir + "/points-cusum.txt");
        pc->cmdSaveResult_Click();
        addFile(t, "point cusum report", dir + "/points-cusum.txt");
        addMessages(t, "end");
        return t;
    }
};

TEST_P(FrameLocale, EveryWindowReadsShowsAndWritesAsUnderTheCLocale) {
    const Transcript reference = walk("C");
    // The walk reached every step and was refused nowhere.
    for (const std::string& line : reference) EXPECT_EQ(line.find(" said: "), std::string::npos) << line;
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(reference.back().rfind("point cusum report wrote", 0), 0u) << reference.back();
    const auto saw = [&](const std::string& text) {
        return std::any_of(reference.begin(), reference.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(saw("cboAlpha shows: 0.05"));
    EXPECT_TRUE(saw("txtSingleSigma: 1.5"));

    TearDown();
    SetUp();
    const Transcript other = walk(GetParam());
    ASSERT_EQ(other.size(), reference.size());
    for (std::size_t i = 0; i < reference.size(); ++i) EXPECT_EQ(other[i], reference[i]) << "line " << i;
}

INSTANTIATE_TEST_SUITE_P(Locales, FrameLocale, ::testing::Values(kCommaLocale, kTurkishLocale),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return sanitisedCaseName(info.param);
                         });

// A number typed with a comma on such a desktop is refused as any text
// that is no number, and the refusal says the decimal sign is a point;
// nothing shown changes.
class FrameDecimalComma : public FrameTest {};

TEST_F(FrameDecimalComma, ATypedNumberWithACommaIsRefusedNamingThePoint) {
    const GlobalLocale comma(kCommaLocale);
    openRetroWithFields(sourcePath("data/sample/sample.shp"));
    auto* retro = ctx->find<frmClusterDetection>();
    ASSERT_NE(retro, nullptr);
    retro->selectSingleSigma();
    retro->cmdRun_Click();
    ASSERT_TRUE(takeMessages().empty());
    const std::vector<std::string> global = retro->globalLines(), local = retro->localLines();

    retro->txtSingleSigma->setText("1,5");
    retro->cmdRun_Click();
    EXPECT_EQ(takeMessages(), std::vector<std::string>{"Bandwidth should be numerical. The decimal sign is a point: 1.5."});
    retro->selectSigmaRange();
    retro->txtToSigma->setText(" 2,5 ");
    retro->cmdRun_Click();
    EXPECT_EQ(takeMessages(), std::vector<std::string>{"A range of bandwidth parameters should be numeric. The decimal "
                                                       "sign is a point: 2.5."});
    EXPECT_EQ(retro->globalLines(), global);
    EXPECT_EQ(retro->localLines(), local);

    frame->mnuGetPValue_Click();
    auto* p = ctx->find<frmCalculatePValue>();
    ASSERT_NE(p, nullptr);
    p->txtInputNormalZScore->setText("1,96");
    p->cmdCalculate_Click();
    EXPECT_EQ(takeMessages(), std::vector<std::string>{"Z-score should be numeric. The decimal sign is a point: 1.96."});
    p->optChiSquare->click();
    takeMessages();  // the calculator's notice on degrees of freedom
    p->txtInputChiSquare->setText("3,84");
    p->txtInputDF->setText("1");
    p->cmdCalculate_Click();
    EXPECT_EQ(takeMessages(), std::vector<std::string>{"Both chi-square statistic and D.F. should be numeric. The "
                                                       "decimal sign is a point: 3.84."});

    frmUnivariate* u = openProWithNames(sourcePath("data/sample/sample.shp"));
    ASSERT_NE(u, nullptr);
    chooseSampleRange(u);
    u->txtKvalue->setText("0,5");
    u->cmdCalc_Click();
    EXPECT_EQ(takeMessages(), std::vector<std::string>{"Parameters are not properly input. The decimal sign is a point: "
                                                       "0.5."});
    EXPECT_TRUE(u->periodLines().empty());
    // The continuation reads the bandwidth again at its OK.
    u->txtKvalue->setText("0.5");
    u->cmdCalc_Click();
    ASSERT_TRUE(takeMessages().empty());
    const std::vector<std::string> periods = u->periodLines();
    const std::string csm = scratchDir("decimal-comma") + "/run.csm";
    dlg->queueFile(csm);
    u->cmdSaveCusum_Click();
    u->selectPrevious();
    u->cmdCalc_Click();
    auto* open = ctx->find<frmTxtFileOpen>();
    ASSERT_NE(open, nullptr);
    dlg->queueFile(csm);
    open->cmdOpen_Click();
    ASSERT_TRUE(takeMessages().empty());
    u->txtSigma->setText("0,5");
    open->cmdOK_Click();
    EXPECT_EQ(takeMessages(), std::vector<std::string>{"The bandwidht should be properly input. The decimal sign is a "
                                                       "point: 0.5."});
    EXPECT_EQ(u->periodLines(), periods);
    frame->mnuExport_Click();
    auto* x = ctx->find<frmExportDataset>();
    ASSERT_NE(x, nullptr);
    chooseSampleExportFields(x);
    x->txtSigma->setText("0,75");
    x->cmdExport_Click();
    EXPECT_EQ(takeMessages(), std::vector<std::string>{"Bandwidth should be numeric. The decimal sign is a point: 0.75."});
    EXPECT_TRUE(dlg->fileCalls.empty() || !dlg->fileCalls.back().save);
}

}  // namespace
}  // namespace frametest
