#pragma once

#include "shell/app_tab.h"

#include <QList>
#include <QMap>
#include <QWidget>

class QAbstractButton;
class QVBoxLayout;

namespace vantle {

// The vertical tab bar at the left of the root view: the ordinary tabs, an
// "Experimental Features" block for Lab and Settings under a divider. Wide
// with titles in the window, a strip of symbols in the popover. It keeps no
// selection of its own beyond showing the one it is given.
class AppTabSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCompactWidth = 48;
    static constexpr int kRegularWidth = 156;

    // The tabs in their blocks, each in the order of the host's list.
    struct Groups {
        QList<AppTab> main;
        QList<AppTab> lab;
        QList<AppTab> settings;
        bool operator==(const Groups&) const = default;
    };
    static Groups groupsFor(const QList<AppTab>& tabs);
    // The selected tab's tint: orange for Lab, the accent for the others.
    static QColor selectionTint(AppTab tab);
    static double selectionBackgroundOpacity(AppTab tab);
    static QString labSectionTitle();
    // The bar's width: the window's titles grow with the text (UIMetrics::textGrowth).
    static int widthFor(bool compact, double growth);

    AppTabSidebar(const QList<AppTab>& tabs, AppTab selected, bool advisorHasWarnings, bool compact,
                  QWidget* parent = nullptr);

    AppTab tab() const { return m_tab; }
    // Shows `tab` as selected (the selection changes with the spring); no signal.
    void setTab(AppTab tab);
    bool advisorHasWarnings() const { return m_advisorHasWarnings; }
    void setAdvisorHasWarnings(bool value);
    bool isCompact() const { return m_compact; }

    QAbstractButton* button(AppTab tab) const { return m_buttons.value(tab); }
    // The "Experimental Features" header, present with a Lab tab.
    QWidget* labHeader() const { return m_labHeader; }
    // The line above the Settings tab, present with a Settings tab.
    QWidget* settingsDivider() const { return m_settingsDivider; }

Q_SIGNALS:
    // The user clicked a tab's button: the root view's selection is to follow.
    void tabSelected(vantle::AppTab tab);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void addButton(QVBoxLayout* box, AppTab tab);

    bool m_compact;
    AppTab m_tab;
    bool m_advisorHasWarnings;
    QMap<AppTab, QAbstractButton*> m_buttons;
    QWidget* m_labHeader = nullptr;
    QWidget* m_settingsDivider = nullptr;
};

}  // namespace vantle
