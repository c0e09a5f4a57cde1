/*
 * Builds the chat's input box and keeps it in step with the chat model. Edits, menu picks and
 * sends go to the model, and its change signals come back to the sync methods, which alone set the
 * pills' labels, the menu ticks and the send button's state. The constructor builds the widgets,
 * connects them, then pulls the first state by hand. Being shown runs the provider sync again,
 * which may ask for the OpenRouter list. The rounded box and its shadow are painted by the
 * composer itself, behind a transparent text field.
 */
#include "chat_ui/chat_composer.h"

#include "chat/ai_chat_model.h"
#include "chat/groq_chat_models.h"
#include "chat_ui/chat_font.h"
#include "chat_ui/chat_label.h"
#include "chat_ui/chat_pill.h"
#include "chat_ui/vantle_cursor.h"
#include "settings/theme_palette.h"
#include "ui_kit/symbol_image.h"

#include <QAbstractTextDocumentLayout>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include <cmath>

namespace vantle {

// The round send button: white with a black arrow while a send is possible,
// a chip with a muted arrow while not.
class ChatSendButton : public QAbstractButton {
public:
    static constexpr int kSide = 28;
    explicit ChatSendButton(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(kSide, kSide);
        // Without a focus policy a click on the button leaves the keyboard focus where it was, so
        // the user can go on typing.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Send"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isEnabled() ? VantleCursor::white() : VantleCursor::chip());
        painter.drawEllipse(QRectF(rect()));
        // The 7.5 inset on each side leaves the arrow a 13 by 13 square inside the 28-pixel
        // circle.
        SymbolImage::paint(painter, QStringLiteral("arrow.up"), QRectF(rect()).adjusted(7.5, 7.5, -7.5, -7.5),
                           isEnabled() ? VantleCursor::black() : VantleCursor::textMuted(), 1.5);
    }
    void changeEvent(QEvent* event) override {
        // Both colours in paintEvent hang on isEnabled, so a change of that state asks for a
        // repaint.
        if (event->type() == QEvent::EnabledChange) update();
        QAbstractButton::changeEvent(event);
    }
};

namespace {

constexpr int kFieldPadH = 14;
constexpr int kFieldPadTop = 14;
constexpr int kFieldPadBottom = 10;

// The box's drop shadow: black at 0.35, blurred about 18 and 6 lower, drawn
// as a few widening layers (an effect would repaint the whole box offscreen).
void paintShadow(QPainter& painter, const QRectF& box) {
    painter.save();
    painter.setPen(Qt::NoPen);
    constexpr int kLayers = 6;
    // Widest layer first: the spread runs 18, 15, down to 3, and half of it goes on each side.
    // With the shift of 6, the widest layer reaches 9 pixels past the sides, 3 above and 15 below.
    // The corner radius grows by the same half, 16 + 9 = 25 there, which keeps the corners
    // concentric.
    for (int i = kLayers; i >= 1; --i) {
        const double spread = 18.0 * i / kLayers;
        QPainterPath path;
        const QRectF layer = box.translated(0, 6).adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2);
        path.addRoundedRect(layer, ChatComposer::kCornerRadius + spread / 2, ChatComposer::kCornerRadius + spread / 2);
        // Each layer has an alpha of about 0.058. Where all six overlap they build up to about
        // 0.30, and fewer overlap towards the rim, which gives the soft edge.
        painter.setBrush(QColor::fromRgbF(0, 0, 0, float(0.35 / kLayers)));
        painter.drawPath(path);
    }
    painter.restore();
}

// The composer sits at the bottom: its menus open upwards, over the transcript.
void popUpAbove(QMenu* menu, QWidget* anchor) {
    // The height comes from the size hint because a menu not yet shown has no final size. The
    // menu's bottom edge ends 2 pixels above the anchor, and popup returns at once without waiting
    // for a choice.
    menu->popup(anchor->mapToGlobal(QPoint(0, -menu->sizeHint().height() - 2)));
}

}  // namespace

ChatComposerField::ChatComposerField(QWidget* parent) : CappedPlainTextEdit(kMaximumBytes, parent) {
    setFrameShape(QFrame::NoFrame);
    setFont(ChatFont::of(13.5));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setPlaceholderText(ChatComposer::kPlaceholder);
    setTabChangesFocus(true);
    // The fixed vertical policy makes the layout take sizeHint's height as it is, so the field
    // grows only when updateGeometry has the hint read again.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The field and its viewport stay unfilled, and Base is transparent below, so that the box
    // drawn in ChatComposer::paintEvent shows through.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, VantleCursor::textPrimary());
    colours.setColor(QPalette::PlaceholderText, VantleCursor::textMuted());
    colours.setColor(QPalette::Highlight, VantleCursor::accent());
    colours.setColor(QPalette::HighlightedText, VantleCursor::white());
    setPalette(colours);
    // Wrapped lines count too: the height follows the laid-out document.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { updateGeometry(); });
}

int ChatComposerField::visibleLines() const {
    // The plain text layout measures its document in lines.
    const int lines = int(std::ceil(document()->documentLayout()->documentSize().height()));
    // An empty document still counts as one line, and 20 wrapped lines count as 8; from there on
    // the scroll bar takes over.
    return std::clamp(lines, 1, kMaximumLines);
}

QSize ChatComposerField::sizeHint() const {
    const int line = fontMetrics().lineSpacing();
    // With a line spacing of 18 and the margin of 0 set in the constructor, three lines ask for 3
    // * 18 + 4 = 58 pixels and eight or more for 148.
    return QSize(200, visibleLines() * line + 2 * int(document()->documentMargin()) + 4);
}

void ChatComposerField::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Key_Enter is the keypad's key. Returning before the base class is what keeps a line break
    // out of the text; with Shift held the key falls through and inserts one.
    if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
        Q_EMIT submitted();
        return;
    }
    CappedPlainTextEdit::keyPressEvent(event);
}

const QStringList& ChatComposer::groqModels() { return GroqChatModels::all(); }

ChatComposer::Margins ChatComposer::marginsFor(bool compact) { return compact ? Margins{12, 10} : Margins{22, 14}; }

bool ChatComposer::canSend(const QString& inputText, bool isLoading) {
    return !isLoading && !inputText.trimmed().isEmpty();
}

QString ChatComposer::openRouterTooltip(int modelCount) {
    return QStringLiteral("OpenRouter model — browse all %1 models").arg(modelCount);
}

ChatComposer::ChatComposer(AIChatModel& model, bool compact, QWidget* parent)
    : QWidget(parent), m_model(model), m_compact(compact) {
    const Margins margins = marginsFor(compact);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(margins.horizontal, 0, margins.horizontal, margins.bottom);
    outer->setSpacing(0);
    m_box = new QWidget(this);
    // The limit covers the side margins too: 760 - 2 * 22 = 716 pixels for the box normally, 760 -
    // 2 * 12 = 736 when compact.
    m_box->setMaximumWidth(kMaximumWidth - 2 * margins.horizontal);
    m_box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    outer->addStretch(0);
    // The box takes the width first, having the only stretch factor. Once it is at its maximum,
    // the spacers on both sides share the rest and centre it.
    outer->addWidget(m_box, 1);
    outer->addStretch(0);

    auto* column = new QVBoxLayout(m_box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_field = new ChatComposerField(m_box);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->setContentsMargins(kFieldPadH, kFieldPadTop, kFieldPadH, kFieldPadBottom);
    fieldRow->addWidget(m_field);
    column->addLayout(fieldRow);
    m_note = new ChatLabel(kTooLongNote, 11.5, QFont::Normal, ThemePalette::orange(), m_box);
    m_note->hide();
    auto* noteRow = new QHBoxLayout;
    noteRow->setContentsMargins(kFieldPadH, 0, kFieldPadH, 8);
    noteRow->addWidget(m_note);
    column->addLayout(noteRow);

    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(10, 0, 10, 10);
    toolbar->setSpacing(6);
    m_provider = new ChatPill(ChatPill::composerStyle(), m_box);
    m_provider->setLeadingSymbol(QStringLiteral("cpu"));
    m_provider->setTrailingSymbol(QStringLiteral("chevron.up.chevron.down"));
    m_providerMenu = new QMenu(m_provider);
    auto* providers = new QActionGroup(m_providerMenu);
    for (const AIProvider provider : allAIProviders()) {
        QAction* item = m_providerMenu->addAction(displayName(provider));
        item->setCheckable(true);
        // syncProvider finds the item to tick by this number, not by its text.
        item->setData(int(provider));
        providers->addAction(item);
        // Only a user's pick emits triggered. The setChecked calls in syncProvider do not, so
        // ticking an item there never selects a provider again.
        connect(item, &QAction::triggered, this, [this, provider] { m_model.selectProvider(provider); });
    }
    connect(m_provider, &QAbstractButton::clicked, this, [this] { popUpAbove(m_providerMenu, m_provider); });
    toolbar->addWidget(m_provider);

    m_groq = new ChatPill(ChatPill::composerStyle(), m_box);
    m_groq->setTrailingSymbol(QStringLiteral("chevron.up.chevron.down"));
    m_groq->setToolTip(kGroqTooltip);
    m_groqMenu = new QMenu(m_groq);
    auto* groqItems = new QActionGroup(m_groqMenu);
    // This policy permits a menu with no tick at all, which is what syncModels leaves when the
    // model's current id is not in the list.
    groqItems->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const QString& id : groqModels()) {
        QAction* item = m_groqMenu->addAction(id);
        item->setCheckable(true);
        groqItems->addAction(item);
        connect(item, &QAction::triggered, this, [this, id] { m_model.setGroqModel(id); });
    }
    connect(m_groq, &QAbstractButton::clicked, this, [this] { popUpAbove(m_groqMenu, m_groq); });
    toolbar->addWidget(m_groq);

    m_openRouter = new ChatPill(ChatPill::composerStyle(), m_box);
    // A service's model name, however long, leaves the toolbar its room.
    m_openRouter->setLabelWidthLimit(kModelLabelWidth);
    m_openRouter->setTrailingSymbol(QStringLiteral("chevron.up.chevron.down"));
    // This pill has no menu of its own: the click only sets a flag in the model.
    connect(m_openRouter, &QAbstractButton::clicked, this, [this] { m_model.setShowOpenRouterModelPicker(true); });
    toolbar->addWidget(m_openRouter);

    // A local copy of the composer style, recoloured: one accent colour serves as text at full
    // strength, as fill at 0.14 and as outline at 0.35.
    ChatPill::Style badge = ChatPill::composerStyle();
    badge.text = VantleCursor::accent();
    badge.fill = VantleCursor::accent();
    badge.fill.setAlphaF(0.14f);
    badge.stroke = VantleCursor::accent();
    badge.stroke.setAlphaF(0.35f);
    m_search = new ChatPill(badge, m_box);
    m_search->setLeadingSymbol(QStringLiteral("globe"));
    m_search->setLabel(QStringLiteral("Search"));
    m_search->makeStatic();
    toolbar->addWidget(m_search);
    // The stretch pushes the send button to the right edge, and the 8 pixels after it remain as a
    // gap when the toolbar is full.
    toolbar->addStretch(1);
    toolbar->addSpacing(8);
    m_send = new ChatSendButton(m_box);
    connect(m_send, &QAbstractButton::clicked, this, [this] { m_model.send(); });
    toolbar->addWidget(m_send);
    column->addLayout(toolbar);

    connect(m_field, &ChatComposerField::submitted, this, [this] { m_model.send(); });
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        m_note->hide();
        // The comparison ends the round trip between field and model. A typed letter goes to the
        // model, and syncInput then finds equal texts and leaves the field alone; a text set by
        // the model comes back here already equal.
        if (m_field->toPlainText() != m_model.inputText()) m_model.setInputText(m_field->toPlainText());
    });
    connect(m_field, &CappedPlainTextEdit::refused, m_note, &QWidget::show);
    connect(&m_model, &AIChatModel::inputTextChanged, this, &ChatComposer::syncInput);
    connect(&m_model, &AIChatModel::isLoadingChanged, this, &ChatComposer::syncSend);
    connect(&m_model, &AIChatModel::selectedProviderChanged, this, &ChatComposer::syncProvider);
    connect(&m_model, &AIChatModel::groqModelChanged, this, &ChatComposer::syncModels);
    connect(&m_model, &AIChatModel::openRouterModelChanged, this, &ChatComposer::syncModels);
    connect(&m_model, &AIChatModel::openRouterModelsChanged, this, &ChatComposer::syncModels);
    // The signals report later changes only, so the first state is read here. These two calls
    // cover the rest, since they end in syncSend and syncModels.
    syncInput();
    syncProvider();
}

// Defined here because the header only forward-declares ChatSendButton, and the conversion to
// QAbstractButton needs the full class.
QAbstractButton* ChatComposer::sendButton() const { return m_send; }

void ChatComposer::focusField() { m_field->setFocus(Qt::OtherFocusReason); }

void ChatComposer::syncInput() {
    const QString text = m_model.inputText();
    // setPlainText resets the cursor and the undo history, so it runs only for a text that did not
    // come from the field. The cursor then goes to the end, ready for more typing.
    if (m_field->toPlainText() != text) {
        m_field->setPlainText(text);
        m_field->moveCursor(QTextCursor::End);
    }
    syncSend();
}

// The result depends on both the text and the loading state, so a change of either has to lead
// here.
void ChatComposer::syncSend() { m_send->setEnabled(canSend(m_model.inputText(), m_model.isLoading())); }

void ChatComposer::syncProvider() {
    const AIProvider selected = m_model.selectedProvider();
    m_provider->setLabel(displayName(selected));
    for (QAction* item : m_providerMenu->actions()) item->setChecked(item->data().toInt() == int(selected));
    m_groq->setVisible(selected == AIProvider::groq);
    const bool openRouter = selected == AIProvider::openRouter;
    m_openRouter->setVisible(openRouter);
    // Each new appearance of the OpenRouter button refreshes its list.
    if (openRouter && !m_openRouterShown && isVisible()) m_model.loadOpenRouterModels();
    // Visibility is part of the flag: a provider selected while the composer is hidden, as during
    // construction, loads nothing and leaves it false. While visible, switching from Groq to
    // OpenRouter loads once, a repeated sync does not, and leaving for another provider clears the
    // flag for the next time.
    m_openRouterShown = openRouter && isVisible();
    syncModels();
}

void ChatComposer::syncModels() {
    const QString groq = m_model.groqModel();
    m_groq->setLabel(groq);
    for (QAction* item : m_groqMenu->actions()) item->setChecked(item->text() == groq);
    m_openRouter->setLabel(m_model.openRouterModelLabel(m_model.openRouterModel()));
    m_openRouter->setToolTip(openRouterTooltip(int(m_model.openRouterModels().size())));
}

void ChatComposer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Nothing resets the flag on hiding, so it is cleared here, before the sync. Each showing with
    // OpenRouter selected therefore asks for the list anew; the widget already counts as visible
    // at this point.
    m_openRouterShown = false;
    syncProvider();
}

void ChatComposer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    update();
}

void ChatComposer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1-pixel outline on whole pixels, so its straight edges stay
    // sharp under antialiasing.
    const QRectF box = QRectF(m_box->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The shadow goes first, since its layers also cover the box's own area and the fill has to
    // hide them there.
    paintShadow(painter, box);
    QPainterPath shape;
    shape.addRoundedRect(box, kCornerRadius, kCornerRadius);
    painter.fillPath(shape, VantleCursor::field());
    painter.setPen(QPen(VantleCursor::stroke(), 1));
    painter.drawPath(shape);
}

}  // namespace vantle
