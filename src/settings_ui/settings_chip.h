#pragma once

#include "settings_ui/settings_section.h"

#include <QAbstractButton>

namespace vantle {

// A page's chip in the Settings view's strip: symbol and title in a capsule,
// in the accent while its page is selected.
class SettingsChip : public QAbstractButton {
    Q_OBJECT
public:
    SettingsChip(SettingsSection section, QWidget* parent = nullptr);

    SettingsSection section() const { return m_section; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void retranslate();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QFont titleFont() const;

    SettingsSection m_section;
    bool m_selected = false;
};

}  // namespace vantle
