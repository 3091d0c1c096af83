// Each box of a group read together (the range of bandwidths, the cusum's
// k, h and bandwidth) is named by the refusal when a number is typed there
// with a decimal comma: the warning says the decimal sign is a point and
// gives that box's number as it would be typed, whichever box it is.
#include <QLineEdit>

#include <functional>
#include <string>
#include <vector>

#include "prospective/frmUnivariate.h"
#include "retrospective/frmClusterDetection.h"
#include "tests/app/FrameFixture.h"
#include "tests/support/TestPaths.h"

namespace frametest {
namespace {

class FrameDecimalBoxes : public FrameTest {};

// One box of a group, the text typed there and the number the hint gives.
struct Box {
    const char* name;
    QLineEdit* box;
    const char* typed;
    const char* point;
};

// Each box in turn holds a number with a comma while the others hold
// `valid`; `run` clicks the group's button.
void expectEachBoxNamed(const std::vector<Box>& boxes, const std::vector<const char*>& valid,
                        const std::string& refusal, const std::function<void()>& run,
                        const std::function<std::vector<std::string>()>& messages) {
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(boxes[i].name);
        for (std::size_t j = 0; j < boxes.size(); ++j) boxes[j].box->setText(j == i ? boxes[j].typed : valid[j]);
        run();
        EXPECT_EQ(messages(), std::vector<std::string>{refusal + " The decimal sign is a point: " + boxes[i].point + "."});
    }
}

TEST_F(FrameDecimalBoxes, TheRangeOfBandwidthsNamesEachBox) {
    openRetroWithFields(sourcePath("data/sample/sample.shp"));
    auto* retro = ctx->find<frmClusterDetection>();
    ASSERT_NE(retro, nullptr);
    retro->selectSigmaRange();
    ASSERT_TRUE(takeMessages().empty());
    expectEachBoxNamed({{"from", retro->txtFromSigma, "0,2", "0.2"},
                        {"to", retro->txtToSigma, "1,4", "1.4"},
                        {"by (the step)", retro->txtStep, "0,3", "0.3"}},
                       {"0.2", "1.4", "0.3"}, "A range of bandwidth parameters should be numeric.",
                       [retro] { retro->cmdRun_Click(); }, [this] { return takeMessages(); });
    EXPECT_TRUE(retro->globalLines().empty());
}

TEST_F(FrameDecimalBoxes, TheCusumParametersNameEachBox) {
    frmUnivariate* u = openProWithNames(sourcePath("data/sample/sample.shp"));
    ASSERT_NE(u, nullptr);
    chooseSampleRange(u);
    ASSERT_TRUE(takeMessages().empty());
    expectEachBoxNamed({{"k", u->txtKvalue, "0,5", "0.5"},
                        {"h", u->txtHvalue, "4,5", "4.5"},
                        {"the bandwidth", u->txtSigma, "0,75", "0.75"}},
                       {"0.5", "4.5", "0.75"}, "Parameters are not properly input.", [u] { u->cmdCalc_Click(); },
                       [this] { return takeMessages(); });
    EXPECT_TRUE(u->periodLines().empty());
}

}  // namespace
}  // namespace frametest
