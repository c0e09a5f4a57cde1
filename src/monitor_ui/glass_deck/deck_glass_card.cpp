/*
 * Builds the pictures of a glass card and keeps its alignment in a column in step with its
 * content. Painting only copies the pane, which pane() composes from the backdrop's blurred
 * picture, a light wash and the stroke. Shadows and strokes depend on size and scale alone, so all
 * cards share them through static caches; the pane also depends on where the card lies, so each
 * card keeps its own.
 */
#include "monitor_ui/glass_deck/deck_glass_card.h"

#include "ui_kit/image_blur.h"

#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace vantle {
namespace {

// Room on every side for the blur to fade out, 24 points. makeShadow() and shadowRect() both rely
// on it, so picture and place stay matched.
constexpr int kShadowMargin = int(2 * DeckGlassCard::kShadowRadius);

// A few cards, each at one or two sizes: keep a small set of pictures.
using PictureCache = QHash<std::pair<QSize, double>, QPixmap>;

// The reference points into the cache and holds only until a later call inserts or clears, so draw
// from it at once and don't keep it.
const QPixmap& cached(PictureCache& cache, const QSize& size, double scale, QPixmap (*make)(QSize, double)) {
    const auto key = std::make_pair(size, scale);
    if (auto found = cache.constFind(key); found != cache.constEnd()) return *found;
    // Resizing a card adds an entry for each size it passes through; dropping the whole set at 24
    // bounds the memory, and sizes still in use are made again when next asked for.
    if (cache.size() >= 24) cache.clear();
    return *cache.insert(key, make(size, scale));
}

QImage canvas(QSize size, double scale) {
    QImage image((QSizeF(size) * scale).toSize().expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    return image;
}

QPixmap makeShadow(QSize size, double scale) {
    QImage image = canvas(size + QSize(2 * kShadowMargin, 2 * kShadowMargin), scale);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The downward offset is baked into the picture, which is why shadowRect() adds none.
        painter.translate(kShadowMargin, kShadowMargin + DeckGlassCard::kShadowOffsetY);
        painter.fillPath(DeckGlassCard::shape(QSizeF(size)), QColor(0, 0, 0, qRound(255 * 0.28)));
    }
    // The painter's block has ended by now, so nothing is still drawing on the image while its
    // pixels are blurred.
    ImageBlur::blur(image, DeckGlassCard::kShadowRadius * scale);
    return QPixmap::fromImage(image);
}

QPixmap makeStroke(QSize size, double scale) {
    QImage image = canvas(size, scale);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen straddles its path, so the path moves in by half the stroke, 0.55, and the radius
        // drops from 16 to 15.45; the stroke's outer edge then follows the card's outline.
        const double inset = DeckGlassCard::kStrokeWidth / 2;
        QPainterPath outline;
        outline.addRoundedRect(QRectF(inset, inset, size.width() - 2 * inset, size.height() - 2 * inset),
                               DeckGlassCard::kCornerRadius - inset, DeckGlassCard::kCornerRadius - inset);
        painter.setPen(QPen(QColor(255, 255, 255, qRound(255 * 0.28)), DeckGlassCard::kStrokeWidth, Qt::SolidLine,
                            Qt::FlatCap, Qt::MiterJoin));
        painter.drawPath(outline);
    }
    return QPixmap::fromImage(image);
}

}  // namespace

DeckGlassCard::DeckGlassCard(QWidget* content, QWidget* parent) : QWidget(parent), m_content(content) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(kInset, kInset, kInset, kInset);
    box->setSpacing(0);
    box->addWidget(content);
}

// The layout is asked as well because a plain container's own size policy may not expand while a
// row inside it does.
bool DeckGlassCard::contentStretches() const {
    const bool own = m_content->sizePolicy().expandingDirections() & Qt::Horizontal;
    const bool laidOut = m_content->layout() && (m_content->layout()->expandingDirections() & Qt::Horizontal);
    return own || laidOut;
}

// The column is kept as a plain pointer and used on later layout requests, so it must outlive
// them.
void DeckGlassCard::placeIn(QBoxLayout* column) {
    m_column = column;
    column->addWidget(this);
    m_content->installEventFilter(this);
    align();
}

void DeckGlassCard::align() {
    const bool spans = contentStretches();
    // Before the first call m_spans is empty and equals neither true nor false, so the first
    // alignment is always applied; later calls act only on a change.
    if (!m_column || m_spans == spans) return;
    m_spans = spans;
    m_column->setAlignment(this, spans ? Qt::Alignment() : Qt::AlignLeft);
}

bool DeckGlassCard::eventFilter(QObject* watched, QEvent* event) {
    // A row shown or hidden in the content may change whether it stretches.
    if (watched == m_content && event->type() == QEvent::LayoutRequest) align();
    return QWidget::eventFilter(watched, event);
}

QPainterPath DeckGlassCard::shape(const QSizeF& size) {
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), size), kCornerRadius, kCornerRadius);
    return path;
}

// A 100 by 50 card at (20, 30) gets a 148 by 98 area at (-4, 6), the size makeShadow() draws.
QRect DeckGlassCard::shadowRect(const QRect& at) const {
    return at.adjusted(-kShadowMargin, -kShadowMargin, kShadowMargin, kShadowMargin);
}

const QPixmap& DeckGlassCard::shadow(double scale) const {
    static PictureCache cache;
    return cached(cache, size(), scale, makeShadow);
}

const QPixmap& DeckGlassCard::stroke(const QSize& size, double scale) {
    static PictureCache cache;
    return cached(cache, size, scale, makeStroke);
}

QColor DeckGlassCard::materialWash(bool dark) {
    return dark ? QColor(255, 255, 255, qRound(255 * 0.07)) : QColor(255, 255, 255, qRound(255 * 0.22));
}

const QPixmap& DeckGlassCard::pane() {
    const double scale = devicePixelRatioF();
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    DeckBackdrop* backdrop = DeckBackdrop::above(this);
    const QImage* frosted = backdrop ? &backdrop->frosted(scale) : nullptr;
    // The card's place within the fixed area, not within the backdrop, so it changes as the card
    // scrolls and the pane is then remade.
    const QPoint inFrame = backdrop ? mapTo(backdrop, QPoint(0, 0)) - backdrop->frame().topLeft() : QPoint();
    // The key changes when the backdrop replaces its blurred picture, so a pane cut from the
    // former one is not reused.
    const qint64 source = frosted ? frosted->cacheKey() : 0;
    if (!m_pane.picture.isNull() && m_pane.size == size() && m_pane.inFrame == inFrame && m_pane.source == source &&
        m_pane.dark == dark && m_pane.scale == scale) {
        return m_pane.picture;
    }
    QImage image = canvas(size(), scale);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(shape(QSizeF(size())));
        // The part of the blurred backdrop right behind the card.
        if (frosted) {
            // The source rectangle is in the image's pixels: at scale 2, a card at (10, 40) in the
            // area reads from pixel (20, 80).
            painter.drawImage(QRectF(rect()), *frosted, QRectF(QPointF(inFrame) * scale, QSizeF(size()) * scale));
        } else {
            painter.fillRect(rect(), DeckBackdrop::gradient(QSizeF(size())));
        }
        painter.fillRect(rect(), materialWash(dark));
        // The stroke's picture already follows the outline, so it goes on without the clip.
        painter.setClipping(false);
        painter.drawPixmap(0, 0, stroke(size(), scale));
    }
    m_pane = {QPixmap::fromImage(image), size(), inFrame, source, dark, scale};
    return m_pane.picture;
}

void DeckGlassCard::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawPixmap(0, 0, pane());
}

}  // namespace vantle
