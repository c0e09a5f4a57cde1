// A hostile system service for the scripts that measure the real program: the
// test stand-ins on the system bus of $DBUS_SYSTEM_BUS_ADDRESS. Prints "ready"
// once it answers; runs until SIGTERM.
//   system_service_stand_in upower COUNT silent|answering
//     UPower listing COUNT batteries whose properties are never (silent) or
//     always (answering) given.
//   system_service_stand_in profile-flood RATE
//     power-profiles-daemon changing its ActiveProfile about RATE times a
//     second; prints the changes sent, once a second.
//   system_service_stand_in network-manager INTERFACE SSID
//     NetworkManager with INTERFACE joined to a Wi-Fi network named SSID
//     (its bytes as given).

#include "platform/termination_signals.h"

#include "support/fake_network_manager.h"
#include "support/fake_power_profiles.h"
#include "support/fake_upower.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace vantle;

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: system_service_stand_in upower COUNT silent|answering | profile-flood RATE | "
                 "network-manager INTERFACE SSID\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    platform::quitOnTerminationSignals();
    const QStringList args = app.arguments().mid(1);
    const QString bus = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    if (bus.isEmpty() || args.isEmpty()) return usage();

    std::unique_ptr<test::FakeUPower> upower;
    std::unique_ptr<test::FakePowerProfiles> profiles;
    std::unique_ptr<test::FakeNetworkManager> networkManager;
    QElapsedTimer clock;
    qint64 sent = 0;
    QTimer flood;
    QTimer report;
    if (args[0] == QLatin1String("upower") && args.size() == 3) {
        upower = std::make_unique<test::FakeUPower>(bus);
        if (!upower->isRegistered()) return 1;
        QList<QVariantMap> devices;
        for (int i = 0; i < args[1].toInt(); ++i) devices.append(test::FakeUPower::battery(60, 2, 3600, 0, 8, 12));
        upower->setDevices(devices);
        upower->setSilentDevices(args[2] == QLatin1String("silent"));
    } else if (args[0] == QLatin1String("profile-flood") && args.size() == 2) {
        profiles = std::make_unique<test::FakePowerProfiles>(bus, test::FakePowerProfiles::Name::upower, "balanced");
        if (!profiles->isRunning()) return 1;
        const qint64 rate = args[1].toLongLong();
        clock.start();
        // Catches up with the rate on every tick, however late the tick comes.
        QObject::connect(&flood, &QTimer::timeout, [&] {
            const qint64 due = clock.elapsed() * rate / 1000;
            for (; sent < due; ++sent) profiles->setActiveProfile(sent % 2 == 0 ? "power-saver" : "balanced");
        });
        flood.start(1);
        QObject::connect(&report, &QTimer::timeout, [&] {
            std::printf("sent %lld\n", static_cast<long long>(sent));
            std::fflush(stdout);
        });
        report.start(1000);
    } else if (args[0] == QLatin1String("network-manager") && args.size() == 3) {
        networkManager = std::make_unique<test::FakeNetworkManager>(bus);
        if (!networkManager->isRegistered()) return 1;
        // The name as raw bytes: anyone nearby picks them.
        networkManager->setJoined(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]));
    } else {
        return usage();
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
