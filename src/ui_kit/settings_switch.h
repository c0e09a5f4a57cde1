#pragma once

#include "ui_kit/font_role.h"

#include <QAbstractButton>

namespace vantle {

// A switch of the settings pages: its label (and a hint under it) on the
// leading side, the switch on the trailing one. The page acts on `clicked`,
// which only the user's press sends, so setting the state from code never
// acts again.
class SettingsSwitch : public QAbstractButton {
    Q_OBJECT
public:
    SettingsSwitch(const QString& text, QWidget* parent = nullptr);

    void setHint(const QString& hint);
    QString hint() const { return m_hint; }
    void setLabelStyle(FontRole role, QFont::Weight weight, bool secondary = false);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    static constexpr double kTrackWidth = 34;
    static constexpr double kTrackHeight = 20;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QFont labelFont() const;
    QFont hintFont() const;
    QRectF labelArea(int width) const;

    QString m_hint;
    FontRole m_role = FontRole::label;
    QFont::Weight m_weight = QFont::Normal;
    bool m_secondary = false;
};

}  // namespace vantle
