#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace vantle::test {

// The desktop's file manager (org.freedesktop.FileManager1) on a bus, noting
// what it is asked to show. It answers on the main thread, as the event loop runs.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    explicit FakeFileManager(const QString& busAddress);
    ~FakeFileManager() override;

    bool isRegistered() const { return m_registered; }

    QStringList shownFolders;
    QStringList shownItems;
    QString startupId;

public Q_SLOTS:
    void ShowFolders(const QStringList& uris, const QString& startup);
    void ShowItems(const QStringList& uris, const QString& startup);

private:
    QString m_connectionName;
    bool m_registered = false;
};

}  // namespace vantle::test
