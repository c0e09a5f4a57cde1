#pragma once

// A message bus that never answers, at a socket path: it takes every
// connection and either never completes the authentication, or completes it
// (EXTERNAL, file descriptors agreed) and then answers nothing, Hello included.

#include <QLocalServer>
#include <QObject>

class QLocalSocket;

namespace vantle::bench {

class MuteBus : public QObject {
    Q_OBJECT
public:
    enum class Stage { beforeAuthentication, afterAuthentication };

    MuteBus(const QString& path, Stage stage, QObject* parent = nullptr);
    bool isListening() const { return m_server.isListening(); }

private:
    void authenticate(QLocalSocket* client);

    QLocalServer m_server;
    const Stage m_stage;
};

}  // namespace vantle::bench
