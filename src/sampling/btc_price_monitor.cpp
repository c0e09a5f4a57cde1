/*
 * Polls a public price service and publishes the Bitcoin price with its daily change. start() asks
 * once and then lets a timer call fetch(), which keeps a single request open at a time. The answer
 * goes through parseAnswer() and ends in apply() or failed(), and both hand a complete snapshot to
 * publish(). The failure count and the open-request flag are shared between rounds, so they carry
 * over a stop and a new start.
 */
#include "sampling/btc_price_monitor.h"

#include "foundation/json_reading.h"

#include <QCoreApplication>
#include <QTimer>
#include <QUrlQuery>

namespace vantle {

BTCPriceMonitor& BTCPriceMonitor::shared() {
    // Kept for the life of the process, on the main thread.
    static BTCPriceMonitor* instance = [] {
        auto* monitor = new BTCPriceMonitor(PinnedSession::shared());
        // The first caller may be on another thread, while the timer and its callbacks belong on
        // the application's thread.
        if (auto* app = QCoreApplication::instance()) monitor->moveToThread(app->thread());
        return monitor;
    }();
    return *instance;
}

BTCPriceMonitor::BTCPriceMonitor(PinnedSession& session, QUrl url, std::chrono::milliseconds pollInterval,
                                 PinnedSession::Limits limits, QObject* parent)
    : QObject(parent), m_url(std::move(url)), m_session(session), m_pollInterval(pollInterval), m_limits(limits) {}

QUrl BTCPriceMonitor::defaultURL() {
    QUrl url(QStringLiteral("https://api.coingecko.com/api/v3/simple/price"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("ids"), QStringLiteral("bitcoin"));
    query.addQueryItem(QStringLiteral("vs_currencies"), QStringLiteral("usd"));
    query.addQueryItem(QStringLiteral("include_24hr_change"), QStringLiteral("true"));
    url.setQuery(query);
    return url;
}

std::optional<BTCPriceMonitor::Quote> BTCPriceMonitor::parseAnswer(const QByteArray& body) {
    const std::optional<QJsonObject> answer = json_reading::object(body);
    if (!answer) return std::nullopt;
    const QJsonValue bitcoin = answer->value(QLatin1String("bitcoin"));
    if (!bitcoin.isObject()) return std::nullopt;
    const std::optional<double> price = json_reading::finiteNumber(bitcoin.toObject().value(QLatin1String("usd")));
    // No price is nothing or less: a host that says so is broken or lying.
    if (!price || !(*price > 0)) return std::nullopt;
    // The change may be missing without spoiling the quote: the price is kept and the change stays
    // empty.
    return Quote{*price, json_reading::finiteNumber(bitcoin.toObject().value(QLatin1String("usd_24h_change")))};
}

void BTCPriceMonitor::start() {
    if (m_timer) return;
    // Asked before the timer exists, so the first price does not wait a whole interval.
    fetch();
    // A child of the monitor: it goes away with it.
    m_timer = new QTimer(this);
    m_timer->setInterval(m_pollInterval);
    connect(m_timer, &QTimer::timeout, this, &BTCPriceMonitor::fetch);
    m_timer->start();
}

void BTCPriceMonitor::stop() {
    // Ends the polling only. A request already open is not cancelled here, and its answer can
    // still be published afterwards.
    delete m_timer;
    m_timer = nullptr;
}

void BTCPriceMonitor::fetch() {
    // A price service slower than the pace must not collect a connection at every round.
    if (m_asking) return;
    // Set before the request goes out, so that the callback, whenever it runs, is what clears it.
    m_asking = true;
    m_session.get(
        m_url, this,
        [this](const PinnedSession::Response& response) {
            // Cleared first on success and failure alike; left set, it would make every later
            // fetch() return at once.
            m_asking = false;
            // A failed request, a missing body and an unreadable answer all become an empty quote
            // and count as the same failure.
            const std::optional<Quote> quote = response.succeeded() && response.body ? parseAnswer(*response.body)
                                                                                     : std::nullopt;
            if (quote) {
                apply(*quote);
            } else {
                failed();
            }
        },
        m_limits);
}

void BTCPriceMonitor::apply(const Quote& quote) {
    m_failuresInARow = 0;
    publish({quote.priceUSD, quote.change24h, false});
}

void BTCPriceMonitor::failed() {
    ++m_failuresInARow;
    // Starts from the published values so that a failure keeps the price. The first failure in a
    // row counts 1 and leaves it unmarked, the second reaches 2 and marks it. Without a price
    // nothing can be stale.
    BTCPriceSnapshot next = snapshot();
    next.isStale = next.priceUSD.has_value() && m_failuresInARow >= kFailuresUntilStale;
    publish(next);
}

void BTCPriceMonitor::publish(const BTCPriceSnapshot& next) {
    // The signal goes out only when take() reports a change, so equal readings cause no updates.
    if (m_published.take(next)) Q_EMIT snapshotChanged();
}

QString BTCPriceMonitor::priceText(const BTCPriceSnapshot& snapshot) {
    if (!snapshot.priceUSD) return {};
    // Rounds to whole dollars without separators: 67432.6 gives "$67433", or "$67433?" when stale.
    QString text = QString::asprintf("$%.0f", *snapshot.priceUSD);
    if (snapshot.isStale) text.append(u'?');
    return text;
}

}  // namespace vantle
