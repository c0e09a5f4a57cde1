/*
 * Decides which of two release tags is newer. The runs of digits in both tags are compared one by
 * one; on a tie the rank of the channel word decides, and last a locale-aware comparison of the
 * case-folded text. The functions keep no state between calls.
 */
#include "updater/release_tag_order.h"

#include <algorithm>

namespace vantle {
namespace {

// toLongLong takes only the digits 0-9 and no overflow, so a run of other
// numeric characters (superscripts, other scripts) or too many digits is dropped.
void appendRun(const QList<char32_t>& run, QList<qint64>& out) {
    if (run.isEmpty()) return;
    bool ok = false;
    const qint64 value = QString::fromUcs4(run.constData(), run.size()).toLongLong(&ok, 10);
    if (ok) out.append(value);
}

QString trimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && isBlank(text.at(begin))) ++begin;
    while (end > begin && isBlank(text.at(end - 1))) --end;
    return text.mid(begin, end - begin);
}

}  // namespace

// Blanks at the ends and one leading v go first, then each character that is no number ends a run:
// "v1.10-beta2" gives 1, 10, 2.
QList<qint64> ReleaseTagOrder::numericComponents(const QString& tag) {
    QString text = trimBlanks(tag);
    if (text.startsWith(u'v', Qt::CaseInsensitive)) text.remove(0, 1);

    QList<qint64> components;
    QList<char32_t> run;
    // Walk code points, so a numeric character outside the BMP stays one character.
    for (char32_t c : text.toUcs4()) {
        if (QChar::isNumber(c)) {
            run.append(c);
        } else {
            appendRun(run, components);
            run.clear();
        }
    }
    // A run that reaches the end of the tag has no separator after it to close it.
    appendRun(run, components);
    return components;
}

// Tested from the highest rank down, so a tag with two channel words takes the higher one:
// "beta-final" gives 2.
int ReleaseTagOrder::channelRank(const QString& tag) {
    const QString lower = tag.toLower();
    if (lower.contains(QLatin1String("experimental")) || lower.contains(QLatin1String("-exp"))) return 3;
    if (lower.contains(QLatin1String("beta"))) return 2;
    if (lower.contains(QLatin1String("final")) || lower.contains(QLatin1String("reloaded")) ||
        lower.contains(QLatin1String("stable"))) {
        return 1;
    }
    return 0;
}

bool ReleaseTagOrder::isNewer(const QString& a, const QString& than) {
    if (a == than) return false;

    const QList<qint64> left = numericComponents(a);
    const QList<qint64> right = numericComponents(than);
    const qsizetype length = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < length; ++i) {
        // The shorter list is padded with zeros, so 1.2 ties with 1.2.0 and loses to 1.2.1.
        const qint64 x = left.value(i, 0);
        const qint64 y = right.value(i, 0);
        if (x != y) return x > y;
    }

    const int rankA = channelRank(a);
    const int rankB = channelRank(than);
    if (rankA != rankB) return rankA > rankB;

    // Tags that differ in letter case alone compare equal here, so neither is newer than the
    // other.
    return a.toCaseFolded().localeAwareCompare(than.toCaseFolded()) > 0;
}

}  // namespace vantle
