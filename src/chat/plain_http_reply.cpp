/*
 * Carries one HTTP/1.1 exchange over a plain TCP socket behind the QNetworkReply interface. Once
 * connected, it checks who owns a local server before the first byte goes out, then sends the head
 * and feeds the body in slices as the socket drains. Incoming bytes go through pump and the
 * decoder into m_body, and the reader's own reads make room for more. Success, failure and abort
 * all finish in end, which acts once.
 */
#include "chat/plain_http_reply.h"

#include "platform/tcp_peer_owner.h"

#include <QTcpSocket>

#include <algorithm>
#include <cstring>

#include <unistd.h>

namespace vantle {

namespace {

// Kept of a body when the reader gives no read buffer size.
constexpr qint64 kDefaultBufferBytes = 64 * 1024;
// The most of a request's body the socket is handed at once.
constexpr qint64 kUploadSliceBytes = 64 * 1024;

}  // namespace

PlainHttpReply::PlainHttpReply(const QNetworkRequest& request, const QByteArray& method, const QByteArray& body,
                               QObject* parent)
    : QNetworkReply(parent), m_socket(new QTcpSocket(this)) {
    setRequest(request);
    setUrl(request.url());
    setOperation(QNetworkAccessManager::CustomOperation);
    setAttribute(QNetworkRequest::CustomVerbAttribute, method);
    // Unbuffered, since QIODevice would otherwise read ahead into a buffer of its own and the size
    // of m_body would no longer tell how much is unread.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    composeRequest(method, body);
    // With this buffer and m_body both full, nothing more is taken in and TCP holds the server
    // back.
    m_socket->setReadBufferSize(kDefaultBufferBytes);
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        if (const QString refusal = ownerRefusal(); !refusal.isEmpty()) return end(ContentAccessDenied, refusal);
        m_socket->write(m_request);
        writeMore();
    });
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this](qint64 written) {
        m_written += written;
        Q_EMIT uploadProgress(m_written, m_uploadBytes);
        writeMore();
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &PlainHttpReply::pump);
    connect(m_socket, &QTcpSocket::disconnected, this, &PlainHttpReply::pump);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // A close can be the regular end of a body without a length, and bytes may still wait in
        // the socket, so pump judges it.
        if (error == QAbstractSocket::RemoteHostClosedError) {
            pump();
        } else {
            end(error == QAbstractSocket::ConnectionRefusedError ? ConnectionRefusedError
                : error == QAbstractSocket::HostNotFoundError    ? HostNotFoundError
                                                                 : UnknownNetworkError,
                m_socket->errorString());
        }
    });
    const QUrl url = request.url();
    m_socket->connectToHost(url.host(), quint16(url.port(80)));
}

// Empty means go ahead. It runs after connecting because the lookup needs the ports of both ends.
// A peer off the loopback is not checked; on it the owner must be this user or root, and an
// unknown owner is refused too.
QString PlainHttpReply::ownerRefusal() const {
    if (!m_socket->peerAddress().isLoopback()) return {};
    const std::optional<uint> owner = platform::TcpPeerOwner().ownerOf(
        {m_socket->localAddress(), m_socket->localPort(), m_socket->peerAddress(), m_socket->peerPort()});
    if (owner && (*owner == ::getuid() || *owner == 0)) return {};
    return refusalText(QStringLiteral("%1:%2").arg(m_socket->peerAddress().toString()).arg(m_socket->peerPort()),
                       owner.has_value());
}

QString PlainHttpReply::refusalText(const QString& server, bool ownerKnown) {
    return QStringLiteral("Nothing was sent to %1: ").arg(server) +
           (ownerKnown ? QStringLiteral("the server listening there belongs to another user.")
                       : QStringLiteral("which user runs the server listening there cannot be told."));
}

void PlainHttpReply::composeRequest(const QByteArray& method, const QByteArray& body) {
    const QUrl url = request().url();
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty()) target = "/";
    if (url.hasQuery()) target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // An IPv6 address needs brackets to set it apart from a port: "::1" becomes "[::1]".
    if (host.contains(':')) host = '[' + host + ']';
    if (url.port() >= 0) host += ':' + QByteArray::number(url.port());
    m_request = method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n";
    // A GET without a body names no length, while a POST with an empty one says 0.
    if (!body.isEmpty() || method != "GET") m_request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    // The user agent too: Qt keeps the known headers among the raw ones.
    for (const QByteArray& name : request().rawHeaderList()) {
        m_request += name + ": " + request().rawHeader(name) + "\r\n";
    }
    m_request += "\r\n";
    m_upload = body;
    // Counts the head too, because bytesWritten does; the progress would otherwise run past its
    // total.
    m_uploadBytes = m_request.size() + body.size();
}

// With a 200 KiB body, the first call hands over 64 KiB and stops, as that much is now pending.
// Each bytesWritten calls again once the socket has drained, until the last slice of 8 KiB.
void PlainHttpReply::writeMore() {
    // The body goes out of the caller's buffer a slice at a time: the
    // socket never holds a second copy of a long history.
    while (m_uploaded < m_upload.size() && m_socket->bytesToWrite() < kUploadSliceBytes) {
        const qint64 slice = std::min<qint64>(kUploadSliceBytes, m_upload.size() - m_uploaded);
        m_socket->write(m_upload.constData() + m_uploaded, slice);
        m_uploaded += slice;
    }
    if (m_uploaded == m_upload.size()) m_upload = QByteArray();
}

void PlainHttpReply::abort() {
    if (isFinished()) return;
    // Gone at once: the server sees the connection closed.
    m_socket->abort();
    end(OperationCanceledError, QStringLiteral("Operation canceled"));
}

qint64 PlainHttpReply::bytesAvailable() const { return m_body.size() + QNetworkReply::bytesAvailable(); }

qint64 PlainHttpReply::readData(char* data, qint64 maxSize) {
    const qint64 size = std::min<qint64>(maxSize, m_body.size());
    // Zero tells the reader to wait for more, -1 that nothing will follow.
    if (size == 0) return isFinished() ? -1 : 0;
    std::memcpy(data, m_body.constData(), size_t(size));
    m_body.remove(0, qsizetype(size));
    // Room again: what waits on the socket comes in on the next turn.
    pumpLater();
    return size;
}

// One posted call serves any number of small reads. It is queued so that readyRead is not emitted
// from inside the reader's own read.
void PlainHttpReply::pumpLater() {
    if (m_pumpPosted || isFinished()) return;
    m_pumpPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_pumpPosted = false;
            pump();
        },
        Qt::QueuedConnection);
}

void PlainHttpReply::pump() {
    const qint64 room = readBufferSize() > 0 ? readBufferSize() : kDefaultBufferBytes;
    const qsizetype before = m_body.size();
    while (!isFinished() && m_body.size() < room && m_socket->bytesAvailable() > 0 &&
           m_decoder.state() != HttpResponseDecoder::State::Done &&
           m_decoder.state() != HttpResponseDecoder::State::Failed) {
        // Decoding never lengthens the data, so m_body stays within the room: with 65536 allowed
        // and 60000 unread, at most 5536 bytes are taken.
        m_decoder.feed(m_socket->read(room - m_body.size()), m_body);
    }
    if (isFinished()) return;
    if (!m_headShown && m_decoder.state() != HttpResponseDecoder::State::Head &&
        m_decoder.state() != HttpResponseDecoder::State::Failed) {
        m_headShown = true;
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, m_decoder.status());
        setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, QString::fromLatin1(m_decoder.reason()));
        for (const auto& [name, value] : m_decoder.headers()) setRawHeader(name, value);
        if (m_decoder.contentLength()) setHeader(QNetworkRequest::ContentLengthHeader, *m_decoder.contentLength());
        Q_EMIT metaDataChanged();
        // A slot of the signal may have called abort; nothing more may be emitted after finished.
        if (isFinished()) return;
    }
    if (m_body.size() > before) Q_EMIT readyRead();
    if (isFinished()) return;
    // A body that runs to the close ends once the socket is drained.
    const QAbstractSocket::SocketState socket = m_socket->state();
    // Bytes left in a closed socket because m_body is full put off the end; the next read by the
    // reader pumps them in.
    const bool closed = (socket == QAbstractSocket::UnconnectedState || socket == QAbstractSocket::ClosingState) &&
                        m_socket->bytesAvailable() == 0 && m_decoder.state() != HttpResponseDecoder::State::Done &&
                        m_decoder.state() != HttpResponseDecoder::State::Failed;
    if (closed) m_decoder.close();
    if (m_decoder.state() == HttpResponseDecoder::State::Failed) {
        end(closed ? RemoteHostClosedError : ProtocolFailure, m_decoder.failure());
    } else if (m_decoder.state() == HttpResponseDecoder::State::Done) {
        end(NoError, {});
    }
}

void PlainHttpReply::end(NetworkError error, const QString& message) {
    if (isFinished()) return;
    // Cut off first, because aborting the socket emits disconnected and would lead back into pump.
    m_socket->disconnect(this);
    m_socket->abort();
    if (error != NoError) {
        setError(error, message);
        // Set before the signals, so that a slot calling abort finds the reply finished and does
        // not end it twice.
        setFinished(true);
        Q_EMIT errorOccurred(error);
    } else {
        setFinished(true);
    }
    Q_EMIT finished();
}

}  // namespace vantle
