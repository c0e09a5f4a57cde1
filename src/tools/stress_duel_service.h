#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace vantle {

// The LAN stress duel between two machines. Only its idle state and reset are
// built so far: hosting, joining and racing come with the duel itself.
class StressDuelService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString roomCode READ roomCode NOTIFY roomCodeChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QStringList results READ results NOTIFY resultsChanged)
public:
    static StressDuelService& shared();

    const QString& roomCode() const { return m_roomCode; }
    const QString& status() const { return m_status; }
    const QStringList& results() const { return m_results; }

    // Back to idle: no room, status "Idle", no results. Called at quit.
    void reset();

Q_SIGNALS:
    void roomCodeChanged();
    void statusChanged();
    void resultsChanged();

private:
    StressDuelService() = default;
    QString m_roomCode;
    QString m_status = QStringLiteral("Idle");
    QStringList m_results;
};

}  // namespace vantle
