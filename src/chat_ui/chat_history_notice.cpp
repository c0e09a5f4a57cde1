/*
 * Shows the model's history notice in a tinted strip that hides itself while the text is empty.
 * The close button only asks the model to dismiss the notice; the strip itself changes in sync(),
 * which runs on the model's change signal. One text layout serves both measuring and painting.
 */
#include "chat_ui/chat_history_notice.h"

#include "chat/ai_chat_model.h"
#include "chat_ui/chat_font.h"
#include "chat_ui/chat_label.h"
#include "settings/theme_palette.h"
#include "foundation/visible_text.h"

#include <QPainter>

#include <cmath>

namespace vantle {
namespace {

constexpr int kNoticeVertical = 8;
constexpr int kNoticeGap = 8;
constexpr int kNoticeClose = 28;

QColor tint() {
    QColor fill = ThemePalette::orange();
    fill.setAlphaF(0.12f);
    return fill;
}

}  // namespace

ChatHistoryNotice::ChatHistoryNotice(AIChatModel& model, bool compact, QWidget* parent)
    : QWidget(parent),
      m_model(model),
      m_padding(compact ? 12 : 16),
      m_close(new ChatIconButton(QStringLiteral("xmark.circle.fill"), 12, ThemePalette::orange(), kCloseTooltip, this)),
      m_layout(ChatFont::of(12), 2) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(m_close, &QAbstractButton::clicked, this, [this] { m_model.dismissHistoryNotice(); });
    connect(&m_model, &AIChatModel::historyNoticeChanged, this, &ChatHistoryNotice::sync);
    sync();
}

void ChatHistoryNotice::sync() {
    const QString text = VisibleText::of(m_model.historyNotice(), VisibleText::LineBreaks::kept);
    m_layout.update(text, textWidth(width()));
    setVisible(!text.isEmpty());
    // The height depends on the text, so the parent layout has to ask for it again.
    updateGeometry();
    update();
}

// In compact, a width of 400 leaves 400 - 24 - 8 - 28 = 340 for the text. The floor of 40 keeps
// the width positive in a very narrow strip.
double ChatHistoryNotice::textWidth(int width) const {
    return std::max(40, width - 2 * m_padding - kNoticeGap - kNoticeClose);
}

// Leaves the shared layout wrapped for the width asked about, which need not be the real one; that
// is why resizeEvent() and paintEvent() lay it out again. A text 15 high gives max(28, 15) + 16 =
// 44.
int ChatHistoryNotice::heightForWidth(int width) const {
    m_layout.update(m_layout.text(), textWidth(width));
    return std::max(kNoticeClose, int(std::ceil(m_layout.size().height()))) + 2 * kNoticeVertical;
}

QSize ChatHistoryNotice::sizeHint() const { return {400, heightForWidth(400)}; }

// Centres the text vertically but never starts it above the top padding, so a text too tall for
// the strip runs over at the bottom.
QRectF ChatHistoryNotice::textRect() const {
    const QSizeF size = m_layout.size();
    const double top = std::max<double>(kNoticeVertical, (height() - size.height()) / 2);
    return QRectF(QPointF(m_padding, top), size);
}

void ChatHistoryNotice::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_layout.update(m_layout.text(), textWidth(width()));
    m_close->move(width() - m_padding - kNoticeClose, (height() - kNoticeClose) / 2);
}

void ChatHistoryNotice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), tint());
    painter.setPen(ThemePalette::orange());
    m_layout.update(m_layout.text(), textWidth(width()));
    m_layout.draw(painter, textRect().topLeft(), QRectF(rect()), 0, 0, Qt::transparent);
}

}  // namespace vantle
