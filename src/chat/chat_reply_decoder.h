#pragma once

#include "chat/open_router_model_choice.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vantle {

// Reads what the providers answer: an event of a streamed reply, a whole
// reply (the hosted assistant's too), an error body, the OpenRouter model
// list and Ollama's installed models. Pure; outside input of any shape gives a value, never a fault.
class ChatReplyDecoder {
public:
    struct StreamEvent {
        enum class Kind { nothing, content, done, error };
        Kind kind = Kind::nothing;
        QString text;  // the content, or the error's message
        int code = 0;  // the error's numeric code, when it has one
    };
    // A whole reply: its text, no text where it belongs, or no JSON at all.
    struct Reply {
        enum class Kind { text, missing, unreadable };
        Kind kind = Kind::missing;
        QString text;
    };

    // One event's data: "[DONE]", a delta with content, an error object, or
    // nothing to show (a role-only delta, an empty one, anything else). An
    // error's message comes whole, to be read for a key problem before it is
    // cut (`OutsideText`).
    static StreamEvent streamEvent(const QByteArray& data);
    static Reply geminiReply(const QByteArray& body);
    static Reply anthropicReply(const QByteArray& body);
    static Reply ollamaReply(const QByteArray& body);
    // The hosted assistant's reply, read whatever the status: "reply" unless
    // it is blank (kept untrimmed), else a non-empty "error" (shown as the
    // answer); missing when neither, unreadable when the body is no object.
    static Reply hostedReply(const QByteArray& body);
    // The message of an error body: "error"."message", else "message"; whole,
    // to be read for a key problem (a key phrase may come late in it).
    static std::optional<QString> errorText(const QByteArray& body);
    // The same, cut to be read.
    static std::optional<QString> errorMessage(const QByteArray& body);
    // The fetched models, ordered by id regardless of letter case, after the
    // built-in ones the server did not list; the built-in ones alone when the
    // body holds no list. None when the body is no JSON.
    static std::optional<QList<OpenRouterModelChoice>> openRouterModels(const QByteArray& body);
    // The names of the installed models; none when the body is no model list.
    static std::optional<QStringList> ollamaModelNames(const QByteArray& body);

    static constexpr const char* kUnreadable = "The reply could not be read: it is not valid JSON.";
};

}  // namespace vantle
