// The providers' requests and how their replies and errors are read.
#include "chat/ai_chat_model.h"

#include "chat/ai_key_util.h"
#include "chat/chat_reply_decoder.h"
#include "chat/chat_request_body.h"
#include "chat/server_sent_event_reader.h"
#include "foundation/outside_text.h"

#include <QJsonObject>

#include <memory>

namespace vantle {

namespace {

const QByteArray kJson = "application/json";

// `head` with the request history under "messages", "user" and `otherRole` as the roles.
QByteArray withMessages(const QJsonObject& head, const QList<ChatMessage>& messages, const QString& otherRole) {
    // Filtering happens here, so callers pass the raw conversation and must not send it to the
    // writer unfiltered.
    return ChatRequestBody::write(head, QLatin1StringView("messages"), AIChatModel::requestHistory(messages),
                                  otherRole);
}

}  // namespace

// Unlike the hosted route's history, this one leaves out error lines and has no limit on length.
// Blank lines are judged on trimmed text, but kept messages go out with their spacing as it was.
QList<ChatMessage> AIChatModel::requestHistory(const QList<ChatMessage>& messages) {
    QList<ChatMessage> sent;
    for (const ChatMessage& message : messages) {
        // An empty line is a reply that never came (a placeholder kept by a
        // quit or a cancel); providers refuse empty turns.
        if (!message.isError && !message.text.trimmed().isEmpty()) sent.append(message);
    }
    return sent;
}

QString AIChatModel::friendlyAuthMessage(const QString& message, const QString& provider, int status) {
    // Anything that is not a key problem passes through unchanged, so callers can apply this to
    // every error text without checking first.
    if (!AIKeyUtil::isAuthError(message, status)) return message;
    // Matches the display name exactly, so the name given to streamChat decides which advice the
    // user sees; other names get the general sentence at the end.
    if (provider == QLatin1String("OpenRouter")) {
        return QStringLiteral(
            "Missing or invalid OpenRouter API key. Tap Change key and paste your key (starts with "
            "sk-or-).");
    }
    if (provider == QLatin1String("LM Studio")) {
        return QStringLiteral(
            "LM Studio requires an API key. Tap Change key and paste the token from LM Studio \u2192 Local Server.");
    }
    return "Missing or invalid API key for " + provider + ". Tap Change key to update it.";
}

// The provider's own words come first, since they say more than a code. Only without them does the
// status decide: for "Gemini", 401 gives "Invalid or missing API key for Gemini." and 503 gives
// "HTTP 503".
ProviderError AIChatModel::httpError(const QByteArray& body, int status, const QString& provider) {
    if (const std::optional<QString> message = ChatReplyDecoder::errorText(body)) {
        // The cut comes last, so it applies to the provider's text as well as to the advice that
        // may replace it.
        return {provider, status, OutsideText::cut(friendlyAuthMessage(*message, provider, status))};
    }
    if (status == 401) return {provider, status, "Invalid or missing API key for " + provider + "."};
    return {provider, status, "HTTP " + QString::number(status)};
}

// Runs `work` from the event loop, never inside the current call. Being tied to `this`, it is
// dropped if the model is destroyed first.
void AIChatModel::deliverLater(std::function<void()> work) {
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

// Pieces of the reply go to onChunk as they arrive, and `done` gets the whole text or an error.
// The network callbacks share one Read, which outlives this function because they hold it by
// shared pointer.
ChatHttpCall* AIChatModel::streamChat(const QUrl& url, const QString& key, const QString& model,
                                      const QList<ChatMessage>& messages, const QString& providerName, bool requiresKey,
                                      std::function<void(const QString&)> onChunk, const Headers& extraHeaders,
                                      ReplyDone done) {
    const QString normalized = AIKeyUtil::normalize(key);
    const bool hasKey = AIKeyUtil::hasUsableKey(normalized);
    // The answer is queued so that `done` does not run before the caller has received the null
    // call. With requiresKey false a missing key is no error: the request leaves without an
    // Authorization header.
    if (requiresKey && !hasKey) {
        deliverLater([done, providerName] {
            done({{},
                  ProviderError{
                      providerName, 401,
                      "Missing API key \u2014 open Chat \u2192 API and paste your " + providerName + " key."}});
        });
        return nullptr;
    }
    ChatHttpClient::Request request{
        .method = "POST", .url = url, .timeoutMs = 120'000, .deadlineMs = std::nullopt, .carriesKey = hasKey};
    request.headers.append({"Content-Type", kJson});
    if (hasKey) request.headers.append({"Authorization", "Bearer " + normalized.toUtf8()});
    request.headers.append(extraHeaders);
    request.body = withMessages({{"model", model}, {"stream", true}}, messages, QStringLiteral("assistant"));

    // What one read keeps: the reader, the text so far, whether it is over.
    struct Read {
        // Belongs to the shared state because an event may be split over several network reads.
        ServerSentEventReader reader;
        QString text;
        std::optional<ProviderError> error;
        bool ended = false;
        // A weak pointer: it does not keep the call alive, and it turns null when the call is
        // deleted.
        QPointer<ChatHttpCall> call;
    };
    auto read = std::make_shared<Read>();
    // Shared by both endings, so a stream stopped by its end marker and one whose body ran out are
    // judged alike. An error wins over text already gathered, and the result then carries no text
    // although onChunk has passed some on.
    auto complete = [read, providerName, done] {
        if (read->error) {
            done({{}, read->error});
            return;
        }
        // Only the final text is trimmed; the pieces given to onChunk keep their spaces, which
        // separate words between pieces. A reply of blanks alone counts as empty.
        const QString whole = read->text.trimmed();
        if (whole.isEmpty()) {
            done({{}, ProviderError{providerName, 0, "Empty response from " + providerName}});
        } else {
            done({whole, std::nullopt});
        }
    };
    auto onEvent = [read, providerName, onChunk](const QByteArray& data) {
        // One read can hold several events, and the reader goes on handing them over after the end
        // marker. This keeps later ones out of the text.
        if (read->ended) return;
        const ChatReplyDecoder::StreamEvent event = ChatReplyDecoder::streamEvent(data);
        switch (event.kind) {
        case ChatReplyDecoder::StreamEvent::Kind::nothing: return;
        case ChatReplyDecoder::StreamEvent::Kind::content:
            read->text += event.text;
            onChunk(event.text);
            return;
        case ChatReplyDecoder::StreamEvent::Kind::error:
            // An error can arrive inside a stream that began with status 200, so it gets the same
            // key advice and cut as httpError gives.
            read->error = ProviderError{providerName, event.code,
                                        OutsideText::cut(friendlyAuthMessage(event.text, providerName, event.code))};
            read->ended = true;
            return;
        case ChatReplyDecoder::StreamEvent::Kind::done: read->ended = true; return;
        }
    };
    ChatHttpCall* call = m_client->send(
        request, this,
        [read, onEvent, complete](const QByteArray& bytes) {
            read->reader.feed(bytes, onEvent);
            if (!read->ended) return;
            // The end marker or an error event: the rest of the body is not read.
            if (read->call) read->call->cancel();
            complete();
        },
        [read, onEvent, complete, providerName, done](const ChatHttpClient::Outcome& outcome) {
            if (outcome.failure) {
                done({{}, outcome.failure});
                return;
            }
            // An error status is settled from the body, before any leftover bytes are treated as
            // events.
            if (outcome.status != 200) {
                done({{}, httpError(outcome.body, outcome.status, providerName)});
                return;
            }
            // Lets the reader hand over what it still holds before the result is judged. No end
            // marker is required: text gathered up to here counts as the reply.
            read->reader.finish(onEvent);
            complete();
        });
    // The call exists only once send has returned, so it is filled in afterwards; the read
    // callback tests it for null.
    read->call = call;
    return call;
}

// The common path for replies read in one piece. readReply sees a body only when the status is
// 200, so it need not handle transport or HTTP errors; those are turned into a ProviderError here.
ChatHttpCall* AIChatModel::sendWhole(const ChatHttpClient::Request& request, const QString& providerName,
                                     std::function<ProviderReply(const QByteArray&)> readReply, ReplyDone done) {
    return m_client->send(request, this, {}, [providerName, readReply, done](const ChatHttpClient::Outcome& outcome) {
        if (outcome.failure) {
            done({{}, outcome.failure});
        } else if (outcome.status != 200) {
            done({{}, httpError(outcome.body, outcome.status, providerName)});
        } else {
            done(readReply(outcome.body));
        }
    });
}

namespace {

// Turns the decoder's three outcomes into a text or an error. The provider's own emptyMessage is
// used when the reply was readable but had no text; an unreadable body gets the same wording for
// each provider.
AIChatModel::ProviderReply wholeReply(const ChatReplyDecoder::Reply& reply, const QString& provider,
                                      const QString& emptyMessage) {
    switch (reply.kind) {
    case ChatReplyDecoder::Reply::Kind::text: return {reply.text, std::nullopt};
    case ChatReplyDecoder::Reply::Kind::missing: return {{}, ProviderError{provider, 0, emptyMessage}};
    case ChatReplyDecoder::Reply::Kind::unreadable: break;
    }
    // Error code 0 marks a reply that failed after a successful HTTP exchange.
    return {{}, ProviderError{provider, 0, QString::fromLatin1(ChatReplyDecoder::kUnreadable)}};
}

}  // namespace

ChatHttpCall* AIChatModel::sendGemini(const QString& key, const QList<ChatMessage>& messages, ReplyDone done) {
    const QString normalized = AIKeyUtil::normalize(key);
    if (!AIKeyUtil::hasUsableKey(normalized)) {
        deliverLater([done] {
            done({{}, ProviderError{"Gemini", 401, "Missing API key \u2014 paste your Gemini key in Change key."}});
        });
        return nullptr;
    }
    // Gemini differs from the others in its body: the model is named in the path, so the head is
    // empty, the history goes under "contents", and the answering role stays "model". That is why
    // withMessages is not used, and requestHistory has to be called here.
    ChatHttpClient::Request request{
        .method = "POST",
        .url = ChatEndpoints::at(m_network.endpoints.gemini, "/v1beta/models/gemini-2.0-flash:generateContent"),
        .headers = {{"x-goog-api-key", normalized.toUtf8()}, {"Content-Type", kJson}},
        .body = ChatRequestBody::write({}, QLatin1StringView("contents"), requestHistory(messages),
                                       QStringLiteral("model"), ChatRequestBody::Shape::geminiParts),
        .timeoutMs = 60'000,
        .deadlineMs = std::nullopt,
        .carriesKey = true};
    return sendWhole(
        request, "Gemini",
        [](const QByteArray& body) {
            return wholeReply(ChatReplyDecoder::geminiReply(body), "Gemini", "Empty response from Gemini");
        },
        std::move(done));
}

ChatHttpCall* AIChatModel::sendAnthropic(const QString& key, const QList<ChatMessage>& messages, ReplyDone done) {
    const QString normalized = AIKeyUtil::normalize(key);
    if (!AIKeyUtil::hasUsableKey(normalized)) {
        deliverLater([done] {
            done({{},
                  ProviderError{"Anthropic", 401, "Missing API key \u2014 paste your Anthropic key in Change key."}});
        });
        return nullptr;
    }
    // Anthropic takes the key in x-api-key rather than as a Bearer token, and its Messages API
    // demands both the version header and max_tokens.
    ChatHttpClient::Request request{
        .method = "POST",
        .url = ChatEndpoints::at(m_network.endpoints.anthropic, "/v1/messages"),
        .headers = {{"Content-Type", kJson}, {"x-api-key", normalized.toUtf8()}, {"anthropic-version", "2023-06-01"}},
        .body = withMessages({{"model", "claude-3-5-haiku-20241022"}, {"max_tokens", 1024}}, messages,
                             QStringLiteral("assistant")),
        .timeoutMs = 60'000,
        .deadlineMs = std::nullopt,
        .carriesKey = true};
    return sendWhole(
        request, "Anthropic",
        [](const QByteArray& body) {
            return wholeReply(ChatReplyDecoder::anthropicReply(body), "Anthropic", "Empty response from Anthropic");
        },
        std::move(done));
}

ChatHttpCall* AIChatModel::sendOllama(const QList<ChatMessage>& messages, const QString& model, ReplyDone done) {
    // "stream" must be false: Ollama streams by default, and sendWhole expects one complete reply.
    // There is no key to check or send, so this route has no early return.
    ChatHttpClient::Request request{
        .method = "POST",
        .url = ChatEndpoints::at(m_network.endpoints.ollama, "/api/chat"),
        .headers = {{"Content-Type", kJson}},
        .body = withMessages({{"model", model}, {"stream", false}}, messages, QStringLiteral("assistant")),
        .timeoutMs = 120'000,
        .deadlineMs = std::nullopt};
    return sendWhole(
        request, "Ollama",
        [model](const QByteArray& body) {
            return wholeReply(ChatReplyDecoder::ollamaReply(body), "Ollama",
                              "Empty response \u2014 is Ollama running? Try: ollama pull " + model);
        },
        std::move(done));
}

// Works with or without a key: an absent one becomes an empty string and simply adds no
// Authorization header. The call is not returned, so the caller has no handle to cancel it.
void AIChatModel::fetchOpenRouterModels(const std::optional<QString>& apiKey, ModelsDone done) {
    const QString normalized = AIKeyUtil::normalize(apiKey.value_or(QString()));
    const bool hasKey = AIKeyUtil::hasUsableKey(normalized);
    ChatHttpClient::Request request{
        .url = ChatEndpoints::at(m_network.endpoints.openRouter, "/api/v1/models"),
        .headers = {{"HTTP-Referer", ChatEndpoints::productPage().toUtf8()}, {"X-Title", "Vantle"}},
        .timeoutMs = 30'000,
        .carriesKey = hasKey,
        .maxReplyBytes = kMaxModelListBytes};
    if (hasKey) request.headers.append({"Authorization", "Bearer " + normalized.toUtf8()});
    m_client->send(request, this, {}, [done](const ChatHttpClient::Outcome& outcome) {
        // Every failure becomes nullopt with no reason given, so the caller learns only that no
        // list came.
        if (outcome.failure || outcome.status != 200) {
            done(std::nullopt);
            return;
        }
        done(ChatReplyDecoder::openRouterModels(outcome.body));
    });
}

}  // namespace vantle
