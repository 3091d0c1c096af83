/*
 * Test fixture that drives the main frame through scripted dialogs and a counting event pump.
 * writeStudyArea builds a shapefile and a matching dBASE table under one base path. SetUp installs
 * the fakes, then the context, then the frame; modal forms go to the hook, which either hands them
 * to the test's dataInput or closes them. The open helpers queue a file name before clicking a
 * menu, and TearDown closes the forms before it drops the context.
 */
#include "tests/app/FrameFixture.h"

#include <QApplication>
#include <QWidget>

#include "map/frmInfo.h"
#include "platform/DbfTable.h"
#include "prospective/frmExportDataset.h"
#include "prospective/frmSelectName.h"
#include "prospective/frmUnivariate.h"
#include "retrospective/ClusterMapLink.h"
#include "retrospective/frmParameter.h"
#include "retrospective/frmSelectDataFormat.h"
#include "tests/support/TestPaths.h"
#include "ui/Pictures.h"

namespace frametest {

// Record i gets ID i+1, NAME "Region i+1", POP 1000*(i+1) and CASES 3*(i+1), so record 0 holds 1,
// "Region 1", 1000 and 3.
void writeTable(const std::string& base, int records) {
    DBFHandle h = DBFCreate((base + ".dbf").c_str());
    ASSERT_NE(h, nullptr);
    DBFAddField(h, "ID", FTInteger, 9, 0);
    DBFAddField(h, "NAME", FTString, 16, 0);
    DBFAddField(h, "POP", FTInteger, 9, 0);
    DBFAddField(h, "CASES", FTInteger, 9, 0);
    for (int i = 0; i < records; ++i) {
        DBFWriteIntegerAttribute(h, i, 0, i + 1);
        DBFWriteStringAttribute(h, i, 1, ("Region " + std::to_string(i + 1)).c_str());
        DBFWriteIntegerAttribute(h, i, 2, 1000 * (i + 1));
        DBFWriteIntegerAttribute(h, i, 3, 3 * (i + 1));
    }
    DBFClose(h);
}

// The shapes and the table share one base name, so the .dbf sits beside the .shp that is returned.
std::string writeStudyArea(const std::string& folder, const std::string& baseName,
                           const std::vector<Region>& regions) {
    const std::string base = folder + "/" + baseName;
    writeShapes(base, regions);
    writeTable(base, static_cast<int>(regions.size()));
    return base + ".shp";
}

void FrameTest::SetUp() {
    dlg = std::make_shared<ScriptedDialogs>();
    pump = std::make_shared<CountingEventPump>();
    installDialogs(dlg);
    installEventPump(pump);
    Pictures::setBitmapFolder(sourcePath("app/BitMaps"));
    ctx = std::make_unique<AppContext>();
    ctx->endProgram = [] { ADD_FAILURE() << "the program was ended"; };
    // Without a dataInput handler, the modal form's top window is closed, so no modal form waits
    // for input.
    ctx->modalHook = [this](QWidget* w) {
        if (dataInput) dataInput(w);
        else AppContext::topOf(w)->close();
    };
    frame = installMainFrame(*ctx);
    frame->resize(1280, 860);
}

void FrameTest::TearDown() {
    // The hook is cleared first, so forms closed during teardown never reach a test's handler.
    ctx->modalHook = nullptr;
    // Close everything while the context still lives, then let Qt delete it.
    QApplication::setQuitOnLastWindowClosed(false);
    if (MDIFrmMain* f = ctx->find<MDIFrmMain>()) f->close();
    ctx->unload<frmInfo>();
    ctx->unload<frmParameter>();
    ctx->unload<frmSelectDataFormat>();
    // Runs pending deferred deletions while the context still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ctx->mainFrameLoader = nullptr;
    ctx.reset();
    // Fresh fakes keep queued files and messages from carrying over into the next test.
    installDialogs(std::make_shared<ScriptedDialogs>());
    installEventPump(std::make_shared<CountingEventPump>());
}

void FrameTest::openRetro(const std::string& shpPath) {
    // The file is queued before the click because the menu's open dialog takes its answer from the
    // queue.
    dlg->queueFile(shpPath);
    frame->mnuOpenShapeRetro_Click();
}

void FrameTest::openRetroWithFields(const std::string& shpPath) {
    // Answers the parameter form that the open shows: POP as population, CASES as cases and NAME
    // as ID, then OK. It is cleared afterwards, so later modal forms are closed again.
    dataInput = [](QWidget* w) {
        auto* p = static_cast<frmParameter*>(w);
        p->pickField(p->cboBasePopulation, "POP");
        p->pickField(p->cboCase, "CASES");
        p->pickField(p->cboPrimaryID, "NAME");
        p->cmdOK_Click();
    };
    openRetro(shpPath);
    dataInput = nullptr;
}

void FrameTest::openPro(const std::string& shpPath) {
    dlg->queueFile(shpPath);
    frame->mnuOpenShapePro_Click();
}

frmUnivariate* FrameTest::openProWithNames(const std::string& shpPath) {
    openPro(shpPath);
    frmSelectName* d = ctx->find<frmSelectName>();
    EXPECT_NE(d, nullptr);
    // When the name form never appears, the EXPECT records the failure and the caller gets null.
    if (!d) return nullptr;
    d->pickField(d->cmbName1, "NAME");
    d->cmdOK_Click();
    frmUnivariate* u = ctx->find<frmUnivariate>();
    EXPECT_NE(u, nullptr);
    return u;
}

void FrameTest::chooseSampleRange(frmUnivariate* u) {
    const auto& t = *ctx->state.area.dbfRecordset;
    u->selectStartField(t.FieldIndex("Z01"));
    u->selectEndField(t.FieldIndex("Z12"));
}

void FrameTest::chooseSampleExportFields(frmExportDataset* x, const char* last) {
    const auto& t = *ctx->state.area.dbfRecordset;
    x->chooseField(x->cboObsFrom, t.FieldIndex("O01"));
    // `last` is a field suffix: "12" picks O12 and E12 as the ends of the ranges.
    x->chooseField(x->cboObsTo, t.FieldIndex(std::string("O") + last));
    x->chooseField(x->cboExpFrom, t.FieldIndex("E01"));
    x->chooseField(x->cboExpTo, t.FieldIndex(std::string("E") + last));
}

// Clears the messages it returns, so each call yields only those shown since the previous call.
std::vector<std::string> FrameTest::takeMessages() {
    std::vector<std::string> texts;
    for (const auto& m : dlg->messages) texts.push_back(m.text);
    dlg->messages.clear();
    return texts;
}

}  // namespace frametest
