/*
 * Shows a conversation as painted rows in a scroll area, with no widget per message. A model
 * change reaches syncMessages, which rebuilds the rows, reuses unchanged ones and calls placeRows;
 * that estimates rows not sized for the current column, stacks them and has layOutNearView measure
 * those near the view. Estimates giving way to measurements move rows, so the position is carried
 * as an Anchor: a row and an offset. Painting and mouse handling share the same rectangle methods,
 * in content coordinates that the scroll value turns into viewport ones.
 */
#include "chat_ui/chat_transcript.h"

#include "chat/ai_chat_model.h"
#include "chat_ui/chat_font.h"
#include "chat_ui/chat_text_layout.h"
#include "chat_ui/vantle_cursor.h"
#include "platform/pasteboard.h"
#include "ui_kit/symbol_image.h"
#include "ui_kit/vantle_motion.h"
#include "foundation/visible_text.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QToolTip>
#include <QtMath>

#include <algorithm>

namespace vantle {
namespace {

constexpr double kBubblePadH = 12;
constexpr double kBubblePadV = 9;
constexpr double kNameGap = 8;
constexpr double kCapsulePadH = 7;
constexpr double kCapsulePadV = 3;
constexpr double kCapsuleSymbol = 10;
constexpr double kBottomAnchor = 12;
constexpr double kSpinner = 16;
constexpr double kNoteGap = 6;

QFont nameFont() { return ChatFont::of(11.5, QFont::DemiBold); }
QFont copyFont() { return ChatFont::of(10.5, QFont::Medium); }
QFont thinkingFont() { return ChatFont::of(12.5); }
QFont noteFont() { return ChatFont::of(12); }

QFont textFont(bool compact) { return ChatFont::of(ChatTranscript::spacingFor(compact).textSize); }

// Where a text of many lines is cut to kShownLines of them; -1 when it is not.
qsizetype endOfShownLines(QStringView text) {
    // Starting at -1 makes the first search begin at index 0.
    qsizetype at = -1;
    for (int line = 0; line < ChatTranscript::kShownLines; ++line) {
        at = text.indexOf(u'\n', at + 1);
        if (at < 0) return -1;
    }
    // The last break found is left out of what is shown. A limit of 3 lines would cut "a\nb\nc\nd"
    // at 5, keeping "a\nb\nc"; with nothing after the third break there is nothing to cut, hence
    // -1.
    return at + 1 < text.size() ? at : -1;
}

QString copyWord(bool copied) { return copied ? ChatTranscript::kCopied : ChatTranscript::kCopy; }

// The 4 is the gap between symbol and word. paintRow uses the same number, so a change has to be
// made in both places.
double capsuleWidth(bool copied) {
    return kCapsulePadH * 2 + kCapsuleSymbol + 4 + QFontMetricsF(copyFont()).horizontalAdvance(copyWord(copied));
}

}  // namespace

ChatTranscript::Spacing ChatTranscript::spacingFor(bool compact) {
    return compact ? Spacing{16, 14, 12, 13} : Spacing{22, 32, 24, 13.5};
}

QColor ChatTranscript::errorColor() { return QColor::fromRgbF(0.95f, 0.45f, 0.40f); }

// Every role other than exactly "user" is drawn as a reply.
bool ChatTranscript::isUserRow(const ChatMessage& message) { return message.role == QLatin1String("user"); }

ChatTranscript::Shown ChatTranscript::shown(const ChatMessage& message, bool isLoading) {
    const bool interrupted = !isUserRow(message) && message.interrupted;
    if (!isUserRow(message) && message.text.isEmpty()) {
        // A reply that can no longer arrive never thinks again.
        if (interrupted) return {AIChatModel::kInterruptedReply, {}};
        if (isLoading) return {kThinking, {}};
    }
    qsizetype kept = std::min(message.text.size(), kShownLength);
    // A cut between the two halves of a surrogate pair would leave a broken character at the end.
    if (kept < message.text.size() && message.text[kept - 1].isHighSurrogate()) --kept;
    // Line breaks are shown as they are: counted in the stored text, what is
    // cut away is never made visible.
    if (const qsizetype end = endOfShownLines(QStringView(message.text).first(kept)); end >= 0) kept = end;
    Shown shown{VisibleText::of(message.text.first(kept), VisibleText::LineBreaks::kept), {}};
    bool cut = kept < message.text.size();
    // Escapes are longer than what they stand for.
    if (shown.text.size() > kShownLength) {
        shown.text.truncate(shown.text[kShownLength - 1].isHighSurrogate() ? kShownLength - 1 : kShownLength);
        cut = true;
    }
    if (cut) {
        // The note gives the stored length, not the length shown, and promises Copy only on rows
        // that have the button.
        shown.note = cutNote(message.text.size(), offersCopy(message));
    } else if (shown.text == message.text) {
        // Shown as stored: one copy of it is enough.
        shown.text = message.text;
    }
    if (interrupted)
        shown.note += (shown.note.isEmpty() ? QString() : QStringLiteral("\n")) + AIChatModel::kInterruptedReply;
    return shown;
}

// The English locale groups the digits, so 12345 reads as "12,345".
QString ChatTranscript::cutNote(qsizetype length, bool offersCopy) {
    const QString note = QStringLiteral("Only the beginning of this %1-character message is shown.%2");
    return note.arg(QLocale(QLocale::English).toString(length),
                    offersCopy ? QStringLiteral(" Copy takes all of it.") : QString());
}

bool ChatTranscript::offersCopy(const ChatMessage& message) {
    return !isUserRow(message) && !message.text.isEmpty() && !message.isError;
}

ChatTranscript::ChatTranscript(AIChatModel& model, bool compact, QWidget* parent)
    : QAbstractScrollArea(parent), m_model(model), m_compact(compact) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always there, so its coming and going never narrows the column and lays
    // every message out again; thin, in the chat's own colours.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 46); border-radius: 3px; min-height: 24px;"
        " margin: 2px 2px 2px 0; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    setFocusPolicy(Qt::ClickFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(24);
    // Set before the first sync, which compares it with the model to find out whether loading has
    // changed.
    m_loading = model.isLoading();
    // The scroll bar sends this for the user's actions but not for setValue, so the view's own
    // scrolling does not give up the end.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { m_keepEnd = false; });
    connect(&model, &AIChatModel::messagesChanged, this, &ChatTranscript::messagesChanged);
    // Loading changes skip the growth gate, so the thinking line comes and goes without delay.
    connect(&model, &AIChatModel::isLoadingChanged, this, &ChatTranscript::syncNow);
    // Every reply carries the name of the provider shown now.
    connect(&model, &AIChatModel::selectedProviderChanged, viewport(), qOverload<>(&QWidget::update));
    connect(&model, &AIChatModel::copiedMessageIDChanged, viewport(), qOverload<>(&QWidget::update));
    // No size is known yet, so this only fills in the rows; the first resize or show gives them
    // places.
    syncMessages(model.messages());
}

ChatTranscript::~ChatTranscript() = default;

// The floor of 40 keeps the width positive in a very narrow view, where the margins alone would
// use it up.
double ChatTranscript::columnWidth() const {
    const Spacing spacing = spacingFor(m_compact);
    return std::max(40.0, std::min<double>(viewport()->width(), kMaximumWidth) - 2 * spacing.horizontal);
}

// In a view wider than kMaximumWidth, half of the surplus goes to the left, which centres the
// column.
double ChatTranscript::columnLeft() const {
    const double stack = std::min<double>(viewport()->width(), kMaximumWidth);
    return (viewport()->width() - stack) / 2 + spacingFor(m_compact).horizontal;
}

// The capsule's height counts on rows without a copy button as well, so the text starts at the
// same distance below the name in each row.
double ChatTranscript::nameLineHeight() const {
    const double capsule = std::max(QFontMetricsF(copyFont()).height(), kCapsuleSymbol) + 2 * kCapsulePadV;
    return std::ceil(std::max(QFontMetricsF(nameFont()).height(), capsule));
}

double ChatTranscript::textWidth(const Row& row, double column) const {
    const double width = column - kAvatar - kAvatarGap;
    return isUserRow(row.message) ? width - 2 * kBubblePadH : width;
}

// Replaces a row's estimated size with the real one, making its layouts if needed. An existing
// layout is updated rather than replaced, so a reply that grew at its end costs only its last
// pieces. m_layoutsMade counts the pieces of message texts, not those of notes.
void ChatTranscript::measure(Row& row, double column) {
    const double width = textWidth(row, column);
    if (!row.layout) row.layout = std::make_unique<ChatTextLayout>(textFont(m_compact), kLineSpacing);
    m_layoutsMade += row.layout->update(row.shown.text, width);
    row.textSize = row.layout->size();
    if (row.shown.note.isEmpty()) {
        row.noteLayout.reset();
        row.noteSize = {};
    } else {
        if (!row.noteLayout) row.noteLayout = std::make_unique<ChatTextLayout>(noteFont(), kLineSpacing);
        row.noteLayout->update(row.shown.note, width);
        row.noteSize = row.noteLayout->size();
    }
    row.sizedFor = column;
    row.measured = true;
    row.height = heightOf(row);
}

// Gives a row a size without laying it out. Any layout it already has is left alone, so that a
// later measure can still reuse its pieces.
void ChatTranscript::estimate(Row& row, double column) const {
    const double width = textWidth(row, column);
    row.textSize = ChatTextLayout::estimatedSize(row.shown.text, textFont(m_compact), kLineSpacing, width);
    row.noteSize = row.shown.note.isEmpty()
                       ? QSizeF()
                       : ChatTextLayout::estimatedSize(row.shown.note, noteFont(), kLineSpacing, width);
    row.sizedFor = column;
    row.measured = false;
    row.height = heightOf(row);
}

double ChatTranscript::heightOf(const Row& row) const {
    const double note = row.shown.note.isEmpty() ? 0 : kNoteGap + row.noteSize.height();
    const double block = row.textSize.height() + note + (isUserRow(row.message) ? 2 * kBubblePadV : 0);
    // A row is never shorter than its avatar, which would otherwise run into the row below.
    return std::max<double>(kAvatar, nameLineHeight() + kNameGap + block);
}

// Turns heights into tops. It has to follow each change of a height, because the searches by
// position rely on tops that rise from row to row.
void ChatTranscript::restack() {
    const Spacing spacing = spacingFor(m_compact);
    double top = spacing.vertical;
    for (Row& row : m_rows) {
        row.top = top;
        top += row.height + spacing.rows;
    }
}

// Remembers the scroll position relative to a row, so that it survives height changes above that
// row. At value 500 with row 3 at 460 the anchor is row 3 and offset 40; if the rows above grow by
// 30, topFor gives 530. An empty anchor stands for the end of the conversation.
ChatTranscript::Anchor ChatTranscript::anchorNow(bool endStays) const {
    if (m_rows.empty() || (endStays && isAtBottom())) return {};
    const double value = verticalScrollBar()->value();
    // Below the last row there is no row to hold on to, so the last one is used. In the gap above
    // a row the offset comes out negative, which topFor handles by plain addition.
    const int row = std::min(firstRowBelow(value), rowCount() - 1);
    return {row, value - m_rows[size_t(row)].top};
}

double ChatTranscript::topFor(const Anchor& anchor) const {
    // Worked out just like the maximum in updateScrollRange, so an anchor at the end lands exactly
    // on the scroll bar's last value.
    const double last = std::max(0.0, std::ceil(contentHeight()) - viewport()->height());
    if (anchor.row < 0 || anchor.row >= rowCount()) return last;
    return std::clamp(m_rows[size_t(anchor.row)].top + anchor.offset, 0.0, last);
}

void ChatTranscript::placeRows(const Anchor& anchor) {
    // Hidden or not yet sized, it lays out nothing: showing it does.
    if (!m_sized || !isVisible()) return;
    const double column = columnWidth();
    for (Row& row : m_rows) {
        // Rows already sized for this column keep their height, measured or estimated; a new width
        // or a changed message makes the comparison fail.
        if (row.sizedFor != column) estimate(row, column);
    }
    restack();
    layOutNearView(anchor);
}

void ChatTranscript::layOutNearView(const Anchor& anchor) {
    if (!m_sized || !isVisible()) return;
    // Setting the range and the value below calls scrollContentsBy, which would start this method
    // again from within if the flag were not set.
    const QScopedValueRollback placing(m_placing, true);
    const double column = columnWidth();
    const double view = viewport()->height();
    double top = topFor(anchor);
    // Heights found above the anchor move what is near it: until all of it is laid out.
    for (bool laidOut = true; laidOut; top = topFor(anchor)) {
        laidOut = false;
        const double bottom = top + view * (1 + kLaidOutMargin);
        for (int i = firstRowBelow(top - view * kLaidOutMargin); i < rowCount() && m_rows[size_t(i)].top <= bottom;
             ++i) {
            Row& row = m_rows[size_t(i)];
            // The layout is checked as well as the measured flag: a row that was let go is still
            // measured but has nothing to draw.
            if (row.layout && row.measured && row.sizedFor == column) continue;
            measure(row, column);
            laidOut = true;
        }
        if (laidOut) restack();
    }
    letGoFarRows(top);
    // The range has to come before the value, because setValue clamps to the range in force.
    updateScrollRange();
    verticalScrollBar()->setValue(int(std::round(top)));
}

// Frees the layouts of rows well outside the view, so memory follows the view and not the length
// of the conversation. The kept margin must not be smaller than the laid-out one, or rows just
// laid out would be let go at once.
void ChatTranscript::letGoFarRows(double top) {
    const double view = viewport()->height();
    const double from = top - view * kKeptMargin;
    const double to = top + view * (1 + kKeptMargin);
    // A row let go keeps its height: laid out again, it takes the same place.
    for (Row& row : m_rows) {
        if (row.layout && (row.top + row.height < from || row.top > to)) {
            row.layout.reset();
            row.noteLayout.reset();
        }
    }
}

int ChatTranscript::laidOutRowCount() const {
    return int(std::count_if(m_rows.begin(), m_rows.end(), [](const Row& row) { return row.layout != nullptr; }));
}

// The place below the last row and its gap. contentHeight starts from it even when nothing is
// loading.
double ChatTranscript::thinkingTop() const {
    const Spacing spacing = spacingFor(m_compact);
    if (m_rows.empty()) return spacing.vertical;
    return m_rows.back().top + m_rows.back().height + spacing.rows;
}

double ChatTranscript::contentHeight() const {
    const Spacing spacing = spacingFor(m_compact);
    double bottom = thinkingTop();
    if (m_loading) bottom += std::max(kSpinner, QFontMetricsF(thinkingFont()).height()) + spacing.rows;
    return bottom + kBottomAnchor + spacing.vertical;
}

void ChatTranscript::updateScrollRange() {
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, int(std::ceil(contentHeight())) - viewport()->height()));
}

// Limits how often a streaming reply is laid out. While the gate's timer runs, a change that
// leaves the same ids in the same order only sets m_growthPending; an added, removed or replaced
// message goes through at once.
void ChatTranscript::messagesChanged() {
    if (m_growthGate.isActive()) {
        // Only texts changed: one growing reply, laid out when the gate opens.
        const QList<ChatMessage> messages = m_model.messages();
        bool sameRows = messages.size() == rowCount();
        for (int i = 0; sameRows && i < rowCount(); ++i) sameRows = messages[i].id == m_rows[size_t(i)].message.id;
        if (sameRows) {
            m_growthPending = true;
            return;
        }
    }
    syncNow();
}

void ChatTranscript::syncNow() {
    // Clearing the flag and restarting the gate here means that every sync, whatever caused it,
    // holds back the next growth for a full interval.
    m_growthPending = false;
    m_growthGate.start(kGrowthIntervalMs, this);
    syncMessages(m_model.messages());
    scrollToBottom(true);
}

// Rebuilds the rows from the model's messages, moving over what can be kept, then places them and
// repaints as little as it can. The spinner is brought in line with the loading state on the way.
void ChatTranscript::syncMessages(const QList<ChatMessage>& messages) {
    const bool loading = m_model.isLoading();
    const bool loadingChanged = loading != m_loading;
    const int oldCount = rowCount();
    const bool placed = m_sized && isVisible();
    // Every change scrolls to the end after, from where the view was.
    const Anchor anchor = anchorNow(false);
    QList<int> changed;
    // Where the one reply that changed in place was.
    QRect before;
    double heightBefore = -1;
    std::vector<Row> rows;
    rows.reserve(size_t(messages.size()));
    for (int i = 0; i < messages.size(); ++i) {
        const ChatMessage& message = messages[i];
        // A row is matched by index and id together. If the first of a, b, c is removed, b and c
        // no longer match at their new indexes and both start as new rows.
        Row* old = i < oldCount && m_rows[size_t(i)].message.id == message.id ? &m_rows[size_t(i)] : nullptr;
        // An unchanged text is mostly the same shared string: no need to read it.
        const bool sameText = old && old->message.text.size() == message.text.size() &&
                              (old->message.text.constData() == message.text.constData() ||
                               old->message.text == message.text);
        // An empty text is always worked out anew, because what stands in for it depends on
        // whether the model is loading.
        const Shown shown = sameText && !message.text.isEmpty() ? old->shown : ChatTranscript::shown(message, loading);
        const bool same = old && old->shown == shown && old->message.isError == message.isError &&
                          old->message.interrupted == message.interrupted && old->message.role == message.role;
        if (!same) changed.append(i);
        // Read here because the old row is moved from a few lines further down.
        if (!same && old && placed) {
            before = rowRect(i);
            heightBefore = old->height;
        }
        // The same message keeps its layout: only what changed is laid out again.
        Row row = old ? std::move(*old) : Row();
        row.message = message;
        row.shown = shown;
        // No column has this width, so placeRows is sure to size the row again.
        if (!same) row.sizedFor = -1;
        rows.push_back(std::move(row));
    }
    // One existing row changed and none came or went. heightBefore stays at -1 when the changed
    // row is new or the view has not been placed.
    const bool inPlace = int(rows.size()) == oldCount && changed.size() == 1 && heightBefore >= 0;
    // The selection holds positions in the shown text, which mean nothing once that text has
    // changed or its row is gone.
    if (m_selection.row >= 0 && (m_selection.row >= int(rows.size()) || changed.contains(m_selection.row))) {
        m_selection = {};
    }
    m_rows = std::move(rows);
    m_loading = loading;
    updateSpinner();
    if (changed.isEmpty() && oldCount == rowCount() && !loadingChanged) return;
    placeRows(anchor);
    // With the height unchanged nothing below has moved, so repainting the one row is enough. The
    // old rectangle is included in case the row's place in the view has shifted.
    if (inPlace && !loadingChanged && m_rows[size_t(changed.first())].height == heightBefore) {
        viewport()->update(before.united(rowRect(changed.first())));
    } else {
        viewport()->update();
    }
}

void ChatTranscript::updateSpinner() {
    if (m_loading && isVisible()) {
        // A running timer is left alone, since restarting it on each sync would keep putting off
        // the next step.
        if (!m_spinner.isActive()) m_spinner.start(80, this);
    } else {
        m_spinner.stop();
    }
}

// Also true when everything fits in the view, as the value and the maximum are both 0 then.
bool ChatTranscript::isAtBottom() const { return verticalScrollBar()->value() >= verticalScrollBar()->maximum(); }

void ChatTranscript::scrollToBottom(bool animated) {
    // Stays set until the user scrolls, so a resize in the meantime keeps the view at the end.
    m_keepEnd = true;
    QScrollBar* bar = verticalScrollBar();
    if (m_scrollAnimation) m_scrollAnimation->stop();
    if (!animated || !isVisible()) {
        bar->setValue(bar->maximum());
        return;
    }
    // Aims at the end as it is on each frame: the reply may grow meanwhile.
    m_scrollAnimation = VantleMotion::animate(
        this, bar->value(), 1.0, VantleMotion::quick(), [this, from = double(bar->value())](double progress) {
            QScrollBar* scroll = verticalScrollBar();
            const double target = scroll->maximum();
            // Halfway from 100 to 300 this gives 200; if the end has moved to 400 by then it gives
            // 250. The last frame uses the target itself, so rounding cannot leave it short.
            const double at = progress >= 1.0 ? target : from + (target - from) * progress;
            scroll->setValue(int(std::round(at)));
        });
}

QRect ChatTranscript::toViewport(const QRectF& content) const {
    // Rounds outwards to whole pixels, so a repaint of the result covers edges that fall between
    // pixels.
    return content.translated(0, -verticalScrollBar()->value()).toAlignedRect();
}

QRectF ChatTranscript::rowRectInContent(int row) const {
    const Row& r = m_rows[size_t(row)];
    return QRectF(columnLeft(), r.top, columnWidth(), r.height);
}

// As wide as the text itself and not the column, so the empty space to the right of a short
// message does not count as text.
QRectF ChatTranscript::textRectInContent(int row) const {
    const Row& r = m_rows[size_t(row)];
    const double x = columnLeft() + kAvatar + kAvatarGap;
    const double y = r.top + nameLineHeight() + kNameGap;
    if (isUserRow(r.message)) {
        return QRectF(x + kBubblePadH, y + kBubblePadV, r.textSize.width(), r.textSize.height());
    }
    return QRectF(x, y, r.textSize.width(), r.textSize.height());
}

QRectF ChatTranscript::noteRectInContent(int row) const {
    const Row& r = m_rows[size_t(row)];
    if (r.shown.note.isEmpty()) return {};
    const QRectF text = textRectInContent(row);
    return QRectF(text.left(), text.bottom() + kNoteGap, r.noteSize.width(), r.noteSize.height());
}

// Placed after the name, so it moves when another provider is selected, and its width changes with
// the word shown. An empty rectangle means that the row has no button.
QRectF ChatTranscript::copyRectInContent(int row) const {
    const Row& r = m_rows[size_t(row)];
    if (!offersCopy(r.message)) return {};
    const double nameWidth = QFontMetricsF(nameFont()).horizontalAdvance(nameText(row));
    const double x = columnLeft() + kAvatar + kAvatarGap + std::ceil(nameWidth) + 8;
    const double height = std::max(QFontMetricsF(copyFont()).height(), kCapsuleSymbol) + 2 * kCapsulePadV;
    const bool copied = m_model.copiedMessageID() == r.message.id;
    return QRectF(x, r.top + (nameLineHeight() - height) / 2, std::ceil(capsuleWidth(copied)), height);
}

QRectF ChatTranscript::thinkingRectInContent() const {
    if (!m_loading) return {};
    const double height = std::max(kSpinner, QFontMetricsF(thinkingFont()).height());
    const double width = kSpinner + 10 + QFontMetricsF(thinkingFont()).horizontalAdvance(kThinking);
    return QRectF(columnLeft() + kAvatar + kAvatarGap, thinkingTop(), std::ceil(width), height);
}

QRect ChatTranscript::rowRect(int row) const { return toViewport(rowRectInContent(row)); }
QRect ChatTranscript::textRect(int row) const { return toViewport(textRectInContent(row)); }
QRect ChatTranscript::copyButtonRect(int row) const {
    const QRectF rect = copyRectInContent(row);
    return rect.isEmpty() ? QRect() : toViewport(rect);
}
QRect ChatTranscript::thinkingRect() const { return m_loading ? toViewport(thinkingRectInContent()) : QRect(); }
bool ChatTranscript::isThinkingShown() const { return m_loading; }
QString ChatTranscript::rowText(int row) const { return m_rows[size_t(row)].shown.text; }
QString ChatTranscript::rowNote(int row) const { return m_rows[size_t(row)].shown.note; }
QRect ChatTranscript::noteRect(int row) const {
    const QRectF rect = noteRectInContent(row);
    return rect.isEmpty() ? QRect() : toViewport(rect);
}

QString ChatTranscript::nameText(int row) const {
    return isUserRow(m_rows[size_t(row)].message) ? kUserName : displayName(m_model.selectedProvider());
}

QString ChatTranscript::copyLabel(int row) const {
    const Row& r = m_rows[size_t(row)];
    if (!offersCopy(r.message)) return {};
    return copyWord(m_model.copiedMessageID() == r.message.id);
}

// Takes the text as shown, cut and escaped, where the copy button hands over the message itself. A
// drag may run backwards, so the two ends are put in order first.
QString ChatTranscript::selectedText() const {
    if (m_selection.isEmpty() || m_selection.row >= rowCount()) return {};
    const QString& text = m_rows[size_t(m_selection.row)].shown.text;
    const int from = std::min(m_selection.anchor, m_selection.cursor);
    const int to = std::max(m_selection.anchor, m_selection.cursor);
    return text.mid(from, to - from);
}

// The first row whose bottom edge is at or below y, or rowCount() when there is none. For a y in
// the gap between rows it is the row after the gap, so callers that need a hit must also compare
// with its top.
int ChatTranscript::firstRowBelow(double y) const {
    const auto found = std::partition_point(m_rows.begin(), m_rows.end(),
                                            [y](const Row& row) { return row.top + row.height < y; });
    return int(found - m_rows.begin());
}

void ChatTranscript::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const double offset = verticalScrollBar()->value();
    // From here on painting is in content coordinates; the exposed area is moved by the same
    // offset to match.
    painter.translate(0, -offset);
    const QRectF exposed = QRectF(event->rect()).translated(0, offset);
    for (int i = firstRowBelow(exposed.top()); i < rowCount() && m_rows[size_t(i)].top <= exposed.bottom(); ++i) {
        paintRow(painter, i, exposed);
    }
    if (m_loading && thinkingRectInContent().intersects(exposed)) paintThinking(painter);
}

void ChatTranscript::paintRow(QPainter& painter, int index, const QRectF& exposed) {
    const Row& row = m_rows[size_t(index)];
    const bool user = isUserRow(row.message);
    const QRectF avatar(columnLeft(), row.top, kAvatar, kAvatar);
    painter.setPen(Qt::NoPen);
    painter.setBrush(user ? VantleCursor::chip() : QColor::fromRgbF(1, 1, 1, 0.12f));
    painter.drawEllipse(avatar);
    if (user) {
        painter.setPen(VantleCursor::textSecondary());
        painter.setFont(ChatFont::of(10, QFont::Bold));
        painter.drawText(avatar, Qt::AlignCenter, QStringLiteral("Y"));
    } else {
        SymbolImage::paint(painter, QStringLiteral("sparkle"), avatar.adjusted(6.5, 6.5, -6.5, -6.5),
                           VantleCursor::textPrimary(), 1);
    }

    const double x = avatar.right() + kAvatarGap;
    const double nameLine = nameLineHeight();
    painter.setFont(nameFont());
    painter.setPen(VantleCursor::textMuted());
    painter.drawText(QRectF(x, row.top, columnWidth(), nameLine), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     nameText(index));

    if (const QRectF copy = copyRectInContent(index); !copy.isEmpty()) {
        const bool copied = m_model.copiedMessageID() == row.message.id;
        painter.setPen(Qt::NoPen);
        painter.setBrush(VantleCursor::chip());
        painter.drawRoundedRect(copy, copy.height() / 2, copy.height() / 2);
        const QRectF symbol(copy.left() + kCapsulePadH, copy.center().y() - kCapsuleSymbol / 2, kCapsuleSymbol,
                            kCapsuleSymbol);
        SymbolImage::paint(painter, copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"), symbol,
                           VantleCursor::textSecondary(), 1);
        painter.setFont(copyFont());
        painter.setPen(VantleCursor::textSecondary());
        painter.drawText(QRectF(symbol.right() + 4, copy.top(), copy.right() - symbol.right() - 4, copy.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, copyWord(copied));
    }

    const QRectF text = textRectInContent(index);
    // The bubble goes round both text and note, with the padding that textRectInContent and
    // heightOf have already allowed for.
    if (user) {
        const QRectF note = noteRectInContent(index);
        const QRectF content = note.isEmpty() ? text : text.united(note);
        const QRectF bubble = content.adjusted(-kBubblePadH, -kBubblePadV, kBubblePadH, kBubblePadV);
        painter.setPen(Qt::NoPen);
        painter.setBrush(VantleCursor::bubble());
        painter.drawRoundedRect(bubble, 10, 10);
    }
    const bool selected = m_selection.row == index && !m_selection.isEmpty();
    QColor highlight = VantleCursor::accent();
    highlight.setAlphaF(0.45f);
    const bool muted = !user && row.message.interrupted && row.message.text.isEmpty();
    painter.setPen(row.message.isError ? errorColor()
                   : muted             ? VantleCursor::textMuted()
                                       : VantleCursor::textPrimary());
    painter.setBrush(Qt::NoBrush);
    // Whatever a text draws stays in its own row.
    painter.save();
    const QRectF own = rowRectInContent(index);
    painter.setClipRect(own);
    // A row whose layouts are missing still shows its avatar, name and bubble, only without text.
    if (row.layout)
        row.layout->draw(painter, text.topLeft(), exposed.intersected(own),
                         selected ? std::min(m_selection.anchor, m_selection.cursor) : 0,
                         selected ? std::max(m_selection.anchor, m_selection.cursor) : 0, highlight);
    if (row.noteLayout) {
        // The note has its own pen, and its empty range means that it is never highlighted:
        // selections cover the message text alone.
        painter.setPen(VantleCursor::textMuted());
        row.noteLayout->draw(painter, noteRectInContent(index).topLeft(), exposed.intersected(own), 0, 0, highlight);
    }
    painter.restore();
}

void ChatTranscript::paintThinking(QPainter& painter) {
    const QRectF area = thinkingRectInContent();
    const QPointF centre(area.left() + kSpinner / 2, area.center().y());
    // Twelve spokes, the brightest turning with each step.
    QColor spoke = VantleCursor::textSecondary();
    for (int i = 0; i < 12; ++i) {
        // At step 3, spoke 3 has age 0 and full strength, spoke 2 has age 1 and about 0.93 of it,
        // and spoke 4 has age 11 and about 0.21. Adding 12 keeps the remainder from going
        // negative.
        const int age = (m_spinnerStep - i + 12) % 12;
        spoke.setAlphaF(float(VantleCursor::textSecondary().alphaF() * (1.0 - age / 14.0)));
        painter.setPen(QPen(spoke, 1.6, Qt::SolidLine, Qt::RoundCap));
        const double angle = qDegreesToRadians(i * 30.0);
        // Spoke 0 points straight up and the others follow clockwise, as y grows downwards.
        const QPointF direction(std::sin(angle), -std::cos(angle));
        painter.drawLine(centre + direction * 3.6, centre + direction * 7.2);
    }
    painter.setFont(thinkingFont());
    painter.setPen(VantleCursor::textMuted());
    painter.drawText(QRectF(area.left() + kSpinner + 10, area.top(), area.width(), area.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, kThinking);
}

void ChatTranscript::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_growthGate.timerId()) {
        // The timer would repeat, so it is stopped first. If nothing is waiting it stays stopped
        // and the next change is shown at once; otherwise syncNow starts it again.
        m_growthGate.stop();
        if (m_growthPending) syncNow();
        return;
    }
    if (event->timerId() != m_spinner.timerId()) return QAbstractScrollArea::timerEvent(event);
    m_spinnerStep = (m_spinnerStep + 1) % 12;
    const QRectF area = thinkingRectInContent();
    // Only the spinner's square is repainted, not the word beside it.
    viewport()->update(toViewport(QRectF(area.left(), area.top(), kSpinner, area.height())));
}

void ChatTranscript::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The end and the anchor are both read before placeRows, while range and tops still belong to
    // the old size.
    const bool keepEnd = m_keepEnd || isAtBottom();
    const Anchor anchor = keepEnd ? Anchor{} : anchorNow(false);
    // From the first resize on, rows may be laid out; placeRows and layOutNearView return early
    // until this is set.
    m_sized = true;
    placeRows(anchor);
    if (keepEnd) scrollToBottom(false);
}

void ChatTranscript::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    // While hidden nothing was placed, so it is made up for here. The empty anchor puts the view
    // at the end each time it is shown.
    placeRows({});
    updateSpinner();
    scrollToBottom(false);
}

void ChatTranscript::hideEvent(QHideEvent* event) {
    QAbstractScrollArea::hideEvent(event);
    m_spinner.stop();
}

// Finds the row and the position in its text nearest to a point. A point beside the text still
// gives a position, so callers check textRect when the pointer has to be on it. Nothing comes back
// for the gaps between rows or for a row without a layout.
std::optional<std::pair<int, int>> ChatTranscript::textPositionAt(const QPoint& viewportPoint) const {
    const QPointF point = QPointF(viewportPoint) + QPointF(0, verticalScrollBar()->value());
    const int row = firstRowBelow(point.y());
    if (row >= rowCount()) return std::nullopt;
    if (point.y() < m_rows[size_t(row)].top || !m_rows[size_t(row)].layout) return std::nullopt;
    return std::pair{row, m_rows[size_t(row)].layout->positionAt(point - textRectInContent(row).topLeft())};
}

int ChatTranscript::rowWithCopyButtonAt(const QPoint& viewportPoint) const {
    const double y = viewportPoint.y() + verticalScrollBar()->value();
    const int row = firstRowBelow(y);
    if (row < rowCount() && copyButtonRect(row).contains(viewportPoint)) return row;
    return -1;
}

void ChatTranscript::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    // The button comes before selection, so pressing it copies the message and leaves an existing
    // selection as it was.
    if (const int row = rowWithCopyButtonAt(event->position().toPoint()); row >= 0) {
        m_model.copyMessage(m_rows[size_t(row)].message);
        return;
    }
    const int previous = m_selection.row;
    m_selection = {};
    // A selection starts only within 4 pixels of the text, and it starts empty. A press elsewhere
    // just clears the old one.
    if (const auto at = textPositionAt(event->position().toPoint());
        at && textRect(at->first).adjusted(-4, -4, 4, 4).contains(event->position().toPoint())) {
        m_selection = {at->first, at->second, at->second};
        m_selecting = true;
    }
    // Repaints the row that had the highlight, which may not be the row that was pressed.
    if (previous >= 0 && previous < rowCount()) viewport()->update(rowRect(previous));
}

void ChatTranscript::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (m_selecting && m_selection.row >= 0) {
        const auto at = textPositionAt(point);
        const int row = m_selection.row;
        // A selection never leaves the row it began in. Dragging above the row extends it to the
        // start of the text, and dragging to any other place outside extends it to the end.
        if (at && at->first == row) {
            m_selection.cursor = at->second;
        } else if (point.y() < rowRect(row).top()) {
            m_selection.cursor = 0;
        } else {
            m_selection.cursor = int(m_rows[size_t(row)].shown.text.size());
        }
        viewport()->update(rowRect(row));
        return;
    }
    if (rowWithCopyButtonAt(point) >= 0) {
        viewport()->setCursor(Qt::PointingHandCursor);
    } else if (const auto at = textPositionAt(point); at && textRect(at->first).contains(point)) {
        viewport()->setCursor(Qt::IBeamCursor);
    } else {
        viewport()->unsetCursor();
    }
}

void ChatTranscript::mouseReleaseEvent(QMouseEvent* event) {
    m_selecting = false;
    // Some platforms, such as X11, have a second clipboard that holds the current selection;
    // elsewhere this does nothing.
    if (!m_selection.isEmpty() && QApplication::clipboard()->supportsSelection()) {
        QApplication::clipboard()->setText(selectedText(), QClipboard::Selection);
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void ChatTranscript::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click selects the word under the pointer.
    const auto at = textPositionAt(event->position().toPoint());
    if (!at) return;
    // textPositionAt returns only rows that have a layout, so it can be used without a check.
    // m_selecting stays off, so moving the mouse before the release does not change the chosen
    // word.
    const auto [start, end] = m_rows[size_t(at->first)].layout->wordAt(at->second);
    m_selection = {at->first, start, end};
    viewport()->update(rowRect(at->first));
}

void ChatTranscript::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy) && !m_selection.isEmpty()) {
        platform::Pasteboard::setString(selectedText());
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void ChatTranscript::scrollContentsBy(int, int) {
    // Rows that come near are laid out as they come.
    if (!m_placing) layOutNearView(anchorNow(true));
    viewport()->update();
}

bool ChatTranscript::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (rowWithCopyButtonAt(help->pos()) >= 0) {
            QToolTip::showText(help->globalPos(), kCopyTooltip, viewport());
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    // Lets go of the end, so that a later resize keeps the place the user scrolled to unless that
    // is the end.
    if (event->type() == QEvent::Wheel) m_keepEnd = false;
    return QAbstractScrollArea::viewportEvent(event);
}

}  // namespace vantle
