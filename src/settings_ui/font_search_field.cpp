/*
 * Wraps a frameless line edit in a painted field, with a clear button that comes and goes with the
 * text. Typing, setText and the clear button all end in the line edit's textChanged, whose one
 * handler updates the button and passes the text on, so the line edit alone holds the state.
 */
#include "settings_ui/font_search_field.h"

#include "settings/display_preferences_store.h"
#include "ui_kit/symbol_image.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

namespace vantle {
namespace {

constexpr int kInsetX = 8;
constexpr int kInsetY = 6;
constexpr int kGlyph = 11;
constexpr int kClearGlyph = 12;

class ClearButton : public QAbstractButton {
public:
    explicit ClearButton(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFixedSize(kClearGlyph, kClearGlyph);
        setAccessibleName(QStringLiteral("Clear search"));
        // Keeps the keyboard focus in the line edit when the button is clicked.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        SymbolImage::paint(p, QStringLiteral("xmark.circle.fill"), QRectF(rect()), ViewTheme::secondaryText(this));
    }
};

}  // namespace

FontSearchField::FontSearchField(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    // The magnifying glass is painted, not laid out, so the left margin reserves its place: 8 + 11
    // + 6 = 25 pixels.
    row->setContentsMargins(kInsetX + kGlyph + 6, kInsetY, kInsetX, kInsetY);
    row->setSpacing(6);
    m_edit = new QLineEdit(this);
    m_edit->setFrame(false);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    m_edit->setPlaceholderText(DisplayPreferencesStore::localized(QStringLiteral("appearance.fontSearch")));
    m_edit->setFont(UIMetrics::of(this).font(FontRole::caption));
    m_clear = new ClearButton(this);
    m_clear->hide();
    row->addWidget(m_edit, 1);
    row->addWidget(m_clear);
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Set before the signal goes out, so a listener that asks showsClearButton gets the answer
        // for the new text.
        m_clear->setVisible(!text.isEmpty());
        Q_EMIT textChanged(text);
    });
    connect(m_clear, &QAbstractButton::clicked, m_edit, &QLineEdit::clear);
    ViewTheme::follow(this);
}

QString FontSearchField::text() const { return m_edit->text(); }
void FontSearchField::setText(const QString& text) { m_edit->setText(text); }
bool FontSearchField::showsClearButton() const { return !m_clear->isHidden(); }

bool FontSearchField::event(QEvent* event) {
    // The line edit was given its font explicitly, so it has to be set again when the metrics
    // change.
    if (ViewTheme::isMetricsChange(event)) m_edit->setFont(UIMetrics::of(this).font(FontRole::caption));
    return QWidget::event(event);
}

void FontSearchField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor secondary = ViewTheme::secondaryText(this);
    p.setPen(Qt::NoPen);
    p.setBrush(ViewTheme::withOpacity(secondary, 0.1));
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    // Centred vertically: in a field 30 high the glyph starts at 15 - 5.5 = 9.5.
    const QRectF glyph(kInsetX, height() / 2.0 - kGlyph / 2.0, kGlyph, kGlyph);
    SymbolImage::paint(p, QStringLiteral("magnifyingglass"), glyph, secondary, 0.5);
}

}  // namespace vantle
