// The cusum windows name the cause where the value is: a period field's
// value that is no number is named by its record and field, in the cusum
// window and in the export; the threshold tool says that the decimal sign
// is a point for a number written with a comma.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "prospective/frmCusumTools.h"
#include "prospective/frmExportDataset.h"
#include "prospective/frmUnivariate.h"
#include "tests/app/ToolsFixture.h"
#include "tests/prospective/CusumFixture.h"
#include "tests/retrospective/RetroFixture.h"
#include "tests/support/TestPaths.h"

using namespace retro_test;
using namespace cusum_test;

namespace {

// What record 5 of a period field holds, and what the refusal adds to the
// sentence "Data should be numerical values!".
struct NoNumber {
    const char* field;
    const char* held;
    const char* hint;
    const char* shown = nullptr;  // as the message quotes it, where not as held
};
const NoNumber kNoNumbers[] = {
    {"XINF", "inf", ""},
    {"XNAN", "nan", ""},
    {"XBIG", "1e309", ""},
    {"XHEX", "0x10", ""},
    {"XCOMMA", "1,5", " The decimal sign is a point: 1.5."},
    {"XMINUS", "\u22121.5", ""},
    {"XWIDE", "\uFF11.\uFF15", ""},
    {"XTAIL", "1.5abc", ""},
    // A character that cannot be seen is quoted by its code.
    {"XCTRL", "0.26\u0081", "", "0.26<U+0081>"},
    {"XNBSP", "-0.261724\u00A0", "", "-0.261724<U+00A0>"},  // a no-break space after it
};

std::string refusal(const std::string& field, const std::string& held, const std::string& hint) {
    return "Data should be numerical values! Record 5 of the field '" + field + "' holds '" + held +
           "', which is not a valid number." + hint;
}

// Six regions in a row: Z1, then one field for each text that is no number
// (record 5 holds it, the others numbers), a character field whose record 5
// holds "2,25", and Z9. The table's text is UTF-8, as its .cpg says.
std::string writeFields(const std::string& dir) {
    std::vector<Field> fields = {texts("NAME", {"A", "B", "C", "D", "E", "F"}),
                                 numbers("Z1", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6})};
    for (const NoNumber& c : kNoNumbers) {
        Field f = rawNumbers(c.field, {"1", "2", "3", "4", c.held, "6"});
        f.width = 16;
        fields.push_back(f);
    }
    fields.push_back(texts("XTEXT", {"1", "2", "3", "4", "2,25", "6"}));
    fields.push_back(numbers("Z9", {1, 2, 3, 4, 5, 6}));
    const std::string shp = writeRow(dir, 6, 2.0, fields);
    writeBytes(dir + "/area.cpg", "UTF-8");
    return shp;
}

class CusumMessages : public ::testing::Test {
protected:
    Harness h;

    frmUnivariate* openCusum(const std::string& shp) { return openCusumByName(h, shp); }
    int fieldIndex(const std::string& name) { return h.ctx.state.area.dbfRecordset->FieldIndex(name); }
};

TEST_F(CusumMessages, APeriodValueThatIsNoNumberIsNamedByRecordAndField) {
    frmUnivariate* u = openCusum(writeFields(scratchDir("cusum-messages")));
    ASSERT_NE(u, nullptr);
    std::vector<NoNumber> cases(std::begin(kNoNumbers), std::end(kNoNumbers));
    cases.push_back({"XTEXT", "2,25", " The decimal sign is a point: 2.25."});
    for (const NoNumber& c : cases) {
        SCOPED_TRACE(c.field);
        const std::string message = refusal(c.field, c.shown ? c.shown : c.held, c.hint);
        // Chosen as the start or the end of the range: the combo's text is
        // emptied, as for the sentence alone.
        h.clearMessages();
        u->selectStartField(fieldIndex(c.field));
        EXPECT_EQ(h.messageTexts(), std::vector<std::string>{message});
        EXPECT_EQ(u->cboStartZ->currentIndex(), -1);
        u->selectStartField(fieldIndex("Z1"));
        h.clearMessages();
        u->selectEndField(fieldIndex(c.field));
        EXPECT_EQ(h.messageTexts(), std::vector<std::string>{message});
        EXPECT_EQ(u->cboEndZ->currentIndex(), -1);
    }
    // Between the ends of the range, at Run: the first such field, and
    // nothing runs.
    u->txtSigma->setText("0");
    u->selectStartField(fieldIndex("Z1"));
    u->selectEndField(fieldIndex("Z9"));
    h.clearMessages();
    u->cmdCalc_Click();
    EXPECT_EQ(h.messageTexts(), std::vector<std::string>{refusal("XINF", "inf", "")});
    EXPECT_TRUE(u->periodLines().empty());
}

TEST_F(CusumMessages, TheExportNamesAValueThatIsNoNumberByRecordAndField) {
    ASSERT_NE(openCusum(writeFields(scratchDir("cusum-messages-export"))), nullptr);
    auto* x = h.ctx.show<frmExportDataset>();
    ASSERT_NE(x, nullptr);
    h.clearMessages();
    x->chooseField(x->cboObsFrom, fieldIndex("XCOMMA"));
    EXPECT_EQ(h.messageTexts(),
              std::vector<std::string>{refusal("XCOMMA", "1,5", " The decimal sign is a point: 1.5.")});
    EXPECT_EQ(x->cboObsFrom->currentIndex(), -1);
    // The fields between the ends are checked at Export, in the same words.
    for (QComboBox* c : {x->cboObsFrom, x->cboExpFrom}) x->chooseField(c, fieldIndex("Z1"));
    for (QComboBox* c : {x->cboObsTo, x->cboExpTo}) x->chooseField(c, fieldIndex("Z9"));
    x->selectOption(x->optStandard);
    h.clearMessages();
    x->cmdExport_Click();
    EXPECT_EQ(h.messageTexts(), std::vector<std::string>{refusal("XINF", "inf", "")});
}

// The threshold tool: a number written with a decimal comma in any box the
// option reads is refused, saying the decimal sign is a point; other text
// that is no number stays silent; the result box keeps what it held.
class CusumToolComma : public toolsfixture::ToolsTest {};

TEST_F(CusumToolComma, ANumberWithADecimalCommaIsRefusedNamingThePoint) {
    auto* w = ctx.show<frmCusumTools>();
    ASSERT_NE(w, nullptr);
    struct Case {
        QLineEdit* box;
        const char* typed;
        QRadioButton* option;
        std::string message;  // empty: silent
        QLineEdit* result = nullptr;  // the box that gets h, if any
    };
    const std::vector<Case> cases = {
        {w->txtARL0, "370,5", w->optOverallRegion, "ARL0 should be numeric. The decimal sign is a point: 370.5."},
        {w->txtKvalue, "0,5", w->optOverallRegion, "The k-value should be numeric. The decimal sign is a point: 0.5."},
        {w->txtNumRegion, "100,0", w->optBonferroniCorrection,
         "The number of regions should be numeric. The decimal sign is a point: 100.0."},
        {w->txtSigma, " 1,5 ", w->optAdjustForLocalStatistics,
         "Sigma should be numeric. The decimal sign is a point: 1.5."},
        {w->txtARL0, "abc", w->optOverallRegion, ""},
        {w->txtARL0, "1,2,3", w->optOverallRegion, ""},
        {w->txtKvalue, "inf", w->optOverallRegion, ""},
        {w->txtKvalue, "0,5x", w->optOverallRegion, ""},
        // A box the option does not read says nothing, and h is computed.
        {w->txtSigma, "1,5", w->optBonferroniCorrection, "", w->txtBonferroni_Correction},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        w->txtKvalue->setText("0.5");
        w->txtNumRegion->setText("100");
        w->txtSigma->setText("1");
        w->txtARL0->setText("370");
        c.box->setText(c.typed);
        c.option->click();
        for (QLineEdit* r : {w->txtHvalue_NoAdjustment, w->txtBonferroni_Correction, w->txtLocalStatistics})
            r->setText("old");
        dialogs().messages.clear();
        w->cmdGetResult->click();
        if (c.message.empty()) {
            EXPECT_TRUE(dialogs().messages.empty());
        } else {
            ASSERT_EQ(dialogs().messages.size(), 1u);
            EXPECT_EQ(dialogs().messages[0].text, c.message);
            EXPECT_EQ(dialogs().messages[0].title, "Warning!");
        }
        for (QLineEdit* r : {w->txtHvalue_NoAdjustment, w->txtBonferroni_Correction, w->txtLocalStatistics})
            EXPECT_EQ(r->text() == "old", r != c.result) << r->objectName().toStdString();
        // The typed text stays for the user to mend.
        EXPECT_EQ(c.box->text().toStdString(), c.typed);
    }
}

}  // namespace

namespace {

// A table in Windows-1252 (no .cpg, the language driver of ANSI): the value
// is quoted as its code page writes it, never with a replaced character.
TEST_F(CusumMessages, AValueIsQuotedInItsTablesCodePage) {
    const std::string dir = scratchDir("cusum-messages-1252");
    const std::string shp = writeRow(dir, 6, 2.0,
                                     {texts("NAME", {"A", "B", "C", "D", "E", "F"}),
                                      rawNumbers("XDASH", {"1", "2", "3", "4", "\x96" "1,5", "6"})});
    frmUnivariate* u = openCusum(shp);
    ASSERT_NE(u, nullptr);
    h.clearMessages();
    u->selectStartField(fieldIndex("XDASH"));
    EXPECT_EQ(h.messageTexts(), std::vector<std::string>{refusal("XDASH", "\u20131,5", "")});
}

}  // namespace
