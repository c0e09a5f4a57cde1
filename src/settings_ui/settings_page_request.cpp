/*
 * Turns a raw section name into a signal when some view is registered, or else into one kept
 * value, which a newer request replaces.
 */
#include "settings_ui/settings_page_request.h"

namespace vantle {

SettingsPageRequest& SettingsPageRequest::shared() {
    static auto* instance = new SettingsPageRequest;
    return *instance;
}

void SettingsPageRequest::request(const QString& rawSection) {
    const std::optional<SettingsSection> section = settingsSectionFromRawValue(rawSection);
    if (!section) return;
    if (m_listeners.isEmpty()) {
        m_pending = section;
        return;
    }
    m_pending.reset();
    Q_EMIT requested(*section);
}

std::optional<SettingsSection> SettingsPageRequest::take() { return std::exchange(m_pending, std::nullopt); }

void SettingsPageRequest::setListening(QObject* view, bool listening) {
    // Removing first prevents double entries. A view must unregister before it goes, or later
    // requests would not be kept.
    m_listeners.removeAll(view);
    if (listening) m_listeners.append(view);
}

}  // namespace vantle
