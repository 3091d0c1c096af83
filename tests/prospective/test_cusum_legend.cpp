// The cusum colour legend of both cusum windows (the map window's, shown by
// the polygon cusum window, and the point cusum window's own), as drawn on
// the screen: every band's caption reads on its fill.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <functional>

#include "map/frmPolygonSHP.h"
#include "map/modArea.h"
#include "map/modDrawPolygon.h"
#include "prospective/frmSelectName.h"
#include "prospective/frmTxtFileOpen.h"
#include "prospective/frmUnivariate.h"
#include "prospective/frmUnivariateCusumTextfile.h"
#include "tests/prospective/CusumFixture.h"
#include "tests/support/ImageColours.h"
#include "tests/support/RealClick.h"
#include "tests/support/TestPaths.h"

using namespace retro_test;
using namespace cusum_test;

namespace {

// The contrast ratio of two colours on the sRGB scale, from 1 (the same
// luminance) to 21 (black on white).
double luminance(QRgb c) {
    const auto linear = [](int channel) {
        const double v = channel / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
}
double contrast(QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast any pixel of the label's caption makes with the
// label's fill, as the label paints itself.
double captionContrast(QLabel* label) {
    const QImage shot = label->grab().toImage();
    const QRgb fill = label->palette().color(QPalette::Window).rgb();
    double best = 1.0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) best = std::max(best, contrast(shot.pixel(x, y), fill));
    return best;
}

TEST(CusumLegend, EveryBandsCaptionReadsOnItsFill) {
    Harness h;
    h.openStudyArea(writeRow(scratchDir("cusum_legend"), 2, 1.0, {texts("NAME", {"A1", "A2"})}));
    modDrawPolygon::DrawShapefile(h.ctx);
    frmPolygonSHP* map = h.ctx.find<frmPolygonSHP>();
    ASSERT_NE(map, nullptr);
    auto* points = h.ctx.show<frmUnivariateCusumTextfile>();
    const struct {
        const char* window;
        std::array<QLabel*, 5> labels;
    } legends[] = {{"map window", map->lblLeg}, {"point cusum window", points->lblLeg}};
    for (const auto& legend : legends) {
        for (QLabel* label : legend.labels) {
            SCOPED_TRACE(std::string(legend.window) + " " + label->text().toStdString());
            // The level asked of body text on screens (WCAG AA).
            EXPECT_GE(captionContrast(label), 4.5);
        }
    }
    map->picLegend->grab().save(QString::fromStdString(testOutputPath("map_cusum_legend.png")));
    points->picLegend->grab().save(QString::fromStdString(testOutputPath("point_cusum_legend.png")));
}

// The map window closed during a cusum session comes back with the next
// period map, drawn by a Run, a continuation's OK or a step of the period
// list, also after a refused Open in the continuation dialog: shaded by
// its cusum bands, it shows the legend of those bands beside them.
class CusumLegendOnTheMap : public ::testing::Test {
protected:
    Harness h;
    frmUnivariate* u = nullptr;
    std::string dir, periods;

    void SetUp() override {
        dir = scratchDir("cusum_legend_reopened");
        periods = sourcePath("data/sample/sample_z.txt");
        h.openStudyArea(sourcePath("data/sample/sample.shp"));
        modFunctions::CalcPolygonArea(h.ctx.state);
        modFunctions::CalcPolygonCentroid(h.ctx.state);
        modDrawPolygon::DrawShapefile(h.ctx);
        frmSelectName* d = h.ctx.show<frmSelectName>();
        ASSERT_TRUE(d->pickField(d->cmbName1, "NAME"));
        d->cmdOK_Click();
        u = h.ctx.find<frmUnivariate>();
        ASSERT_NE(u, nullptr);
        u->optExistingTextfile->click();
    }
    frmPolygonSHP* map() { return h.ctx.find<frmPolygonSHP>(); }

    // A run from zero on the sample's period file.
    void runFromZero() {
        u->optZero->click();
        h.dlg->queueFile(periods);
        realClick(u->cmdCalc);
    }
    // The continuation dialog with the last run's cusum loaded.
    frmTxtFileOpen* continuation() {
        runFromZero();
        h.dlg->queueFile(dir + "/run.csm");
        realClick(u->cmdSaveCusum);
        u->optPre->click();
        realClick(u->cmdCalc);
        frmTxtFileOpen* d = h.ctx.find<frmTxtFileOpen>();
        if (!d) return nullptr;
        h.dlg->queueFile(dir + "/run.csm");
        realClick(d->cmdOpen);
        return d;
    }
    // A click on a line of the period list, where the user clicks it.
    void clickPeriodRow(int row) {
        const QRect at = u->lstPeriod->visualItemRect(u->lstPeriod->item(row));
        QTest::mouseClick(u->lstPeriod->viewport(), Qt::LeftButton, {}, at.center());
    }
};

TEST_F(CusumLegendOnTheMap, EveryShadedCusumMapShowsItsLegend) {
    const struct {
        const char* name;
        std::function<void()> arrange;  // before the map window is closed
        std::function<void()> act;      // after
    } cases[] = {
        {"Run", [&] { runFromZero(); },
         [&] {
             h.dlg->queueFile(periods);
             realClick(u->cmdCalc);
         }},
        {"the continuation's OK", [&] { ASSERT_NE(continuation(), nullptr); },
         [&] {
             h.dlg->queueFile(periods);
             realClick(h.ctx.find<frmTxtFileOpen>()->cmdOK);
         }},
        {"a step of the period list", [&] { runFromZero(); }, [&] { clickPeriodRow(5); }},
        {"a step of the continued period list", [&] {
             ASSERT_NE(continuation(), nullptr);
             h.dlg->queueFile(periods);
             realClick(h.ctx.find<frmTxtFileOpen>()->cmdOK);
         },
         [&] { clickPeriodRow(5); }},
        {"a step of the list after a refused Open", [&] { ASSERT_NE(continuation(), nullptr); },
         [&] {
             cusum_test::writeBytes(dir + "/short.csm", "period1,\r\n1,\r\n");
             h.dlg->queueFile(dir + "/short.csm");
             realClick(h.ctx.find<frmTxtFileOpen>()->cmdOpen);
             ASSERT_EQ(h.messageTexts().size(), 1u);
             h.clearMessages();
             clickPeriodRow(5);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        ASSERT_TRUE(h.messageTexts().empty()) << h.messageTexts()[0];
        ASSERT_NE(map(), nullptr);
        AppContext::topOf(map())->close();
        ASSERT_FALSE(h.ctx.isOpen<frmPolygonSHP>());
        c.act();
        ASSERT_TRUE(h.messageTexts().empty()) << h.messageTexts()[0];
        frmPolygonSHP* m = map();
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(h.ctx.state.shared.cusumMapMode);
        EXPECT_GT(colourCount(m->picSHP->surface().image()), 2u);  // shaded by period
        EXPECT_TRUE(m->picLegend->isVisibleTo(m));
        // Every band's fill where the window shows its label.
        const QImage shown = m->grab().toImage();
        for (QLabel* band : m->lblLeg) {
            const QPoint at = band->mapTo(m, QPoint(2, band->height() / 2));
            EXPECT_EQ(shown.pixel(at) & 0xFFFFFF, band->palette().color(QPalette::Window).rgb() & 0xFFFFFF)
                << band->text().toStdString();
        }
        h.ctx.unload<frmTxtFileOpen>();
    }
}

}  // namespace
