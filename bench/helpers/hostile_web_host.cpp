// The price and weather hosts as a broken or hostile server would answer, for
// bench/hostile_hosts.sh: one HTTPS server on 127.0.0.1:443 (the script maps
// the hosts' names there in a namespace of its own) with a certificate of a
// throw-away authority, whose certificate it writes to DIR/authority.pem
// before it prints "ready". Every request is printed as "<ms since start>
// <path>" as it comes. Runs until SIGTERM (which ends it as it is: it keeps
// nothing).
//   hostile_web_host DIR forecast-refused|negative-price|price-on-500|temperatures
//     forecast-refused: a location, then every forecast a 502 error page.
//     negative-price: the price -64000.
//     price-on-500: a well-formed price of 12000 on a 500.
//     temperatures: forecasts of -500, 1e300 and 1e-300 °C in turn.

#include "support/https_test_server.h"
#include "support/test_certificate_authority.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>

#include <cstdio>

using namespace vantle;
using test::HttpsTestServer;

namespace {

const QByteArray kLocation = R"({"city":"Zürich","latitude":47.3667,"longitude":8.55})";

QByteArray forecastOf(const QByteArray& temperature) {
    return R"({"current":{"temperature_2m":)" + temperature + R"(,"weather_code":0}})";
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString mode = arguments.value(2);
    const QStringList modes{"forecast-refused", "negative-price", "price-on-500", "temperatures"};
    if (arguments.size() != 3 || !modes.contains(mode)) {
        std::fprintf(stderr, "usage: hostile_web_host DIR %s\n", qPrintable(modes.join('|')));
        return 2;
    }

    test::TestCertificateAuthority authority;
    QFile pem(arguments[1] + "/authority.pem");
    if (!pem.open(QIODevice::WriteOnly) || pem.write(authority.certificate().toPem()) < 0) return 1;
    pem.close();
    HttpsTestServer server(
        authority.issue({"ipapi.co", "api.open-meteo.com", "api.coingecko.com", "speed.cloudflare.com"}));
    server.close();
    if (!server.listen(QHostAddress::LocalHost, 443)) {
        std::fprintf(stderr, "hostile_web_host: cannot listen on 127.0.0.1:443: %s\n",
                     qPrintable(server.errorString()));
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    int forecasts = 0;
    server.setHandler([&](const HttpsTestServer::Request& request) {
        std::printf("%lld %s\n", static_cast<long long>(clock.elapsed()), request.path().constData());
        std::fflush(stdout);
        const QByteArray path = request.path();
        if (path == "/json/") return HttpsTestServer::Response::json(kLocation);
        if (path == "/v1/forecast") {
            if (mode == "temperatures") {
                const QByteArray temperatures[] = {"-500", "1e300", "1e-300"};
                return HttpsTestServer::Response::json(forecastOf(temperatures[forecasts++ % 3]));
            }
            return HttpsTestServer::Response::html("<h1>502 Bad Gateway</h1>", 502);
        }
        if (path == "/api/v3/simple/price") {
            if (mode == "negative-price") {
                return HttpsTestServer::Response::json(R"({"bitcoin":{"usd":-64000,"usd_24h_change":1.5}})");
            }
            if (mode == "price-on-500") {
                return HttpsTestServer::Response::json(R"({"bitcoin":{"usd":12000,"usd_24h_change":1.5}})", 500);
            }
        }
        return HttpsTestServer::Response::html("<h1>404</h1>", 404);
    });

    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
