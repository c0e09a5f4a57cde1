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

namespace vantle {

class AIChatModel;
class ChatTextLayout;

// The conversation as one painted list: each message's text is laid out once
// and kept until the message or the width changes (a growing reply only from
// its last piece on, at most a few times a second), only the rows in view are
// painted, and a growing reply repaints its own row. Texts are plain, shown
// as written but for what would turn or hide them, up to a length; a
// message's text can be selected with the mouse and copied.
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
    // Of a longer text only this many characters are shown; Copy takes all.
    static constexpr qsizetype kShownLength = 100'000;
    // The least time between two layouts of a growing reply.
    static constexpr int kGrowthIntervalMs = 200;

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
    // What a row shows of a message: "Thinking…" for an empty reply while
    // one loads, the interrupted note for one that can no longer arrive, else
    // the text made visible and cut after kShownLength characters; under it,
    // in a muted colour, a note when it was cut or interrupted.
    struct Shown {
        QString text;
        QString note;
        bool operator==(const Shown&) const = default;
    };
    static Shown shown(const ChatMessage& message, bool isLoading);
    static bool offersCopy(const ChatMessage& message);
    // Under a text cut short.
    static QString cutNote(qsizetype length, bool offersCopy);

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
    // Empty when the row has no note.
    QString rowNote(int row) const;
    QRect noteRect(int row) const;
    QString nameText(int row) const;
    QString copyLabel(int row) const;
    QString selectedText() const;
    // How many pieces of text have been laid out since the transcript was made.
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
        Shown shown;
        std::unique_ptr<ChatTextLayout> layout;
        std::unique_ptr<ChatTextLayout> noteLayout;
        QSizeF textSize;
        QSizeF noteSize;
        double top = 0;
        double height = 0;
    };
    struct Selection {
        int row = -1;
        int anchor = 0;
        int cursor = 0;
        bool isEmpty() const { return row < 0 || anchor == cursor; }
    };

    void messagesChanged();
    void syncNow();
    void syncMessages(const QList<ChatMessage>& messages);
    void updateSpinner();
    void layOutText(Row& row, double width);
    // Places the rows from `from` on, once the transcript is on screen.
    void placeRowsWhenShown(int from);
    void placeRows(int from);
    double contentHeight() const;
    void updateScrollRange();
    double columnLeft() const;
    double columnWidth() const;
    double nameLineHeight() const;
    QRectF rowRectInContent(int row) const;
    QRectF textRectInContent(int row) const;
    QRectF noteRectInContent(int row) const;
    QRectF copyRectInContent(int row) const;
    QRectF thinkingRectInContent() const;
    double thinkingTop() const;
    int firstRowBelow(double y) const;
    std::optional<std::pair<int, int>> textPositionAt(const QPoint& viewportPoint) const;
    int rowWithCopyButtonAt(const QPoint& viewportPoint) const;
    QRect toViewport(const QRectF& content) const;
    void paintRow(QPainter& painter, int row, const QRectF& exposed);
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
    // While it runs, a change of texts alone waits for it.
    QBasicTimer m_growthGate;
    bool m_growthPending = false;
    // The first row not placed since its text or the width changed.
    int m_placeFrom = 0;
    QPointer<QAbstractAnimation> m_scrollAnimation;
    // Until the user scrolls away, a new size keeps the end in view.
    bool m_keepEnd = true;
    bool m_sized = false;
};

}  // namespace vantle
