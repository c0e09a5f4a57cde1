// The hosted assistant's route: its request, and the offline knowledge base
// whenever the service cannot answer.
#include "chat/ai_chat_model.h"

#include "chat/chat_reply_decoder.h"
#include "chat/chat_request_body.h"
#include "chat/fernquill_ai.h"
#include "foundation/build_channel.h"

#include <QJsonObject>
#include <QNetworkReply>

#include <algorithm>

namespace vantle {

namespace {

// Counts only lines that pass the filter in hostedMessages, so skipped lines never use up a place.
constexpr qsizetype kHostedHistory = 12;
constexpr int kHostedTimeoutMs = 60'000;

// Walks backwards so that the newest user line wins, even when model or error lines follow it.
// With no user line at all the result is an empty string, which the offline answer then receives
// as its question.
QString lastQuestion(const QList<ChatMessage>& messages) {
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        if (messages[i].role == QLatin1String("user")) return messages[i].text;
    }
    return QString();
}

// The conversation as the service reads it: user and model lines that say
// something (error lines too), the last 12, "model" sent as "assistant".
QList<ChatMessage> hostedMessages(const QList<ChatMessage>& messages) {
    QList<ChatMessage> kept;
    for (const ChatMessage& message : messages) {
        const bool spoken = message.role == QLatin1String("user") || message.role == QLatin1String("model");
        if (spoken && !message.text.isEmpty()) kept.append(message);
    }
    // The cut comes after the filter. With 15 kept lines the start is 15 - 12 = 3, so the oldest
    // three go; with 5 it would be -7, which max raises to 0, and the whole list is sent.
    return kept.mid(std::max<qsizetype>(0, kept.size() - kHostedHistory));
}

// The knowledge base's answer to `question`, and why the service could not give one.
AIChatModel::HostedReply offlineReply(const QString& question, const QString& why, int code) {
    // The answer text and the reason travel together: a filled second field is what later tells
    // finishHostedReply that the service did not answer.
    return {FernquillAI::answer(question).answer, ProviderError{displayName(AIProvider::fernquill), code, why}};
}

}  // namespace

// The first of two steps from provider to request: the plate chosen here goes through tierOf
// before it is sent. fernquillSuper gives "super" and then "quince"; a provider without its own
// case gives "ultra" and then "juniper".
QString AIChatModel::plateOf(AIProvider provider) {
    switch (provider) {
    case AIProvider::fernquillSuper: return QStringLiteral("super");
    case AIProvider::fernquillCode: return QStringLiteral("ferncode");
    default: return QStringLiteral("ultra");
    }
}

QString AIChatModel::tierOf(const QString& plate) {
    if (plate == QLatin1String("ferncode")) return QStringLiteral("ferncode");
    if (plate == QLatin1String("super")) return QStringLiteral("quince");
    // An unknown plate ends up here too, so a new plate needs its own test above or it is sent as
    // "juniper".
    return QStringLiteral("juniper");
}

// An account store set in m_network takes precedence over the shared one. It is handed out by
// reference, so it has to outlive the calls made on it.
FQAIAuthStore& AIChatModel::account() const { return m_network.account ? *m_network.account : FQAIAuthStore::shared(); }

// Whatever the outcome, `done` receives an answer to show: the service's text, or the knowledge
// base's text with the reason attached. Callers therefore have no separate error path, and tell
// the two apart by offlineBecause.
ChatHttpCall* AIChatModel::sendHostedChat(const QList<ChatMessage>& messages, const QString& plate,
                                          const std::optional<QString>& accessToken, HostedDone done) {
    const QString question = lastQuestion(messages);
    const QString tier = tierOf(plate);
    QJsonObject head{{"tier", tier},
                     {"webSearch", true},
                     {"onlineMode", true},
                     {"mode", "agent"},
                     {"client", QString::fromLatin1(FQAIAuthStore::clientWord)}};
    // The key is left out for the other tiers rather than sent as false.
    if (tier == QLatin1String("ferncode")) head.insert("enableTools", true);

    ChatHttpClient::Request request{.method = "POST",
                                    .url = m_network.endpoints.hostedAssistant,
                                    .body = ChatRequestBody::write(head, QLatin1StringView("messages"),
                                                                   hostedMessages(messages),
                                                                   QStringLiteral("assistant")),
                                    .timeoutMs = kHostedTimeoutMs,
                                    .deadlineMs = std::nullopt,
                                    // The conversation and the token are the user's: never in the clear.
                                    .carriesKey = true};
    // mid(1) drops the first character of the version, so a version written "v1.4.0" would be sent
    // as "Vantle/1.4.0".
    request.headers = {{"Content-Type", "application/json"},
                       {"User-Agent", "Vantle/" + BuildChannel::appVersion().mid(1).toUtf8()}};
    // A missing or empty token does not stop the request; it goes out without an Authorization
    // header.
    if (accessToken && !accessToken->isEmpty())
        request.headers.append({"Authorization", "Bearer " + accessToken->toUtf8()});

    // Captures the question by value, because the reply arrives after this function and its locals
    // are gone.
    auto offline = [question](const QString& why, int code) { return offlineReply(question, why, code); };
    return m_client->send(request, this, {}, [done, offline](const ChatHttpClient::Outcome& outcome) {
        if (outcome.failure) {
            done(offline(outcome.failure->message, outcome.failure->code));
            return;
        }
        const ChatReplyDecoder::Reply reply = ChatReplyDecoder::hostedReply(outcome.body);
        // Tested before the status, so readable text is accepted whatever the HTTP code.
        if (reply.kind == ChatReplyDecoder::Reply::Kind::text) {
            done({reply.text, std::nullopt});
            return;
        }
        // No text was found, so the most telling reason is picked: a status other than 200 comes
        // first, even if the body was also unreadable. A 500 with an empty body gives "HTTP 500"
        // and code 500; the two cases below had status 200 and use code 0.
        if (outcome.status != 200) {
            done(offline("HTTP " + QString::number(outcome.status), outcome.status));
        } else if (reply.kind == ChatReplyDecoder::Reply::Kind::unreadable) {
            done(offline(QString::fromLatin1(ChatReplyDecoder::kUnreadable), 0));
        } else {
            done(offline("Empty response from " + displayName(AIProvider::fernquill), 0));
        }
    });
}

// Needs m_pending to be set already. The order is token refresh, request, then finishHostedReply,
// and the placeholder id is carried through each step to recognise a reply that no longer belongs
// to the pending one.
void AIChatModel::hostedReply(AIProvider provider, const QList<ChatMessage>& snapshot) {
    const QUuid placeholder = m_pending->placeholder;
    // Kept with the pending reply because hostedReplyOverdue has no snapshot to take the question
    // from.
    m_pending->question = lastQuestion(snapshot);
    QPointer<AIChatModel> self(this);
    account().refreshIfNeeded([self, provider, placeholder, snapshot](const std::optional<QString>& token) {
        // Gone, or the reply was cancelled while the token was refreshed.
        if (!self || !self->m_pending || self->m_pending->placeholder != placeholder) return;
        // The call is stored so that hostedReplyOverdue can cancel it. Until the token arrives
        // there is nothing stored here, hence the null test there.
        self->m_pending->call = self->sendHostedChat(snapshot, plateOf(provider), token,
                                                     [self, placeholder](const HostedReply& reply) {
                                                         if (self) self->finishHostedReply(placeholder, reply);
                                                     });
    });
}

// Reads m_pending without a test, so it may run only while a reply is pending.
void AIChatModel::hostedReplyOverdue() {
    // Never a failure here: past its deadline, as at any transport failure,
    // the knowledge base answers.
    if (m_pending->call) m_pending->call->cancel();
    // Goes through the same ending as a normal reply, with Qt's timeout code as the reason's code.
    finishHostedReply(m_pending->placeholder,
                      offlineReply(m_pending->question, kReplyOverdue, QNetworkReply::TimeoutError));
}

void AIChatModel::finishHostedReply(const QUuid& placeholder, const HostedReply& reply) {
    // A reply for a placeholder that is no longer pending is dropped here, before it can touch the
    // chat, the status or the loading flag.
    if (!m_pending || m_pending->placeholder != placeholder) return;
    // From hostedReplyOverdue, `placeholder` refers to a field inside m_pending, so it must not be
    // read after this line. What is still needed comes from the local `pending`.
    const PendingReply pending = takePending();
    settlePlaceholder(pending, reply.text, false);
    const QDateTime now = QDateTime::currentDateTime();
    // The text is settled the same way in both cases; only the log line and the provider's status
    // show that the answer was an offline one.
    if (reply.offlineBecause) {
        // The knowledge base answered: the service itself is not there.
        log("Chat: " + displayName(pending.provider) + " answered offline, code " +
            QString::number(reply.offlineBecause->code));
        setStatus(pending.provider, {AIConnectionState::offlineError, now, reply.offlineBecause->message, false});
    } else {
        setStatus(pending.provider, {AIConnectionState::connected, now, {}, false});
    }
    setIsLoading(false);
}

}  // namespace vantle
