#pragma once

#include "platform/spare_descriptor.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <optional>

namespace vantle::platform {

// The user-defaults domain: a typed key/value store held in memory and saved
// as one JSON file. Reads and writes are safe from any thread; writes reach the
// disk coalesced, and at quit; a write that failed is tried again every
// kRetryMs while it is owed. A value of another type than the one asked for
// reads as absent, so every owner applies its own default. A file that cannot
// be read is never written over: it is set aside first, and while it cannot
// be, nothing is saved.
class UserDefaults : public QObject {
    Q_OBJECT
public:
    static UserDefaults& shared();

    explicit UserDefaults(QString filePath, QObject* parent = nullptr, int retryMs = kRetryMs);
    ~UserDefaults() override;

    bool contains(const QString& key) const;
    QStringList keys() const;

    std::optional<bool> boolValue(const QString& key) const;
    std::optional<qint64> integerValue(const QString& key) const;
    std::optional<double> doubleValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QStringList> stringListValue(const QString& key) const;
    std::optional<QByteArray> dataValue(const QString& key) const;
    std::optional<QDateTime> dateValue(const QString& key) const;
    std::optional<QJsonObject> dictionaryValue(const QString& key) const;

    // How soon a write must reach the disk: a choice within kCoalesceMs; a
    // running total that moves every few seconds may wait kUnhurriedMs (a
    // crash loses at most that much of it; quit writes it).
    enum class Persist { soon, unhurried };

    void setBool(const QString& key, bool value, Persist persist = Persist::soon);
    void setInteger(const QString& key, qint64 value, Persist persist = Persist::soon);
    void setDouble(const QString& key, double value, Persist persist = Persist::soon);
    void setString(const QString& key, const QString& value, Persist persist = Persist::soon);
    void setStringList(const QString& key, const QStringList& value, Persist persist = Persist::soon);
    void setData(const QString& key, const QByteArray& value, Persist persist = Persist::soon);
    void setDate(const QString& key, const QDateTime& value, Persist persist = Persist::soon);
    void setDictionary(const QString& key, const QJsonObject& value, Persist persist = Persist::soon);
    void remove(const QString& key);

    // Writes pending changes now (the coalescing timer and quit call this).
    void flush();

    QString filePath() const { return m_filePath; }
    // How many times the file was written since creation.
    quint64 fileWrites() const { return m_fileWrites.load(); }
    // Where an unreadable file found at load was moved; empty when none was.
    QString setAsidePath() const { return m_setAsidePath; }

    // Milliseconds until pending changes are written; -1 when none are. Its thread only.
    int msUntilWrite() const;

    static constexpr int kCoalesceMs = 400;
    static constexpr int kUnhurriedMs = 60000;
    // A crash loses what is owed, so it is not left for quit: room may come
    // back at any time.
    static constexpr int kRetryMs = 30000;

Q_SIGNALS:
    void changed(const QString& key);
    // The first time changes could not be saved, with the reason and whether
    // the write is tried again (not while the file found at load is kept off);
    // once per instance.
    void cannotSave(const QString& reason, bool retrying);

private:
    void load();
    QString write(const QByteArray& bytes);
    void store(const QString& key, const QJsonValue& value, Persist persist);
    void scheduleFlush(Persist persist);
    // A later call only ever brings the write forward.
    void scheduleWriteWithin(int ms);
    QJsonValue valueFor(const QString& key) const;

    const QString m_filePath;
    mutable QMutex m_mutex;
    QMutex m_writeMutex;  // keeps two flushes from writing out of order
    QJsonObject m_values;
    bool m_dirty = false;
    QTimer* m_flushTimer;
    const int m_retryMs;
    QString m_setAsidePath;
    // Set at load when the file there could be neither read nor set aside.
    QString m_keepOffReason;
    std::atomic<bool> m_cannotSaveReported{false};
    std::atomic<quint64> m_fileWrites{0};
    SpareDescriptor m_spare;  // lent to each write, under m_writeMutex
};

}  // namespace vantle::platform
