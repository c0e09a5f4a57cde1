#pragma once

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace vantle {

// The one hardened HTTPS session: TLS 1.2 or later, the system's certificate
// trust, no cache, our User-Agent, and a host allow-list checked before every
// request and every redirect. Used on the main thread.
class PinnedSession : public QObject {
    Q_OBJECT
public:
    enum class Failure {
        none,
        cancelled,  // a host off the list, a redirect off it, or a server that failed the trust check
        timedOut,
        tooLarge,  // the body went past the request's limit
        network,   // anything else below HTTP: no route, refused connection, TLS too old, ...
    };
    // The outcome of one request. An HTTP answer carries its body, whatever its status.
    struct Response {
        Failure failure = Failure::none;
        int httpStatus = 0;
        std::optional<QByteArray> body;
        // What went wrong, in words for people; empty for an HTTP answer.
        QString errorText;
        // A success status: only then is the body the data asked for, not an error page.
        bool succeeded() const { return failure == Failure::none && httpStatus >= 200 && httpStatus <= 299; }
    };
    struct Limits {
        int timeoutMs = 15'000;
        qint64 maxBodyBytes = 1 << 20;
        // When set, a request that gets fewer than `stallBytes` in any
        // `stallMs` (in which this thread was free to read) ends as timed out.
        int stallMs = 0;
        qint64 stallBytes = 0;
    };

    static PinnedSession& shared();
    // A session for other hosts or another trust store (loopback servers in tests).
    explicit PinnedSession(QSet<QString> allowedHosts, QSslConfiguration tls = defaultTlsConfiguration(),
                           QObject* parent = nullptr);
    ~PinnedSession() override;

    // The maker's web host under both names, the download host, the price API,
    // and the weather's location and forecast services.
    static QSet<QString> defaultAllowedHosts();
    // The system's trust store, TLS 1.2 or later, peers always verified.
    static QSslConfiguration defaultTlsConfiguration();
    static QString userAgent();

    const QSet<QString>& allowedHosts() const { return m_allowedHosts; }
    // HTTPS to a host on the list (compared exactly).
    bool isAllowed(const QUrl& url) const;

    // Sends a GET; `done` runs once, later, on the main thread, unless
    // `receiver` is gone by then. Never runs inside this call.
    void get(const QUrl& url, const QObject* receiver, std::function<void(const Response&)> done, Limits limits);
    void get(const QUrl& url, const QObject* receiver, std::function<void(const Response&)> done);
    // Sends a GET whose body, whatever the status, is written to the file at
    // `path` (replaced through `OwnFile`, once the whole body came: a failed
    // transfer leaves what was there) instead of the response, as it came
    // (never decoded); `progress` gets the bytes so far and the announced
    // total (-1 when none was announced).
    void download(const QUrl& url, const QString& path, const QObject* receiver,
                  std::function<void(qint64 done, qint64 total)> progress, std::function<void(const Response&)> done,
                  Limits limits);

private:
    // How a body is kept: as Qt decodes it, or as the server sent it (a file).
    enum class Body { decoded, asSent };
    void send(const QUrl& url, const QObject* receiver, std::function<void(qint64, qint64)> progress,
              std::function<void(const Response&)> done, Limits limits, Body body);

    const QSet<QString> m_allowedHosts;
    const QSslConfiguration m_tls;
    QNetworkAccessManager* m_manager;
};

}  // namespace vantle
