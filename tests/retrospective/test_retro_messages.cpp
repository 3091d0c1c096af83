// The cluster windows name the cause where the value is: a level typed with
// a decimal comma, and counts that only some tests cannot compute with,
// refused at the Run of those tests with their record and field.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

#include "platform/Format.h"
#include "retrospective/frmClusterDetection.h"
#include "retrospective/frmClusterDetectionTextfile.h"
#include "retrospective/frmSelectDataFormat.h"
#include "tests/retrospective/RetroFixture.h"
#include "tests/support/TestPaths.h"

using namespace retro_test;

namespace {

const char* const kAlphaRefused = "Alpha should be one of the levels offered: 0.05 or 0.01.";

// The alpha box of either window, after a run: a level written with a
// decimal comma is refused at Run and at Save with the words every other
// box gives for it; any other text that is no level without them.
void expectAlphaRefusals(Harness& h, QComboBox* alpha, std::initializer_list<QPushButton*> buttons) {
    const struct {
        const char* typed;
        std::string message;
    } cases[] = {
        {"0,05", std::string(kAlphaRefused) + " The decimal sign is a point: 0.05."},
        {" 0,01 ", std::string(kAlphaRefused) + " The decimal sign is a point: 0.01."},
        {"0,5", std::string(kAlphaRefused) + " The decimal sign is a point: 0.5."},
        {"abc", kAlphaRefused},
        {"0.1", kAlphaRefused},
        {"0,05,1", kAlphaRefused},
    };
    for (const auto& c : cases)
        for (QPushButton* button : buttons) {
            SCOPED_TRACE(std::string("alpha box: \"") + c.typed + "\", " + button->objectName().toStdString());
            h.clearMessages();
            h.dlg->fileCalls.clear();
            alpha->setEditText(c.typed);
            button->click();
            EXPECT_EQ(h.messageTexts(), std::vector<std::string>{c.message});
            EXPECT_TRUE(h.dlg->fileCalls.empty());
            // The level in force is shown again.
            EXPECT_EQ(alpha->currentText().toStdString(), "0.05");
        }
}

TEST(RetroMessages, AnAlphaWithADecimalCommaIsRefusedNamingThePoint) {
    const std::string dir = scratchDir("retro-messages-alpha");
    {
        Harness h;
        h.openStudyArea(writeGrid(dir, "grid", 4, 3, clusteredCounts(12)));
        h.inputPopCase("POP", "CASES", "NAME");
        auto* w = h.ctx.find<frmClusterDetection>();
        ASSERT_NE(w, nullptr);
        runClusterSingle(w, ClusterTest::Unadjusted, "1");
        ASSERT_TRUE(h.messageTexts().empty());
        const std::vector<std::string> global = w->globalLines();
        expectAlphaRefusals(h, w->cboAlpha, {w->cmdRun, w->cmdSave});
        EXPECT_EQ(w->globalLines(), global);
    }
    {
        Harness h;
        auto* w = h.ctx.show<frmClusterDetectionTextfile>();
        h.ctx.state.shared.pointDataMode = true;
        h.ctx.state.shared.polygonDataMode = false;
        w->cmdLoadData_Click();
        auto* d = h.ctx.find<frmSelectDataFormat>();
        ASSERT_NE(d, nullptr);
        h.dlg->queueFile(writeClusteredPoints(dir + "/points.txt", 12));
        d->cmdContinue_Click();
        runClusterSingle(w, ClusterTest::Unadjusted, "1");
        ASSERT_TRUE(h.messageTexts().empty());
        const std::vector<std::string> global = w->globalLines();
        expectAlphaRefusals(h, w->cboAlpha, {w->cmdRun, w->cmdSave});
        EXPECT_EQ(w->globalLines(), global);
    }
}

// A 4 x 3 grid of the clustered counts whose fifth population is `pop5`,
// written as the text given.
std::string writeTinyPopulation(const std::string& dir, const std::string& pop5) {
    const GridData d = clusteredCounts(12);
    std::vector<Square> squares;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) squares.push_back({static_cast<double>(c), static_cast<double>(r), 1.0});
    Field pop = rawNumbers("POP", {}), cases;
    pop.width = 20;
    cases.name = "CASES";
    cases.decimals = 0;
    Field name;
    name.name = "NAME";
    name.type = 'C';
    for (std::size_t k = 0; k < d.pop.size(); ++k) {
        pop.texts.emplace_back(k == 4 ? pop5 : formatGeneral(d.pop[k]));
        cases.numbers.emplace_back(d.cases[k]);
        name.texts.emplace_back("R" + std::to_string(k + 1));
    }
    return writeStudyArea(dir, "tiny", squares, {pop, cases, name});
}

// A population so small that its expected count is a subnormal number:
// the adjusted score divides the square of its region's difference by that
// count and cannot compute with it, the other tests can. The data input
// takes it; the Run of the adjusted test refuses it, naming the record, and
// leaves the last run shown; the unadjusted test gives what it gives with
// a population that is merely tiny (1E-300, which every test takes).
TEST(RetroMessages, OnlyTheTestsThatCannotComputeWithATinyPopulationRefuseIt) {
    const ClusterTest computing[] = {ClusterTest::Unadjusted, ClusterTest::FreemanTukey, ClusterTest::Rossi};
    struct Lines {
        std::vector<std::string> global, local, range;
    };
    // Each test's lines at bandwidth 1 and over a range.
    auto runTest = [](Harness& h, frmClusterDetection* w, ClusterTest test) {
        h.clearMessages();
        Lines out;
        runClusterSingle(w, test, "1");
        out.global = w->globalLines();
        out.local = w->localLines();
        runClusterRange(w, test, "0.5", "1.5", "0.5");
        out.range = w->globalLines();
        return out;
    };

    // The grid with the fifth population as given, through the data input,
    // which takes it.
    auto open = [](Harness& h, const char* pop5) {
        h.openStudyArea(writeTinyPopulation(scratchDir(std::string("retro-messages-") + pop5), pop5));
        h.inputPopCase("POP", "CASES", "NAME");
        EXPECT_EQ(h.messageTexts(), std::vector<std::string>{});
        return h.ctx.find<frmClusterDetection>();
    };

    // The merely tiny population, which every test takes.
    std::vector<Lines> reference;
    {
        Harness small;
        auto* w = open(small, "1e-300");
        ASSERT_NE(w, nullptr);
        for (ClusterTest test : computing) {
            reference.push_back(runTest(small, w, test));
            ASSERT_EQ(small.messageTexts(), std::vector<std::string>{});
        }
    }

    Harness h;
    auto* w = open(h, "1e-310");
    ASSERT_NE(w, nullptr);
    const double expected5 = h.ctx.state.retro.expected[5];
    ASSERT_GT(expected5, 0.0);
    ASSERT_LT(expected5, std::numeric_limits<double>::min());  // subnormal

    for (std::size_t t = 0; t < std::size(computing); ++t) {
        SCOPED_TRACE(static_cast<int>(computing[t]));
        const Lines got = runTest(h, w, computing[t]);
        EXPECT_EQ(h.messageTexts(), std::vector<std::string>{});
        ASSERT_FALSE(got.global.empty());
        ASSERT_FALSE(got.range.empty());
        if (computing[t] == ClusterTest::Unadjusted) {
            // The tiny count is lost in the sums: the same Z and df.
            EXPECT_EQ(got.global, reference[t].global);
            EXPECT_EQ(got.range, reference[t].range);
        }
    }

    // The last run shown stays when the adjusted test is refused, single
    // or over a range.
    runClusterSingle(w, ClusterTest::Rossi, "1");
    const std::vector<std::string> global = w->globalLines(), local = w->localLines();
    const std::string refusal =
        "Data include values too small to compute with. Record 5 of the field 'POP' holds " +
        formatGeneral(h.ctx.state.retro.population[5]) + " and the observed and expected counts of region 5 are " +
        formatGeneral(h.ctx.state.retro.observed[5]) + " and " + formatGeneral(expected5) +
        ": the adjusted score adds up the squares of the differences between observed and expected counts, each "
        "divided by its expected count, of the 12 regions (up to 12 times over, at some bandwidths), which is "
        "beyond what this program can hold. Check data and try again!";
    h.clearMessages();
    runClusterSingle(w, ClusterTest::AdjustedPoisson, "1");
    EXPECT_EQ(h.messageTexts(), std::vector<std::string>{refusal});
    h.clearMessages();
    runClusterRange(w, ClusterTest::AdjustedPoisson, "0.5", "1.5", "0.5");
    EXPECT_EQ(h.messageTexts(), std::vector<std::string>{refusal});
    EXPECT_EQ(w->globalLines(), global);
    EXPECT_EQ(w->localLines(), local);
}

}  // namespace
