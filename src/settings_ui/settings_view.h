#pragma once

#include "settings_ui/settings_page.h"
#include "settings_ui/settings_section.h"

#include <QList>
#include <QVariantMap>
#include <QPointer>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace vantle {

class ChipStrip;
class RoleLabel;
class SettingsChip;

// The Settings tab: the header with its "DEV" badge, the strip of page chips,
// a divider and the selected page. It starts at Appearance, or at the page a
// request named before the view existed; while it exists it hears every
// "kelvas.openMainWindow" request that names a page, and it leaves the
// Developer page for General when Developer Mode goes off.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    // `requestedSection`: the raw value of the page a request asked for; one
    // that names no page opens Appearance.
    explicit SettingsView(const std::optional<QString>& requestedSection = std::nullopt, QWidget* parent = nullptr);

    SettingsSection section() const { return m_section; }
    void setSection(SettingsSection section);
    SettingsPage* page() const { return m_page; }
    // The chip of a page; none while the page is not offered.
    SettingsChip* chip(SettingsSection section) const;
    QList<SettingsSection> chipSections() const;
    bool showsDevBadge() const;
    QString title() const;
    QString subtitle() const;

    // Developer Mode switched on or off after the view appeared.
    void developerModeChanged(bool enabled);
    // Selects the page that "settingsSection" names exactly; anything else changes nothing.
    void handleOpenMainWindow(const QVariantMap& userInfo);

Q_SIGNALS:
    void sectionChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyMetrics();
    void revealSelectedChip();
    void rebuildChips();
    void rebuildPage();
    void retranslate();

    SettingsSection m_section = SettingsSection::appearance;
    QWidget* m_header;
    QWidget* m_dividerRow;
    RoleLabel* m_title;
    QWidget* m_badge;
    RoleLabel* m_subtitle;
    ChipStrip* m_strip;
    QHBoxLayout* m_chipBox;
    QList<SettingsChip*> m_chips;
    QVBoxLayout* m_stack;
    QPointer<SettingsPage> m_page;
};

}  // namespace vantle
