/*
 * Adds up an application's sizes, counting an unmeasured appBytes as zero, and hashes by `id`
 * alone to agree with operator==.
 */
#include "cleaner/installed_app.h"

#include <QHash>

namespace vantle {

qint64 InstalledApp::leftoverBytes() const {
    qint64 sum = 0;
    for (const AppLeftover& item : leftovers) sum += item.bytes;
    return sum;
}

qint64 InstalledApp::totalBytes() const { return appBytes.value_or(0) + leftoverBytes(); }

size_t qHash(const InstalledApp& app, size_t seed) { return qHash(app.id, seed); }

}  // namespace vantle
