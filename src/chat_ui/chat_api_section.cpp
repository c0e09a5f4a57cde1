/*
 * Builds the page where a provider is chosen and its key and model are set: a back bar, the
 * provider picker and a scrolling column of rows. The rows for all provider groups are built once,
 * and syncProvider shows those of the selected one and hides the others. Edits go to the model,
 * whose signals come back to the sync methods that write its values into the widgets. The key
 * fields share the model's one key draft, which is cleared when the page is shown or the provider
 * changes. Building comes before connecting and syncing, because the sync methods use the widgets
 * without testing them.
 */
#include "chat_ui/chat_api_section.h"

#include "chat/ai_chat_model.h"
#include "chat/fq_ai_auth_store.h"
#include "chat/groq_chat_models.h"
#include "chat_ui/ai_provider_picker.h"
#include "chat_ui/chat_appearance.h"
#include "chat_ui/fq_ai_sign_in_card.h"
#include "chat_ui/open_router_model_picker_presenter.h"
#include "chat_ui/plate_field.h"
#include "foundation/visible_text.h"
#include "chat_ui/provider_status_indicator.h"
#include "settings/theme_palette.h"
#include "ui_kit/fitted_text.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/minimal_divider.h"
#include "ui_kit/plain_text_button.h"
#include "ui_kit/role_label.h"
#include "ui_kit/symbol_image.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace vantle {

namespace {

// White at 92 %, as on the chat's own background.
const QColor kBackTint = QColor::fromRgbF(1, 1, 1, 0.92f);

// "‹ Agent": the way back to the chat.
class BackButton : public PressableView {
public:
    // Measuring and painting both start from these two numbers, so a change here keeps them in
    // agreement.
    static constexpr double kSpacing = 6;
    static constexpr double kChevron = 11;

    BackButton(std::function<void()> action, QWidget* parent) : PressableView(parent) {
        setText(QStringLiteral("Agent"));
        setAccessibleName(QStringLiteral("Agent"));
        // Fixed both ways, so the layout does not stretch the clickable area beyond the chevron
        // and the title.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAction(std::move(action));
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override {
        const QFont font = titleFont();
        // Rounded up, because a lost fraction would leave the title less room than its text needs.
        // A title 40.3 wide gives 11 + 6 + 40.3 = 57.3, so the hint is 58.
        return {int(std::ceil(kChevron + kSpacing + FittedText::advance(font, text()))),
                int(std::ceil(FittedText::lineHeight(font)))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // kChevron is a double, so the division keeps halves: at a height of 18 the chevron starts
        // at 3.5, exactly centred.
        SymbolImage::paint(painter, QStringLiteral("chevron.left"),
                           QRectF(0, (height() - kChevron) / 2, kChevron, kChevron), kBackTint, 1);
        const QRectF title(kChevron + kSpacing, 0, width() - kChevron - kSpacing, height());
        FittedText::fit(titleFont(), text(), title.width())
            .draw(painter, title, Qt::AlignLeft | Qt::AlignVCenter, kBackTint);
    }

private:
    // The one source of the font for sizeHint and paintEvent; measured in another font, the title
    // could be cut or leave a gap.
    static QFont titleFont() {
        QFont font(UIMetrics::uiFontFamily());
        font.setPointSizeF(13);
        font.setWeight(QFont::DemiBold);
        return font;
    }
};

// The bar above the page, with its hairline along the bottom.
class BackBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        // Covers just the lowest pixel row, so in a bar 40 high it runs from 39 to 40. The
        // temporary painter ends with this statement.
        QPainter(this).fillRect(QRectF(0, height() - 1, width(), 1), QColor::fromRgbF(1, 1, 1, 0.07f));
    }
};

// Returns its argument, so a label can be made, wrapped and added in one expression.
RoleLabel* wrapped(RoleLabel* label) {
    label->setWordWrap(true);
    return label;
}

}  // namespace

// Groq and OpenRouter have rows of their own, so they are picked by name before the kind is asked;
// the kind decides for the others. A key provider leaves the second switch and becomes otherCloud.
// That switch has no default, which lets a compiler warn when a new kind is not handled.
ChatAPISection::Group ChatAPISection::groupOf(AIProvider provider) {
    switch (provider) {
    case AIProvider::groq: return Group::groq;
    case AIProvider::openRouter: return Group::openRouter;
    default: break;
    }
    switch (kindOf(provider)) {
    case AIProviderKind::hostedPlate: return Group::hostedAssistant;
    case AIProviderKind::localServer: return Group::localServer;
    case AIProviderKind::keyProvider: break;
    }
    return Group::otherCloud;
}

QString ChatAPISection::saveTitle(AIProvider provider) {
    // A local server's key is optional, so its button can be pressed with no key to save and is
    // titled to suit.
    return groupOf(provider) == Group::localServer ? QStringLiteral("Enable") : QStringLiteral("Save Key");
}

// Passes an empty callback, so this form of the page has no back button.
ChatAPISection::ChatAPISection(QWidget* parent)
    : ChatAPISection(AIChatModel::shared(), FQAIAuthStore::shared(), {}, parent) {}

ChatAPISection::ChatAPISection(AIChatModel& chat, FQAIAuthStore& auth, std::function<void()> onBackToChat,
                               QWidget* parent)
    : QWidget(parent), m_chat(chat), m_auth(auth) {
    ChatAppearance::apply(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildBackBar(std::move(onBackToChat)));

    const int hPad = int(UIMetrics::of(this).hPad);
    auto* pickerRow = new QVBoxLayout;
    pickerRow->setContentsMargins(hPad, 10, hPad, 8);
    m_picker = new AIProviderPicker(m_chat, this);
    pickerRow->addWidget(m_picker);
    column->addLayout(pickerRow);
    auto* dividerRow = new QHBoxLayout;
    dividerRow->setContentsMargins(hPad, 0, hPad, 0);
    dividerRow->addWidget(new MinimalDivider(this));
    column->addLayout(dividerRow);
    // Stretch 1 gives the page all the height the bar, the picker and the divider leave over.
    column->addWidget(buildPage(), 1);

    m_presenter = new OpenRouterModelPickerPresenter(m_chat, this);

    connect(&m_chat, &AIChatModel::selectedProviderChanged, this, [this] {
        // A key typed for one provider is never offered to the next.
        m_chat.setApiKeyDraft(QString());
        // Comes after the clearing, so the rows of the new provider are not shown while the model
        // still holds the old draft.
        syncProvider();
    });
    connect(&m_chat, &AIChatModel::providerStatusesChanged, this, &ChatAPISection::syncStatus);
    connect(&m_chat, &AIChatModel::apiKeyDraftChanged, this, &ChatAPISection::syncDraft);
    connect(&m_chat, &AIChatModel::groqModelChanged, this, &ChatAPISection::syncGroqModel);
    // The next three signals share one sync, because the label and the count line are written
    // together from the chosen model, the list and the loading flag.
    connect(&m_chat, &AIChatModel::openRouterModelChanged, this, &ChatAPISection::syncOpenRouterModel);
    connect(&m_chat, &AIChatModel::openRouterModelsChanged, this, &ChatAPISection::syncOpenRouterModel);
    connect(&m_chat, &AIChatModel::openRouterModelsLoadingChanged, this, &ChatAPISection::syncOpenRouterModel);
    connect(&m_chat, &AIChatModel::keyNoticeChanged, this, &ChatAPISection::syncKeyNotice);
    // Saving or removing a key changes what counts as configured; both end in a status change.
    connect(&m_chat, &AIChatModel::providerStatusesChanged, this, &ChatAPISection::syncConfigured);
    // Also runs syncStatus and syncConfigured, which is why those two are missing from the calls
    // below.
    syncProvider();
    syncDraft();
    syncGroqModel();
    syncOpenRouterModel();
    syncKeyNotice();
}

QWidget* ChatAPISection::buildBackBar(std::function<void()> onBackToChat) {
    auto* bar = new BackBar(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 11, 16, 11);
    row->setSpacing(10);
    // Tested before the move, after which the function's content can no longer be relied on.
    if (onBackToChat) {
        m_back = new BackButton(std::move(onBackToChat), bar);
        row->addWidget(m_back);
    } else {
        // No way back: the bar keeps its height.
        row->addSpacing(0);
        // The two 11s are the row's top and bottom margins, with one line of 13-point text between
        // them. A line height of 16.2 is rounded up to 17 and gives 39.
        bar->setMinimumHeight(11 + 11 + int(std::ceil(FittedText::lineHeight(QFont(UIMetrics::uiFontFamily(), 13)))));
    }
    row->addStretch(1);
    return bar;
}

QWidget* ChatAPISection::buildPage() {
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    ViewTheme::useSlimScrollBars(m_scroll);
    auto* page = new QWidget;
    auto* rows = new QVBoxLayout(page);
    const int hPad = int(UIMetrics::of(this).hPad);
    rows->setContentsMargins(hPad, 14, hPad, 14);
    rows->setSpacing(14);

    rows->addWidget(new RoleLabel(kTitle, FontRole::body, QFont::DemiBold, RoleLabel::Tone::primary, page));
    rows->addWidget(wrapped(new RoleLabel(kIntro, FontRole::caption, QFont::Normal, RoleLabel::Tone::secondary, page)));

    auto* status = new QHBoxLayout;
    status->setSpacing(8);
    // Holds the initial status only until the constructor's first syncProvider puts the real one
    // in.
    m_indicator = new ProviderStatusIndicator(AIProviderStatus::initial(), page);
    status->addWidget(m_indicator);
    // The state's own label, never outside text.
    m_statusLabel = new RoleLabel(QString(), FontRole::label, QFont::DemiBold, RoleLabel::Tone::custom, page);
    status->addWidget(m_statusLabel);
    status->addStretch(1);
    // The provider is looked up at the click, not captured, so the one button serves whichever is
    // selected then.
    m_test = new MinimalButton(
        QStringLiteral("Test connection"), [this] { m_chat.checkStatus(m_chat.selectedProvider()); },
        ThemePalette::blue(), false, page);
    status->addWidget(m_test);
    rows->addLayout(status);

    m_setupHint = wrapped(new RoleLabel(QString(), FontRole::label, QFont::Normal, RoleLabel::Tone::secondary, page));
    rows->addWidget(m_setupHint);

    // From here the rows of every group are added one below the other. A box layout gives hidden
    // widgets no room, so those of the selected group close up without gaps.
    m_signIn = new FQAISignInCard(m_auth, page);
    rows->addWidget(m_signIn);
    buildGroqBlock(rows, page);
    buildOpenRouterBlock(rows, page);
    // Shared by the other cloud providers and the local servers; syncProvider changes its
    // placeholder to fit.
    m_plainKey = addKeyField(rows, page, QStringLiteral("API key"));

    // One container for the buttons, the notice and the key link, so that syncProvider can hide
    // them with a single call for the hosted assistant, which takes no key here.
    m_keyButtons = new QWidget(page);
    auto* keyColumn = new QVBoxLayout(m_keyButtons);
    keyColumn->setContentsMargins(0, 0, 0, 0);
    keyColumn->setSpacing(14);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    // Made without a title, since the title depends on the provider and is set by syncProvider.
    m_save = new MinimalButton(
        QString(), [this] { m_chat.saveKey(); }, QColor(), false, m_keyButtons);
    buttons->addWidget(m_save);
    m_remove = new PlainTextButton(
        QStringLiteral("Remove Key"), FontRole::caption, [this] { m_chat.removeKey(); }, m_keyButtons);
    m_remove->setTint([] { return ThemePalette::red(); });
    buttons->addWidget(m_remove);
    buttons->addStretch(1);
    keyColumn->addLayout(buttons);
    // Why a key could not be stored (the keyring is locked or gone): the model's own words.
    m_keyNotice = wrapped(
        new RoleLabel(QString(), FontRole::caption, QFont::Normal, RoleLabel::Tone::custom, m_keyButtons));
    m_keyNotice->setColor(ThemePalette::red());
    keyColumn->addWidget(m_keyNotice);
    // The address, like the title, follows the selected provider: it is worked out at the click,
    // so it cannot lag behind a switch.
    m_keyPage = new PlainTextButton(
        QString(), FontRole::caption,
        [this] { QDesktopServices::openUrl(QUrl(keyPageURL(m_chat.selectedProvider()))); }, m_keyButtons);
    m_keyPage->setTint([] { return ViewTheme::accent(); });
    keyColumn->addWidget(m_keyPage, 0, Qt::AlignLeft);
    rows->addWidget(m_keyButtons);

    rows->addWidget(
        wrapped(new RoleLabel(kPrivacyNote, FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary, page)));
    // Takes up the spare height, so a group with few rows stays at the top instead of spreading
    // out.
    rows->addStretch(1);
    // Set last, with the layout already filled. The page was made without a parent, and from here
    // the scroll area owns it.
    m_scroll->setWidget(page);
    // setWidget makes the page paint its own background; the chat's shows through.
    page->setAutoFillBackground(false);
    return m_scroll;
}

// Typing in a field made here replaces the model's draft, and syncDraft then writes that draft
// into all the key fields. QLineEdit emits textEdited for the user's edits and not for setText, so
// text written by the program does not come back as an edit.
PlateField* ChatAPISection::addKeyField(QVBoxLayout* rows, QWidget* page, const QString& placeholder) {
    auto* field = new PlateField(placeholder,
                                 {.role = FontRole::body, .inset = 10, .outlineOpacity = 0.6, .secret = true}, page);
    // Return stores nothing: only the save button does.
    connect(field->edit(), &QLineEdit::textEdited, this, [this](const QString& text) { m_chat.setApiKeyDraft(text); });
    rows->addWidget(field);
    return field;
}

void ChatAPISection::buildGroqBlock(QVBoxLayout* rows, QWidget* page) {
    auto* keyHeading = new RoleLabel(QStringLiteral("Groq API key"), FontRole::label, QFont::DemiBold,
                                     RoleLabel::Tone::primary, page);
    rows->addWidget(keyHeading);
    auto* help = wrapped(new RoleLabel(kGroqHelp, FontRole::caption, QFont::Normal, RoleLabel::Tone::secondary, page));
    rows->addWidget(help);
    m_groqKey = addKeyField(rows, page, QStringLiteral("gsk_\u2026"));
    auto* modelHeading = new RoleLabel(QStringLiteral("Groq model"), FontRole::label, QFont::DemiBold,
                                       RoleLabel::Tone::primary, page);
    rows->addWidget(modelHeading);
    m_groqPicker = new QComboBox(page);
    m_groqPicker->setAccessibleName(QStringLiteral("Groq model"));
    m_groqPicker->addItems(GroqChatModels::all());
    m_groqPicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // QComboBox emits activated when the user picks an entry, not when setCurrentIndex is called,
    // so syncGroqModel can move the selection without setting the model again.
    connect(m_groqPicker, &QComboBox::activated, this,
            [this](int index) { m_chat.setGroqModel(m_groqPicker->itemText(index)); });
    rows->addWidget(m_groqPicker, 0, Qt::AlignLeft);
    m_groqModelField = new PlateField(QStringLiteral("Custom Groq model id"),
                                      {.role = FontRole::caption, .inset = 8, .outlineOpacity = 0.5}, page);
    // Committed on Return, trimmed; an empty field never becomes the model.
    connect(m_groqModelField->edit(), &QLineEdit::returnPressed, this,
            [this] { m_chat.setGroqModel(m_groqModelField->text()); });
    rows->addWidget(m_groqModelField);
    // syncProvider shows and hides exactly what is listed here. A row added to this block but not
    // to the list would stay on the page for every provider.
    m_groqRows = {keyHeading, help, m_groqKey, modelHeading, m_groqPicker, m_groqModelField};
}

void ChatAPISection::buildOpenRouterBlock(QVBoxLayout* rows, QWidget* page) {
    auto* keyHeading = new RoleLabel(QStringLiteral("OpenRouter API key"), FontRole::label, QFont::DemiBold,
                                     RoleLabel::Tone::primary, page);
    rows->addWidget(keyHeading);
    m_openRouterKey = addKeyField(rows, page, QStringLiteral("sk-or-\u2026"));
    auto* modelHeading = new RoleLabel(QStringLiteral("OpenRouter model"), FontRole::label, QFont::DemiBold,
                                       RoleLabel::Tone::primary, page);
    rows->addWidget(modelHeading);

    // A widget rather than a bare layout, because the group is shown and hidden through widgets:
    // hiding this one takes the label, the count and the button with it.
    auto* modelRow = new QWidget(page);
    auto* row = new QHBoxLayout(modelRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    // Model names come from the service: plain text.
    m_openRouterLabel = new RoleLabel(QString(), FontRole::caption, QFont::Normal, RoleLabel::Tone::primary, modelRow);
    // One line, elided: a name of any length leaves the page its width.
    m_openRouterLabel->setElided(true);
    texts->addWidget(m_openRouterLabel);
    m_openRouterCount = new RoleLabel(QString(), FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary, modelRow);
    texts->addWidget(m_openRouterCount);
    // The texts get the spare width and the button keeps its own size.
    row->addLayout(texts, 1);
    row->addSpacing(8);
    // Only sets a flag in the model; the presenter, made in the constructor on the same model,
    // brings up the sheet.
    m_browse = new MinimalButton(
        QStringLiteral("Browse all\u2026"), [this] { m_chat.setShowOpenRouterModelPicker(true); }, QColor(), false,
        modelRow);
    row->addWidget(m_browse);
    rows->addWidget(modelRow);

    m_openRouterModelField = new PlateField(QStringLiteral("Custom model id (provider/model)"),
                                            {.role = FontRole::caption, .inset = 8, .outlineOpacity = 0.5}, page);
    connect(m_openRouterModelField->edit(), &QLineEdit::returnPressed, this,
            [this] { m_chat.setOpenRouterModel(m_openRouterModelField->text()); });
    rows->addWidget(m_openRouterModelField);
    // As with the Groq rows, a row of this block has to be listed here to follow the selected
    // provider.
    m_openRouterRows = {keyHeading, m_openRouterKey, modelHeading, modelRow, m_openRouterModelField};
}

// Gives the key field that belongs to the selected provider, or nullptr for the hosted assistant,
// which has a sign-in card instead, so a caller must test the result.
PlateField* ChatAPISection::keyField() const {
    switch (groupOf(m_chat.selectedProvider())) {
    case Group::hostedAssistant: return nullptr;
    case Group::groq: return m_groqKey;
    case Group::openRouter: return m_openRouterKey;
    case Group::otherCloud:
    case Group::localServer: break;
    }
    return m_plainKey;
}

void ChatAPISection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The Chat tab stays shown on this page: the polling goes on as on the chat.
    m_chat.setChatPageShown(this, true);
    // A key typed but not saved before the page was left is dropped, so it does not wait in the
    // field for the next visit.
    m_chat.setApiKeyDraft(QString());
    m_chat.loadOpenRouterModels();
}

// Withdraws the mark set in showEvent. It is made under this page's own pointer, apart from the
// one the chat view sets for itself.
void ChatAPISection::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_chat.setChatPageShown(this, false);
}

// Fits the page to the selected provider, and can be run again at no harm. For a local server the
// plain key field shows with "API key (optional)" and the save button reads "Enable"; for the
// hosted assistant the sign-in card shows, and the key fields and key buttons are hidden.
void ChatAPISection::syncProvider() {
    const AIProvider provider = m_chat.selectedProvider();
    const Group group = groupOf(provider);
    m_signIn->setVisible(group == Group::hostedAssistant);
    for (QWidget* row : m_groqRows) row->setVisible(group == Group::groq);
    for (QWidget* row : m_openRouterRows) row->setVisible(group == Group::openRouter);
    m_plainKey->setVisible(group == Group::otherCloud || group == Group::localServer);
    m_plainKey->edit()->setPlaceholderText(group == Group::localServer ? QStringLiteral("API key (optional)")
                                                                       : QStringLiteral("API key"));
    m_keyButtons->setVisible(group != Group::hostedAssistant);
    m_save->setText(saveTitle(provider));
    // A new title changes the button's size hint, and this makes the layout ask for it again.
    m_save->updateGeometry();
    m_keyPage->setText(QStringLiteral("Get a key: ") + keyPageTitle(provider));
    m_keyPage->updateGeometry();
    m_setupHint->setText(setupHint(provider));
    // Showing the OpenRouter model row asks for the list.
    if (group == Group::openRouter && m_shownGroup != group) m_chat.loadOpenRouterModels();
    // Stored only after the test above has compared it with the new group. Going from Groq to
    // OpenRouter therefore asks for the list, while a second sync within OpenRouter does not.
    m_shownGroup = group;
    // The status and the remove button belong to the selected provider too, and a switch alone
    // need not bring a status change to refresh them.
    syncStatus();
    syncConfigured();
}

void ChatAPISection::syncStatus() {
    // Read once, so the dot, the label, its colour and the test button all describe the same
    // moment.
    const AIProviderStatus status = m_chat.status(m_chat.selectedProvider());
    m_indicator->setStatus(status);
    m_statusLabel->setText(rawValue(status.state));
    m_statusLabel->setColor(ProviderStatusIndicator::stateColor(status.state, this));
    m_test->setText(status.isChecking ? QStringLiteral("Testing\u2026") : QStringLiteral("Test connection"));
    m_test->updateGeometry();
    // While a check runs, no second one can be started from here; the status change that ends it
    // enables the button again.
    m_test->setDisabled(status.isChecking);
}

// Removing is offered only where something is set up. This runs on every status change as well as
// on a switch of provider.
void ChatAPISection::syncConfigured() { m_remove->setVisible(m_chat.isConfigured(m_chat.selectedProvider())); }

void ChatAPISection::syncDraft() {
    // The hidden fields are written too, so whichever one is shown next already agrees with the
    // draft, empty or not.
    for (PlateField* field : {m_groqKey, m_openRouterKey, m_plainKey}) field->setText(m_chat.apiKeyDraft());
}

void ChatAPISection::syncGroqModel() {
    // A model outside the list gives -1, which leaves the combo box with nothing selected; the
    // field below still shows its id.
    m_groqPicker->setCurrentIndex(int(GroqChatModels::all().indexOf(m_chat.groqModel())));
    m_groqModelField->setText(m_chat.groqModel());
}

void ChatAPISection::syncOpenRouterModel() {
    // The label gets the model's display text, while the field further down gets the bare id, as
    // that is what Return commits.
    m_openRouterLabel->setText(m_chat.openRouterModelLabel(m_chat.openRouterModel()));
    m_openRouterCount->setText(m_chat.openRouterModelsLoading()
                                   ? QStringLiteral("Loading every model from OpenRouter\u2026")
                                   : QString::number(m_chat.openRouterModels().size()) +
                                         QStringLiteral(" models available"));
    // The field edits the id a request names: one that would not read as it
    // is (turned, hidden or too long) is shown above, escaped, and not here.
    const QString id = m_chat.openRouterModel();
    m_openRouterModelField->setText(VisibleText::name(id) == id ? id : QString());
}

void ChatAPISection::syncKeyNotice() {
    m_keyNotice->setText(m_chat.keyNotice());
    // An empty label would still take its place in the column along with 14 pixels of spacing, so
    // it is hidden when there is nothing to say.
    m_keyNotice->setVisible(!m_chat.keyNotice().isEmpty());
}

}  // namespace vantle
