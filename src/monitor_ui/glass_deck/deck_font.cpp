#include "monitor_ui/glass_deck/deck_font.h"

#include "ui_kit/ui_metrics.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHash>

namespace vantle {

QFont DeckFont::of(double size, QFont::Weight weight, Design design) {
    // Asked on every paint: one shared font per size, weight and design, as
    // UIMetrics does, rebuilt when the application's font changes.
    struct Kept {
        QFont application;
        QHash<quint64, QFont> fonts;
    };
    thread_local Kept kept;
    const QFont application = QApplication::font();
    if (application != kept.application) {
        kept.application = application;
        kept.fonts.clear();
    }
    const quint64 key = (quint64(qRound64(size * 100)) << 16) | (quint64(weight) << 2) | quint64(design);
    if (auto found = kept.fonts.constFind(key); found != kept.fonts.constEnd()) return *found;
    QFont font = design == Design::monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : application;
    if (design == Design::rounded) font.setFamily(UIMetrics::uiFontFamily());
    font.setPointSizeF(application.pointSizeF() * size / UIMetrics{}.base);
    font.setWeight(weight);
    return *kept.fonts.insert(key, font);
}

}  // namespace vantle
