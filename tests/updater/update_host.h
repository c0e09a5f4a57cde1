#pragma once

#include "support/defaults_sandbox.h"
#include "support/event_loop.h"
#include "support/loopback_https.h"
#include "support/update_fixture.h"
#include "updater/bundle_installation.h"
#include "updater/bundle_signature.h"
#include "updater/update_checker.h"
#include "updater/update_installer.h"

#include <QMap>
#include <QNetworkReply>

#include <algorithm>

namespace vantle::test {

// The update host on loopback: the files it serves by path (anything else
// is a 404), the updater pointed at it, a recording presenter, a signing key
// pinned for the test, a system prefix under a temporary root, and a runtime
// folder of its own: the updater's working folder lives there, and ctest runs
// this program's tests side by side.
class UpdateHostTest : public DefaultsSandbox {
protected:
    void SetUp() override {
        DefaultsSandbox::SetUp();
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        https.server.setHandler([this](const HttpsTestServer::Request& request) {
            return files.value(request.path(), HttpsTestServer::Response::html("<!DOCTYPE html><p>Not found</p>", 404));
        });
        UpdateChecker::useServer(&https.session, https.server.url(QStringLiteral("/")),
                                 https.server.url(QStringLiteral("/releases/download/")));
        UpdateChecker::setPresenter(&presenter);
        BundleSignature::setPinnedKey(key.publicKey);
        // The update helper of this build, which has no key of its own, takes the test's.
        qputenv("VANTLE_UPDATE_HELPER_TEST_KEY", key.publicKey.toHex());
        UpdateInstaller::setSystemRoot(systemRoot.path());
        BundleInstallation::setPrivilegeRunner({});
    }
    void TearDown() override {
        UpdateChecker::useServer(previousSession);
        UpdateChecker::setPresenter(nullptr);
        BundleSignature::setPinnedKey({});
        qunsetenv("VANTLE_UPDATE_HELPER_TEST_KEY");
        UpdateInstaller::setSystemRoot({});
        BundleInstallation::setPrivilegeRunner({QStringLiteral("/usr/bin/pkexec")});
        BundleInstallation::setScriptStarter({});
        drainMainThread();
        qputenv("XDG_RUNTIME_DIR", previousRuntime);
        DefaultsSandbox::TearDown();
    }

    void serve(const QByteArray& path, const HttpsTestServer::Response& response) { files.insert(path, response); }
    void serveManifest(const QByteArray& json) { serve("/vantle/version.json", HttpsTestServer::Response::json(json)); }
    QList<QByteArray> requestedPaths() const {
        QList<QByteArray> paths;
        for (const auto& request : https.server.requests()) paths << request.path();
        return paths;
    }
    bool waitForAlerts(int count) {
        return spinUntil([&] { return presenter.alerts.size() >= count; });
    }
    // Runs the loop until every request of the updater has been answered and
    // handled, then until what the answers queued has run: after it, nothing
    // more can follow from them.
    bool waitForQuiet() {
        const bool answered = spinUntil([&] {
            const QList<QNetworkReply*> replies = https.session.findChildren<QNetworkReply*>();
            return std::all_of(replies.begin(), replies.end(), [](QNetworkReply* reply) { return reply->isFinished(); });
        });
        return answered && drainMainThread();
    }

    // The session the test main set up (it refuses every host), put back afterwards.
    PinnedSession* previousSession = &UpdateChecker::session();
    QByteArray previousRuntime = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir runtime;
    LoopbackHttps https;
    QMap<QByteArray, HttpsTestServer::Response> files;
    RecordingPresenter presenter;
    SigningKey key = SigningKey::generate();
    QTemporaryDir systemRoot;
};

}  // namespace vantle::test
