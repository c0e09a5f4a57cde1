/*
 * Maps each chat section to its raw string and back, to a localized title and to a symbol name.
 * The raw-value functions and the list of sections share one table, so they stay in step.
 */
#include "chat_ui/chat_section.h"

#include "foundation/raw_value_cases.h"
#include "settings/display_preferences_store.h"

namespace vantle {
namespace {

using Section = ChatSection;

constexpr RawValueCases<Section, 2> kSections{{{Section::chat, "chat"}, {Section::api, "api"}}};

}  // namespace

QString rawValue(ChatSection section) { return rawValueOf(kSections, section); }

std::optional<ChatSection> chatSectionFromRawValue(const QString& raw) { return caseForRawValue(kSections, raw); }

QList<ChatSection> allChatSections() { return allCasesOf(kSections); }

// Like symbolName(), this treats whatever is not chat as api, so a new section needs a branch here
// as well as a table entry.
QString title(ChatSection section) {
    return DisplayPreferencesStore::localized(section == Section::chat ? QStringLiteral("chat.subtab.chat")
                                                                       : QStringLiteral("chat.subtab.api"));
}

QString symbolName(ChatSection section) {
    return section == Section::chat ? QStringLiteral("bubble.left.and.bubble.right") : QStringLiteral("key.fill");
}

}  // namespace vantle
