#pragma once

#include "ui_kit/font_role.h"
#include "ui_kit/role_label.h"

#include <QScrollArea>

#include <functional>

class QComboBox;
class QVBoxLayout;

namespace vantle {

class MinimalButton;
class PlainTextButton;
class SegmentedPicker;
class SettingsSliderRow;
class SettingsSwitch;

// The frame every settings page shares: a vertical scroll view around one
// leading-aligned column, 14 points between elements, inset by the metrics'
// horizontal padding and 14 points above and below; and the builders of its
// elements. Controls act on the user's changes only.
class SettingsPage : public QScrollArea {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget* parent = nullptr);

    static constexpr int kSpacing = 14;

    // The text of a key in the current language.
    static QString text(const QString& key);

protected:
    bool event(QEvent* event) override;

    QVBoxLayout* column() const { return m_column; }
    // Adds a widget, `extraAbove` points further below the one before it.
    void add(QWidget* widget, int extraAbove = 0);
    RoleLabel* addText(const QString& text, FontRole role, QFont::Weight weight = QFont::Normal,
                       RoleLabel::Tone tone = RoleLabel::Tone::primary, int extraAbove = 0);
    RoleLabel* addTitle(const QString& text) { return addText(text, FontRole::body, QFont::DemiBold); }
    // A header; it names the pickers below it for a screen reader.
    RoleLabel* addHeader(const QString& text, int extraAbove = 0);
    RoleLabel* addHint(const QString& text, FontRole role = FontRole::caption) {
        return addText(text, role, QFont::Normal, RoleLabel::Tone::secondary);
    }
    SettingsSwitch* addSwitch(const QString& label, bool on, std::function<void(bool)> changed);
    SegmentedPicker* addSegmented(const QStringList& titles, int current, std::function<void(int)> activated);
    // A menu-style picker; -1 selects nothing.
    QComboBox* addMenu(const QString& title, const QStringList& entries, int current,
                       std::function<void(int)> activated);
    SettingsSliderRow* addSlider(const QString& label, int minimum, int maximum, double value,
                                 std::function<void(double)> moved);
    MinimalButton* addButton(const QString& title, std::function<void()> action, QWidget* row = nullptr);
    PlainTextButton* addPlainButton(const QString& title, std::function<void()> action, int extraAbove = 0);
    void addDivider();
    // A row for several buttons side by side.
    QWidget* addRow();

private:
    void applyMetrics();

    QWidget* m_content;
    QVBoxLayout* m_column;
    QString m_header;
};

}  // namespace vantle
