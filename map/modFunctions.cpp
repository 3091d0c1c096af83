/*
 * Works out the cusum colour of each region and period, gives the cusum legend labels their
 * captions and colours, and fills the region info window with the dbf fields of the selected
 * region. GetCusumColor reads state.cusum.mapCusum and bands the value against state.cusum.hValue
 * through CusumColor. ShowRegionInfo clears the info list first, then fills it from
 * RegionInfoLines, which moves the table's cursor to the selected record.
 */
#include "map/modFunctions.h"

#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <cmath>

#include "context/AppContext.h"
#include "map/frmInfo.h"
#include "platform/DbfTable.h"
#include "platform/Format.h"
#include "platform/Utf8Text.h"
#include "ui/PictureSurface.h"

namespace modFunctions {

namespace {

// Columns are counted in characters, so names in any script keep them.
constexpr std::size_t kNameWidth = 15;
constexpr std::size_t kValueWidth = 16;

// The relative luminance of a colour on the sRGB scale: 0 for black, 1 for white.
double luminance(const QColor& c) {
    const auto linear = [](int channel) {
        const double v = channel / 255.0;
        // The sRGB linearisation of one channel: 255 gives v = 1 and so 1, 0 gives 0.
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

// Black or white, whichever stands out more against the fill: black on the
// light bands, white on the dark blue one.
QColor textColourOn(const QColor& fill) {
    const double l = luminance(fill);
    // Contrast ratios of the fill against black (luminance 0) and white (luminance 1): white fill
    // gives 21 against 1, so black; black fill gives 1 against 21, so white; a tie goes to black.
    const double onBlack = (l + 0.05) / 0.05, onWhite = 1.05 / (l + 0.05);
    return onBlack >= onWhite ? QColor(Qt::black) : QColor(Qt::white);
}

}  // namespace

// Bands by strict comparison: with h = 8, v = 9 gives 0x0000FF, v = 6 gives 0xFF8080 (not above
// 6), v = 3 gives 0xFFFF00 and v = 2 gives white.
std::int32_t CusumColor(double v, double h) {
    if (v > h) return 0x0000FF;
    if (v > h / 4 * 3) return 0xC00000;
    if (v > h / 2) return 0xFF8080;
    if (v > h / 4) return 0xFFFF00;
    return 0xFFFFFF;
}

std::int32_t GetCusumColor(const AppState& state, std::int32_t region, std::int16_t period) {
    const Matrix& m = state.cusum.mapCusum;
    // A region or period outside the matrix gets white, the same as a value below h/4, so the
    // matrix is never read out of range.
    if (region < 0 || period < 0 || region >= m.rows() || period >= m.cols()) return 0xFFFFFF;
    return CusumColor(m(region, period), state.cusum.hValue);
}

void SetCusumLegendLabels(const std::array<QLabel*, 5>& lblLeg) {
    for (std::size_t i = 0; i < lblLeg.size(); ++i) {
        QLabel* label = lblLeg[i];
        // Label i always takes entry i of kCusumLegend, so a null label skips its entry without
        // shifting the rest.
        if (!label) continue;
        const CusumLegendEntry& entry = kCusumLegend[i];
        label->setText(entry.caption);
        label->setAutoFillBackground(true);
        QPalette palette = label->palette();
        // Entries marked systemWindowColor take the label's Base colour; the text colour is then
        // chosen against whichever background was taken.
        const QColor back = entry.systemWindowColor ? label->palette().color(QPalette::Base)
                                                    : bgrToQColor(entry.backColor);
        palette.setColor(QPalette::Window, back);
        palette.setColor(QPalette::WindowText, textColourOn(back));
        label->setPalette(palette);
    }
}

std::string ValueDisplayText(const DbfValue& value) {
    if (value.IsNumber()) return formatGeneral(value.number);
    return value.ToText();
}

std::vector<std::string> RegionInfoLines(DbfTable& table, std::int32_t selectedRegion) {
    // The cursor is put on the first record before the range check, then stepped selectedRegion
    // times, so the 0-based region index is the record's position.
    table.MoveFirst();
    if (selectedRegion < 0 || selectedRegion >= table.RecordCount()) return {};
    for (std::int32_t i = 0; i < selectedRegion; ++i) table.MoveNext();

    std::vector<std::string> lines;
    for (int f = 0; f < table.FieldCount(); ++f) {
        // One line per field in field order: the name right-aligned in 15 characters, " >", then
        // the value right-aligned in 16; a null value leaves the name part alone.
        std::string line = alignRight(table.Field(f).Name, kNameWidth) + " >";
        const DbfValue value = table.Value(f);
        if (!value.IsNull()) line += alignRight(ValueDisplayText(value), kValueWidth);
        lines.push_back(std::move(line));
    }
    return lines;
}

void ShowRegionInfo(AppContext& ctx) {
    frmInfo* info = ctx.load<frmInfo>();
    info->lstInfo->clear();
    AppState& state = ctx.state;
    // Without a dbf table the list stays empty, as cleared above.
    if (!state.area.dbfRecordset) return;
    for (const std::string& line : RegionInfoLines(*state.area.dbfRecordset, state.shared.selectedRegion))
        info->lstInfo->addItem(QString::fromStdString(line));
}

}  // namespace modFunctions
