#pragma once

#include "settings_ui/settings_page.h"
#include "settings_ui/settings_section.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace vantle {

class RoleLabel;
class SettingsChip;

// The Settings tab: the header with its "DEV" badge, the strip of page chips,
// a divider and the selected page. The page starts at Appearance (or at the
// page a request kept for it), follows page requests while the view exists,
// and leaves the Developer page for General when Developer Mode goes off.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    explicit SettingsView(QWidget* parent = nullptr);
    ~SettingsView() override;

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

Q_SIGNALS:
    void sectionChanged();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyMetrics();
    void fitStrip();
    void rebuildChips();
    void rebuildPage();
    void retranslate();

    SettingsSection m_section = SettingsSection::appearance;
    QWidget* m_header;
    QWidget* m_dividerRow;
    RoleLabel* m_title;
    QWidget* m_badge;
    RoleLabel* m_subtitle;
    QScrollArea* m_strip;
    QWidget* m_chipRow;
    QHBoxLayout* m_chipBox;
    QList<SettingsChip*> m_chips;
    QVBoxLayout* m_stack;
    QPointer<SettingsPage> m_page;
};

}  // namespace vantle
