// Draws the pictures of the cluster test window: the formula of each test
// and the key of the M classes. Run once to refresh app/BitMaps:
//   ninja -C <build> korvane-make-bitmaps && <build>/retrospective/korvane-make-bitmaps <repo>/app/BitMaps
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdio>
#include <string>

namespace {

// The formula picture fills the window's 5000 x 525 twip picture box.
constexpr int kWidth = 667;
// 667 / 70 ≈ 9.53 keeps the proportion of the 5000 / 525 ≈ 9.52 box, so the picture fills it
// without distortion.
constexpr int kHeight = 70;

// Writes the picture as a JPEG at quality 95 to folder/name. On failure it prints the path to
// stderr and returns false, and main goes on with the remaining pictures.
bool save(const QImage& image, const QString& folder, const char* name) {
    const QString path = folder + "/" + name;
    if (!image.save(path, "JPG", 95)) {
        std::fputs(qPrintable("cannot write " + path + "\n"), stderr);
        return false;
    }
    return true;
}

// Each of the two italic lines gets a 32-pixel band, with tops at 4 and 36, inset 12 pixels on
// each side. Together the bands cover rows 4 to 68 of the 70.
QImage formula(const QString& line1, const QString& line2) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f("DejaVu Serif");
    f.setPixelSize(22);
    f.setItalic(true);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(12, 4, kWidth - 24, 32), Qt::AlignLeft | Qt::AlignVCenter, line1);
    p.drawText(QRect(12, 36, kWidth - 24, 32), Qt::AlignLeft | Qt::AlignVCenter, line2);
    return image;
}

// Four lines of 22-pixel bands step 24 pixels down from y 6, ending at row 100 of 120. The
// one-pixel grey border is drawn last so that no text covers it.
QImage mLegendKey() {
    QImage image(240, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f("DejaVu Sans");
    f.setPixelSize(15);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(8, 6, 224, 22), Qt::AlignLeft, QString::fromUtf8("M(i): local M statistic"));
    p.drawText(QRect(8, 30, 224, 22), Qt::AlignLeft, QString::fromUtf8("M*: critical value at alpha"));
    p.drawText(QRect(8, 54, 224, 22), Qt::AlignLeft, QString::fromUtf8("M(i) \u2265 M*: cluster"));
    p.drawText(QRect(8, 78, 224, 22), Qt::AlignLeft, QString::fromUtf8("M(i) < \u2212M*: low area"));
    p.setPen(QPen(Qt::gray, 1));
    p.drawRect(0, 0, 239, 119);
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    // Set before QGuiApplication is built, because the platform plugin is chosen then; offscreen
    // lets the tool draw without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // A wrong argument count exits with 2, which keeps it apart from the 1 returned when a picture
    // could not be written.
    if (argc != 2) {
        std::fputs((std::string("usage: ") + argv[0] + " FOLDER\n").c_str(), stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString sum = QString::fromUtf8("\u03A3");
    // With &= every save still runs after one fails, so each picture that can be written is
    // written, and the exit code reports any failure.
    bool ok = true;
    ok &= save(formula(QString::fromUtf8("U(i) = %1\u2C7C w(i,j) (O\u2C7C \u2212 E\u2C7C)").arg(sum),
                       QString::fromUtf8("U = %1\u1D62 U(i)\u00B2").arg(sum)),
               folder, "unadjusted.jpg");
    ok &= save(formula(QString::fromUtf8("U(i) = %1\u2C7C w(i,j) (O\u2C7C \u2212 E\u2C7C) / \u221AE\u2C7C").arg(sum),
                       QString::fromUtf8("U = %1\u1D62 U(i)\u00B2,   r\u2C7C = (O\u2C7C \u2212 E\u2C7C) / \u221AE\u2C7C").arg(sum)),
               folder, "adjusted.jpg");
    ok &= save(formula(QString::fromUtf8("M(i) = %1\u2C7C w(i,j) r\u2C7C").arg(sum),
                       QString::fromUtf8("r\u2C7C = \u221AO\u2C7C + \u221A(O\u2C7C + 1) \u2212 \u221A(4E\u2C7C + 1)")),
               folder, "standard.jpg");
    ok &= save(formula(QString::fromUtf8("M(i) = %1\u2C7C w(i,j) r\u2C7C").arg(sum),
                       QString::fromUtf8("r\u2C7C = (O\u2C7C \u2212 3E\u2C7C + 2\u221A(E\u2C7C O\u2C7C)) / (2\u221AE\u2C7C)")),
               folder, "rossi.jpg");
    ok &= save(mLegendKey(), folder, "M_Legend.jpg");
    return ok ? 0 : 1;
}
