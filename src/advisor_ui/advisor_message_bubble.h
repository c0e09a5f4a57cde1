#pragma once

#include "foundation/chat_message.h"
#include "settings/app_appearance_mode.h"
#include "ui_kit/role_label.h"

#include <QColor>

namespace vantle {

// One line of the advisor's transcript: its text, wrapped, on a rounded
// plate coloured by its role.
class AdvisorMessageBubble : public RoleLabel {
    Q_OBJECT
public:
    static constexpr double kCornerRadius = 10;
    static constexpr int kPadding = 10;

    struct Style {
        QColor fill;
        Tone tone;
        QColor text;  // for the custom tone
        bool operator==(const Style&) const = default;
    };
    // Critical or failed lines red, warnings orange, the user's in the accent,
    // the advisor's on the surface in the secondary text colour.
    static Style styleFor(const ChatMessage& message, AppAppearanceMode mode, const QColor& accent);

    explicit AdvisorMessageBubble(const ChatMessage& message, QWidget* parent = nullptr);

    const ChatMessage& message() const { return m_message; }
    Style style() const;
    // As wide as the longest line (a narrower place wraps it).
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChatMessage m_message;
};

}  // namespace vantle
