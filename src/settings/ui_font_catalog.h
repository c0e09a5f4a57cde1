#pragma once

#include "settings/ui_font_category.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vantle {

// The selectable UI font families. The choice is stored, listed and reported;
// text is still drawn with the default UI font.
class UIFontCatalog {
public:
    struct Choice {
        QString id;  // the stored identity
        QString family;
        QString label;
        UIFontCategory category;
        bool operator==(const Choice&) const = default;
    };

    UIFontCatalog() = delete;

    static inline const QString defaultID = QStringLiteral("VarelaRound");
    // All 56 choices, in catalog order.
    static const QList<Choice>& allChoices();
    // The choice with exactly this id, else the default choice.
    static Choice choice(const QString& id);
    // The font picker's list: the choices of the category whose label, family
    // or id contains the trimmed search text (case-insensitive), sorted by
    // label; for `all` and `favorites` the favourites come first.
    static QList<Choice> choices(const QString& search, UIFontCategory category, const QStringList& favorites);
};

size_t qHash(const UIFontCatalog::Choice& choice, size_t seed = 0);

}  // namespace vantle
