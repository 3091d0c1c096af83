/*
 * Writes small study areas to disk with shapelib and drives the cluster windows the way a user
 * would, for the retrospective tests. writeStudyArea turns squares and attribute columns into a
 * .shp/.shx/.dbf set, and writeGrid, clusteredCounts and writeClusteredPoints feed it or write
 * point files with fixed data. Harness owns a shown main frame with an MDI area, loads a written
 * shapefile into ctx.state and answers the modal parameter dialog through ctx.modalHook.
 * expectedScoreGlobalLines rebuilds a score run's report lines from state values, and
 * expectOptionsActAsClicks checks each cluster option chosen both by click and from code.
 */
#include "tests/retrospective/RetroFixture.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <shapefil.h>
#include <stdexcept>

#include "geometry/CFileName.h"
#include "geometry/CPolygon.h"
#include "geometry/CShapeFile.h"
#include "map/modArea.h"
#include "map/modDrawPolygon.h"
#include "platform/DbfTable.h"
#include "platform/Format.h"
#include "retrospective/ClusterMapLink.h"
#include "retrospective/frmParameter.h"
#include "retrospective/frmSelectDataFormat.h"
#include "stats/modClusterDetection.h"
#include "stats/modPValue.h"
#include "tests/support/TestPaths.h"
#include "ui/Pictures.h"
#include "tests/support/DbfNumber.h"

namespace retro_test {

std::vector<std::string> expectedScoreGlobalLines(AppState& e, bool unadjusted) {
    namespace cd = modClusterDetection;
    const auto F = [](double v, const char* mask) { return formatMask(v, mask); };
    const auto pLine = [&](double p) {
        // Below 0.001 the value is not printed: 0.0004 gives "p-value < 0.001", while 0.0123 gives
        // "p-value = 0.0123".
        return p < 0.001 ? std::string("   ---> p-value < 0.001") : "   ---> p-value = " + F(p, "0.0000");
    };
    std::vector<std::string> global = {
        "",
        unadjusted ? "U-statistic (unadjusted) = " + F(e.retro.globalScoreUnadjusted, "0.000")
                   : "U statistic (adjusted) = " + F(e.retro.globalScoreAdjusted, "0.000"),
        "",
        "A chi-squared approximation = " + F(e.retro.scoreChiSquare, "0.000"),
        "Degree of Freedom = " + F(e.retro.scoreDf, "0.000"),
        "Critical Value = " + F(cd::GetChiSquareCritical(e.retro.alpha, e.retro.scoreDf), "0.000"),
        pLine(modPValue::GetChiSquarePValue(e.retro.scoreChiSquare, e.retro.scoreDf)),
        "",
        "A normal approximation = " + F(e.retro.scoreZ, "0.000"),
        pLine(modPValue::GetNormalPValue(e.retro.scoreZ))};
    // Ten lines for the unadjusted test; the adjusted one gets five more, the largest local M and
    // M* each followed by a blank.
    if (!unadjusted)
        global.insert(global.end(), {"", "Maximum M statistic = " + F(cd::GetMaxLocalM(e.area, e.retro), "0.000"), "",
                                     "M Critical (M*) = " + F(cd::GetMCritical(e.area, e.shared, e.retro).value, "0.000"),
                                     ""});
    return global;
}

std::string writeStudyArea(const std::string& dir, const std::string& base, const std::vector<Square>& squares,
                           const std::vector<Field>& fields) {
    const std::string stem = dir + "/" + base;
    // SHPCreate writes both the .shp and the .shx from the stem, so the stem carries no extension.
    SHPHandle shp = SHPCreate(stem.c_str(), SHPT_POLYGON);
    if (!shp) throw std::runtime_error("cannot create " + stem + ".shp");
    for (const Square& s : squares) {
        // Clockwise outer ring, closed.
        double xs[5] = {s.x, s.x, s.x + s.size, s.x + s.size, s.x};
        // Corners run (x,y), (x,y+s), (x+s,y+s), (x+s,y), and back to (x,y); the repeated first
        // vertex closes the ring.
        double ys[5] = {s.y, s.y + s.size, s.y + s.size, s.y, s.y};
        SHPObject* o = SHPCreateSimpleObject(SHPT_POLYGON, 5, xs, ys, nullptr);
        // Shape id -1 appends a new shape, so squares keep their vector order as records.
        SHPWriteObject(shp, -1, o);
        SHPDestroyObject(o);
    }
    SHPClose(shp);

    DBFHandle dbf = DBFCreate((stem + ".dbf").c_str());
    if (!dbf) throw std::runtime_error("cannot create " + stem + ".dbf");
    for (const Field& f : fields) {
        // A 'C' field becomes a string column; a number field with decimals becomes a double
        // column, and one without becomes an integer column.
        const DBFFieldType t = f.type == 'C' ? FTString : (f.decimals > 0 ? FTDouble : FTInteger);
        DBFAddField(dbf, f.name.c_str(), t, f.width, f.decimals);
    }
    // The first field sets the record count, the longer of its numbers and texts; later fields
    // shorter than that get nulls past their end.
    const std::size_t records = fields.empty() ? squares.size()
                                               : std::max(fields[0].numbers.size(), fields[0].texts.size());
    for (std::size_t r = 0; r < records; ++r) {
        for (std::size_t c = 0; c < fields.size(); ++c) {
            const Field& f = fields[c];
            const int ri = static_cast<int>(r), ci = static_cast<int>(c);
            if (f.type == 'C') {
                if (r < f.texts.size() && f.texts[r]) DBFWriteStringAttribute(dbf, ri, ci, f.texts[r]->c_str());
                else DBFWriteNULLAttribute(dbf, ri, ci);
            } else {
                // For a number field a text wins over a number at the same record, which lets a
                // test put strings such as "****" in a numeric column.
                if (r < f.texts.size() && f.texts[r]) {
                    // The text as it stands in the file ("****", "1e400"), right-aligned.
                    std::string raw = *f.texts[r];
                    // Padded on the left to the field width: "****" in width 12 gets 8 spaces.
                    // Longer text is left as it is.
                    if (raw.size() < static_cast<std::size_t>(f.width)) raw.insert(0, f.width - raw.size(), ' ');
                    // Written directly, so the bytes go into the file without the library
                    // formatting a number.
                    DBFWriteAttributeDirectly(dbf, ri, ci, raw.data());
                } else if (r < f.numbers.size() && f.numbers[r]) {
                    writeDbfNumber(dbf, ri, ci, *f.numbers[r]);
                } else {
                    char blank[] = "";
                    DBFWriteAttributeDirectly(dbf, ri, ci, blank);  // a blank number, dBASE's null
                }
            }
        }
    }
    DBFClose(dbf);
    return stem + ".shp";
}

namespace {

Field numberField(const std::string& name, const std::vector<double>& values, int decimals) {
    Field f;
    f.name = name;
    f.type = 'N';
    // Width 14 with decimals, otherwise 9.
    f.width = decimals > 0 ? 14 : 9;
    f.decimals = decimals;
    for (double v : values) f.numbers.emplace_back(v);
    return f;
}

}  // namespace

std::string writeGrid(const std::string& dir, const std::string& base, int cols, int rows, const GridData& d) {
    std::vector<Square> squares;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) squares.push_back({static_cast<double>(c), static_cast<double>(r), 1.0});
    // NAME and CODE always get n records, while POP, CASES, OBS and EXP hold as many values as the
    // data gives; POP comes first, so its length sets the record count.
    const int n = cols * rows;
    std::vector<Field> fields = {numberField("POP", d.pop, 3), numberField("CASES", d.cases, 0),
                                 numberField("OBS", d.obs, 0), numberField("EXP", d.exp, 4)};
    Field name;
    name.name = "NAME";
    name.type = 'C';
    name.width = 12;
    Field code = numberField("CODE", {}, 0);
    for (int k = 1; k <= n; ++k) {
        name.texts.emplace_back("R" + std::to_string(k));
        // CODE runs 101, 102, ... to 100 + n, next to NAME "R1", "R2", ....
        code.numbers.emplace_back(100.0 + k);
    }
    fields.push_back(name);
    fields.push_back(code);
    return writeStudyArea(dir, base, squares, fields);
}

std::string writeClusteredPoints(const std::string& path, int n) {
    std::ofstream out(path, std::ios::binary);
    for (int k = 1; k <= n; ++k) {
        // For k = 1: x = 37.001, y = 59, pop = 540, cases = 5 + 0 + 1 = 6. The 0.001 * k term
        // keeps the x values apart.
        const double x = (k * 37) % 101 + 0.001 * k, y = (k * 59) % 89;
        const double pop = 500 + 40 * (k % 7);
        const int cases = static_cast<int>(pop / 100) + ((x < 30 && y < 30) ? 6 : 0) + (k % 2);
        // Each row is id, x, y, population, cases, with CRLF endings.
        out << "P" << k << "," << formatGeneral(x) << "," << formatGeneral(y) << "," << formatGeneral(pop) << ","
            << cases << "\r\n";
    }
    return path;
}

std::vector<std::string> wordsOf(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    // Splits on whitespace, so runs of blanks give no empty words.
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

GridData clusteredCounts(int n) {
    GridData d;
    for (int k = 1; k <= n; ++k) {
        // For k = 1: pop = 1000 + 137 * 7 = 1959, cases = floor(9.795) + 1 + 9 = 19, exp = 1959 /
        // 190 ≈ 10.31.
        const double pop = 1000.0 + 137.0 * ((k * 7) % 11);
        d.pop.push_back(pop);
        double cases = std::floor(pop / 200.0) + (k % 3);
        // Regions 1, 2 and 3 get 9, 6 and 3 extra cases.
        if (k <= 3) cases += 12.0 - 3.0 * k;  // more cases in the first corner
        d.cases.push_back(cases);
        d.obs.push_back(cases);
        d.exp.push_back(pop / 190.0);
    }
    return d;
}

Harness::Harness() {
    dlg = std::make_shared<ScriptedDialogs>();
    // Scripted dialogs and the counting pump are installed before any window exists, so every
    // message and event pass from the start goes through them.
    installDialogs(dlg);
    pump = std::make_shared<CountingEventPump>();
    installEventPump(pump);
    frame = std::make_unique<QMainWindow>();
    frame->resize(1500, 1000);
    area = new QMdiArea(frame.get());
    frame->setCentralWidget(area);
    frame->show();
    QMdiArea* a = area;
    // The loader holds the raw area pointer; the destructor clears it before the frame and its
    // area are deleted.
    ctx.mainFrameLoader = [a] { return a; };
    Pictures::setBitmapFolder(sourcePath("app/BitMaps"));
}

Harness::~Harness() {
    // Close the windows while the frame still exists.
    for (QMdiSubWindow* w : area->subWindowList()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The parameter and data format forms that ctx can still find are closed as well, then their
    // deferred deletions are flushed too.
    if (auto* p = ctx.find<frmParameter>()) p->close();
    if (auto* d = ctx.find<frmSelectDataFormat>()) d->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ctx.mainFrameLoader = nullptr;
    frame.reset();
    Pictures::setBitmapFolder({});
}

void Harness::openStudyArea(const std::string& shpPath) {
    AppState& s = ctx.state;
    CFileName name;
    name.SetFileSpec(shpPath);
    CShapeFile file;
    file.SetFileSpec(name, 0);
    // As the open road does: what was read for the area before belongs to it.
    ++s.area.generation;
    s.area.regionCount = file.Count();
    s.area.polygons = Collection<CPolygon>();
    // Shapefile items count from 1; dynamic_pointer_cast gives a null entry for any item that is
    // not a CPolygon.
    for (std::int32_t i = 1; i <= s.area.regionCount; ++i) s.area.polygons.Add(std::dynamic_pointer_cast<CPolygon>(file.Item(i)));
    // The extent is left, top, width, height, with height = top - bottom.
    s.view.mapExtent = MapRect{file.Left(), file.Top(), file.Right() - file.Left(), file.Top() - file.Bottom()};
    s.area.shpPath = shpPath;
    // Drops the last four characters, assuming a ".shp" ending: "d/grid.shp" gives "d/grid".
    const std::string stem = shpPath.substr(0, shpPath.size() - 4);
    s.area.dbfPath = stem + ".dbf";
    s.area.dbfFileName = std::filesystem::path(s.area.dbfPath).filename().string();
    s.area.dbfRecordset = DbfTable::Open(s.area.dbfPath);
    s.area.mapWindowTitle = std::filesystem::path(shpPath).filename().string();
    s.view.mapZoom = 1.0;
    // Puts the state in polygon mode with the point, retrospective and CUSUM map modes off.
    s.shared.polygonDataMode = true;
    s.shared.pointDataMode = false;
    s.shared.retroMapMode = false;
    s.shared.cusumMapMode = false;
}

namespace {

void pick(frmParameter* p, QComboBox* combo, const std::string& field) {
    // Throws, naming the field, when the combo does not offer it.
    if (!p->pickField(combo, field)) throw std::runtime_error("no field " + field + " in the data input");
}

void afterInput(AppContext& ctx) {
    // Runs after the dialog: areas and centroids first, then the plain map is drawn and both map
    // modes are cleared.
    modFunctions::CalcPolygonArea(ctx.state);
    modFunctions::CalcPolygonCentroid(ctx.state);
    modDrawPolygon::DrawShapefile(ctx);
    ctx.state.shared.retroMapMode = false;
    ctx.state.shared.cusumMapMode = false;
}

}  // namespace

void Harness::inputPopCase(const std::string& popField, const std::string& caseField, const std::string& idField,
                           const std::string& secondIdField) {
    // The hook takes the arguments by reference, so it is cleared right after showModal returns,
    // before they can go out of scope.
    ctx.modalHook = [&](QWidget* w) {
        auto* p = static_cast<frmParameter*>(w);
        pick(p, p->cboBasePopulation, popField);
        pick(p, p->cboCase, caseField);
        pick(p, p->cboPrimaryID, idField);
        if (!secondIdField.empty()) {
            // The secondary id box is checked before its combo gets a field.
            p->setSecondaryIdChecked(true);
            pick(p, p->cboSecondaryID, secondIdField);
        }
        p->cmdOK_Click();
    };
    ctx.showModal<frmParameter>();
    ctx.modalHook = nullptr;
    afterInput(ctx);
}

void Harness::inputObsExp(const std::string& obsField, const std::string& expField, const std::string& idField) {
    ctx.modalHook = [&](QWidget* w) {
        auto* p = static_cast<frmParameter*>(w);
        // Switches the dialog to observed and expected input before its combos are picked.
        p->selectObsExp();
        pick(p, p->cboObs, obsField);
        pick(p, p->cboExp, expField);
        pick(p, p->cboPrimaryID, idField);
        p->cmdOK_Click();
    };
    ctx.showModal<frmParameter>();
    ctx.modalHook = nullptr;
    afterInput(ctx);
}

std::vector<std::string> Harness::messageTexts() const {
    std::vector<std::string> out;
    for (const auto& m : dlg->messages) out.push_back(m.text);
    return out;
}

void Harness::clearMessages() { dlg->messages.clear(); }

namespace {

// Six choices. Rossi and single bandwidth are already checked after a Rossi run with one
// bandwidth, and choosing a range keeps Rossi as the test.
std::vector<OptionChoice> optionChoices(ClusterOptions& w) {
    return {
        {"unadjusted", w.optUnadjusted, [&w] { w.selectTest(ClusterTest::Unadjusted); }, ClusterTest::Unadjusted},
        {"adjusted", w.optAdjusted_Generic, [&w] { w.selectTest(ClusterTest::AdjustedPoisson); },
         ClusterTest::AdjustedPoisson},
        {"Freeman-Tukey", w.optStandard, [&w] { w.selectTest(ClusterTest::FreemanTukey); }, ClusterTest::FreemanTukey},
        {"Rossi, already chosen", w.optRossi, [&w] { w.selectTest(ClusterTest::Rossi); }, ClusterTest::Rossi},
        {"single bandwidth, already chosen", w.optSpatialSingleSigma, [&w] { w.selectSingleSigma(); },
         ClusterTest::Rossi},
        {"range", w.optSpatialSigmaRange, [&w] { w.selectSigmaRange(); }, ClusterTest::Rossi},
    };
}

}  // namespace

void expectOptionsActAsClicks(ClusterOptions& w, QPushButton* save, const std::function<void()>& run,
                              const std::function<void(const OptionChoice&)>& check) {
    for (const OptionChoice& c : optionChoices(w)) {
        // Each option twice: first by a real click, then through its choose function.
        for (const bool click : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (click ? ", clicked" : ", from code"));
            // run is called again before each pass, so every pass starts with a fresh result and
            // Save on.
            run();
            ASSERT_TRUE(save->isEnabled());
            const bool wasChecked = c.option->isChecked();
            int clicks = 0, toggles = 0;
            {
                // The listener ends at the closing brace, which removes both connections before
                // the counting lambdas' locals could be used again.
                const QObject listener;  // its connections end with it
                QObject::connect(c.option, &QRadioButton::clicked, &listener, [&clicks] { ++clicks; });
                QObject::connect(c.option, &QRadioButton::toggled, &listener, [&toggles] { ++toggles; });
                if (click) c.option->click();
                else c.choose();
            }
            EXPECT_TRUE(c.option->isChecked());
            // An option that was already checked is not toggled again; any other is toggled
            // exactly once.
            EXPECT_EQ(toggles, wasChecked ? 0 : 1);
            // Only the real click emits clicked; the choice from code emits no click signal.
            EXPECT_EQ(clicks, click ? 1 : 0);
            EXPECT_FALSE(save->isEnabled());
            EXPECT_EQ(w.selectedTest(), c.test);
            check(c);
        }
    }
}

}  // namespace retro_test
