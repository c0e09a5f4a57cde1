// A hostile system or session service for the scripts that measure the real
// program: the test stand-ins on the bus of $DBUS_SYSTEM_BUS_ADDRESS or of
// $DBUS_SESSION_BUS_ADDRESS. Prints "ready" once it answers; runs until
// SIGTERM. The paced modes print the changes sent so far ("sent N") once a
// second.
//   service_stand_in upower COUNT silent|answering
//     UPower listing COUNT batteries whose properties are never (silent) or
//     always (answering) given.
//   service_stand_in profile-flood RATE
//     power-profiles-daemon changing its ActiveProfile about RATE times a second.
//   service_stand_in profile-flap RATE
//     power-profiles-daemon ending and starting again about RATE times a
//     second (a new connection to the bus each time; two changes each).
//   service_stand_in network-manager INTERFACE SSID
//     NetworkManager with INTERFACE joined to a Wi-Fi network named SSID
//     (its bytes as given).
//   service_stand_in silent system|session NAME
//     NAME owned on that bus, every call to it taken and never answered.
// On the session bus:
//   service_stand_in colour-flood RATE
//     the desktop portal toggling the color-scheme between dark and light
//     about RATE times a second.
//   service_stand_in notifications-flap RATE
//     the notification server coming and going as profile-flap does.
//   service_stand_in half-secrets
//     a Secret Service that answers the program's own look-ups but never the
//     keyring library (HalfSecretService).
// On no bus:
//   service_stand_in mute-bus PATH no-auth|no-hello
//     a bus at the socket PATH that never completes the authentication, or
//     never answers once it has (MuteBus).

#include "half_secret_service.h"
#include "mute_bus.h"
#include "paced_changes.h"
#include "silent_object.h"

#include "platform/termination_signals.h"

#include "support/fake_network_manager.h"
#include "support/fake_notification_server.h"
#include "support/fake_portal.h"
#include "support/fake_power_profiles.h"
#include "support/fake_service_host.h"
#include "support/fake_upower.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <optional>

using namespace vantle;

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: service_stand_in upower COUNT silent|answering | profile-flood RATE | profile-flap RATE | "
                 "network-manager INTERFACE SSID | silent system|session NAME | colour-flood RATE | "
                 "notifications-flap RATE | half-secrets | mute-bus PATH no-auth|no-hello\n");
    return 2;
}

// What a mode made, kept until the end.
struct Made {
    std::unique_ptr<test::FakeUPower> upower;
    std::unique_ptr<test::FakePowerProfiles> profiles;
    std::unique_ptr<test::FakeNetworkManager> networkManager;
    std::unique_ptr<test::FakeNotificationServer> notifications;
    std::unique_ptr<test::FakePortal> portal;
    std::unique_ptr<test::FakeServiceHost> host;
    std::unique_ptr<bench::MuteBus> bus;
    std::unique_ptr<bench::PacedChanges> paced;
};

// Whether the service came up; nothing for arguments that name no mode.
std::optional<bool> make(const QStringList& args, char** argv, Made& made) {
    const QString system = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    const QString session = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    const QString mode = args.value(0);
    const qint64 rate = args.value(1).toLongLong();
    if (mode == QLatin1String("upower") && args.size() == 3) {
        made.upower = std::make_unique<test::FakeUPower>(system);
        QList<QVariantMap> devices;
        for (int i = 0; i < args[1].toInt(); ++i) devices.append(test::FakeUPower::battery(60, 2, 3600, 0, 8, 12));
        made.upower->setDevices(devices);
        made.upower->setSilentDevices(args[2] == QLatin1String("silent"));
        return made.upower->isRegistered();
    }
    if (mode == QLatin1String("profile-flood") && args.size() == 2) {
        made.profiles = std::make_unique<test::FakePowerProfiles>(system, test::FakePowerProfiles::Name::upower,
                                                                  "balanced");
        test::FakePowerProfiles& profiles = *made.profiles;
        made.paced = std::make_unique<bench::PacedChanges>(
            rate, [&profiles](qint64 n) { profiles.setActiveProfile(n % 2 == 0 ? "power-saver" : "balanced"); });
        return profiles.isRunning();
    }
    if (mode == QLatin1String("profile-flap") && args.size() == 2) {
        auto start = [system] {
            return std::make_unique<test::FakePowerProfiles>(system, test::FakePowerProfiles::Name::upower, "balanced");
        };
        made.profiles = start();
        made.paced = std::make_unique<bench::PacedChanges>(rate * 2, [&made, start](qint64 n) {
            if (n % 2 == 0) {
                made.profiles.reset();
            } else {
                made.profiles = start();
            }
        });
        return made.profiles->isRunning();
    }
    if (mode == QLatin1String("network-manager") && args.size() == 3) {
        made.networkManager = std::make_unique<test::FakeNetworkManager>(system);
        // The name as raw bytes: anyone nearby picks them.
        made.networkManager->setJoined(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]));
        return made.networkManager->isRegistered();
    }
    if (mode == QLatin1String("silent") && args.size() == 3 &&
        (args[1] == QLatin1String("system") || args[1] == QLatin1String("session"))) {
        made.host = std::make_unique<test::FakeServiceHost>(args[1] == QLatin1String("system") ? system : session,
                                                            args[2], QStringLiteral("/"), new bench::SilentObject,
                                                            QDBusConnection::SubPath);
        return made.host->isRegistered();
    }
    if (mode == QLatin1String("colour-flood") && args.size() == 2) {
        made.portal = std::make_unique<test::FakePortal>(session, QVariant(1U));
        test::FakePortal& portal = *made.portal;
        made.paced = std::make_unique<bench::PacedChanges>(
            rate, [&portal](qint64 n) { portal.changeColorScheme(n % 2 == 0 ? 2U : 1U); });
        return portal.isRunning();
    }
    if (mode == QLatin1String("notifications-flap") && args.size() == 2) {
        made.notifications = std::make_unique<test::FakeNotificationServer>(session);
        made.paced = std::make_unique<bench::PacedChanges>(rate * 2, [&made, session](qint64 n) {
            if (n % 2 == 0) {
                made.notifications.reset();
            } else {
                made.notifications = std::make_unique<test::FakeNotificationServer>(session);
            }
        });
        return made.notifications->isRegistered();
    }
    if (mode == QLatin1String("half-secrets") && args.size() == 1) {
        made.host = std::make_unique<test::FakeServiceHost>(session, QStringLiteral("org.freedesktop.secrets"),
                                                            QString::fromLatin1(bench::HalfSecretService::kPath),
                                                            new bench::HalfSecretService, QDBusConnection::SubPath);
        return made.host->isRegistered();
    }
    if (mode == QLatin1String("mute-bus") && args.size() == 3 &&
        (args[2] == QLatin1String("no-auth") || args[2] == QLatin1String("no-hello"))) {
        made.bus = std::make_unique<bench::MuteBus>(args[1], args[2] == QLatin1String("no-auth")
                                                                 ? bench::MuteBus::Stage::beforeAuthentication
                                                                 : bench::MuteBus::Stage::afterAuthentication);
        return made.bus->isListening();
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    platform::quitOnTerminationSignals();
    Made made;
    const std::optional<bool> up = make(app.arguments().mid(1), argv, made);
    if (!up) return usage();
    if (!*up) {
        std::fprintf(stderr, "service_stand_in: the service did not come up\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
