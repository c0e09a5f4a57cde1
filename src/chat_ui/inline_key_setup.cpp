/*
 * Lays out a centred set-up page for the chat's selected provider, with a picker to change it and
 * a line for the keyring's state. The compact form takes the key in place, with a save button and
 * a link to the main window; the other form has at most one button, which runs a callback. The
 * typed key goes into the chat model's draft, and the model's signals run sync(), which sets
 * texts, colours and visibility again from the model. The small button and plate classes at the
 * top only measure and paint themselves.
 */
#include "chat_ui/inline_key_setup.h"

#include "chat/ai_chat_model.h"
#include "chat_ui/ai_provider_picker.h"
#include "chat_ui/chat_appearance.h"
#include "chat_ui/chat_font.h"
#include "chat_ui/chat_label.h"
#include "chat_ui/chat_logo.h"
#include "chat_ui/vantle_cursor.h"
#include "settings/theme_palette.h"
#include "ui_kit/capsule_bar.h"
#include "ui_kit/pressable_view.h"
#include "ui_kit/role_label.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace vantle {

namespace {

// A button that is only its text; without a font, in that of its surroundings.
class TextButton : public PressableView {
public:
    TextButton(const QString& title, std::optional<QFont> font, const QColor& color, std::function<void()> action,
               QWidget* parent)
        : PressableView(parent), m_font(std::move(font)), m_color(color) {
        setText(title);
        setAccessibleName(title);
        // With a fixed policy the layout gives the button its sizeHint() and no more, so whoever
        // changes the text later must also call updateGeometry(), as sync() does for the save
        // button.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        setAction(std::move(action));
    }
    // The fallback is looked up on each call, so a button without a font follows later changes to
    // its surroundings. Measuring and painting both come through here, which keeps the size right
    // for the text drawn.
    QFont textFont() const { return m_font.value_or(font()); }
    QSize sizeHint() const override {
        const QFontMetricsF metrics(textFont());
        // Rounded up so that a fraction of a pixel never cuts the text, with two pixels of width
        // to spare: an advance of 61.2 and a height of 15.6 give 64 by 16.
        return {int(std::ceil(metrics.horizontalAdvance(text()))) + 2, int(std::ceil(metrics.height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(textFont());
        painter.setPen(m_color);
        painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text());
    }

private:
    std::optional<QFont> m_font;
    QColor m_color;
};

// "Open API Setup": black text on a white capsule.
class CapsuleButton : public TextButton {
public:
    static constexpr int kHorizontal = 14;
    static constexpr int kVertical = 8;
    CapsuleButton(const QString& title, std::function<void()> action, QWidget* parent)
        : TextButton(title, ChatFont::of(13, QFont::DemiBold), VantleCursor::black(), std::move(action), parent) {}
    // The padding goes on both sides: a text that needs 100 by 16 gets a capsule of 128 by 32. The
    // base class centres its text in the whole rectangle, so the padding needs no offset when
    // painting.
    QSize sizeHint() const override { return TextButton::sizeHint() + QSize(2 * kHorizontal, 2 * kVertical); }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(CapsuleBar::capsule(QRectF(rect())), VantleCursor::white());
        // The base class opens a painter of its own on this widget, and only one may be active on
        // it at a time, so this one has to end first. The text comes last to lie over the capsule.
        painter.end();
        TextButton::paintEvent(event);
    }
};

// The key field's plate: the panel grey with a faint outline.
class KeyPlate : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The outline is one pixel wide and centred on the path, so the path runs half a pixel
        // inside the edge. On a plate 200 wide it goes from 0.5 to 199.5 and the line fills the
        // outermost pixels; without the inset half of it would be clipped.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(shape, VantleCursor::panel());
        painter.setPen(QPen(VantleCursor::stroke(), 1));
        painter.drawPath(shape);
    }
};

}  // namespace

QString InlineKeySetup::title(const QString& providerName) { return QStringLiteral("Set up ") + providerName; }

InlineKeySetup::InlineKeySetup(AIChatModel& chat, bool compact, std::function<void()> onOpenAPISetup,
                               std::function<void()> openMainWindow, QWidget* parent)
    : QWidget(parent), m_chat(chat), m_compact(compact) {
    // The picker's chips read their text colours from the dark palette.
    ChatAppearance::apply(this);
    auto* column = new QVBoxLayout(this);
    const int inset = padding(compact);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(16);
    // This stretch and the equal one at the end of the column share the spare height, which keeps
    // the content in the middle.
    column->addStretch(1);
    column->addWidget(new ChatLogo(this), 0, Qt::AlignHCenter);
    m_title = new ChatLabel(QString(), 20, QFont::DemiBold, VantleCursor::textPrimary(), this);
    m_title->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title);
    m_hint = new ChatLabel(kHint, 13, QFont::Normal, VantleCursor::textMuted(), this);
    m_hint->setAlignment(Qt::AlignCenter);
    column->addWidget(m_hint);
    m_picker = new AIProviderPicker(m_chat, this);
    column->addWidget(m_picker);

    if (compact) {
        auto* actions = new QVBoxLayout;
        actions->setSpacing(10);
        m_keyPlate = new KeyPlate(this);
        auto* plate = new QHBoxLayout(m_keyPlate);
        plate->setContentsMargins(8, 8, 8, 8);
        m_keyField = new QLineEdit(m_keyPlate);
        m_keyField->setFrame(false);
        // Masked, and nothing typed can be copied or dragged out of it.
        m_keyField->setEchoMode(QLineEdit::Password);
        m_keyField->setContextMenuPolicy(Qt::NoContextMenu);
        m_keyField->setDragEnabled(false);
        m_keyField->setPlaceholderText(QStringLiteral("API key"));
        m_keyField->setAccessibleName(QStringLiteral("API key"));
        m_keyField->setFont(ChatFont::of(13));
        // A changed copy of the field's own palette, so the roles not named here keep their
        // colours. The transparent base lets the plate painted behind the field show through.
        QPalette palette = m_keyField->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, VantleCursor::textPrimary());
        palette.setColor(QPalette::PlaceholderText, VantleCursor::textMuted());
        m_keyField->setPalette(palette);
        plate->addWidget(m_keyField);
        // Return in the field stores nothing: only the button does.
        connect(m_keyField, &QLineEdit::textEdited, this, [this](const QString& text) { m_chat.setApiKeyDraft(text); });
        actions->addWidget(m_keyPlate);
        // The title is left empty because sync() chooses it by provider. saveKey() is handed no
        // key: what was typed is already in the model's draft.
        m_save = new TextButton(
            QString(), std::nullopt, VantleCursor::white(), [this] { m_chat.saveKey(); }, this);
        actions->addWidget(m_save, 0, Qt::AlignHCenter);
        m_mainWindowLink = new TextButton(kMainWindowLink, ChatFont::of(12), VantleCursor::accent(),
                                          std::move(openMainWindow), this);
        actions->addWidget(m_mainWindowLink, 0, Qt::AlignHCenter);
        column->addLayout(actions);
    } else if (onOpenAPISetup) {
        // Without a callback there is no button at all, so sync() has to test the pointer before
        // using it.
        m_openAPISetup = new CapsuleButton(kOpenAPISetup, std::move(onOpenAPISetup), this);
        column->addWidget(m_openAPISetup, 0, Qt::AlignHCenter);
    }
    m_keysState = new RoleLabel(QString(), FontRole::caption, QFont::Normal, RoleLabel::Tone::custom, this);
    m_keysState->setWordWrap(true);
    m_keysState->setAlignment(Qt::AlignCenter);
    column->addWidget(m_keysState);
    column->addStretch(1);

    for (auto signal : {&AIChatModel::selectedProviderChanged, &AIChatModel::apiKeyDraftChanged,
                        &AIChatModel::keyringWorkChanged, &AIChatModel::keyNoticeChanged}) {
        connect(&m_chat, signal, this, &InlineKeySetup::sync);
    }
    // Fills in the title, the key state and the visibility for the first time, as the signals
    // report only later changes.
    sync();
}

void InlineKeySetup::sync() {
    const AIProvider provider = m_chat.selectedProvider();
    // A key typed now might be one already saved: nothing is offered until the keyring has answered.
    const bool reading = m_chat.awaitsStoredKey(provider);
    m_title->setText(reading ? kReadingTitle : title(displayName(provider)));
    m_hint->setText(reading ? kReadingHint : kHint);
    const QString notice = m_chat.keyNotice();
    // A notice wins over the busy text, and while the stored key is being read the title and hint
    // already say so. With no notice, a busy keyring shows the muted busy text; with one, the
    // notice shows in red, busy or not; with neither, the line is hidden.
    const bool waiting = notice.isEmpty() && !reading && m_chat.keyringBusy();
    m_keysState->setText(waiting ? kKeyringBusy : notice);
    m_keysState->setColor(waiting ? VantleCursor::textMuted() : ThemePalette::red());
    m_keysState->setVisible(!m_keysState->text().isEmpty());
    if (m_openAPISetup) m_openAPISetup->setVisible(!reading);
    // The widgets below are made only in the compact form, so the other form must not get past
    // this line.
    if (!m_compact) return;
    const bool takesKey = requiresAPIKey(provider);
    // A provider that needs no key loses the plate but keeps the button, which then reads
    // "Enable".
    m_keyPlate->setVisible(takesKey && !reading);
    m_save->setVisible(!reading);
    m_mainWindowLink->setVisible(!reading);
    // Each typed character comes back here through apiKeyDraftChanged. Setting the same text again
    // would throw the cursor to the end, so a letter put into the middle of a key would send the
    // next one to the wrong place. The field is written only when the draft differs from it.
    if (m_keyField->text() != m_chat.apiKeyDraft()) m_keyField->setText(m_chat.apiKeyDraft());
    m_save->setText(takesKey ? QStringLiteral("Save Key") : QStringLiteral("Enable"));
    m_save->updateGeometry();
}

}  // namespace vantle
