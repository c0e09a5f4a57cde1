/*
 * Wraps non-empty text in two isolate characters; empty text stays empty.
 */
#include "foundation/locale_text.h"

namespace vantle {

QString LocaleText::inLine(const QString& localeText) {
    if (localeText.isEmpty()) return localeText;
    return QChar(0x2068) + localeText + QChar(0x2069);
}

}  // namespace vantle
