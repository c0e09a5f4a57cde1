/*
 * Keeps settings as JSON values in memory and saves the whole map some time after a change. A
 * stored value goes through store, which updates the map under m_mutex, marks it dirty, asks the
 * timer for a write and emits changed; the typed getters copy one value out through valueFor and
 * check its type after the lock is gone. flush takes a snapshot under m_mutex but writes it
 * holding m_writeMutex alone, so a slow disk does not hold up readers. What load finds decides
 * whether saving is possible: once m_keepOffReason is set, write refuses and changes stay in
 * memory.
 */
#include "platform/user_defaults.h"

#include "platform/desktop_notifications.h"
#include "platform/own_file.h"
#include "platform/paths.h"
#include "platform/user_defaults_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QThread>

#include <cmath>

namespace vantle::platform {

namespace {

// The Advisor's transcript and the weather per network are in it: the user's alone.
constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;

// Data and dates have no JSON type of their own; they are tagged objects.
const QString kDataTag = QStringLiteral("$data");
const QString kDateTag = QStringLiteral("$date");

// The bytes "hi", for example, are kept as {"$data": "aGk="}.
QJsonValue tagged(const QString& tag, const QString& text) { return QJsonObject{{tag, text}}; }

// Exactly one member is required, so a dictionary that holds the tag beside other keys, such as
// {"$date": "x", "n": 1}, stays a dictionary.
std::optional<QString> untag(const QJsonValue& value, const QString& tag) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    if (object.size() != 1 || !object.value(tag).isString()) return std::nullopt;
    return object.value(tag).toString();
}

// Without it the user would find every change gone at the next launch.
void announceCannotSave(const QString& filePath, const QString& reason, bool retrying) {
    const QString folder = Paths::forDisplay(QFileInfo(filePath).absolutePath());
    const QString outcome = retrying ? QStringLiteral(
                                           "Vantle keeps the changes and tries again every 30 seconds "
                                           "until they are saved; quitting before then loses them.")
                                     : QStringLiteral("Changes last only until Vantle quits.");
    DesktopNotifications::show(
        {QStringLiteral("Vantle cannot save its settings"), QStringLiteral("%1: %2. %3").arg(folder, reason, outcome),
         QStringLiteral("vantle.settings.cannotSave")},
        0);
}

}  // namespace

UserDefaults& UserDefaults::shared() {
    // Alive for the whole process; never destroyed, so no thread can see it die.
    static UserDefaults* instance = [] {
        auto* defaults = new UserDefaults(Paths::settingsFolder() + "/defaults.json");
        // The first caller may be on any thread, so the object moves to the application's thread,
        // whose event loop can run the timer; the timer is a child and moves along. Without an
        // application object there is neither the move nor the flush at quit.
        if (auto* app = QCoreApplication::instance()) {
            defaults->moveToThread(app->thread());
            QObject::connect(app, &QCoreApplication::aboutToQuit, defaults, &UserDefaults::flush);
        }
        // With defaults as the context object, a failure met by a flush on another thread is
        // announced on the thread defaults lives on.
        QObject::connect(defaults, &UserDefaults::cannotSave, defaults,
                         [defaults](const QString& reason, bool retrying) {
                             announceCannotSave(defaults->filePath(), reason, retrying);
                         });
        return defaults;
    }();
    return *instance;
}

UserDefaults::UserDefaults(QString filePath, QObject* parent, int retryMs)
    : QObject(parent), m_filePath(std::move(filePath)), m_flushTimer(new QTimer(this)), m_retryMs(retryMs) {
    m_flushTimer->setSingleShot(true);
    // Precise: a coarse timer's slack would read as time left, and each write would push it back.
    m_flushTimer->setTimerType(Qt::PreciseTimer);
    connect(m_flushTimer, &QTimer::timeout, this, &UserDefaults::flush);
    // Runs before another thread can hold this object, which is why load touches the members
    // without locking.
    load();
}

UserDefaults::~UserDefaults() { flush(); }

void UserDefaults::load() {
    using State = UserDefaultsFile::Contents::State;
    const UserDefaultsFile::Contents contents = UserDefaultsFile::read(m_filePath);
    // Nothing to keep: the map stays empty and saving stays allowed.
    if (contents.state == State::absent) return;
    if (contents.state == State::read) {
        m_values = contents.values;
        return;
    }
    // An unusable file that could be moved frees the path, so saving goes on as usual. One that
    // could not be moved, a refused folder and a read that did not answer each set
    // m_keepOffReason, which blocks writing for the life of this object.
    if (contents.state == State::unusable) {
        // Keep what the user had: move it aside, never write over it.
        const UserDefaultsFile::SetAside aside = UserDefaultsFile::setAside(m_filePath);
        if (!aside.path.isEmpty()) {
            m_setAsidePath = aside.path;
            qWarning("defaults: %s %s; kept as %s, starting from defaults", qPrintable(m_filePath),
                     qPrintable(contents.problem), qPrintable(aside.path));
            return;
        }
        m_keepOffReason = QStringLiteral("%1 %2 and cannot be set aside (%3)")
                              .arg(QFileInfo(m_filePath).fileName(), contents.problem, aside.error);
    } else if (contents.state == State::refused) {
        m_keepOffReason = contents.problem;
    } else {
        m_keepOffReason = QStringLiteral("%1 %2").arg(QFileInfo(m_filePath).fileName(), contents.problem);
    }
    qWarning("defaults: %s %s; starting from defaults, and nothing is saved until the next launch",
             qPrintable(m_filePath), qPrintable(contents.problem));
}

QJsonValue UserDefaults::valueFor(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    // A missing key gives an undefined value, which fails the type check in each getter and so
    // reads as absent.
    return m_values.value(key);
}

bool UserDefaults::contains(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    return m_values.contains(key);
}

QStringList UserDefaults::keys() const {
    QMutexLocker lock(&m_mutex);
    return m_values.keys();
}

std::optional<bool> UserDefaults::boolValue(const QString& key) const {
    const QJsonValue value = valueFor(key);
    if (!value.isBool()) return std::nullopt;
    return value.toBool();
}

std::optional<qint64> UserDefaults::integerValue(const QString& key) const {
    const QJsonValue value = valueFor(key);
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    // Numbers are held as doubles, so only those without a fraction count: 3.0 gives 3, 3.5 gives
    // nothing. The limit lies just under 2^53 (about 9.007e15), up to which a double holds each
    // integer exactly, and it keeps the cast below from overflowing.
    if (!std::isfinite(number) || number != std::trunc(number) || std::fabs(number) > 9.0e15) {
        return std::nullopt;
    }
    return static_cast<qint64>(number);
}

std::optional<double> UserDefaults::doubleValue(const QString& key) const {
    const QJsonValue value = valueFor(key);
    if (!value.isDouble()) return std::nullopt;
    return value.toDouble();
}

std::optional<QString> UserDefaults::stringValue(const QString& key) const {
    const QJsonValue value = valueFor(key);
    if (!value.isString()) return std::nullopt;
    return value.toString();
}

std::optional<QStringList> UserDefaults::stringListValue(const QString& key) const {
    const QJsonValue value = valueFor(key);
    if (!value.isArray()) return std::nullopt;
    QStringList list;
    for (const QJsonValue& element : value.toArray()) {
        // One element of another type rejects the whole list; a shortened list would look like a
        // real choice.
        if (!element.isString()) return std::nullopt;
        list.append(element.toString());
    }
    return list;
}

std::optional<QByteArray> UserDefaults::dataValue(const QString& key) const {
    const auto text = untag(valueFor(key), kDataTag);
    if (!text) return std::nullopt;
    // Strict decoding: damaged text reads as absent instead of as altered bytes.
    auto decoded = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

std::optional<QDateTime> UserDefaults::dateValue(const QString& key) const {
    const auto text = untag(valueFor(key), kDateTag);
    if (!text) return std::nullopt;
    const QDateTime date = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!date.isValid()) return std::nullopt;
    return date;
}

std::optional<QJsonObject> UserDefaults::dictionaryValue(const QString& key) const {
    const QJsonValue value = valueFor(key);
    // Tagged data and dates are JSON objects too and must not pass for dictionaries. The reverse
    // also holds: a dictionary whose only member is one of the tags with a string value counts as
    // tagged.
    if (!value.isObject() || untag(value, kDataTag) || untag(value, kDateTag)) return std::nullopt;
    return value.toObject();
}

void UserDefaults::setBool(const QString& key, bool value, Persist persist) { store(key, value, persist); }
void UserDefaults::setInteger(const QString& key, qint64 value, Persist persist) {
    store(key, static_cast<double>(value), persist);
}
void UserDefaults::setDouble(const QString& key, double value, Persist persist) {
    // JSON has no NaN or infinity; such a value is not kept.
    if (!std::isfinite(value)) {
        remove(key);
        return;
    }
    store(key, value, persist);
}
void UserDefaults::setString(const QString& key, const QString& value, Persist persist) { store(key, value, persist); }
void UserDefaults::setStringList(const QString& key, const QStringList& value, Persist persist) {
    store(key, QJsonArray::fromStringList(value), persist);
}
void UserDefaults::setData(const QString& key, const QByteArray& value, Persist persist) {
    store(key, tagged(kDataTag, QString::fromLatin1(value.toBase64())), persist);
}
void UserDefaults::setDate(const QString& key, const QDateTime& value, Persist persist) {
    // Stored in UTC to the millisecond, so a change of time zone does not shift the moment. The
    // original zone is not kept.
    store(key, tagged(kDateTag, value.toUTC().toString(Qt::ISODateWithMs)), persist);
}
void UserDefaults::setDictionary(const QString& key, const QJsonObject& value, Persist persist) {
    store(key, value, persist);
}

void UserDefaults::remove(const QString& key) {
    {
        QMutexLocker lock(&m_mutex);
        // Removing a missing key changes nothing, so it causes neither a write nor a signal.
        if (!m_values.contains(key)) return;
        m_values.remove(key);
        m_dirty = true;
    }
    scheduleFlush(Persist::soon);
    Q_EMIT changed(key);
}

// The new value is not compared with the old one: storing an equal value still marks the map dirty
// and emits changed.
void UserDefaults::store(const QString& key, const QJsonValue& value, Persist persist) {
    {
        QMutexLocker lock(&m_mutex);
        m_values.insert(key, value);
        m_dirty = true;
    }
    scheduleFlush(persist);
    // Emitted after the lock is released: a directly connected slot may read the value back, and
    // m_mutex is not recursive, so it would deadlock inside the block above.
    Q_EMIT changed(key);
}

void UserDefaults::scheduleFlush(Persist persist) {
    // A later write only ever brings it forward, so a steady stream still reaches the disk.
    scheduleWriteWithin(persist == Persist::soon ? kCoalesceMs : kUnhurriedMs);
}

void UserDefaults::scheduleWriteWithin(int within) {
    // The timer lives on this object's thread; a write from elsewhere asks it there.
    QMetaObject::invokeMethod(
        this,
        [this, within] {
            // With 50000 ms left from an unhurried write, a soon one restarts the timer at 400 ms;
            // an unhurried one arriving with 200 ms left changes nothing.
            if (!m_flushTimer->isActive() || m_flushTimer->remainingTime() > within) m_flushTimer->start(within);
        },
        QThread::currentThread() == thread() ? Qt::DirectConnection : Qt::QueuedConnection);
}

int UserDefaults::msUntilWrite() const { return m_flushTimer->remainingTime(); }

void UserDefaults::flush() {
    // Held from the snapshot to the end of the write; taken for the write alone, it would let an
    // older snapshot land after a newer one. The lock order is m_writeMutex, then m_mutex.
    QMutexLocker writing(&m_writeMutex);
    QByteArray bytes;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_dirty) return;
        bytes = UserDefaultsFile::encode(m_values);
        // Cleared with the snapshot, not after the write: a change made while the disk is busy
        // sets it again and gets its own write, where clearing it later would lose that change.
        m_dirty = false;
    }
    const QString failure = write(bytes);
    if (failure.isEmpty()) {
        ++m_fileWrites;
        return;
    }
    qWarning("defaults: cannot write %s: %s", qPrintable(m_filePath), qPrintable(failure));
    {
        // The changes are still owed. The next flush encodes the map afresh, so it also carries
        // whatever was stored in the meantime.
        QMutexLocker lock(&m_mutex);
        m_dirty = true;
    }
    // What was kept off at load stays off until the next launch.
    const bool retrying = m_keepOffReason.isEmpty();
    if (retrying) scheduleWriteWithin(m_retryMs);
    // exchange returns the earlier value, so only the first failure emits the signal, while each
    // one logs the warning above.
    if (!m_cannotSaveReported.exchange(true)) Q_EMIT cannotSave(failure, retrying);
}

QString UserDefaults::write(const QByteArray& bytes) {
    if (!m_keepOffReason.isEmpty()) return m_keepOffReason;
    // Never a file that the next launch would refuse to read.
    if (bytes.size() > UserDefaultsFile::kMaxBytes) {
        // 4194304 / 1048576 gives "4 MB". A size of exactly the limit is still written, matching
        // the cap that the read accepts.
        return QStringLiteral("the settings have grown past %1 MB").arg(UserDefaultsFile::kMaxBytes / (1024 * 1024));
    }
    return m_spare.lend([&] {
        // The folder comes first, as it may not exist yet; if it cannot be made, its problem is
        // returned and the file is not touched.
        if (const OwnFile::Written folder = OwnFile::makeFolder(QFileInfo(m_filePath).absolutePath(), kFolderMode);
            !folder)
            return folder.problem;
        return OwnFile::write(m_filePath, bytes, kFileMode).problem;
    });
}

}  // namespace vantle::platform
