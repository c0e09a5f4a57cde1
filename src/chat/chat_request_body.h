#pragma once

#include "foundation/chat_message.h"

#include <QByteArray>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringView>

namespace vantle {

// A chat request's JSON body written straight from the transcript into one
// buffer of the exact size: a long history is sent without a JSON document
// of it on the side, a second text of it, or copies as a buffer grows.
class ChatRequestBody {
public:
    // How one turn reads: {"role","content"}, or Gemini's {"role","parts":[{"text"}]}.
    enum class Shape { content, geminiParts };

    // The members of `head`, then `key` with `turns`: each one's role
    // ("user" stays, any other is `otherRole`) and text.
    static QByteArray write(const QJsonObject& head, QLatin1StringView key, const QList<ChatMessage>& turns,
                            const QString& otherRole, Shape shape = Shape::content);
    // `text` as a JSON string, quotes included, in UTF-8; a lone surrogate
    // becomes U+FFFD.
    static QByteArray string(QStringView text);
};

}  // namespace vantle
