#pragma once

#include "settings_ui/settings_section.h"

#include <QObject>

#include <optional>

namespace vantle {

// A request to show a settings page ("settingsSection" of
// "kelvas.openMainWindow"). While a Settings view listens it goes to the view
// at once; otherwise it is kept until a Settings view appears and takes it.
// Main thread.
class SettingsPageRequest : public QObject {
    Q_OBJECT
public:
    static SettingsPageRequest& shared();

    // A raw value of no page is ignored.
    void request(const QString& rawSection);
    // The kept request, which is then gone.
    std::optional<SettingsSection> take();
    std::optional<SettingsSection> pending() const { return m_pending; }

    // A view that listens gets every later request through `requested`.
    void setListening(QObject* view, bool listening);

Q_SIGNALS:
    void requested(vantle::SettingsSection section);

private:
    SettingsPageRequest() = default;

    std::optional<SettingsSection> m_pending;
    QList<QObject*> m_listeners;
};

}  // namespace vantle
