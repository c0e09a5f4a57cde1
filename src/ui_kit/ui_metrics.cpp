#include "ui_kit/ui_metrics.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHash>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace vantle {
namespace {

constexpr double kRegularBase = 14;
constexpr double kCompactBase = 12;
constexpr double kCompactBelowWidth = 420;
constexpr double kDrawnForPixels = 12;

}  // namespace

UIMetrics UIMetrics::make(ContentLayout layout, double width, double scale) {
    const bool compact = layout == ContentLayout::popover || width < kCompactBelowWidth;
    if (compact) return {scale * kCompactBase, true, 10, 72, 28, 20};
    return {scale * kRegularBase, false, 16, 88, 36, 40};
}

namespace {

// The few sources alive (one per content view). Paints ask for their
// metrics many times a frame: comparing pointers up the parents costs a
// fraction of a cast at every level.
std::vector<std::pair<const QWidget*, const UIMetricsSource*>>& sources() {
    static std::vector<std::pair<const QWidget*, const UIMetricsSource*>> all;
    return all;
}

}  // namespace

UIMetricsSource::UIMetricsSource(const QWidget* host) : m_host(host) { sources().emplace_back(host, this); }

UIMetricsSource::~UIMetricsSource() {
    auto& all = sources();
    all.erase(std::remove(all.begin(), all.end(), std::pair(m_host, static_cast<const UIMetricsSource*>(this))),
              all.end());
}

UIMetrics UIMetrics::of(const QWidget* widget) {
    const auto& all = sources();
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        for (const auto& [host, source] : all) {
            if (host == w) return source->metrics();
        }
    }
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

double UIMetrics::textGrowth(double scale) {
    const QFont application = QApplication::font();
    double pixels = application.pixelSize();
    if (pixels <= 0) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        pixels = application.pointSizeF() * (screen != nullptr ? screen->logicalDotsPerInchY() : 96) / 72;
    }
    return std::max(1.0, pixels / kDrawnForPixels * scale);
}

double UIMetrics::textGrowth() const { return textGrowth(base / (compact ? kCompactBase : kRegularBase)); }

QFont UIMetrics::font(FontRole role, QFont::Weight weight) const {
    // Views ask on every paint. Handing out one font per size and weight
    // spares building it again, and the text caches keyed on fonts compare
    // shared fonts at a glance. Kept per thread; rebuilt when the
    // application's font changes.
    struct Kept {
        QFont application;
        QHash<std::pair<double, int>, QFont> fonts;
    };
    thread_local Kept kept;
    const QFont application = QApplication::font();
    if (application != kept.application || kept.fonts.size() > 64) {
        kept.application = application;
        kept.fonts.clear();
    }
    // Weights run from 100 to 900.
    const std::pair<double, int> key{base, int(role) * 1000 + int(weight)};
    if (const auto found = kept.fonts.constFind(key); found != kept.fonts.cend()) return *found;
    QFont font = application;
    font.setFamily(uiFontFamily());
    font.setPointSizeF(application.pointSizeF() * size(role) / kRegularBase);
    font.setWeight(weight);
    return *kept.fonts.insert(key, font);
}

QEvent::Type UIMetrics::changeEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

}  // namespace vantle
