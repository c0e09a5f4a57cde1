#include "updater/update_checker.h"

#include <algorithm>
#include <utility>

namespace vantle {
namespace {

const QString kWebHost = QStringLiteral("https://vantle.app");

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

const QUrl& UpdateChecker::primaryManifestURL() {
    static const QUrl url(kWebHost + QStringLiteral("/vantle/version.json"));
    return url;
}

// The same file as the primary for now; fetches still try both, in order.
const QUrl& UpdateChecker::secondaryManifestURL() { return primaryManifestURL(); }

const QUrl& UpdateChecker::changelogURL() {
    static const QUrl url(kWebHost + QStringLiteral("/vantle/changelog.json"));
    return url;
}

const QUrl& UpdateChecker::productPageURL() {
    static const QUrl url(kWebHost + QStringLiteral("/vantle/"));
    return url;
}

QString UpdateChecker::prettyVersion(const QString& tag) {
    // Combined forms first, so "-Final-Reloaded" never becomes "Final-Reloaded".
    static const std::pair<QLatin1String, QLatin1String> kReplacements[] = {
        {QLatin1String("-arm64"), QLatin1String("")},
        {QLatin1String("-Final-Reloaded"), QLatin1String(" Final Reloaded")},
        {QLatin1String("-Beta-Reloaded"), QLatin1String(" Beta Reloaded")},
        {QLatin1String("-RELOADED"), QLatin1String(" RELOADED")},
        {QLatin1String("-Experimental"), QLatin1String(" Experimental")},
        {QLatin1String("-Final"), QLatin1String(" Final")},
        {QLatin1String("-Beta"), QLatin1String(" Beta")},
        {QLatin1String("-beta"), QLatin1String(" beta")},
    };
    QString text = tag;
    for (const auto& [from, to] : kReplacements) text.replace(from, to, Qt::CaseSensitive);
    return text;
}

QList<qint64> UpdateChecker::numericComponents(const QString& tag) {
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
    appendRun(run, components);
    return components;
}

int UpdateChecker::channelRank(const QString& tag) {
    const QString lower = tag.toLower();
    if (lower.contains(QLatin1String("experimental")) || lower.contains(QLatin1String("-exp"))) return 3;
    if (lower.contains(QLatin1String("beta"))) return 2;
    if (lower.contains(QLatin1String("final")) || lower.contains(QLatin1String("reloaded")) ||
        lower.contains(QLatin1String("stable"))) {
        return 1;
    }
    return 0;
}

bool UpdateChecker::isNewer(const QString& a, const QString& than) {
    if (a == than) return false;

    const QList<qint64> left = numericComponents(a);
    const QList<qint64> right = numericComponents(than);
    const qsizetype length = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < length; ++i) {
        const qint64 x = left.value(i, 0);
        const qint64 y = right.value(i, 0);
        if (x != y) return x > y;
    }

    const int rankA = channelRank(a);
    const int rankB = channelRank(than);
    if (rankA != rankB) return rankA > rankB;

    return a.toCaseFolded().localeAwareCompare(than.toCaseFolded()) > 0;
}

void UpdateChecker::checkOnLaunch() {}

}  // namespace vantle
