#pragma once

#include "foundation/chat_message.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QAbstractAnimation;
class QTextLayout;

namespace vantle {

class AIChatModel;

// The conversation as one painted list: each message's text is laid out once
// and kept until the message or the width changes, only the rows in view are
// painted, and a growing reply repaints its own row. Texts are plain, shown
// verbatim; a message's text can be selected with the mouse and copied.
class ChatTranscript : public QAbstractScrollArea {
    Q_OBJECT
public:
    static inline const QString kThinking = QStringLiteral("Thinking…");
    static inline const QString kUserName = QStringLiteral("You");
    static inline const QString kCopy = QStringLiteral("Copy");
    static inline const QString kCopied = QStringLiteral("Copied");
    static inline const QString kCopyTooltip = QStringLiteral("Copy response");
    static constexpr int kMaximumWidth = 760;
    static constexpr int kAvatar = 24;
    static constexpr int kAvatarGap = 12;
    static constexpr int kLineSpacing = 4;

    struct Spacing {
        int rows;
        int horizontal;
        int vertical;
        double textSize;
        bool operator==(const Spacing&) const = default;
    };
    static Spacing spacingFor(bool compact);
    static QColor errorColor();

    static bool isUserRow(const ChatMessage& message);
    // "Thinking…" for an empty reply while one loads, else the text itself.
    static QString shownText(const ChatMessage& message, bool isLoading);
    static bool offersCopy(const ChatMessage& message);

    ChatTranscript(AIChatModel& model, bool compact, QWidget* parent = nullptr);
    ~ChatTranscript() override;

    int rowCount() const { return int(m_rows.size()); }
    // In the viewport's coordinates.
    QRect rowRect(int row) const;
    QRect textRect(int row) const;
    // Empty when the row has no copy button.
    QRect copyButtonRect(int row) const;
    QRect thinkingRect() const;
    bool isThinkingShown() const;
    QString rowText(int row) const;
    QString nameText(int row) const;
    QString copyLabel(int row) const;
    QString selectedText() const;
    // How many texts have been laid out since the transcript was made.
    int layoutsMade() const { return m_layoutsMade; }
    bool isAtBottom() const;
    void scrollToBottom(bool animated);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    struct Row {
        ChatMessage message;
        QString shown;
        std::unique_ptr<QTextLayout> layout;
        double layoutWidth = -1;
        QSizeF textSize;
        double top = 0;
        double height = 0;
    };
    struct Selection {
        int row = -1;
        int anchor = 0;
        int cursor = 0;
        bool isEmpty() const { return row < 0 || anchor == cursor; }
    };

    void syncMessages();
    void updateSpinner();
    bool layOutText(Row& row, double width);
    void placeRows(int from);
    double contentHeight() const;
    void updateScrollRange();
    double columnLeft() const;
    double columnWidth() const;
    double nameLineHeight() const;
    QRectF rowRectInContent(int row) const;
    QRectF textRectInContent(int row) const;
    QRectF copyRectInContent(int row) const;
    QRectF thinkingRectInContent() const;
    double thinkingTop() const;
    int firstRowBelow(double y) const;
    std::optional<std::pair<int, int>> textPositionAt(const QPoint& viewportPoint) const;
    int rowWithCopyButtonAt(const QPoint& viewportPoint) const;
    QRect toViewport(const QRectF& content) const;
    void paintRow(QPainter& painter, int row);
    void paintThinking(QPainter& painter);

    AIChatModel& m_model;
    const bool m_compact;
    std::vector<Row> m_rows;
    bool m_loading = false;
    Selection m_selection;
    bool m_selecting = false;
    int m_layoutsMade = 0;
    int m_spinnerStep = 0;
    QBasicTimer m_spinner;
    QPointer<QAbstractAnimation> m_scrollAnimation;
    // Until the user scrolls away, a new size keeps the end in view.
    bool m_keepEnd = true;
    bool m_sized = false;
};

}  // namespace vantle
