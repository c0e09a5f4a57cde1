#pragma once

#include <QString>

namespace vantle {

// The views' side of the hidden "about" alert: a tap on a header's version
// label, or on its live indicator, is posted with no sender; the shell, which
// counts the taps and shows the alert, observes them.
inline const QString kEasterEggTap = QStringLiteral("kelvas.easterEgg.tap");
inline const QString kEasterEggReveal = QStringLiteral("kelvas.easterEgg.reveal");

void postEasterEggTap();
void postEasterEggReveal();

}  // namespace vantle
