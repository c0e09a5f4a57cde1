#pragma once

#include <QString>
#include <QUrl>

namespace vantle {

// Where each provider is reached: the published API hosts, the local
// servers' loopback ports and the hosted assistant's address (its account and
// its chat alike). Tests put loopback stand-ins in their place.
struct ChatEndpoints {
    QUrl openai;
    QUrl groq;
    QUrl deepseek;
    QUrl openRouter;
    QUrl gemini;
    QUrl anthropic;
    QUrl lmStudio;
    QUrl ollama;
    QUrl hostedAssistant;

    static ChatEndpoints published();
    // `base` with `path` appended to its own path.
    static QUrl at(const QUrl& base, const QString& path);
    // The product page OpenRouter is told about ("HTTP-Referer").
    static QString productPage();
};

}  // namespace vantle
