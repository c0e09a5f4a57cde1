// The send pipeline: from the composer to the reply, or the error, in the
// transcript of the provider that was asked.
#include "chat/ai_chat_model.h"

#include "chat/ai_key_util.h"
#include "settings/developer_mode_store.h"

#include <malloc.h>

namespace vantle {

namespace {

bool isStreamed(AIProvider provider) {
    switch (provider) {
    case AIProvider::openai:
    case AIProvider::groq:
    case AIProvider::deepseek:
    case AIProvider::openRouter:
    case AIProvider::lmStudio: return true;
    default: return false;
    }
}

qsizetype indexOf(const QList<ChatMessage>& messages, const QUuid& id) {
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (messages[i].id == id) return i;
    }
    return -1;
}

const QString kServerNeedsKey = QStringLiteral(
    "This server requires an API key \u2014 open Chat \u2192 API and paste the key from your local server.");

}  // namespace

void AIChatModel::log(const QString& line) const { DeveloperModeStore::shared().log(line, QStringLiteral("app")); }

void AIChatModel::send() {
    const QString text = m_inputText.trimmed();
    if (text.isEmpty() || m_isLoading) return;
    const AIProvider provider = m_selectedProvider;
    QString key;
    switch (kindOf(provider)) {
    case AIProviderKind::hostedPlate: {
        // No key: the account's token, fetched once the message is in.
        setInputText(QString());
        QList<ChatMessage> messages = m_messages;
        messages.append(ChatMessage{.role = QStringLiteral("user"), .text = text});
        const ChatMessage placeholder{.role = QStringLiteral("model")};
        messages.append(placeholder);
        setMessages(messages);
        beginReply(provider, placeholder.id);
        hostedReply(provider, m_messages);
        return;
    }
    case AIProviderKind::localServer:
        if (!isConfigured(provider)) {
            setShowKeyEditor(true);
            return;
        }
        key = AIKeyUtil::normalize(m_keys.value(provider));
        break;
    case AIProviderKind::keyProvider: {
        const std::optional<QString> usable = usableKey(provider);
        if (!usable) {
            setShowKeyEditor(true);
            setStatus(provider, {AIConnectionState::needsApiKey, QDateTime::currentDateTime(), {}, false});
            return;
        }
        key = *usable;
        break;
    }
    }
    m_keys.insert(provider, key);
    setInputText(QString());
    QList<ChatMessage> messages = m_messages;
    messages.append(ChatMessage{.role = QStringLiteral("user"), .text = text});
    const ChatMessage placeholder{.role = QStringLiteral("model")};
    messages.append(placeholder);
    // The question and its placeholder in one write.
    setMessages(messages);
    beginReply(provider, placeholder.id);
    // Taken once the save has cut the transcript: the request carries what the history keeps.
    QList<ChatMessage> snapshot = m_messages;
    snapshot.removeIf([&placeholder](const ChatMessage& message) { return message.id == placeholder.id; });
    providerReply(provider, key, snapshot);
}

void AIChatModel::beginReply(AIProvider provider, const QUuid& placeholder) {
    m_pending = PendingReply{provider, placeholder, {}, nullptr, {}};
    m_replyDeadline.start();
    setIsLoading(true);
}

AIChatModel::PendingReply AIChatModel::takePending() {
    const PendingReply pending = *m_pending;
    m_pending.reset();
    m_replyDeadline.stop();
    // Once the reply is settled and saved, its buffers (the request, the
    // body, the saves of a long history) are free; glibc keeps freed heap
    // for the process unless asked to give it back.
    deliverLater([] { malloc_trim(0); });
    return pending;
}

void AIChatModel::providerReply(AIProvider provider, const QString& key, const QList<ChatMessage>& snapshot) {
    const QUuid placeholder = m_pending->placeholder;
    ReplyDone done = [this, placeholder](const ProviderReply& reply) { settleLater(placeholder, reply); };
    const ChatEndpoints& at = m_network.endpoints;
    ChatHttpCall* call = nullptr;
    if (isStreamed(provider)) {
        QUrl url;
        QString model;
        Headers extra;
        switch (provider) {
        case AIProvider::openai:
            url = ChatEndpoints::at(at.openai, "/v1/chat/completions");
            model = QStringLiteral("gpt-4o-mini");
            break;
        case AIProvider::groq:
            url = ChatEndpoints::at(at.groq, "/openai/v1/chat/completions");
            model = m_groqModel;
            break;
        case AIProvider::deepseek:
            url = ChatEndpoints::at(at.deepseek, "/v1/chat/completions");
            model = QStringLiteral("deepseek-chat");
            break;
        case AIProvider::openRouter:
            url = ChatEndpoints::at(at.openRouter, "/api/v1/chat/completions");
            model = m_openRouterModel;
            extra = {{"HTTP-Referer", ChatEndpoints::productPage().toUtf8()}, {"X-Title", "Vantle"}};
            break;
        default:
            url = ChatEndpoints::at(at.lmStudio, "/v1/chat/completions");
            model = QStringLiteral("local-model");
            break;
        }
        call = streamChat(
            url, key, model, snapshot, displayName(provider), provider != AIProvider::lmStudio,
            [this, placeholder](const QString& chunk) { deliverStreamChunk(placeholder, chunk); }, extra,
            std::move(done));
    } else if (provider == AIProvider::gemini) {
        call = sendGemini(key, snapshot, std::move(done));
    } else if (provider == AIProvider::anthropic) {
        call = sendAnthropic(key, snapshot, std::move(done));
    } else {
        call = sendOllama(snapshot, ollamaModel(provider), std::move(done));
    }
    m_pending->call = call;
}

void AIChatModel::replaceMessage(const QUuid& id, const QString& text, bool isError, bool interrupted) {
    const qsizetype index = indexOf(m_messages, id);
    if (index < 0) return;
    QList<ChatMessage> messages = m_messages;
    messages[index].text = text;
    messages[index].isError = isError;
    messages[index].interrupted = interrupted;
    setMessages(messages);
}

void AIChatModel::appendStreamText(const QUuid& id, const QString& chunk) {
    const qsizetype index = indexOf(m_messages, id);
    if (index < 0) return;
    m_messages[index].text += chunk;
    // Telling the views of every chunk would cost more than the reply: once
    // at once, then at most once a period, and whole when it ends.
    if (m_streamShowTimer.isActive()) {
        m_streamShowPending = true;
    } else {
        Q_EMIT messagesChanged();
        m_streamShowTimer.start();
    }
    // Sealing and writing the whole history for every chunk would cost the
    // main thread more than the reply: it is saved a few times a second, and
    // whole when the reply ends.
    if (!m_suppressPersist && !m_streamSaveTimer.isActive()) m_streamSaveTimer.start();
}

void AIChatModel::deliverStreamChunk(const QUuid& placeholder, const QString& chunk) {
    if (!m_pending || m_pending->placeholder != placeholder) return;
    m_pending->streamed += chunk;
    appendStreamText(placeholder, chunk);
}

void AIChatModel::settlePlaceholder(const PendingReply& pending, const std::optional<QString>& text, bool isError,
                                    bool interrupted) {
    if (text) {
        replaceMessage(pending.placeholder, *text, isError, interrupted);
        return;
    }
    QList<ChatMessage> messages = m_messages;
    const qsizetype index = indexOf(messages, pending.placeholder);
    if (index < 0) return;
    messages.removeAt(index);
    setMessages(messages);
}

void AIChatModel::settleLater(const QUuid& placeholder, const ProviderReply& reply) {
    m_arrived = ArrivedReply{placeholder, reply};
    deliverLater([this] { settleArrived(); });
}

void AIChatModel::settleArrived() {
    if (!m_arrived) return;
    const ArrivedReply arrived = *std::exchange(m_arrived, std::nullopt);
    finishReply(arrived.placeholder, arrived.reply);
}

void AIChatModel::finishReply(const QUuid& placeholder, const ProviderReply& reply) {
    if (!m_pending || m_pending->placeholder != placeholder) return;
    const PendingReply pending = takePending();
    const AIProvider provider = pending.provider;
    const QDateTime now = QDateTime::currentDateTime();
    if (!reply.error) {
        // Streamed text stays as it came; a reply that came whole fills the placeholder.
        settlePlaceholder(pending, pending.streamed.trimmed().isEmpty() ? reply.text : pending.streamed, false);
        setStatus(provider, {AIConnectionState::connected, now, {}, false});
        setIsLoading(false);
        return;
    }
    const ProviderError& error = *reply.error;
    log("Chat: " + displayName(provider) + " reply failed, code " + QString::number(error.code));
    settlePlaceholder(pending, error.message, true);
    if (AIKeyUtil::isAuthError(error.message, error.code)) {
        if (kindOf(provider) == AIProviderKind::localServer) {
            setStatus(provider,
                      {AIConnectionState::offlineError, now, error.message + "\n\n" + kServerNeedsKey, false});
        } else {
            setStatus(provider, {AIConnectionState::needsApiKey, now, error.message, false});
        }
        setShowKeyEditor(true);
    } else {
        setStatus(provider, {AIConnectionState::offlineError, now, error.message, false});
    }
    setIsLoading(false);
}

void AIChatModel::cancelReply() {
    if (!m_pending) return;
    const PendingReply pending = takePending();
    if (pending.call) pending.call->cancel();
    // What came stays, known to be cut off; the rest never comes.
    const bool nothingCame = pending.streamed.trimmed().isEmpty();
    settlePlaceholder(pending, nothingCame ? std::nullopt : std::optional<QString>(pending.streamed), false, true);
    // What came shows the provider answering, as a reply's end does; a reply
    // stopped before a word proves nothing either way.
    if (!nothingCame) {
        setStatus(pending.provider, {AIConnectionState::connected, QDateTime::currentDateTime(), {}, false});
    }
    setIsLoading(false);
}

void AIChatModel::replyOverdue() {
    if (!m_pending) return;
    if (kindOf(m_pending->provider) == AIProviderKind::hostedPlate) {
        hostedReplyOverdue();
        return;
    }
    const PendingReply pending = takePending();
    if (pending.call) pending.call->cancel();
    log("Chat: " + displayName(pending.provider) + " reply stopped at its deadline");
    const bool nothingCame = pending.streamed.trimmed().isEmpty();
    if (nothingCame) {
        settlePlaceholder(pending, kReplyOverdue, true);
    } else {
        settlePlaceholder(pending, pending.streamed, false, true);
    }
    setStatus(pending.provider, {AIConnectionState::offlineError, QDateTime::currentDateTime(), kReplyOverdue, false});
    setIsLoading(false);
}

}  // namespace vantle
