#pragma once

#include "chat/http_response_decoder.h"

#include <QNetworkReply>

class QTcpSocket;

namespace vantle {

// A request over plain HTTP on a connection of its own, answered as a
// QNetworkReply. Qt's own replies keep their connection open after abort()
// and go on reading whatever a server still sends; this one closes its socket
// there, so a local server streaming without end sees the cut. It keeps at
// most a read buffer's worth of the body and takes no more off the socket
// until that is read. A server on this machine gets the request only when it
// runs as the user or as root: another user listening on a local server's
// port first (Ollama's, LM Studio's) would otherwise read every message.
class PlainHttpReply : public QNetworkReply {
    Q_OBJECT
public:
    PlainHttpReply(const QNetworkRequest& request, const QByteArray& method, const QByteArray& body,
                   QObject* parent = nullptr);

    // Why nothing was sent to `server` ("127.0.0.1:11434"), whose owner is
    // another user or cannot be told.
    static QString refusalText(const QString& server, bool ownerKnown);

    void abort() override;
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // Why the server this socket reached may not have the request; empty when it may.
    QString ownerRefusal() const;
    void composeRequest(const QByteArray& method, const QByteArray& body);
    // Hands the socket the next slices of the body.
    void writeMore();
    // Takes from the socket what fits the buffer and hands it on.
    void pump();
    void pumpLater();
    void end(NetworkError error, const QString& message);

    QTcpSocket* m_socket;
    HttpResponseDecoder m_decoder;
    QByteArray m_body;
    QByteArray m_request;  // the head
    QByteArray m_upload;   // the body, shared with the caller's
    qint64 m_uploaded = 0;
    qint64 m_uploadBytes = 0;
    qint64 m_written = 0;
    bool m_headShown = false;
    bool m_pumpPosted = false;
};

}  // namespace vantle
