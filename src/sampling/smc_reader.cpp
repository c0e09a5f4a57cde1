/*
 * Finds, reads and decodes SMC keys over one connection, and shares the resulting temperatures
 * through a short-lived cache. keyedTemperatures() is the main path: it returns fresh cached
 * readings, or resolves the key list if there is none yet, reads each key and stores the result.
 * Everything sent to the SMC passes through call(), which holds the connection lock for that one
 * call. The cache has a lock of its own that is not held during SMC calls, so a slow read does not
 * block a caller the cache can serve.
 */
#include "sampling/smc_reader.h"

#include "foundation/vantle_platform.h"
#include "platform/smc_key_map.h"
#include "platform/sysfs_smc_user_client.h"
#include "sampling/monitor_activity.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace vantle {

using platform::fourCharCode;
using platform::SMCCommand;
using platform::SMCKeyData;

namespace {

// Both ends are included. NaN fails the comparisons and is rejected too.
bool plausible(double celsius) { return celsius >= 12 && celsius <= 115; }

// Returns -1 for anything but a hex digit, so the caller can refuse a malformed type name.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::uint16_t bigEndian16(const std::uint8_t* bytes) { return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]); }

// Shared by all readers in the process. Counting starts at 1 because 0 stands for a reader that
// has not opened.
std::atomic<std::uint32_t> g_nextConnection{1};

}  // namespace

SMCReader& SMCReader::shared() {
    // Kept for the life of the process, like the connection it holds.
    static SMCReader* instance = new SMCReader(QStringLiteral("/"));
    return *instance;
}

SMCReader::SMCReader(const QString& root)
    : SMCReader(Opener([root] { return platform::SysfsSmcUserClient::open(root); }), std::chrono::steady_clock::now,
                [root] { return platform::SmcKeyMap::sensorFolders(root); }) {}

SMCReader::SMCReader(Opener opener, Clock clock, Listing listing)
    : m_opener(std::move(opener)), m_clock(std::move(clock)), m_listing(std::move(listing)) {}

bool SMCReader::open() {
    // Answered before the lock is taken: isOpen() locks the same mutex, which is not recursive.
    if (VantlePlatform::isMacOS26OrLater()) return isOpen();
    const std::lock_guard lock(m_connectionLock);
    if (m_isOpen) return true;
    const auto now = m_clock();
    // Until the wait is over a failed open costs only this comparison; neither the listing nor the
    // opener runs.
    if (m_nextOpenAttempt && now < *m_nextOpenAttempt) return false;
    // Taken before opening, so a change during the walk counts next time.
    QStringList listing = m_listing ? m_listing() : QStringList();
    // The first attempt always opens, and so does each later one that is due when there is no
    // listing to compare. Otherwise an unchanged listing skips the opener, as the result would be
    // the same.
    if (!m_nextOpenAttempt || !m_listing || listing != m_listingAtFailure) {
        m_client = m_opener();
        m_isOpen = m_client != nullptr;
    }
    if (m_isOpen) {
        m_conn = g_nextConnection++;
    } else {
        m_listingAtFailure = std::move(listing);
        // A skipped attempt counts as a failure as well and lengthens the wait: 5, 10, 20 and so
        // on up to 320 s, then 600 s, since 640 is capped.
        m_nextOpenAttempt = now + m_retryDelay;
        m_retryDelay = std::min(m_retryDelay * 2, kLongestRetryDelay);
    }
    return m_isOpen;
}

bool SMCReader::isOpen() const {
    const std::lock_guard lock(m_connectionLock);
    return m_isOpen;
}

std::uint32_t SMCReader::conn() const {
    const std::lock_guard lock(m_connectionLock);
    return m_conn;
}

// The lock covers the whole exchange, so calls from several threads take turns on the client. Two
// calls in a row are not one unit: another thread's call may come between them.
std::optional<SMCKeyData> SMCReader::call(const SMCKeyData& input) {
    const std::lock_guard lock(m_connectionLock);
    if (!m_isOpen) return std::nullopt;
    SMCKeyData output;
    if (!m_client->callStructMethod(platform::kSMCSelector, input, output)) return std::nullopt;
    return output;
}

std::optional<SMCKeyData> SMCReader::command(SMCCommand command, std::uint32_t key, std::uint32_t dataSize,
                                             std::uint32_t data32) {
    SMCKeyData input;
    input.key = key;
    input.dataSize = dataSize;
    input.data32 = data32;
    input.data8 = static_cast<std::uint8_t>(command);
    return call(input);
}

std::optional<double> SMCReader::readKey(const QString& key, CachedKey cached) {
    return readKey(fourCharCode(key), cached);
}

// Relies on the size and type found at resolution, which saves a keyInfo call on each read. The
// value is not checked for plausibility here; that is left to the callers.
std::optional<double> SMCReader::readKey(std::uint32_t code, CachedKey cached) {
    if (!open()) return std::nullopt;
    const auto output = command(SMCCommand::readKey, code, cached.dataSize);
    if (!output || output->result != platform::kSMCSuccess) return std::nullopt;
    return decodeTemperature(cached.dataType, output->bytes);
}

std::uint32_t SMCReader::keyDataSize(const QString& key) {
    const auto output = command(SMCCommand::keyInfo, fourCharCode(key));
    return output ? output->dataSize : 2;
}

double SMCReader::readingsFreshness() { return MonitorActivity::isUIVisible() ? 1.2 : 4.0; }

std::optional<double> SMCReader::decodeNumber(std::uint32_t dataType, const std::uint8_t* bytes) {
    // The type is four characters packed with the first in the highest byte, so shifting down
    // restores the text.
    const char type[4] = {static_cast<char>(dataType >> 24), static_cast<char>(dataType >> 16),
                          static_cast<char>(dataType >> 8), static_cast<char>(dataType)};
    const auto is = [&type](const char* name) { return std::memcmp(type, name, 4) == 0; };
    if (is("flt ")) {
        // Floats arrive lowest byte first, unlike the integers below: 00 00 48 42 makes
        // 0x42480000, which is 50.0.
        const std::uint32_t raw = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                                  (static_cast<std::uint32_t>(bytes[3]) << 24);
        float value = 0;
        std::memcpy(&value, &raw, 4);
        return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    }
    if ((type[0] == 's' || type[0] == 'f') && type[1] == 'p') {
        // Fixed point over 16 bits: X integer bits, Y fraction bits (hex digits), a sign bit for "sp".
        const bool isSigned = type[0] == 's';
        const int integerBits = hexDigit(type[2]);
        const int fractionBits = hexDigit(type[3]);
        // The bits must fill 16, with one kept for the sign of "sp": sp78 has 7 + 8 = 15 and fpe2
        // has 14 + 2 = 16. Any other split is refused.
        if (integerBits < 0 || fractionBits < 0 || integerBits + fractionBits != (isSigned ? 15 : 16))
            return std::nullopt;
        const std::uint16_t raw = bigEndian16(bytes);
        // The cast to a signed 16-bit value must come before scaling: in sp78, 0xFF80 is -128, and
        // divided by 256 gives -0.5.
        const double value = isSigned ? static_cast<double>(static_cast<std::int16_t>(raw)) : static_cast<double>(raw);
        // Divides by two to the power of the fraction bits: sp78 bytes 0x36 0x80 are 13952, and
        // 13952 / 256 = 54.5.
        return std::ldexp(value, -fractionBits);
    }
    if (is("ui8 ")) return bytes[0];
    if (is("si8 ")) return static_cast<std::int8_t>(bytes[0]);
    if (is("ui16")) return bigEndian16(bytes);
    if (is("si16")) return static_cast<std::int16_t>(bigEndian16(bytes));
    if (is("ui32")) {
        return static_cast<double>((static_cast<std::uint32_t>(bytes[0]) << 24) | (bytes[1] << 16) | (bytes[2] << 8) |
                                   bytes[3]);
    }
    return std::nullopt;
}

// Accepts fewer types than decodeNumber. Fixed-point and float values come back without a range
// check, so callers apply plausible() themselves; the integer types check their range here,
// because it decides how the number is read.
std::optional<double> SMCReader::decodeTemperature(std::uint32_t dataType, const std::uint8_t* bytes) {
    static const std::uint32_t kTypes[] = {fourCharCode("sp78"), fourCharCode("sp87"), fourCharCode("sp5a"),
                                           fourCharCode("fp1f"), fourCharCode("flt ")};
    static const std::uint32_t kUi16 = fourCharCode("ui16");
    static const std::uint32_t kUi8 = fourCharCode("ui8 ");
    if (std::find(std::begin(kTypes), std::end(kTypes), dataType) != std::end(kTypes))
        return decodeNumber(dataType, bytes);
    if (dataType == kUi16) {
        // Hundredths of a degree, or whole degrees.
        const std::uint16_t v = bigEndian16(bytes);
        // The two ranges do not overlap, so the size of the number tells its unit: 5450 is 54.5
        // °C, 54 is 54 °C, and 150 fits neither and gives none. Low results such as 201, read as
        // 2.01, pass here but fail plausible() later.
        if (v >= 201 && v <= 11999) return v / 100.0;
        if (v >= 12 && v <= 115) return v;
        return std::nullopt;
    }
    if (dataType == kUi8) {
        // One byte: whole degrees only.
        const std::uint8_t v = bytes[0];
        if (v >= 12 && v <= 115) return v;
        return std::nullopt;
    }
    return std::nullopt;
}

const QStringList& SMCReader::knownTemperatureKeys() {
    static const QStringList keys =
        QStringLiteral(
            "Tp09 Tp0T Tp01 Tp05 Tp0D Tp0H Tp0L Tp0P Tp0X Tp0b Tp0V Tp0W Tp0Y Tp0z Tp10 Tp0a Tp0e Tp0f Tp0g Tp0j "
            "Tp0k Tp0m Tp0n Tp0q Tp0r Tp0s Tp0u Tp0v Tp0w Tp0x Tp00 Tp02 Tp03 Tp04 Tp06 Tp07 Tp08 Tp0A Tp0B Tp0C "
            "Tp0E Tp0F Tp0G Tp0I Tp0J Tp0K Tp0M Tp0N Tp0O Tp0Q Tp0R Tp0S Tp0U Tp0Z Te05 Te0L Te0P Te0S Te0T Te0t "
            "Te0H Te00 Te01 Te02 Te03 Te04 Te06 Te07 Te08 Te09 Te0A Te0B Te0C Te0D Te0E Te0F Te0G Te0I Te0J Te0K "
            "Te0M Te0N Tf04 Tf09 Tf0A Tf0B Tf0C Tf0D Tf0E Tf0F Tp1h Tp1t Tp1p Tp1l Tp1f Tp1C Tp1c Tp1D Tp1a Tp1b "
            "Tp1e Tp1g Tp1j Tp1k Tp1m Tp1n TC0P TC0H TC0D TC0E TC0F TC0C TC0c TC0G TC0J TC0F TC1C TC2C TC3C TC4C "
            "TC5C TC6C TC7C TC8C TC9C TCAC TCPU TCGC TACC TG0P TG0D TG1D TG0H TG1H TH0x TH1x TA0P TA1P TA0p TW0P "
            "Ts0P Ts0S Ts1S TH0a TH0b TH0c TH0F TH0o TM0P TM0S Tm0P Tm1P")
            .split(' ');
    return keys;
}

// Works in two rounds: it walks the SMC's own index, then probes the known names the walk did not
// yield. A key is kept only if it gives a plausible value right now. None is returned only when
// the open fails; an empty list is a valid result.
std::optional<SMCReader::ResolvedKeys> SMCReader::resolveTemperatureKeys() {
    if (!open()) return std::nullopt;
    static const std::uint32_t kDiscoverable[] = {fourCharCode("sp78"), fourCharCode("flt "), fourCharCode("sp87"),
                                                  fourCharCode("fp1f")};
    static const std::uint32_t kSp78 = fourCharCode("sp78");
    static const std::uint32_t kFlt = fourCharCode("flt ");
    ResolvedKeys found;
    // The comparison is case-sensitive, as it must be: TC0C and TC0c are separate keys.
    const auto recorded = [&found](const QString& key) {
        return std::any_of(found.begin(), found.end(), [&key](const ResolvedKey& entry) { return entry.key == key; });
    };

    const auto count = command(SMCCommand::keyCount, 0);
    if (count && count->result == platform::kSMCSuccess && count->data32 > 0) {
        // The count comes from the SMC, so the cap bounds how many calls a walk can make.
        const std::uint32_t last = std::min<std::uint32_t>(count->data32, 512);
        for (std::uint32_t index = 0; index < last; ++index) {
            const auto entry = command(SMCCommand::keyAtIndex, 0, 0, index);
            // One unreadable index is passed over; the walk goes on with the next.
            if (!entry || entry->result != platform::kSMCSuccess) continue;
            const QString key = platform::fourCharText(entry->key);
            if (key[0] != 'T' && key[0] != 't') continue;
            if (std::find(std::begin(kDiscoverable), std::end(kDiscoverable), entry->dataType) ==
                    std::end(kDiscoverable) ||
                entry->dataSize == 0) {
                continue;
            }
            const CachedKey listed{entry->dataSize, entry->dataType};
            // The index entry's own size and type are tried first, which needs no keyInfo call for
            // a key that reads well.
            if (const auto value = readKey(key, listed); value && plausible(*value)) {
                found.push_back({key, fourCharCode(key), listed});
                continue;
            }
            // Only these two types get a second try; other types are left to the known-name round
            // below.
            if (entry->dataType != kSp78 && entry->dataType != kFlt) continue;
            // The index listing may disagree with the key's own description: ask the key.
            const auto info = command(SMCCommand::keyInfo, fourCharCode(key));
            if (!info || info->result != platform::kSMCSuccess || info->dataSize == 0) continue;
            const auto data = command(SMCCommand::readKey, fourCharCode(key), info->dataSize);
            if (!data || data->result != platform::kSMCSuccess) continue;
            if (const auto value = decodeTemperature(info->dataType, data->bytes); value && plausible(*value)) {
                found.push_back({key, fourCharCode(key), CachedKey{keyDataSize(key), entry->dataType}});
            }
        }
    }
    for (const QString& key : knownTemperatureKeys()) {
        // Keeps a key from being added twice, whether the index walk found it or the list repeats
        // it, as it does TC0F.
        if (recorded(key)) continue;
        const auto info = command(SMCCommand::keyInfo, fourCharCode(key));
        if (!info || info->result != platform::kSMCSuccess || info->dataSize == 0) continue;
        const CachedKey described{info->dataSize, info->dataType};
        if (const auto value = readKey(key, described); value && plausible(*value))
            found.push_back({key, fourCharCode(key), described});
    }
    return found;
}

std::vector<SMCReader::KeyedTemperature> SMCReader::keyedTemperatures() {
    // Taken before any reading, so the age of the cache includes the time the read itself took.
    const auto now = std::chrono::steady_clock::now();
    std::shared_ptr<const ResolvedKeys> keys;
    {
        const std::lock_guard lock(m_cacheLock);
        const bool fresh = m_lastReadingsTime &&
                           std::chrono::duration<double>(now - *m_lastReadingsTime).count() < readingsFreshness();
        // An empty result is never served from the cache, so after a read without values the next
        // caller tries again at once.
        if (fresh && !m_cachedReadings.empty() && m_resolvedTempKeys && !m_resolvedTempKeys->empty() &&
            !m_cachedKeyedReadings.empty()) {
            return m_cachedKeyedReadings;
        }
        // Copying the pointer keeps the list alive and lets the loop below use it without the
        // lock; the list is const and is not changed once stored.
        keys = m_resolvedTempKeys;
    }
    if (!keys) {
        // Resolution talks to the SMC without the lock; the first caller to finish stores its keys.
        if (auto resolved = resolveTemperatureKeys()) {
            const std::lock_guard lock(m_cacheLock);
            // Threads that resolved at the same time all go on with the list stored first. An
            // empty list is stored too and ends the search for this reader, while a failed open
            // stores nothing and leaves it to the next call.
            if (!m_resolvedTempKeys) m_resolvedTempKeys = std::make_shared<const ResolvedKeys>(std::move(*resolved));
            keys = m_resolvedTempKeys;
        }
    }
    std::vector<KeyedTemperature> readings;
    std::vector<double> values;
    if (keys) {
        for (const ResolvedKey& resolved : *keys) {
            // A key that fails or reads out of range is left out of this result only; it stays in
            // the list and is read again next time.
            if (const auto value = readKey(resolved.code, resolved.cached); value && plausible(*value)) {
                readings.push_back({resolved.key, *value});
                values.push_back(*value);
            }
        }
    }
    // Also reached without keys, in which case the cache is emptied. When two threads read at
    // once, the last to finish sets the cache, and each returns its own readings.
    const std::lock_guard lock(m_cacheLock);
    m_cachedReadings = std::move(values);
    m_cachedKeyedReadings = readings;
    m_lastReadingsTime = now;
    return readings;
}

}  // namespace vantle
