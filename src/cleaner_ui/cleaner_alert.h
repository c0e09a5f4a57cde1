#pragma once

#include "cleaner_ui/cleaner_panel.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace vantle {

class MinimalButton;

// A small alert inside the tab: a title, a message, the paths it is about
// (each on its own line, as they are), and one or two buttons. The result
// alert has "OK"; the confirmation has "Cancel" and its action.
class CleanerAlert : public CleanerPanel {
    Q_OBJECT
public:
    CleanerAlert(const QString& title, const QString& message, const QStringList& paths, const QString& actionTitle,
                 std::function<void()> action, std::function<void()> dismiss, QWidget* parent = nullptr);

    MinimalButton* actionButton() const { return m_action; }
    MinimalButton* dismissButton() const { return m_dismiss; }

private:
    MinimalButton* m_action = nullptr;
    MinimalButton* m_dismiss;
};

}  // namespace vantle
