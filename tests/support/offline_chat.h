#pragma once

#include "chat/ai_chat_model.h"
#include "support/event_loop.h"

namespace vantle::test {

// Every provider on a closed loopback port: a model built with it never
// reaches beyond this machine, and whatever it sends is refused at once.
inline AIChatModel::Network offlineChat() {
    const QUrl closed(QStringLiteral("http://127.0.0.1:9"));
    AIChatModel::Network network;
    network.endpoints = {closed, closed, closed, closed, closed, closed, closed, closed, closed};
    return network;
}

// Runs the event loop until every answer the model awaits from the keyring
// (the stored keys, a history, a key stored or removed) has come.
inline bool keyringSettled(const AIChatModel& model) {
    return spinUntil([&model] { return !model.keyringBusy(); }, 60'000);
}

}  // namespace vantle::test
