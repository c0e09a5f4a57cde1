#pragma once

#include "foundation/pinned_session.h"
#include "foundation/published_snapshot.h"
#include "sampling/btc_price_snapshot.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

class QTimer;

namespace vantle {

// The Bitcoin price in US dollars and its 24-hour change, asked of the price
// service at start and every 30 s while started. A failed request (an error
// status included) keeps the last values, which the second failure in a row
// marks stale; while one is under way (up to its deadline) the next is not asked.
class BTCPriceMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(BTCPriceSnapshot snapshot READ snapshot NOTIFY snapshotChanged)
public:
    // One answer of the price service.
    struct Quote {
        double priceUSD = 0;
        std::optional<double> change24h;
    };

    static constexpr std::chrono::milliseconds kPollInterval{30'000};
    // Failed polls in a row after which the price shown is marked stale.
    static constexpr int kFailuresUntilStale = 2;
    // The answer is a price and its change, under a hundred bytes.
    static constexpr PinnedSession::Limits kAnswerLimits{15'000, 16 * 1024};

    static BTCPriceMonitor& shared();
    // A monitor asking another address, at another pace (loopback servers in tests).
    explicit BTCPriceMonitor(PinnedSession& session, QUrl url = defaultURL(),
                             std::chrono::milliseconds pollInterval = kPollInterval,
                             PinnedSession::Limits limits = kAnswerLimits, QObject* parent = nullptr);

    // The simple-price request on the public price API.
    static QUrl defaultURL();
    // The quote in an answer body; none when the body is not the expected
    // shape or the price is not a positive number.
    static std::optional<Quote> parseAnswer(const QByteArray& body);
    // "$%.0f" of the price, "?" after it while stale; empty without a price.
    static QString priceText(const BTCPriceSnapshot& snapshot);

    // Main thread. Starting a started monitor does nothing; stopping keeps the values.
    void start();
    void stop();
    void fetch();
    bool isRunning() const { return m_timer != nullptr; }
    // A question is open (until its answer or its deadline).
    bool isAsking() const { return m_asking; }
    const QUrl& url() const { return m_url; }

    const BTCPriceSnapshot& snapshot() const { return m_published.get(); }
    const std::optional<double>& priceUSD() const { return m_published.get().priceUSD; }
    const std::optional<double>& change24h() const { return m_published.get().change24h; }
    bool isStale() const { return m_published.get().isStale; }

Q_SIGNALS:
    // The readings differ from those published before.
    void snapshotChanged();

private:
    void apply(const Quote& quote);
    void failed();
    void publish(const BTCPriceSnapshot& next);

    PublishedSnapshot<BTCPriceSnapshot> m_published;
    int m_failuresInARow = 0;
    QTimer* m_timer = nullptr;
    const QUrl m_url;
    PinnedSession& m_session;
    const std::chrono::milliseconds m_pollInterval;
    const PinnedSession::Limits m_limits;
    bool m_asking = false;
};

}  // namespace vantle
