// The price, weather and speed-test hosts as broken or hostile servers would
// answer, for bench/hostile_hosts.sh: HTTPS on 127.0.0.1:443 (the script leads
// the hosts' names there in a namespace of its own) with a certificate of a
// throw-away authority, whose certificate it writes to DIR/authority.pem
// before it prints "ready". Runs until SIGTERM; it keeps nothing.
//   hostile_web_host DIR MODE
// Price and weather modes print each request as "<ms since start> <path>":
//   forecast-refused: a location, then every forecast a 502 error page.
//   negative-price:   the price -64000.
//   price-on-500:     a well-formed price of 12000 on a 500.
//   temperatures:     forecasts of -500, 1e300 and 1e-300 °C in turn.
// Speed-test modes print "<ms> body <bytes>" whenever the answer bodies
// written so far grew (looked at every 20 ms) and "<ms> upload" once the
// upload's body starts to come:
//   gzip-download:    the download, 8 MB of zeros, gzip-packed whatever was
//                     asked for, the wire paced at 1,000 bytes a second.
//   endless-download: the download (and the upload's answer) without end, as
//                     fast as the connection takes it.

#include "support/https_test_server.h"
#include "support/speed_test_server.h"
#include "support/test_certificate_authority.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace vantle;
using test::HttpsTestServer;
using test::SpeedTestServer;

namespace {

constexpr quint16 kPort = 443;
const QByteArray kLocation = R"({"city":"Zürich","latitude":47.3667,"longitude":8.55})";

QByteArray forecastOf(const QByteArray& temperature) {
    return R"({"current":{"temperature_2m":)" + temperature + R"(,"weather_code":0}})";
}

HttpsTestServer::Response priceOrWeather(const QString& mode, const QByteArray& path, int& forecasts) {
    if (path == "/json/") return HttpsTestServer::Response::json(kLocation);
    if (path == "/v1/forecast") {
        if (mode == QLatin1String("temperatures")) {
            const QByteArray temperatures[] = {"-500", "1e300", "1e-300"};
            return HttpsTestServer::Response::json(forecastOf(temperatures[forecasts++ % 3]));
        }
        return HttpsTestServer::Response::html("<h1>502 Bad Gateway</h1>", 502);
    }
    if (path == "/api/v3/simple/price") {
        if (mode == QLatin1String("negative-price"))
            return HttpsTestServer::Response::json(R"({"bitcoin":{"usd":-64000,"usd_24h_change":1.5}})");
        if (mode == QLatin1String("price-on-500"))
            return HttpsTestServer::Response::json(R"({"bitcoin":{"usd":12000,"usd_24h_change":1.5}})", 500);
    }
    return HttpsTestServer::Response::html("<h1>404</h1>", 404);
}

void ready() {
    std::printf("ready\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString mode = arguments.value(2);
    const QStringList speedModes{"gzip-download", "endless-download"};
    const QStringList modes = QStringList{"forecast-refused", "negative-price", "price-on-500", "temperatures"} +
                              speedModes;
    if (arguments.size() != 3 || !modes.contains(mode)) {
        std::fprintf(stderr, "usage: hostile_web_host DIR %s\n", qPrintable(modes.join('|')));
        return 2;
    }

    test::TestCertificateAuthority authority;
    QFile pem(arguments[1] + "/authority.pem");
    if (!pem.open(QIODevice::WriteOnly) || pem.write(authority.certificate().toPem()) < 0) return 1;
    pem.close();
    const auto identity =
        authority.issue({"ipapi.co", "api.open-meteo.com", "api.coingecko.com", "speed.cloudflare.com"});
    QElapsedTimer clock;
    clock.start();

    if (speedModes.contains(mode)) {
        SpeedTestServer server(identity, kPort);
        if (server.baseURL().port() != kPort) {
            std::fprintf(stderr, "hostile_web_host: cannot listen on 127.0.0.1:%d\n", kPort);
            return 1;
        }
        SpeedTestServer::Behaviour behaviour;
        if (mode == QLatin1String("gzip-download")) {
            behaviour.gzipDownload = true;
            behaviour.bytesPerSecond = 1000;
            // Below the 10 MiB past which Qt gives up unpacking an answer at
            // over 40:1, so a client that unpacks counts every byte of it.
            behaviour.downloadBytes = 8'000'000;
        } else {
            behaviour.endlessAnswers = true;
        }
        server.setBehaviour(behaviour);
        qint64 written = 0;
        bool uploading = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (server.bodyBytesWritten() != written) {
                written = server.bodyBytesWritten();
                std::printf("%lld body %lld\n", static_cast<long long>(clock.elapsed()), static_cast<long long>(written));
            }
            if (!uploading && server.uploadBytesReceived() > 0) {
                uploading = true;
                std::printf("%lld upload\n", static_cast<long long>(clock.elapsed()));
            }
            std::fflush(stdout);
        });
        watch.start(20);
        ready();
        return QCoreApplication::exec();
    }

    HttpsTestServer server(identity);
    server.close();
    if (!server.listen(QHostAddress::LocalHost, kPort)) {
        std::fprintf(stderr, "hostile_web_host: cannot listen on 127.0.0.1:%d: %s\n", kPort,
                     qPrintable(server.errorString()));
        return 1;
    }
    int forecasts = 0;
    server.setHandler([&](const HttpsTestServer::Request& request) {
        std::printf("%lld %s\n", static_cast<long long>(clock.elapsed()), request.path().constData());
        std::fflush(stdout);
        return priceOrWeather(mode, request.path(), forecasts);
    });
    ready();
    return QCoreApplication::exec();
}
