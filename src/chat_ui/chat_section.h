#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace vantle {

// The Chat tab's two pages. The raw value travels in the "chatSection" entry
// of the open-main-window request.
enum class ChatSection { chat, api };

QString rawValue(ChatSection section);
// Exact match, case and all; anything else is no page.
std::optional<ChatSection> chatSectionFromRawValue(const QString& raw);
QList<ChatSection> allChatSections();
// In the current interface language.
QString title(ChatSection section);
QString symbolName(ChatSection section);

}  // namespace vantle
