#pragma once

#include <QByteArray>
#include <QUrl>

#include <atomic>
#include <thread>

namespace vantle::test {

// A local model server (plain HTTP on 127.0.0.1) that answers every chat
// request with an event stream written as fast as the socket takes it, from
// a thread of its own: how busy the test's main thread is does not slow it.
// It ends after `events` events and "[DONE]", or, with none given, only when
// the client goes or `limitBytes` went out. With another opening, event and
// ending it writes any long body (a whole reply of a given length). It keeps
// no more of a request than its head, however long the body.
class EndlessStreamServer {
public:
    struct Stream {
        QByteArray event = "data: {\"choices\":[{\"delta\":{\"content\":\"x\"}}]}\n\n";
        qint64 events = -1;                   // -1: without end
        qint64 limitBytes = 512LL << 20;      // a stop for a client that never hangs up
        QByteArray contentType = "text/event-stream";
        QByteArray opening;                   // before the first event
        QByteArray ending = "data: [DONE]\n\n";  // after the last one
    };

    EndlessStreamServer();
    explicit EndlessStreamServer(Stream stream);
    ~EndlessStreamServer();
    EndlessStreamServer(const EndlessStreamServer&) = delete;
    EndlessStreamServer& operator=(const EndlessStreamServer&) = delete;

    QUrl base() const;
    // Body bytes the socket took so far.
    qint64 sent() const { return m_sent.load(); }
    // Connections the client closed while the stream went on.
    int hungUp() const { return m_hungUp.load(); }

private:
    void serve();
    void answer(int connection);

    const Stream m_stream;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    quint16 m_port = 0;
    std::atomic<qint64> m_sent{0};
    std::atomic<int> m_hungUp{0};
    std::thread m_thread;
};

}  // namespace vantle::test
