// The update helper: puts a staged, signed bundle in place of the installed
// one. It takes its values as arguments only and, run through pkexec, accepts
// no target but the system's /opt/Vantle.app, no key but the build's, no
// staged tree but one of the user who asked, and no older version.
#include "updater/bundle_signature.h"
#include "updater/bundle_swap.h"

#include <QCoreApplication>
#include <QString>

#include <csignal>
#include <cstdio>

#include <unistd.h>

using namespace vantle;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: vantle-update-helper STAGED_BUNDLE TARGET_BUNDLE\n");
        return 2;
    }
    const QString staged = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    // Run through pkexec (which sets PKEXEC_UID itself and clears the rest of
    // the environment) it acts for another user: then only /opt/Vantle.app.
    const bool privileged = qEnvironmentVariableIsSet("PKEXEC_UID");
    if (!BundleSwap::isAcceptableTarget(target, privileged)) {
        std::fprintf(stderr, "vantle-update-helper: refusing target %s\n", argv[2]);
        return 1;
    }
    // Tests stop the helper at a step, as a kill would, and, in a build without
    // a signing key of its own, hand it theirs. Never with administrator rights.
    const QByteArray stopAt = privileged ? QByteArray() : qgetenv("VANTLE_UPDATE_HELPER_STOP_AT");
    if (!privileged && BundleSignature::pinnedKey().isEmpty())
        BundleSignature::setPinnedKey(QByteArray::fromHex(qgetenv("VANTLE_UPDATE_HELPER_TEST_KEY")));
    const auto atStep = [&stopAt](BundleSwap::Step step) {
        if (!stopAt.isEmpty() && stopAt.toInt() == int(step)) ::raise(SIGKILL);
    };
    BundleSwap::Rules rules{::getuid(), privileged};
    if (privileged) {
        bool isNumber = false;
        rules.owner = qEnvironmentVariable("PKEXEC_UID").toUInt(&isNumber);
        if (!isNumber) {
            std::fprintf(stderr, "vantle-update-helper: PKEXEC_UID names no user\n");
            return 1;
        }
    }
    if (const std::optional<QString> failure = BundleSwap::install(staged, target, rules, atStep)) {
        std::fprintf(stderr, "vantle-update-helper: %s\n", qPrintable(*failure));
        return 1;
    }
    return 0;
}
