/*
 * Supplies the real base addresses of the chat services and joins request paths onto a base.
 */
#include "chat/chat_endpoints.h"

namespace vantle {

ChatEndpoints ChatEndpoints::published() {
    return {
        .openai = QUrl(QStringLiteral("https://api.openai.com")),
        .groq = QUrl(QStringLiteral("https://api.groq.com")),
        .deepseek = QUrl(QStringLiteral("https://api.deepseek.com")),
        .openRouter = QUrl(QStringLiteral("https://openrouter.ai")),
        .gemini = QUrl(QStringLiteral("https://generativelanguage.googleapis.com")),
        .anthropic = QUrl(QStringLiteral("https://api.anthropic.com")),
        .lmStudio = QUrl(QStringLiteral("http://127.0.0.1:1234")),
        .ollama = QUrl(QStringLiteral("http://127.0.0.1:11434")),
        .hostedAssistant = QUrl(QStringLiteral("https://vantle.app/api/fernquill-ai")),
    };
}

QUrl ChatEndpoints::at(const QUrl& base, const QString& path) {
    QUrl url = base;
    // Trailing slashes go because `path` brings its own leading one and none is put in here:
    // "/api/fernquill-ai/" and "/chat" give "/api/fernquill-ai/chat", and a bare "/" becomes
    // empty.
    QString basePath = base.path();
    while (basePath.endsWith(QLatin1Char('/'))) basePath.chop(1);
    url.setPath(basePath + path);
    return url;
}

QString ChatEndpoints::productPage() { return QStringLiteral("https://vantle.app/"); }

}  // namespace vantle
