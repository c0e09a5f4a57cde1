#include "platform/user_defaults.h"

#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QThread>

#include <cmath>

namespace vantle::platform {

namespace {

// Data and dates have no JSON type of their own; they are tagged objects.
const QString kDataTag = QStringLiteral("$data");
const QString kDateTag = QStringLiteral("$date");

QJsonValue tagged(const QString& tag, const QString& text) {
    return QJsonObject{{tag, text}};
}

std::optional<QString> untag(const QJsonValue& value, const QString& tag) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    if (object.size() != 1 || !object.value(tag).isString()) return std::nullopt;
    return object.value(tag).toString();
}

}  // namespace

UserDefaults& UserDefaults::shared() {
    // Alive for the whole process; never destroyed, so no thread can see it die.
    static UserDefaults* instance = [] {
        auto* defaults = new UserDefaults(Paths::configHome() + "/Vantle/defaults.json");
        if (auto* app = QCoreApplication::instance()) {
            defaults->moveToThread(app->thread());
            QObject::connect(app, &QCoreApplication::aboutToQuit, defaults, &UserDefaults::flush);
        }
        return defaults;
    }();
    return *instance;
}

UserDefaults::UserDefaults(QString filePath, QObject* parent)
    : QObject(parent), m_filePath(std::move(filePath)), m_flushTimer(new QTimer(this)) {
    m_flushTimer->setSingleShot(true);
    m_flushTimer->setInterval(kCoalesceMs);
    connect(m_flushTimer, &QTimer::timeout, this, &UserDefaults::flush);
    load();
}

UserDefaults::~UserDefaults() { flush(); }

void UserDefaults::load() {
    QFile file(m_filePath);
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("defaults: cannot read %s; starting from defaults", qPrintable(m_filePath));
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        m_values = document.object();
        return;
    }
    // Keep what the user had: move the unreadable file aside, never overwrite it.
    const QString aside = m_filePath + ".unreadable-" +
                          QDateTime::currentDateTimeUtc().toString("yyyyMMdd-hhmmss");
    if (QFile::rename(m_filePath, aside)) m_setAsidePath = aside;
    qWarning("defaults: %s is not valid JSON; kept as %s, starting from defaults",
             qPrintable(m_filePath), qPrintable(aside));
}

QJsonValue UserDefaults::valueFor(const QString& key) const {
    QMutexLocker lock(&m_mutex);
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
        if (!element.isString()) return std::nullopt;
        list.append(element.toString());
    }
    return list;
}

std::optional<QByteArray> UserDefaults::dataValue(const QString& key) const {
    const auto text = untag(valueFor(key), kDataTag);
    if (!text) return std::nullopt;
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
    if (!value.isObject() || untag(value, kDataTag) || untag(value, kDateTag)) return std::nullopt;
    return value.toObject();
}

void UserDefaults::setBool(const QString& key, bool value) { store(key, value); }
void UserDefaults::setInteger(const QString& key, qint64 value) { store(key, static_cast<double>(value)); }
void UserDefaults::setDouble(const QString& key, double value) {
    // JSON has no NaN or infinity; such a value is not kept.
    if (!std::isfinite(value)) {
        remove(key);
        return;
    }
    store(key, value);
}
void UserDefaults::setString(const QString& key, const QString& value) { store(key, value); }
void UserDefaults::setStringList(const QString& key, const QStringList& value) {
    store(key, QJsonArray::fromStringList(value));
}
void UserDefaults::setData(const QString& key, const QByteArray& value) {
    store(key, tagged(kDataTag, QString::fromLatin1(value.toBase64())));
}
void UserDefaults::setDate(const QString& key, const QDateTime& value) {
    store(key, tagged(kDateTag, value.toUTC().toString(Qt::ISODateWithMs)));
}
void UserDefaults::setDictionary(const QString& key, const QJsonObject& value) { store(key, value); }

void UserDefaults::remove(const QString& key) {
    {
        QMutexLocker lock(&m_mutex);
        if (!m_values.contains(key)) return;
        m_values.remove(key);
        m_dirty = true;
    }
    scheduleFlush();
    Q_EMIT changed(key);
}

void UserDefaults::store(const QString& key, const QJsonValue& value) {
    {
        QMutexLocker lock(&m_mutex);
        m_values.insert(key, value);
        m_dirty = true;
    }
    scheduleFlush();
    Q_EMIT changed(key);
}

void UserDefaults::scheduleFlush() {
    // The timer lives on this object's thread; a write from elsewhere asks it there.
    // It is not restarted by later writes, so a steady stream still reaches the disk.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_flushTimer->isActive()) m_flushTimer->start();
        },
        QThread::currentThread() == thread() ? Qt::DirectConnection : Qt::QueuedConnection);
}

void UserDefaults::flush() {
    QMutexLocker writing(&m_writeMutex);
    QByteArray bytes;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_dirty) return;
        bytes = QJsonDocument(m_values).toJson(QJsonDocument::Indented);
        m_dirty = false;
    }
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qWarning("defaults: cannot write %s: %s", qPrintable(m_filePath), qPrintable(file.errorString()));
        QMutexLocker lock(&m_mutex);
        m_dirty = true;
        return;
    }
    ++m_fileWrites;
}

}  // namespace vantle::platform
