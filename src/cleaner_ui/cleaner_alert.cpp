/*
 * Builds an alert's whole content in the constructor: title, wrapped message, an optional list of
 * paths, then buttons at the right. Whether an action callback is given decides the form, a cancel
 * button beside a red action or a lone OK. The callbacks move into the buttons, and what a press
 * leads to, closing included, is up to them.
 */
#include "cleaner_ui/cleaner_alert.h"

#include "settings/theme_palette.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace vantle {

CleanerAlert::CleanerAlert(const QString& title, const QString& message, const QStringList& paths,
                           const QString& actionTitle, std::function<void()> action, std::function<void()> dismiss,
                           QWidget* parent)
    : CleanerPanel(12, parent) {
    const UIMetrics metrics = UIMetrics::of(parent);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(20, 20, 20, 20);
    box->setSpacing(10);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setFont(metrics.font(FontRole::headline, QFont::DemiBold));
    box->addWidget(titleLabel);
    auto* messageLabel = new QLabel(message, this);
    // Plain text shows characters such as "<" as they are; otherwise the label could take the
    // message for markup.
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setWordWrap(true);
    messageLabel->setFont(metrics.font(FontRole::label));
    box->addWidget(messageLabel);
    if (!paths.isEmpty()) {
        // Paths as they are, broken anywhere: a long one stays readable.
        auto* list = new QPlainTextEdit(paths.join(u'\n'), this);
        list->setReadOnly(true);
        list->setWordWrapMode(QTextOption::WrapAnywhere);
        list->setFrameShape(QFrame::NoFrame);
        list->setFont(metrics.font(FontRole::micro));
        // Both the viewport and the style sheet give up their background, so the panel's own fill
        // shows behind the paths.
        list->viewport()->setAutoFillBackground(false);
        list->setStyleSheet(QStringLiteral("background: transparent"));
        // A longer list scrolls instead of pushing the buttons down.
        list->setMaximumHeight(160);
        ViewTheme::useSlimScrollBars(list);
        box->addWidget(list);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The caption depends on `action`, so it is chosen before `action` is moved from below.
    m_dismiss = new MinimalButton(action ? QStringLiteral("Cancel") : QStringLiteral("OK"), std::move(dismiss),
                                  QColor(), false, this);
    buttons->addWidget(m_dismiss);
    // Without an action `m_action` stays null, and `actionButton()` returns that.
    if (action) {
        m_action = new MinimalButton(actionTitle, std::move(action), ThemePalette::red(), false, this);
        buttons->addWidget(m_action);
    }
    box->addLayout(buttons);
}

}  // namespace vantle
