#pragma once

#include <QWidget>

class QSlider;

namespace vantle {

class RoleLabel;

// A labelled slider over whole numbers with its value beside it. The value
// text shows the value given, truncated toward zero, also outside the range.
// `moved` follows the user's changes only.
class SettingsSliderRow : public QWidget {
    Q_OBJECT
public:
    SettingsSliderRow(const QString& label, int minimum, int maximum, QWidget* parent = nullptr);

    void setValue(double value);
    QSlider* slider() const { return m_slider; }
    QString valueText() const;
    // "%lld" of the value truncated toward zero; "—" for a value no integer holds.
    static QString valueText(double value);

    static constexpr int kSliderMaximumWidth = 200;
    static constexpr int kValueWidth = 28;

Q_SIGNALS:
    void moved(double value);

private:
    QSlider* m_slider;
    RoleLabel* m_value;
};

}  // namespace vantle
