#pragma once

#include "chat_ui/chat_text_layout.h"

#include <QWidget>

namespace vantle {

class AIChatModel;

// Why the conversation's history could not be read or saved, or what was
// left out of it, over the transcript in the warning colour while the chat
// model has such a notice; its text (which names files) shows as written.
class ChatHistoryNotice : public QWidget {
    Q_OBJECT
public:
    ChatHistoryNotice(AIChatModel& model, bool compact, QWidget* parent = nullptr);

    QString text() const { return m_layout.text(); }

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
    // Laid out again for each width asked about.
    mutable ChatTextLayout m_layout;
};

}  // namespace vantle
