#pragma once

#include "chat/chat_http_outcome.h"

#include <QByteArray>
#include <QMutex>
#include <QPointer>

#include <atomic>

namespace vantle {

class ChatHttpCall;
class ChatHttpTransfer;

// What one request's two halves share: its transfer on the network thread
// hands the bytes of a streamed answer to its call on the main thread here,
// in one batch however many parts came while the main thread was busy.
struct ChatHttpExchange {
    QMutex mutex;
    QByteArray unread;        // streamed bytes the main thread has not taken yet
    bool takePosted = false;  // the main thread is already asked to take them
    std::atomic<bool> cancelled = false;
    // Touched on the main thread only.
    QPointer<ChatHttpCall> call;
    // Touched on the network thread only.
    QPointer<ChatHttpTransfer> transfer;
};

}  // namespace vantle
