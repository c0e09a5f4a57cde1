/*
 * Turns the JSON that chat providers send into replies, stream events, error texts and model
 * lists. Each decoder parses the body through parsed() and then walks down to the value it wants;
 * Qt yields an empty object or an undefined value for a missing step, so the type check at the end
 * covers the whole path. The single-text providers share replyFrom() and differ only in the path
 * they hand it. Nothing is kept between calls, so a stream is decoded one event at a time.
 */
#include "chat/chat_reply_decoder.h"

#include "chat/open_router_chat_models.h"
#include "foundation/outside_text.h"

#include <QCollator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace vantle {

namespace {

// Null means the bytes are not JSON, an empty body included; valid JSON of the wrong shape is left
// to the caller.
std::optional<QJsonDocument> parsed(const QByteArray& body) {
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) return std::nullopt;
    return document;
}

// The first element of `array` as an object, or an empty object.
QJsonObject firstObject(const QJsonValue& array) {
    const QJsonArray items = array.toArray();
    return items.isEmpty() ? QJsonObject() : items.first().toObject();
}

// `text` picks the value from the top object. A top-level array counts as an empty object here, so
// it ends as missing rather than unreadable, and an empty string is still a text.
ChatReplyDecoder::Reply replyFrom(const QByteArray& body, const std::function<QJsonValue(const QJsonObject&)>& text) {
    const std::optional<QJsonDocument> document = parsed(body);
    if (!document) return {ChatReplyDecoder::Reply::Kind::unreadable, {}};
    const QJsonValue value = text(document->object());
    if (!value.isString()) return {ChatReplyDecoder::Reply::Kind::missing, {}};
    return {ChatReplyDecoder::Reply::Kind::text, value.toString().trimmed()};
}

}  // namespace

ChatReplyDecoder::Reply ChatReplyDecoder::hostedReply(const QByteArray& body) {
    const std::optional<QJsonDocument> document = parsed(body);
    if (!document || !document->isObject()) return {Reply::Kind::unreadable, {}};
    const QJsonObject object = document->object();
    const QJsonValue reply = object.value(QLatin1String("reply"));
    // A blank reply falls through to the error. The trimming is only for this test: the text goes
    // out with its spaces.
    if (reply.isString() && !reply.toString().trimmed().isEmpty()) return {Reply::Kind::text, reply.toString()};
    const QJsonValue error = object.value(QLatin1String("error"));
    // The service's own error stands in as the reply's text, so the caller can't tell the two
    // apart by kind.
    if (error.isString() && !error.toString().isEmpty()) return {Reply::Kind::text, error.toString()};
    return {Reply::Kind::missing, {}};
}

ChatReplyDecoder::StreamEvent ChatReplyDecoder::streamEvent(const QByteArray& data) {
    // The end marker is not JSON, so it has to be matched before parsing, or it would be dropped
    // as an unreadable event.
    if (data == "[DONE]") return {StreamEvent::Kind::done, {}, 0};
    const std::optional<QJsonDocument> document = parsed(data);
    if (!document || !document->isObject()) return {};
    const QJsonObject object = document->object();
    // A provider that fails after the stream began says so in an event.
    const QJsonValue error = object.value(QLatin1String("error"));
    // An "error" of null is neither type, so such an event is still read for content.
    if (error.isObject() || error.isString()) {
        const QJsonObject details = error.toObject();
        QString message = error.isString() ? error.toString() : details.value(QLatin1String("message")).toString();
        if (message.trimmed().isEmpty()) message = QStringLiteral("The provider reported an error in its reply.");
        const QJsonValue code = details.value(QLatin1String("code"));
        // Only a numeric code is passed on: 429 stays 429, while a code given as a string, or an
        // error that is itself a string, gives 0.
        return {StreamEvent::Kind::error, message, code.isDouble() ? code.toInt() : 0};
    }
    const QJsonValue content = firstObject(object.value(QLatin1String("choices")))
                                   .value(QLatin1String("delta"))
                                   .toObject()
                                   .value(QLatin1String("content"));
    // Events without text, such as a delta that only names a role, yield the default event.
    if (!content.isString() || content.toString().isEmpty()) return {};
    return {StreamEvent::Kind::content, content.toString(), 0};
}

// Reads the first part of the first candidate; further parts are not joined on.
ChatReplyDecoder::Reply ChatReplyDecoder::geminiReply(const QByteArray& body) {
    return replyFrom(body, [](const QJsonObject& object) {
        const QJsonObject content =
            firstObject(object.value(QLatin1String("candidates"))).value(QLatin1String("content")).toObject();
        return firstObject(content.value(QLatin1String("parts"))).value(QLatin1String("text"));
    });
}

// Looks at the first content block alone, so a first block without "text" makes the reply missing
// even if a later one has it.
ChatReplyDecoder::Reply ChatReplyDecoder::anthropicReply(const QByteArray& body) {
    return replyFrom(body, [](const QJsonObject& object) {
        return firstObject(object.value(QLatin1String("content"))).value(QLatin1String("text"));
    });
}

ChatReplyDecoder::Reply ChatReplyDecoder::ollamaReply(const QByteArray& body) {
    return replyFrom(body, [](const QJsonObject& object) {
        return object.value(QLatin1String("message")).toObject().value(QLatin1String("content"));
    });
}

// The message inside "error" wins over one at the top level; null when neither is a string.
std::optional<QString> ChatReplyDecoder::errorText(const QByteArray& body) {
    const std::optional<QJsonDocument> document = parsed(body);
    if (!document || !document->isObject()) return std::nullopt;
    const QJsonObject object = document->object();
    const QJsonValue nested = object.value(QLatin1String("error")).toObject().value(QLatin1String("message"));
    if (nested.isString()) return nested.toString();
    const QJsonValue own = object.value(QLatin1String("message"));
    if (own.isString()) return own.toString();
    return std::nullopt;
}

std::optional<QString> ChatReplyDecoder::errorMessage(const QByteArray& body) {
    const std::optional<QString> text = errorText(body);
    if (!text) return std::nullopt;
    return OutsideText::cut(*text);
}

std::optional<QList<OpenRouterModelChoice>> ChatReplyDecoder::openRouterModels(const QByteArray& body) {
    const std::optional<QJsonDocument> document = parsed(body);
    if (!document) return std::nullopt;
    const QJsonValue data = document->object().value(QLatin1String("data"));
    // JSON without a "data" array still gives a usable list; null is kept for a body that does not
    // parse.
    if (!data.isArray()) return OpenRouterChatModels::builtInChoices();

    QList<OpenRouterModelChoice> fetched;
    for (const QJsonValue& entry : data.toArray()) {
        const QJsonObject model = entry.toObject();
        const QString id = model.value(QLatin1String("id")).toString().trimmed();
        if (id.isEmpty()) continue;
        const QString name = model.value(QLatin1String("name")).toString().trimmed();
        fetched.append(OpenRouterModelChoice::fromServer(id, name));
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Stable, so ids that compare equal keep the server's order.
    std::stable_sort(fetched.begin(), fetched.end(),
                     [&collator](const auto& a, const auto& b) { return collator.compare(a.id, b.id) < 0; });

    QSet<QString> fetchedIds;
    for (const OpenRouterModelChoice& model : fetched) fetchedIds.insert(model.id);
    QList<OpenRouterModelChoice> merged;
    // Known ids the server left out go ahead of the sorted list, with the id as their name. With A
    // and B known and B and C fetched, the result is A, B, C. The match is by exact case, unlike
    // the sort.
    for (const QString& id : OpenRouterChatModels::all()) {
        if (!fetchedIds.contains(id)) merged.append(OpenRouterModelChoice::fromServer(id, id));
    }
    return merged + fetched;
}

std::optional<QStringList> ChatReplyDecoder::ollamaModelNames(const QByteArray& body) {
    const std::optional<QJsonDocument> document = parsed(body);
    if (!document) return std::nullopt;
    const QJsonValue models = document->object().value(QLatin1String("models"));
    if (!models.isArray()) return std::nullopt;
    QStringList names;
    for (const QJsonValue& entry : models.toArray()) {
        // An entry that is no object rejects the whole list, while an object without a string name
        // is just skipped: [{"name":"a"},{}] gives one name, [{"name":"a"},3] gives null. An empty
        // array gives an empty list, not null.
        if (!entry.isObject()) return std::nullopt;
        const QJsonValue name = entry.toObject().value(QLatin1String("name"));
        if (name.isString()) names.append(name.toString());
    }
    return names;
}

}  // namespace vantle
