#pragma once

#include "platform/smc_key_data.h"
#include "platform/smc_user_client.h"
#include "sampling/cached_key.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace vantle {

// Talks to the SMC: opens the user client, finds the temperature keys once per
// process, decodes values by their data type, and caches the last keyed read
// for every caller (the CPU monitor's queue and the sensors monitor). Every
// member is safe from any thread.
class SMCReader {
public:
    struct KeyedTemperature {
        QString key;
        double celsius = 0;
        friend bool operator==(const KeyedTemperature&, const KeyedTemperature&) = default;
    };
    // Opens a user client; none when there is no SMC to open.
    using Opener = std::function<std::unique_ptr<platform::SmcUserClient>()>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // What the machine's sensors look like from outside (a folder listing);
    // an open that failed is tried again only once it changes.
    using Listing = std::function<QStringList()>;

    static SMCReader& shared();
    // The SMC of the machine under `root` (fixture trees in tests).
    explicit SMCReader(const QString& root);
    explicit SMCReader(Opener opener, Clock clock = std::chrono::steady_clock::now, Listing listing = {});

    // (key, °C) of every resolved temperature key whose value is plausible
    // (12...115 °C), in the order the keys were found; cached for
    // readingsFreshness() seconds.
    std::vector<KeyedTemperature> keyedTemperatures();

    // Opens the connection unless it is open or the platform bars the SMC;
    // true when open. A failed open is tried again no sooner than
    // kFirstRetryDelay later, the wait doubling with each failure up to
    // kLongestRetryDelay, and only if the listing changed since: opening walks
    // the sensors of the machine, and one without a sensor that maps may have
    // a great many.
    bool open();
    static constexpr std::chrono::seconds kFirstRetryDelay{5};
    static constexpr std::chrono::seconds kLongestRetryDelay{600};
    bool isOpen() const;
    // The open connection's number (0 until opened); stays the same once open.
    std::uint32_t conn() const;
    // The user client's structure method; none when not open or when the call
    // fails (the result byte is for the caller to check). It does not open.
    std::optional<platform::SMCKeyData> call(const platform::SMCKeyData& input);
    // Command 5 with the cached size, decoded by the cached type as a
    // temperature; opens if needed.
    std::optional<double> readKey(const QString& key, CachedKey cached);
    // Command 9's data size, or 2 when the call fails.
    std::uint32_t keyDataSize(const QString& key);

    // 1.2 s while the UI is visible, else 4 s.
    static double readingsFreshness();
    // A temperature from the data bytes (first byte at bytes[0]) of a key of
    // this type: sp78, sp87, sp5a, fp1f, "flt ", and ui16 / "ui8 " holding
    // whole degrees or (16 bits only) hundredths; none for any other type.
    static std::optional<double> decodeTemperature(std::uint32_t dataType, const std::uint8_t* bytes);
    // The plain number a key of this type holds: spXY / fpXY fixed point,
    // "flt ", "ui8 ", ui16, ui32, "si8 ", si16; none for any other type.
    static std::optional<double> decodeNumber(std::uint32_t dataType, const std::uint8_t* bytes);
    // The keys probed when discovery by index misses them, in probing order.
    static const QStringList& knownTemperatureKeys();

private:
    struct ResolvedKey {
        QString key;
        std::uint32_t code;  // the key as a four-character code, packed once
        CachedKey cached;
    };
    using ResolvedKeys = std::vector<ResolvedKey>;
    std::optional<double> readKey(std::uint32_t code, CachedKey cached);
    // None when the SMC could not be opened, so the next read tries again.
    std::optional<ResolvedKeys> resolveTemperatureKeys();
    std::optional<platform::SMCKeyData> command(platform::SMCCommand command, std::uint32_t key,
                                                std::uint32_t dataSize = 0, std::uint32_t data32 = 0);

    const Opener m_opener;
    const Clock m_clock;
    const Listing m_listing;

    mutable std::mutex m_connectionLock;  // the connection and every call on it
    std::unique_ptr<platform::SmcUserClient> m_client;
    std::uint32_t m_conn = 0;
    bool m_isOpen = false;
    std::optional<std::chrono::steady_clock::time_point> m_nextOpenAttempt;
    std::chrono::seconds m_retryDelay = kFirstRetryDelay;
    QStringList m_listingAtFailure;

    std::mutex m_cacheLock;  // everything below
    std::shared_ptr<const ResolvedKeys> m_resolvedTempKeys;
    std::vector<double> m_cachedReadings;
    std::vector<KeyedTemperature> m_cachedKeyedReadings;
    std::optional<std::chrono::steady_clock::time_point> m_lastReadingsTime;  // none: the distant past
};

}  // namespace vantle
