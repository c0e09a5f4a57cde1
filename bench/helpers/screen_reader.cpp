// What a person sees on the X server of $DISPLAY, for the scripts that drive
// the real program:
//   screen_reader grab FILE                  the whole screen as a PNG
//   screen_reader find RRGGBB X Y WIDTH HEIGHT
//       "x y" of the first pixel of about that colour in that part of the
//       screen, row by row from the top; nothing (exit 1) when none is
//   screen_reader clipboard                  the clipboard's text, as UTF-8, as it is
//   screen_reader text-image FILE X Y WIDTH HEIGHT [negative]
//       that part of the screen three times as large, in greys, dark text on
//       a light ground (or its negative), as a PNG: text drawn at a window's
//       size is too small for a character reader

#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

namespace {

// Text is drawn antialiased: its pixels only near the colour asked for.
constexpr int kTolerance = 28;

bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= kTolerance && std::abs(a.green() - b.green()) <= kTolerance &&
           std::abs(a.blue() - b.blue()) <= kTolerance;
}

QImage screen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

// A character reader reads dark text on a light ground best.
bool darkOnAverage(const QImage& grey) {
    qint64 sum = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) sum += line[x];
    }
    return sum < qint64(grey.width()) * grey.height() * 128;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString command = arguments.value(1);
    if (command == QLatin1String("grab") && arguments.size() == 3) return screen().save(arguments[2], "PNG") ? 0 : 1;
    if (command == QLatin1String("find") && arguments.size() == 7) {
        const QColor colour(QLatin1Char('#') + arguments[2]);
        const QImage image = screen();
        const QRect area = QRect(arguments[3].toInt(), arguments[4].toInt(), arguments[5].toInt(), arguments[6].toInt())
                               .intersected(image.rect());
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (near(image.pixelColor(x, y), colour)) {
                    std::printf("%d %d\n", x, y);
                    return 0;
                }
            }
        }
        return 1;
    }
    if (command == QLatin1String("text-image") && (arguments.size() == 7 || arguments.value(7) == "negative")) {
        const QImage part = screen().copy(arguments[3].toInt(), arguments[4].toInt(), arguments[5].toInt(),
                                          arguments[6].toInt());
        QImage grey = part.scaled(part.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_Grayscale8);
        // Text lighter than its card on a dark page turns light on a light card: the negative has it dark.
        if (darkOnAverage(grey) != (arguments.size() == 8)) grey.invertPixels();
        return grey.save(arguments[2], "PNG") ? 0 : 1;
    }
    if (command == QLatin1String("clipboard") && arguments.size() == 2) {
        const QByteArray text = QGuiApplication::clipboard()->text().toUtf8();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        return 0;
    }
    std::fputs(
        "usage: screen_reader grab FILE | find RRGGBB X Y WIDTH HEIGHT | clipboard | text-image FILE X Y WIDTH HEIGHT [negative]\n",
        stderr);
    return 2;
}
