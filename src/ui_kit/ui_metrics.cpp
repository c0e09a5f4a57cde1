#include "ui_kit/ui_metrics.h"

#include "ui_kit/metrics_reader.h"

#include <QApplication>
#include <QFontDatabase>
#include <QWidget>

namespace vantle {
namespace {

constexpr double kRegularBase = 14;
constexpr double kCompactBase = 12;
constexpr double kCompactBelowWidth = 420;

}  // namespace

UIMetrics UIMetrics::make(ContentLayout layout, double width, double scale) {
    const bool compact = layout == ContentLayout::popover || width < kCompactBelowWidth;
    if (compact) return {scale * kCompactBase, true, 10, 72, 28, 20};
    return {scale * kRegularBase, false, 16, 88, 36, 40};
}

UIMetrics UIMetrics::of(const QWidget* widget) {
    if (const MetricsReader* reader = MetricsReader::enclosing(widget)) return reader->metrics();
    return environmentDefault();
}

QString UIMetrics::uiFontFamily() {
    // Looked up once: the installed families do not change under a running program.
    static const QString family = [] {
        for (const char* rounded : {"Varela Round", "M PLUS Rounded 1c", "Quicksand"}) {
            if (QFontDatabase::hasFamily(QString::fromLatin1(rounded))) return QString::fromLatin1(rounded);
        }
        return QApplication::font().family();
    }();
    return family;
}

QFont UIMetrics::font(FontRole role, QFont::Weight weight) const {
    QFont font = QApplication::font();
    font.setFamily(uiFontFamily());
    font.setPointSizeF(QApplication::font().pointSizeF() * base / kRegularBase * multiple(role));
    font.setWeight(weight);
    return font;
}

QEvent::Type UIMetrics::changeEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

}  // namespace vantle
