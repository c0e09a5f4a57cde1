#pragma once

#include "chat_ui/chat_text_layout.h"

#include <QWidget>

namespace vantle {

class AIChatModel;
class ChatIconButton;

// Why the conversation's history could not be read or saved, or what was
// left out of it, over the transcript in the warning colour while the chat
// model has such a notice; its text (which names files) shows as written.
// Closing it dismisses the notice.
class ChatHistoryNotice : public QWidget {
    Q_OBJECT
public:
    static inline const QString kCloseTooltip = QStringLiteral("Dismiss");

    ChatHistoryNotice(AIChatModel& model, bool compact, QWidget* parent = nullptr);

    QString text() const { return m_layout.text(); }
    ChatIconButton* closeButton() const { return m_close; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();
    QRectF textRect() const;
    double textWidth(int width) const;

    AIChatModel& m_model;
    const int m_padding;
    ChatIconButton* m_close;
    // Laid out again for each width asked about.
    mutable ChatTextLayout m_layout;
};

}  // namespace vantle
