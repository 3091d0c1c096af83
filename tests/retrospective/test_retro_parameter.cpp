// The data input of the cluster test: its controls, its field lists, every
// check of OK with its message, and what a confirmed input fills.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "retrospective/frmClusterDetection.h"
#include "retrospective/frmParameter.h"
#include "tests/retrospective/RetroFixture.h"
#include "tests/support/TestPaths.h"

using namespace retro_test;

namespace {

// Builds a numeric field: 12 wide with decimals, 9 without. A nullopt entry is a record with no
// value.
Field numbers(const std::string& name, std::vector<std::optional<double>> v, int decimals = 0) {
    Field f;
    f.name = name;
    f.type = 'N';
    f.width = decimals ? 12 : 9;
    f.decimals = decimals;
    f.numbers = std::move(v);
    return f;
}

// Builds a character field 10 wide; a nullopt entry is a record with no value.
Field texts(const std::string& name, std::vector<std::optional<std::string>> v) {
    Field f;
    f.name = name;
    f.type = 'C';
    f.width = 10;
    f.texts = std::move(v);
    return f;
}

// Makes n unit squares side by side along x, one region each, so the region count can be set apart
// from the number of records.
std::vector<Square> squares(int n) {
    std::vector<Square> out;
    for (int i = 0; i < n; ++i) out.push_back({static_cast<double>(i), 0.0, 1.0});
    return out;
}

class RetroParameter : public ::testing::Test {
protected:
    // Each test gets a fresh scratch folder and a fresh harness, so messages and state never carry
    // over from another test.
    void SetUp() override {
        dir = scratchDir("retro-parameter");
        h = std::make_unique<Harness>();
    }
    // Drops the harness at the end of each test, before the fixture's other members go.
    void TearDown() override { h.reset(); }

    // Two regions: populations 100 and 300, cases 1 and 3; observed 2 and 6, expected 4 and 4.
    void openTwo(std::vector<Field> extra = {}, int regions = 2) {
        // The default data give expected counts from Pop-Case of 4 × 100 / 400 = 1 and 4 × 300 /
        // 400 = 3. NAME is the only text field, and SMALL is a second integer field used as an ID.
        std::vector<Field> fields = {numbers("POP", {100, 300}, 2), numbers("CASES", {1, 3}),
                                     numbers("OBS", {2, 6}), numbers("EXP", {4, 4}, 3),
                                     texts("NAME", {"north", "south"}), numbers("SMALL", {1, 2}, 0)};
        // A field in extra replaces the default field of the same name, keeping its place in the
        // table; a new name is appended at the end. A case can thus swap one field for a faulty
        // one while the rest stay valid.
        for (auto& f : extra) {
            bool replaced = false;
            for (auto& g : fields)
                if (g.name == f.name) { g = f; replaced = true; }
            if (!replaced) fields.push_back(f);
        }
        // regions is the number of shapes, so it can differ from the two records.
        h->openStudyArea(writeStudyArea(dir, "two", squares(regions), fields));
        // p points at the data input window the context loads; every openTwo replaces it.
        p = h->ctx.load<frmParameter>();
    }
    // ASSERT in a helper stops only the helper, so a field missing from the list fails the test
    // but the caller goes on.
    void pick(QComboBox* c, const std::string& f) { ASSERT_TRUE(p->pickField(c, f)) << f; }
    void pickPopCase() {
        pick(p->cboBasePopulation, "POP");
        pick(p->cboCase, "CASES");
        pick(p->cboPrimaryID, "NAME");
    }
    // A new program with the two regions and `extra` fields, the fields of
    // the format chosen (Obs - Exp: OBS and EXP) and NAME picked.
    void openAfresh(std::vector<Field> extra, bool obsExp) {
        // A new harness and folder, so each table case starts with empty messages and no counts
        // filled.
        h = std::make_unique<Harness>();
        dir = scratchDir("retro-parameter");
        openTwo(std::move(extra));
        if (obsExp) {
            p->selectObsExp();
            pick(p->cboObs, "OBS");
            pick(p->cboExp, "EXP");
            pick(p->cboPrimaryID, "NAME");
        } else {
            pickPopCase();
        }
    }
    // Gives an empty text when no message was shown.
    std::string lastMessage() const { return h->dlg->messages.empty() ? "" : h->dlg->messages.back().text; }

    std::string dir;
    std::unique_ptr<Harness> h;
    frmParameter* p = nullptr;
};

TEST_F(RetroParameter, StartState) {
    openTwo();
    EXPECT_EQ(p->windowTitle().toStdString(), "Data Input");
    EXPECT_TRUE(p->optPopCase->isChecked());
    EXPECT_FALSE(p->optObsExp->isChecked());
    EXPECT_TRUE(p->cboBasePopulation->isEnabled());
    EXPECT_FALSE(p->cboObs->isEnabled());
    EXPECT_FALSE(p->fraObs->isEnabled());
    EXPECT_FALSE(p->fraSecondaryID->isEnabled());
    EXPECT_FALSE(p->cboSecondaryID->isEnabled());
    EXPECT_FALSE(p->chkSecondaryID->isChecked());
    EXPECT_TRUE(p->optPopCase->isEnabled());
    for (QWidget* w : {static_cast<QWidget*>(p->fraBasePop), static_cast<QWidget*>(p->fraCase),
                       static_cast<QWidget*>(p->cboCase)})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    for (QWidget* w : {static_cast<QWidget*>(p->fraExp), static_cast<QWidget*>(p->cboExp)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // The format flags follow the option buttons: Pop-Case on and Obs-Exp off at the start.
    EXPECT_TRUE(p->vars().popCaseMode);
    EXPECT_FALSE(p->vars().obsExpMode);
    // Count fields: integer and double numbers only; IDs: every field.
    QStringList counts, ids;
    for (int i = 0; i < p->cboCase->count(); ++i) counts << p->cboCase->itemText(i);
    for (int i = 0; i < p->cboPrimaryID->count(); ++i) ids << p->cboPrimaryID->itemText(i);
    // The count lists offer only numeric fields, in table order, so NAME is left out; the ID lists
    // offer every field.
    EXPECT_EQ(counts.join(",").toStdString(), "POP,CASES,OBS,EXP,SMALL");
    EXPECT_EQ(ids.join(",").toStdString(), "POP,CASES,OBS,EXP,NAME,SMALL");
    for (QComboBox* c : {p->cboBasePopulation, p->cboCase, p->cboObs, p->cboExp, p->cboPrimaryID, p->cboSecondaryID})
        EXPECT_TRUE(c->currentText().isEmpty());
}

TEST_F(RetroParameter, ControlsCarryTheirNamesCaptionsAndContainers) {
    openTwo();
    struct Case { const char* name; const char* caption; const char* container; bool enabled; };
    const std::vector<Case> cases = {
        {"fraDataFormat", "Data Format", "frmParameter", true},
        {"optPopCase", "Pop - Case", "fraDataFormat", true},
        {"fraBasePop", "Pop", "fraDataFormat", true},
        {"cboBasePopulation", "", "fraBasePop", true},
        {"fraCase", "Case", "fraDataFormat", true},
        {"cboCase", "", "fraCase", true},
        {"optObsExp", "Obs - Exp", "fraDataFormat", true},
        {"fraObs", "Obs.", "fraDataFormat", false},
        {"cboObs", "", "fraObs", false},
        {"fraExp", "Exp.", "fraDataFormat", false},
        {"cboExp", "", "fraExp", false},
        {"FraID", "ID", "frmParameter", true},
        {"fraPrimaryID", "Primary ID", "FraID", true},
        {"cboPrimaryID", "", "fraPrimaryID", true},
        {"chkSecondaryID", "Secondary ID", "FraID", true},
        {"fraSecondaryID", "Secondary ID", "FraID", false},
        {"cboSecondaryID", "", "fraSecondaryID", false},
        {"cmdOK", "&OK", "frmParameter", true},
    };
    // Tops must not decrease, so the controls run down the window in the order of the table.
    int lastTop = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* widget = p->findChild<QWidget*>(c.name);
        ASSERT_NE(widget, nullptr);
        QString caption;
        if (auto* b = qobject_cast<QAbstractButton*>(widget)) caption = b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(widget)) caption = g->title();
        else if (auto* cb = qobject_cast<QComboBox*>(widget)) {
            caption = cb->currentText();
            // An editable box lets a field name be typed as well as picked.
            EXPECT_TRUE(cb->isEditable());  // a list to pick from and a text part that takes typing
        }
        EXPECT_EQ(caption.toStdString(), c.caption);
        EXPECT_EQ(widget->parentWidget()->objectName().toStdString(), c.container);
        EXPECT_EQ(widget->isEnabled(), c.enabled);
        // One narrow column, from top to bottom in the order of the table.
        const int top = widget->mapTo(p, QPoint(0, 0)).y();
        EXPECT_GE(top, lastTop);
        lastTop = top;
        // Each control must end within the window's height and width.
        EXPECT_LE(widget->mapTo(p, QPoint(0, 0)).y() + widget->height(), p->height());
        EXPECT_LE(widget->mapTo(p, QPoint(0, 0)).x() + widget->width(), p->width());
    }
    // 2055 / 15 and 6375 / 15 divide exactly, 137 by 425.
    EXPECT_EQ(p->size(), QSize(2055 / 15, 6375 / 15));
    // Equal minimum and maximum sizes keep the window from being resized.
    EXPECT_EQ(p->minimumSize(), p->maximumSize());  // a fixed border
    EXPECT_FALSE(p->isWindow() && p->parentWidget() != nullptr);  // free-standing
}

TEST_F(RetroParameter, PopCaseFillsTheCounts) {
    openTwo();
    pickPopCase();
    p->cmdOK_Click();
    EXPECT_TRUE(h->dlg->messages.empty()) << lastMessage();
    const AppState& s = h->ctx.state;
    // The totals are 100 + 300 = 400 and 1 + 3 = 4; each share is population over total, 100 / 400
    // = 0.25. In Pop-Case the observed counts are the cases themselves.
    EXPECT_EQ(s.retro.totalPopulation, 400.0);
    EXPECT_EQ(s.retro.totalCases, 4.0);
    EXPECT_EQ(s.retro.population, (DoubleArray{0, 100, 300}));
    EXPECT_EQ(s.retro.observed, (DoubleArray{0, 1, 3}));
    EXPECT_EQ(s.retro.expected, (DoubleArray{0, 1, 3}));
    EXPECT_EQ(s.retro.expectedShare, (DoubleArray{0, 0.25, 0.75}));
    EXPECT_EQ(s.retro.primaryIds, (TextArray{"", "north", "south"}));
    EXPECT_FALSE(s.retro.secondaryIdOn);
    // Runs the pending deferred deletes so the input window, closed by OK, is really gone before
    // it is looked up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(h->ctx.find<frmParameter>(), nullptr);
    auto* w = h->ctx.find<frmClusterDetection>();
    ASSERT_NE(w, nullptr);
    // The test window offers two alpha levels, starts at 0.05, and keeps Save off until something
    // has been run.
    EXPECT_EQ(w->cboAlpha->count(), 2);
    EXPECT_EQ(s.retro.alpha, 0.05);
    EXPECT_FALSE(w->cmdSave->isEnabled());
}

TEST_F(RetroParameter, ObsExpFillsTheCounts) {
    openTwo();
    p->selectObsExp();
    pick(p->cboObs, "OBS");
    pick(p->cboExp, "EXP");
    pick(p->cboPrimaryID, "CASES");
    p->cmdOK_Click();
    EXPECT_TRUE(h->dlg->messages.empty()) << lastMessage();
    const AppState& s = h->ctx.state;
    // The total of cases is the observed sum 2 + 6 = 8; with no population field the population
    // total stays 0, and each share is expected count over that total, 4 / 8 = 0.5.
    EXPECT_EQ(s.retro.totalCases, 8.0);
    EXPECT_EQ(s.retro.totalPopulation, 0.0);
    EXPECT_EQ(s.retro.expectedShare, (DoubleArray{0, 0.5, 0.5}));
    EXPECT_EQ(s.retro.expected, (DoubleArray{0, 4, 4}));
    // A numeric field picked as the ID gives its values as text.
    EXPECT_EQ(s.retro.primaryIds, (TextArray{"", "1", "3"}));
}

TEST_F(RetroParameter, RequiredFieldMessages) {
    struct Case { bool obsExp, second; const char* message; };
    for (const Case& c : {Case{false, false, "You should set 'Pop-Case' and 'ID'."},
                          Case{true, false, "You should set 'Obs-Exp' and 'ID'."},
                          Case{false, true, "You should set 'Pop-Case', 'Primary ID' and 'Secondary ID'."},
                          Case{true, true, "You should set 'Obs-Exp', 'Primary ID' and 'Secondary ID'."}}) {
        SCOPED_TRACE(c.message);
        h = std::make_unique<Harness>();
        openTwo();
        if (c.obsExp) {
            p->selectObsExp();
            pick(p->cboObs, "OBS");
            pick(p->cboExp, "EXP");
        } else {
            pick(p->cboBasePopulation, "POP");
            pick(p->cboCase, "CASES");
        }
        pick(p->cboPrimaryID, "NAME");
        // With the second ID checked but no field picked, the message names both IDs; otherwise
        // the primary ID is cleared to bring on the shorter message.
        if (c.second) p->setSecondaryIdChecked(true);
        else p->cboPrimaryID->setEditText("");
        p->cmdOK_Click();
        ASSERT_EQ(h->dlg->messages.size(), 1u);
        EXPECT_EQ(h->dlg->messages[0].text, c.message);
        EXPECT_EQ(h->dlg->messages[0].title, "Warning!");
        EXPECT_EQ(h->dlg->messages[0].icon, MsgIcon::Critical);
        // A refused OK keeps the input window open, opens no test window and fills no counts.
        EXPECT_NE(h->ctx.find<frmParameter>(), nullptr);
        EXPECT_EQ(h->ctx.find<frmClusterDetection>(), nullptr);
        EXPECT_TRUE(h->ctx.state.retro.observed.empty());
    }
}

TEST_F(RetroParameter, SecondIdClearedAgainGivesOneId) {
    openTwo();
    pickPopCase();
    p->setSecondaryIdChecked(true);
    p->cmdOK_Click();
    EXPECT_EQ(lastMessage(), "You should set 'Pop-Case', 'Primary ID' and 'Secondary ID'.");
    p->setSecondaryIdChecked(false);
    // Unchecking the second ID also empties its box, so the next OK asks for one ID only.
    EXPECT_TRUE(p->cboSecondaryID->currentText().isEmpty());
    h->clearMessages();
    p->cmdOK_Click();
    EXPECT_TRUE(h->dlg->messages.empty());
    EXPECT_FALSE(h->ctx.state.retro.secondaryIdOn);
}

TEST_F(RetroParameter, TwoIds) {
    openTwo();
    pickPopCase();
    p->setSecondaryIdChecked(true);
    pick(p->cboSecondaryID, "SMALL");
    p->cmdOK_Click();
    EXPECT_TRUE(h->dlg->messages.empty()) << lastMessage();
    EXPECT_TRUE(h->ctx.state.retro.secondaryIdOn);
    // The numeric SMALL values 1 and 2 become the secondary IDs "1" and "2", with the empty
    // placeholder at index 0.
    EXPECT_EQ(h->ctx.state.retro.secondaryIds, (TextArray{"", "1", "2"}));
}

TEST_F(RetroParameter, RecordChecks) {
    struct Case { const char* name; Field field; bool obsExp; const char* message; };
    const char* invalid = "Data include invalid values. Check data and try again!";
    const char* null = "Data include null values. Check data and try again!";
    // A zero or negative count gives the invalid-values message and an empty one the null message.
    // A null ID is matched only by the part that names the field and record. The last cases check
    // star-filled numbers, a number beyond the doubles and sums that overflow.
    const std::vector<Case> cases = {
        {"zero population", numbers("POP", {0, 300}, 2), false, invalid},
        {"negative case", numbers("CASES", {1, -3}), false, invalid},
        {"null population", numbers("POP", {100, std::nullopt}, 2), false, null},
        {"zero expected", numbers("EXP", {4, 0}, 3), true, invalid},
        {"negative observed", numbers("OBS", {-1, 6}), true, invalid},
        {"null observed", numbers("OBS", {std::nullopt, 6}), true, null},
        {"zero case total", numbers("CASES", {0, 0}), false, "The case counts add up to 0. The test needs at least one case."},
        {"null id", texts("NAME", {"north", std::nullopt}), false, nullptr},
        {"a case count too wide for its field", rawNumbers("CASES", {"3", "****"}), false,
         "Data include invalid values. Record 2 of the field 'CASES' holds '****', the dBASE mark of a number too "
         "wide for its field (some programs write it for a missing number). Check data and try again!"},
        {"stars over the whole width", rawNumbers("POP", {"100", "************"}), false,
         "Data include invalid values. Record 2 of the field 'POP' holds '************', the dBASE mark of a number "
         "too wide for its field (some programs write it for a missing number). Check data and try again!"},
        {"a population beyond the doubles", rawNumbers("POP", {"1e400", "7"}), false,
         "Data include invalid values. Record 1 of the field 'POP' holds '1e400', which is not a valid number. "
         "Check data and try again!"},
        {"case counts whose sum overflows", rawNumbers("CASES", {"1.7e308", "1.7e308"}), false,
         "The case counts add up to more than this program can hold. Check the data (a value may be far too large)."},
        {"populations whose sum overflows", rawNumbers("POP", {"1.7e308", "1.7e308"}), false,
         "The populations add up to more than this program can hold. Check the data (a value may be far too large)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case swaps its one field into fresh data under the format it needs.
        openAfresh({c.field}, c.obsExp);
        p->cmdOK_Click();
        ASSERT_EQ(h->dlg->messages.size(), 1u);
        if (c.message) EXPECT_EQ(h->dlg->messages[0].text, c.message);
        else EXPECT_NE(h->dlg->messages[0].text.find("'NAME' has no value in record 2"), std::string::npos);
        EXPECT_EQ(h->dlg->messages[0].title, "Warning!");
        // No refusal leaves part of the data filled: neither the counts nor the IDs are set.
        EXPECT_TRUE(h->ctx.state.retro.observed.empty());
        EXPECT_TRUE(h->ctx.state.retro.primaryIds.empty());
        EXPECT_EQ(h->ctx.find<frmClusterDetection>(), nullptr);
    }
}

// Values whose sums hold but whose expected counts or shares cannot be
// computed are refused at OK, naming the record, the field and the totals,
// before any count is replaced (the run would have blamed an expected count
// of 0).
TEST_F(RetroParameter, ExpectedCountsBeyondTheDoublesAreRefusedWithTheirCause) {
    struct Case { const char* name; std::vector<Field> fields; bool obsExp; const char* message; };
    // Worked numbers: 1e308 × 4 leaves the doubles; 1e308 × 100 does too, so region 1 is named.
    // With CASES 1e308 and POP 1e-200, region 1 gives 1e108 but region 2 gives 300 × 1e308 and is
    // named. 1e-300 / 1e300 comes to 0, 1e308 / 0.5 leaves the doubles, and 1e10 / 3e-300 comes to
    // about 3.3e309.
    const std::vector<Case> cases = {
        {"a population whose product with the case total overflows", {rawNumbers("POP", {"100", "1e308"})}, false,
         "Data include values too large to compute with. Record 2 of the field 'POP' holds 1E+308 and the case counts "
         "add up to 4: the expected count of region 2 is derived from their product, which is beyond what this "
         "program can hold. Check data and try again!"},
        // The case total is the factor beyond reason: the record that makes
        // it so is named, with the region whose expected count met it.
        {"a case count whose product with every population overflows", {rawNumbers("CASES", {"1", "1e308"})}, false,
         "Data include values too large to compute with. Record 2 of the field 'CASES' holds 1E+308 and the case "
         "counts add up to 1E+308: the expected count of region 1 is derived from that total times the population of "
         "region 1 (100), which is beyond what this program can hold. Check data and try again!"},
        {"a case count whose product with a later population overflows",
         {rawNumbers("POP", {"1e-200", "300"}), rawNumbers("CASES", {"1e308", "1"})}, false,
         "Data include values too large to compute with. Record 1 of the field 'CASES' holds 1E+308 and the case "
         "counts add up to 1E+308: the expected count of region 2 is derived from that total times the population of "
         "region 2 (300), which is beyond what this program can hold. Check data and try again!"},
        {"a population that is nothing beside the total", {rawNumbers("POP", {"1e-300", "1e300"})}, false,
         "Data include values too small to compute with. Record 1 of the field 'POP' holds 1E-300 and the populations "
         "add up to 1E+300: the expected count of region 1 derived from them comes to 0. Check data and try again!"},
        {"an expected count beyond the doubles over the observed total",
         {numbers("OBS", {0.25, 0.25}, 2), rawNumbers("EXP", {"4", "1e308"})}, true,
         "Data include values too large to compute with. Record 2 of the field 'EXP' holds 1E+308 and the observed "
         "counts add up to 0.5: the expected count of region 2 divided by that total is beyond what this program can "
         "hold. Check data and try again!"},
        {"observed counts whose total is far below 1",
         {rawNumbers("OBS", {"1e-300", "2e-300"}), rawNumbers("EXP", {"1e10", "4"})}, true,
         "Data include values too small to compute with. Record 2 of the field 'OBS' holds 2E-300 and the observed "
         "counts add up to 3E-300: the expected count of region 1 (10000000000) divided by that total is beyond what "
         "this program can hold. Check data and try again!"},
        {"an expected count that is nothing beside the observed total",
         {rawNumbers("OBS", {"1e300", "6"}), rawNumbers("EXP", {"1e-300", "4"})}, true,
         "Data include values too small to compute with. Record 1 of the field 'EXP' holds 1E-300 and the observed "
         "counts add up to 1E+300: the expected count of region 1 divided by that total comes to 0. Check data and "
         "try again!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openAfresh(c.fields, c.obsExp);
        p->cmdOK_Click();
        ASSERT_EQ(h->dlg->messages.size(), 1u);
        EXPECT_EQ(h->dlg->messages[0].text, c.message);
        EXPECT_EQ(h->dlg->messages[0].title, "Warning!");
        EXPECT_TRUE(h->ctx.state.retro.observed.empty());
        EXPECT_TRUE(h->ctx.state.retro.expected.empty());
        EXPECT_EQ(h->ctx.find<frmClusterDetection>(), nullptr);
        // The same input window stays open, so the user can pick other fields and press OK again.
        EXPECT_EQ(h->ctx.find<frmParameter>(), p);
    }
}

// Counts whose expected counts and shares hold but whose squares or
// products leave the doubles in the run (at some bandwidth) are refused at
// OK, naming the field and the record that hold them; just below, they are
// taken.
TEST_F(RetroParameter, CountsTheRunCannotComputeWithAreRefusedByFieldAndRecord) {
    struct Case { const char* name; std::vector<Field> fields; bool obsExp; const char* message; };
    // 1e155 squared is 1e310, beyond the largest double of about 1.8e308, while 1e154 squared,
    // 1e308, holds. 1.3e154 × 1.9e154 = 2.47e308 leaves the doubles, and 1.3e154 × 1.35e154 =
    // 1.755e308 holds. Beside a population of 1e300 the 300 is lost in the sum; beside 1e15 it
    // still counts.
    const std::vector<Case> cases = {
        {"an observed count of 1E+308", {rawNumbers("OBS", {"6", "1e308"})}, true,
         "Data include values too large to compute with. Record 2 of the field 'OBS' holds 1E+308 and the observed "
         "counts add up to 1E+308: the score statistics divide by the square of that total, which is beyond what "
         "this program can hold. Check data and try again!"},
        {"an expected count of 1E+308", {rawNumbers("EXP", {"1e308", "4"})}, true,
         "Data include values too large to compute with. Record 1 of the field 'EXP' holds 1E+308 and the observed "
         "and expected counts of region 1 are 2 and 1E+308: the score statistics add up the squares of the "
         "differences between observed and expected counts of the 2 regions (up to 2 times over, at some "
         "bandwidths), which is beyond what this program can hold. Check data and try again!"},
        {"a case count whose square leaves the doubles", {rawNumbers("CASES", {"1e155", "3"})}, false,
         "Data include values too large to compute with. Record 1 of the field 'CASES' holds 1E+155 and the case "
         "counts add up to 1E+155: the score statistics divide by the square of that total, which is beyond what "
         "this program can hold. Check data and try again!"},
        {"a population beside which the others are lost", {rawNumbers("POP", {"1e300", "300"})}, false,
         "Data include values too large to compute with. Record 1 of the field 'POP' holds 1E+300 and the "
         "populations of the other records add up to 300: they are lost in the total, and the share of the cases "
         "expected in the other regions comes to 0. Check data and try again!"},
        // Only the adjusted score cannot compute with it: it is refused at
        // the Run of that test (RetroTestsThatCannotCompute below).
        {"an expected count far below its difference from the observed",
         {rawNumbers("OBS", {"1e10", "6"}), rawNumbers("EXP", {"1e-300", "4"})}, true, nullptr},
        {"an expected count whose product with the observed leaves the doubles",
         {rawNumbers("OBS", {"1.3e154", "1"}), rawNumbers("EXP", {"1.9e154", "1"})}, true,
         "Data include values too large to compute with. Record 1 of the field 'EXP' holds 1.9E+154 and the "
         "observed and expected counts of region 1 are 1.3E+154 and 1.9E+154: the M statistics take four times the "
         "expected count and its product with the observed count, which is beyond what this program can hold. "
         "Check data and try again!"},
        // Just below each of them.
        {"an observed count whose square holds", {rawNumbers("OBS", {"6", "1e153"})}, true, nullptr},
        {"a case total whose square holds", {rawNumbers("CASES", {"1e154", "3"}), rawNumbers("POP", {"1", "1"})},
         false, nullptr},
        {"an expected count whose product with the observed holds",
         {rawNumbers("OBS", {"1.3e154", "1"}), rawNumbers("EXP", {"1.35e154", "1"})}, true, nullptr},
        {"a population beside which the others still count", {rawNumbers("POP", {"1e15", "300"})}, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openAfresh(c.fields, c.obsExp);
        p->cmdOK_Click();
        // A case with no message must be taken: the counts are filled with three entries, the
        // placeholder and two regions.
        if (!c.message) {
            EXPECT_TRUE(h->dlg->messages.empty()) << h->dlg->messages[0].text;
            EXPECT_EQ(h->ctx.state.retro.observed.size(), 3u);
            continue;
        }
        ASSERT_EQ(h->dlg->messages.size(), 1u);
        EXPECT_EQ(h->dlg->messages[0].text, c.message);
        EXPECT_EQ(h->dlg->messages[0].title, "Warning!");
        EXPECT_TRUE(h->ctx.state.retro.observed.empty());
        EXPECT_EQ(h->ctx.find<frmClusterDetection>(), nullptr);
        EXPECT_EQ(h->ctx.find<frmParameter>(), p);
    }
}

TEST_F(RetroParameter, RecordsAreCheckedInTheirOrder) {
    // The counts of every record come before any ID; the two IDs of a
    // record come before the next record's.
    struct Case { const char* name; std::vector<Field> fields; bool secondId; const char* found; };
    // A null count in record 2 is reported before a null ID in record 1, so every record's counts
    // are checked first. Record 1's second ID comes before record 2's first ID, and a record's
    // first ID before its second.
    const std::vector<Case> cases = {
        {"null count after a null id",
         {numbers("POP", {100, std::nullopt}, 2), texts("NAME", {std::nullopt, "south"})}, false,
         "Data include null values. Check data and try again!"},
        {"second id of record 1 before first id of record 2",
         {texts("NAME", {"north", std::nullopt}), texts("ALT", {std::nullopt, "b"})}, true,
         "'ALT' has no value in record 1"},
        {"first id of a record before its second",
         {texts("NAME", {std::nullopt, "south"}), texts("ALT", {std::nullopt, "b"})}, true,
         "'NAME' has no value in record 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h = std::make_unique<Harness>();
        dir = scratchDir("retro-parameter");
        openTwo(c.fields);
        pickPopCase();
        if (c.secondId) {
            p->setSecondaryIdChecked(true);
            pick(p->cboSecondaryID, "ALT");
        }
        p->cmdOK_Click();
        ASSERT_EQ(h->dlg->messages.size(), 1u);
        EXPECT_NE(h->dlg->messages[0].text.find(c.found), std::string::npos) << h->dlg->messages[0].text;
        EXPECT_TRUE(h->ctx.state.retro.observed.empty());
    }
}

TEST_F(RetroParameter, ZeroCaseAcceptedAndUnusedNullIgnored) {
    // A zero in one region is taken as long as the total is not zero: 0 + 3 = 3. The null OBS
    // values lie in a field that Pop-Case does not read, so they raise nothing.
    openTwo({numbers("CASES", {0, 3}), numbers("OBS", {std::nullopt, std::nullopt})});
    pickPopCase();
    p->cmdOK_Click();
    EXPECT_TRUE(h->dlg->messages.empty()) << lastMessage();
    EXPECT_EQ(h->ctx.state.retro.totalCases, 3.0);
}

TEST_F(RetroParameter, RecordCountMustMatchTheRegions) {
    // Two records against three shapes must be refused before any count is read.
    openTwo({}, 3);  // three shapes, two records
    pickPopCase();
    p->cmdOK_Click();
    ASSERT_EQ(h->dlg->messages.size(), 1u);
    EXPECT_NE(lastMessage().find("2 records but the shapefile has 3 regions"), std::string::npos);
}

TEST_F(RetroParameter, TypedFieldNames) {
    openTwo();
    pickPopCase();
    p->cboCase->setEditText("NOSUCH");
    p->cmdOK_Click();
    EXPECT_EQ(lastMessage(), "The attribute table has no field named 'NOSUCH'. Pick a field from the list.");
    p->cboCase->setEditText("NAME");
    p->cmdOK_Click();
    EXPECT_EQ(lastMessage(), "The field 'NAME' does not hold numbers. Pick a numeric field from the list.");
    // A typed name of a field that exists is used as typed.
    h->clearMessages();
    // The lower-case name is taken and reads the CASES field, so the total is 1 + 3 = 4.
    p->cboCase->setEditText("cases");
    p->cmdOK_Click();
    EXPECT_TRUE(h->dlg->messages.empty()) << lastMessage();
    EXPECT_EQ(h->ctx.state.retro.totalCases, 4.0);
}

TEST_F(RetroParameter, SwitchingFormatsKeepsTheNames) {
    openTwo();
    pickPopCase();
    p->selectObsExp();
    // Switching to Obs-Exp empties and disables the Pop-Case boxes, while the names already picked
    // are kept in vars.
    EXPECT_TRUE(p->cboBasePopulation->currentText().isEmpty());
    EXPECT_TRUE(p->cboCase->currentText().isEmpty());
    EXPECT_FALSE(p->cboBasePopulation->isEnabled());
    EXPECT_TRUE(p->cboObs->isEnabled());
    EXPECT_EQ(p->vars().popFieldName, "POP");
    EXPECT_EQ(p->vars().caseFieldName, "CASES");
    EXPECT_TRUE(p->vars().obsExpMode);
}

TEST_F(RetroParameter, ClosingWithoutOkOpensNothingAndKeepsTheData) {
    openTwo();
    pickPopCase();
    // Closing without OK fills nothing and opens no test window.
    p->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(h->ctx.find<frmClusterDetection>(), nullptr);
    EXPECT_TRUE(h->ctx.state.retro.observed.empty());
    EXPECT_TRUE(h->dlg->messages.empty());
}

TEST_F(RetroParameter, ResetDataTwiceKeepsTwoAlphaLevels) {
    openTwo();
    pickPopCase();
    p->cmdOK_Click();
    auto* w = h->ctx.find<frmClusterDetection>();
    ASSERT_NE(w, nullptr);
    w->selectAlpha(1);
    EXPECT_EQ(h->ctx.state.retro.alpha, 0.01);
    for (int round = 0; round < 2; ++round) {
        // Runs the pending deletes so the next find returns the input window that Reset Data
        // opens, not the one OK just closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w->cmdDataReset_Click();
        p = h->ctx.find<frmParameter>();
        ASSERT_NE(p, nullptr);
        pickPopCase();
        p->cmdOK_Click();
    }
    // Two resets with OK leave the alpha box at two levels, not duplicated, and bring alpha back
    // to 0.05.
    EXPECT_EQ(w->cboAlpha->count(), 2);
    EXPECT_EQ(h->ctx.state.retro.alpha, 0.05);
    // The box shows the level in force.
    EXPECT_EQ(w->cboAlpha->currentText().toStdString(), "0.05");
    // Reset Data closed without OK leaves the test window's state alone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w->selectAlpha(1);
    w->cmdSave->setEnabled(true);
    w->cmdDataReset_Click();
    // Closing the reopened input window without OK keeps the chosen 0.01 and leaves Save on.
    h->ctx.find<frmParameter>()->close();
    EXPECT_EQ(h->ctx.state.retro.alpha, 0.01);
    EXPECT_TRUE(w->cmdSave->isEnabled());
}

// A count written with a decimal comma is named as every other text that
// is no number, and the refusal says that the decimal sign is a point.
TEST_F(RetroParameter, ACountWithADecimalCommaIsRefusedNamingThePoint) {
    // "1,5" stands in record 2, so the message names record 2 of CASES.
    openAfresh({rawNumbers("CASES", {"3", "1,5"})}, false);
    p->cmdOK_Click();
    EXPECT_EQ(lastMessage(), "Data include invalid values. Record 2 of the field 'CASES' holds '1,5', which is not a "
                             "valid number. The decimal sign is a point: 1.5. Check data and try again!");
    // The refusal leaves the observed counts unfilled.
    EXPECT_TRUE(h->ctx.state.retro.observed.empty());
}

}  // namespace
