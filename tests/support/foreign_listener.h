#pragma once

#include <QUrl>

#include <atomic>
#include <thread>

#include <sys/types.h>

namespace vantle::test {

// A server on 127.0.0.1 that belongs to another user of the machine, as one
// that user started first would: its listening socket made, and its
// connections accepted and read, on a thread of its own whose file-system
// user is `uid` (which takes root). It counts the connections and the bytes
// it receives, and never answers.
class ForeignListener {
public:
    explicit ForeignListener(uid_t uid);
    ~ForeignListener();
    ForeignListener(const ForeignListener&) = delete;
    ForeignListener& operator=(const ForeignListener&) = delete;

    bool isListening() const { return m_port != 0; }
    QUrl url() const;
    int connections() const { return m_connections; }
    long long bytesReceived() const { return m_received; }

private:
    void serve(uid_t uid);

    std::atomic<quint16> m_port{0};
    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::atomic<long long> m_received{0};
    std::thread m_thread;
};

}  // namespace vantle::test
