#pragma once

#include <QAbstractButton>

#include <functional>

namespace vantle {

// What every pressable monitor view shares: a press runs its action on the
// main thread; without an action, or while disabled, it is switched off and
// presses do nothing. It follows the metrics above it and the theme.
class PressableView : public QAbstractButton {
    Q_OBJECT
public:
    explicit PressableView(QWidget* parent = nullptr);

    void setAction(std::function<void()> action);
    bool hasAction() const { return bool(m_action); }
    void setDisabled(bool disabled);
    bool isDisabled() const { return m_disabled; }

private:
    void updateEnabled();

    std::function<void()> m_action;
    bool m_disabled = false;
};

}  // namespace vantle
