#pragma once

#include <QString>
#include <QStringList>

namespace vantle {

// One of the updater's alerts, as words: the view that shows it is the shell's.
struct UpdateAlert {
    enum class Style { informational, warning };
    Style style = Style::informational;
    QString message;
    QString informative;
    // Left to right as read; the first is the default. Empty: one "OK".
    QStringList buttons;
};

}  // namespace vantle
