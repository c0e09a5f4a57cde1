#include "settings_ui/accent_shuffle.h"

#include "settings/ui_customization_store.h"

#include <QRandomGenerator>
#include <QTimer>

namespace vantle {
namespace {

std::optional<AccentPreset> g_restore;

QTimer& restoreTimer() {
    // Lives with the store, so the restore outlives every page.
    static QTimer* timer = [] {
        auto* created = new QTimer(&UICustomizationStore::shared());
        created->setSingleShot(true);
        created->setInterval(AccentShuffle::kRestoreMs);
        QObject::connect(created, &QTimer::timeout, [] {
            if (g_restore) UICustomizationStore::shared().setAccentPreset(*std::exchange(g_restore, std::nullopt));
        });
        return created;
    }();
    return *timer;
}

}  // namespace

void AccentShuffle::shuffleAccent() {
    auto& store = UICustomizationStore::shared();
    if (!g_restore) g_restore = store.accentPreset();
    // Never the accent shown now, nor the user's own: a shuffle always shows.
    QList<AccentPreset> others = allAccentPresets();
    others.removeAll(store.accentPreset());
    others.removeAll(*g_restore);
    store.setAccentPreset(others.at(QRandomGenerator::global()->bounded(int(others.size()))));
    restoreTimer().start();
}

std::optional<AccentPreset> AccentShuffle::pendingRestore() { return g_restore; }

}  // namespace vantle
