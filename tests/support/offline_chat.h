#pragma once

#include "chat/ai_chat_model.h"

namespace vantle::test {

// Every provider on a closed loopback port: a model built with it never
// reaches beyond this machine, and whatever it sends is refused at once.
inline AIChatModel::Network offlineChat() {
    const QUrl closed(QStringLiteral("http://127.0.0.1:9"));
    AIChatModel::Network network;
    network.endpoints = {closed, closed, closed, closed, closed, closed, closed, closed, closed};
    return network;
}

}  // namespace vantle::test
