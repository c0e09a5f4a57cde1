#include "settings_ui/accent_shuffle.h"

#include "settings/developer_mode_store.h"
#include "settings/ui_customization_store.h"

#include <QRandomGenerator>
#include <QTimer>

namespace vantle {
namespace {

QTimer& restoreTimer() {
    // Lives with the store, so the restore outlives every page.
    static QTimer* timer = [] {
        auto* created = new QTimer(&UICustomizationStore::shared());
        created->setSingleShot(true);
        created->setInterval(AccentShuffle::kRestoreMs);
        QObject::connect(created, &QTimer::timeout, [] {
            UICustomizationStore& store = UICustomizationStore::shared();
            if (!store.accentOverride()) return;  // the user chose an accent meanwhile
            store.setAccentOverride(std::nullopt);
            DeveloperModeStore::shared().log(QStringLiteral("accent restored to ") + rawValue(store.accentPreset()),
                                             QStringLiteral("app"));
        });
        return created;
    }();
    return *timer;
}

}  // namespace

void AccentShuffle::shuffleAccent() {
    UICustomizationStore& store = UICustomizationStore::shared();
    // Never the accent shown now, nor the user's own: a shuffle always shows.
    QList<AccentPreset> others = allAccentPresets();
    others.removeAll(store.shownAccentPreset());
    others.removeAll(store.accentPreset());
    const AccentPreset pick = others.at(QRandomGenerator::global()->bounded(int(others.size())));
    // Shown, never stored: a quit within the wait leaves the user's accent on disk.
    store.setAccentOverride(pick);
    DeveloperModeStore::shared().log(QStringLiteral("accent shuffled to ") + rawValue(pick), QStringLiteral("app"));
    restoreTimer().start();
}

std::optional<AccentPreset> AccentShuffle::pendingRestore() {
    if (!restoreTimer().isActive()) return std::nullopt;
    return UICustomizationStore::shared().accentPreset();
}

}  // namespace vantle
