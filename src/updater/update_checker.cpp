#include "updater/update_checker.h"

#include "foundation/outside_text.h"
#include "foundation/pinned_session.h"

#include <QMutex>

#include <utility>

namespace vantle {
namespace {

// The maker's web host and the repository's release downloads, unless a test
// pointed the updater elsewhere.
struct Server {
    PinnedSession* session = nullptr;
    QUrl base;
    QUrl releaseDownloads;
};

QMutex& serverLock() {
    static QMutex lock;
    return lock;
}

Server& server() {
    static Server current;
    return current;
}

// The maker's host, unless the environment names another (the program's own
// tests move it off the allow-list). Updates still need the pinned signature.
QUrl defaultBase() {
    static const QUrl base = [] {
        const QUrl given(qEnvironmentVariable("VANTLE_UPDATE_BASE_URL"));
        return given.isValid() && given.scheme() == QLatin1String("https") ? given
                                                                           : QUrl(QStringLiteral("https://vantle.app"));
    }();
    return base;
}

QUrl onBase(const QString& path) {
    QMutexLocker locker(&serverLock());
    QUrl url = server().base.isValid() ? server().base : defaultBase();
    url.setPath(path);
    return url;
}

UpdatePresenter*& presenterSlot() {
    static UpdatePresenter* current = nullptr;
    return current;
}

}  // namespace

QString UpdateChecker::title(Choice choice) {
    switch (choice) {
    case Choice::experimental: return QStringLiteral("Install Experimental");
    case Choice::beta: return QStringLiteral("Install Beta");
    case Choice::stable: return QStringLiteral("Install Stable");
    }
    return {};
}

QUrl UpdateChecker::primaryManifestURL() { return onBase(QStringLiteral("/vantle/version.json")); }

// The same file as the primary for now; fetches still try both, in order.
QUrl UpdateChecker::secondaryManifestURL() { return primaryManifestURL(); }

QUrl UpdateChecker::changelogURL() { return onBase(QStringLiteral("/vantle/changelog.json")); }

QUrl UpdateChecker::productPageURL() { return onBase(QStringLiteral("/vantle/")); }

QUrl UpdateChecker::releaseDownloadsURL() {
    QMutexLocker locker(&serverLock());
    return server().releaseDownloads.isValid() ? server().releaseDownloads
                                               : QUrl(QStringLiteral("https://vantle.github.io/releases/download/"));
}

QString UpdateChecker::productPageText() {
    const QUrl page = productPageURL();
    QString text = page.host() + (page.port() > 0 ? QStringLiteral(":") + QString::number(page.port()) : QString()) +
                   page.path();
    if (text.endsWith(u'/')) text.chop(1);
    return text;
}

void UpdateChecker::useServer(PinnedSession* session, const QUrl& base, const QUrl& releaseDownloads) {
    QMutexLocker locker(&serverLock());
    server() = session ? Server{session, base, releaseDownloads} : Server{};
}

PinnedSession& UpdateChecker::session() {
    QMutexLocker locker(&serverLock());
    return server().session ? *server().session : PinnedSession::shared();
}

void UpdateChecker::setPresenter(UpdatePresenter* presenter) { presenterSlot() = presenter; }
UpdatePresenter* UpdateChecker::presenter() { return presenterSlot(); }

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
    // The manifest's tags reach alerts: a tag a person reads is short.
    QString text = OutsideText::cut(tag, kMaxShownTagChars, 1);
    for (const auto& [from, to] : kReplacements) text.replace(from, to, Qt::CaseSensitive);
    return text;
}

}  // namespace vantle
