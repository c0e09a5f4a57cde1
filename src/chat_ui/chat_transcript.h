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

// The conversation as one painted list. Only the rows near the view are laid
// out, the others stand at an estimate of their height until they come near,
// and those that fall far behind let their layout go: what a long history
// costs is what is near the view. A layout is kept until the message or the
// width changes (a growing reply is laid out again only from its last piece
// on, at most a few times a second); what is in view stays where it is as
// estimates turn into heights, and the end stays in view while it is. Only
// the rows in view are painted, and a growing reply repaints its own row.
// Texts are plain, shown as written but for what would turn or hide them, up
// to a length and a number of lines; a message's text can be selected with
// the mouse and copied.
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
    // Nor more lines than this: a row of one-letter lines is then about as
    // tall, and as costly to lay out, as a row of words cut at kShownLength.
    static constexpr int kShownLines = 2'000;
    // Rows are laid out this many heights of the view above and below it, and
    // let go past three times as far.
    static constexpr double kLaidOutMargin = 1;
    static constexpr double kKeptMargin = 3;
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
    // the text made visible and cut after kShownLength characters or
    // kShownLines lines; under it, in a muted colour, a note when it was cut
    // or interrupted.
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
    // Whether the row holds its layout now.
    bool isLaidOut(int row) const { return m_rows[size_t(row)].layout != nullptr; }
    int laidOutRowCount() const;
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
    void scrollContentsBy(int dx, int dy) override;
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
        // The column width the height is for (none since the text changed),
        // and whether it was laid out at that width or only estimated.
        double sizedFor = -1;
        bool measured = false;
    };
    // What stays where it is on the screen while rows are laid out: the end,
    // or the point `offset` below the top of a row.
    struct Anchor {
        int row = -1;
        double offset = 0;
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
    double textWidth(const Row& row, double column) const;
    void measure(Row& row, double column);
    void estimate(Row& row, double column) const;
    double heightOf(const Row& row) const;
    void restack();
    // The point at the top of the view, or the end while the view is there
    // and `endStays`.
    Anchor anchorNow(bool endStays) const;
    double topFor(const Anchor& anchor) const;
    // Once the transcript is on screen: sizes the rows whose text or width
    // changed and lays out those near the view.
    void placeRows(const Anchor& anchor);
    void layOutNearView(const Anchor& anchor);
    void letGoFarRows(double top);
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
    // While rows are laid out, the scrolling that keeps the view still does
    // not lay out again.
    bool m_placing = false;
    QPointer<QAbstractAnimation> m_scrollAnimation;
    // Until the user scrolls away, a new size keeps the end in view.
    bool m_keepEnd = true;
    bool m_sized = false;
};

}  // namespace vantle
