/*
 * Builds the model picker: a header with count or spinner, a search field, and a body that
 * switches between a message and the list of models. The chat model holds the state. User actions
 * are written to it, and its change signals run the sync methods, which copy the state back into
 * the widgets. syncSearch() also refreshes the rows, since the filter depends on the search text.
 * Closing likewise only clears a flag in the chat model; the sheet doesn't hide itself.
 */
#include "chat_ui/open_router_model_picker_sheet.h"

#include "chat/ai_chat_model.h"
#include "ui_kit/plain_text_button.h"
#include "ui_kit/pressable_view.h"
#include "ui_kit/symbol_image.h"
#include "ui_kit/view_theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace vantle {

namespace {

// Sizes are given on the scale where 14 is the application font's size, as
// the other views read them, so the font-size preset of the desktop carries.
QFont systemFont(double points, QFont::Weight weight = QFont::Normal) {
    QFont font = QApplication::font();
    // With a 10 point application font, a size of 15 gives 10 * 15 / 14, about 10.7 points.
    font.setPointSizeF(font.pointSizeF() * points / 14);
    font.setWeight(weight);
    return font;
}

QFont monospacedFont(double points) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The family is the system's fixed font, but the size comes from the application font, so ids
    // scale together with the names above them.
    font.setPointSizeF(QApplication::font().pointSizeF() * points / 14);
    return font;
}

QLabel* plainLabel(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Without this QLabel guesses the format and would render text that looks like markup as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

void setTextColor(QWidget* widget, const QColor& color) {
    // The palette is copied, changed and set back, so the widget's other colours stay as they
    // were.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// A row: the model's name over its id, the checkmark at the end for the
// model in use. Painted as plain text: names come from the service.
class ModelRowDelegate : public QStyledItemDelegate {
public:
    static constexpr int kInset = 10;
    static constexpr int kVerticalInset = 7;
    static constexpr int kCheckSide = 14;

    ModelRowDelegate(const AIChatModel& chat, QObject* parent) : QStyledItemDelegate(parent), m_chat(chat) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        const int height = QFontMetrics(systemFont(13, QFont::Medium)).height() + 2 +
                           QFontMetrics(monospacedFont(11)).height() + 2 * kVerticalInset;
        return {200, height};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        painter->setRenderHint(QPainter::TextAntialiasing);
        const QPalette& palette = option.palette;
        if (option.state & QStyle::State_MouseOver) {
            painter->fillRect(option.rect, ViewTheme::withOpacity(palette.color(QPalette::Text), 0.05));
        }
        // Compares the id from the server, not the shown one. The model is asked at paint time, so
        // moving the checkmark takes a repaint and no rebuilding of rows.
        const bool current = index.data(OpenRouterModelPickerSheet::kIdRole).toString() == m_chat.openRouterModel();
        const QRect content = option.rect.adjusted(kInset, kVerticalInset, -kInset, -kVerticalInset);
        // The row in use gives up 14 + 8 = 22 pixels on the right, so a long name or id is elided
        // before it reaches the checkmark.
        const int textRight = content.right() - (current ? kCheckSide + 8 : 0);
        const QFont nameFont = systemFont(13, QFont::Medium);
        const QFont idFont = monospacedFont(11);
        const int nameHeight = QFontMetrics(nameFont).height();
        const QRect nameBox(content.left(), content.top(), textRight - content.left(), nameHeight);
        // QRect::bottom() is the last row inside the box, so adding 3 leaves a gap of 2. A name
        // box at top 7 and 16 high ends at 22, and the id starts at 25.
        const QRect idBox(content.left(), nameBox.bottom() + 3, nameBox.width(), QFontMetrics(idFont).height());
        painter->setFont(nameFont);
        painter->setPen(palette.color(QPalette::Text));
        painter->drawText(
            nameBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            QFontMetrics(nameFont).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, nameBox.width()));
        painter->setFont(idFont);
        painter->setPen(palette.color(QPalette::PlaceholderText));
        painter->drawText(
            idBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            QFontMetrics(idFont).elidedText(index.data(OpenRouterModelPickerSheet::kShownIdRole).toString(),
                                            Qt::ElideRight, idBox.width()));
        if (current) {
            const QRectF check(content.right() - kCheckSide, content.center().y() - kCheckSide / 2.0, kCheckSide,
                               kCheckSide);
            SymbolImage::paint(*painter, QStringLiteral("checkmark"), check, palette.color(QPalette::Highlight));
        }
        painter->restore();
    }

private:
    // Held by reference, so the chat model must outlive the delegate.
    const AIChatModel& m_chat;
};

// The search bar's clear button: the crossed disc in the secondary colour.
class ClearSearchButton : public PressableView {
public:
    explicit ClearSearchButton(QWidget* parent) : PressableView(parent) {
        setFixedSize(16, 16);
        setAccessibleName(QStringLiteral("Clear search"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        SymbolImage::paint(painter, QStringLiteral("xmark.circle.fill"), QRectF(rect()),
                           ViewTheme::secondaryText(this));
    }
};

// The search bar's plate, in the control background colour.
class SearchPlate : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(shape, palette().color(QPalette::Base));
        // The glyph takes x from 10 to 22, centred in height. The search layout's left margin has
        // to keep that strip free.
        SymbolImage::paint(painter, QStringLiteral("magnifyingglass"), QRectF(10, (height() - 12) / 2.0, 12, 12),
                           ViewTheme::secondaryText(this));
    }
};

}  // namespace

QString OpenRouterModelPickerSheet::countText(int count) { return QString::number(count) + QStringLiteral(" models"); }

OpenRouterModelPickerSheet::OpenRouterModelPickerSheet(AIChatModel& chat, QWidget* parent)
    : QWidget(parent), m_chat(chat) {
    // Lets the sheet itself take focus by click or Tab, so keyPressEvent() also gets Return when
    // no child has the focus.
    setFocusPolicy(Qt::StrongFocus);
    ViewTheme::repaintOnThemeChanges(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 14, 14, 14);
    header->setSpacing(10);
    header->addWidget(plainLabel(kTitle, systemFont(15, QFont::DemiBold), this));
    header->addStretch(1);
    m_spinner = new QProgressBar(this);
    // An empty range turns the bar into a busy indicator with no percentage.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(48, 6);
    header->addWidget(m_spinner);
    m_count = plainLabel(QString(), systemFont(11), this);
    header->addWidget(m_count);
    m_refresh = new PlainTextButton(
        QStringLiteral("Refresh"), FontRole::body, [this] { m_chat.loadOpenRouterModels(); }, this);
    m_refresh->setTint([this] { return ViewTheme::primaryText(this); });
    header->addWidget(m_refresh);
    m_done = new QPushButton(QStringLiteral("Done"), this);
    m_done->setDefault(true);
    connect(m_done, &QPushButton::clicked, this, &OpenRouterModelPickerSheet::close);
    header->addWidget(m_done);
    column->addLayout(header);

    auto* plate = new SearchPlate(this);
    auto* search = new QHBoxLayout(plate);
    // The left margin clears the magnifying glass painted by SearchPlate: 10 before it, 12 for the
    // glyph and 8 after it, 30 in all. Change it together with the rectangle there.
    search->setContentsMargins(10 + 12 + 8, 10, 10, 10);
    search->setSpacing(8);
    m_search = new QLineEdit(plate);
    m_search->setFrame(false);
    m_search->setPlaceholderText(kSearchPlaceholder);
    m_search->setAccessibleName(kSearchPlaceholder);
    QPalette clear = m_search->palette();
    // The field's own background would otherwise cover the rounded plate behind it.
    clear.setColor(QPalette::Base, Qt::transparent);
    m_search->setPalette(clear);
    search->addWidget(m_search, 1);
    m_clearSearch = new ClearSearchButton(plate);
    // Clears the text in the chat model only; the field and the rows follow through syncSearch().
    m_clearSearch->setAction([this] { m_chat.setOpenRouterModelSearch(QString()); });
    search->addWidget(m_clearSearch);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(14, 0, 14, 8);
    searchRow->addWidget(plate);
    column->addLayout(searchRow);

    m_body = new QStackedWidget(this);
    auto* empty = new QWidget(m_body);
    auto* emptyColumn = new QVBoxLayout(empty);
    m_empty = plainLabel(QString(), systemFont(13), empty);
    m_empty->setAlignment(Qt::AlignCenter);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(m_empty);
    emptyColumn->addStretch(1);
    // Has to be added first: syncRows() reaches this page as index 0.
    m_body->addWidget(empty);
    m_list = new QListWidget(m_body);
    m_list->setFrameShape(QFrame::NoFrame);
    // The view doesn't take ownership of a delegate, so the list is also passed as its parent,
    // which deletes it.
    m_list->setItemDelegate(new ModelRowDelegate(m_chat, m_list));
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // A click on a row or a scroll leaves the keyboard focus in the search field.
    m_list->setFocusPolicy(Qt::NoFocus);
    // Lets the list measure one row and reuse the result. This holds as long as the delegate's
    // sizeHint() ignores the index.
    m_list->setUniformItemSizes(true);
    m_list->viewport()->setAutoFillBackground(false);
    ViewTheme::useSlimScrollBars(m_list);
    connect(m_list, &QListWidget::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
    m_body->addWidget(m_list);
    column->addWidget(m_body, 1);

    // textEdited fires for the user's edits but not for setText(), so the text that syncSearch()
    // writes doesn't come back here as a new search.
    connect(m_search, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_chat.setOpenRouterModelSearch(text); });
    connect(m_search, &QLineEdit::returnPressed, this, &OpenRouterModelPickerSheet::close);
    connect(&m_chat, &AIChatModel::openRouterModelsChanged, this, &OpenRouterModelPickerSheet::syncRows);
    connect(&m_chat, &AIChatModel::openRouterModelsChanged, this, &OpenRouterModelPickerSheet::syncHeader);
    connect(&m_chat, &AIChatModel::openRouterModelSearchChanged, this, &OpenRouterModelPickerSheet::syncSearch);
    connect(&m_chat, &AIChatModel::openRouterModelsLoadingChanged, this, &OpenRouterModelPickerSheet::syncHeader);
    // The rows follow the loading state too, because the message for an empty list depends on it.
    connect(&m_chat, &AIChatModel::openRouterModelsLoadingChanged, this, &OpenRouterModelPickerSheet::syncRows);
    // A change of the model in use alters only where the checkmark is drawn, so repainting the
    // viewport is enough.
    connect(&m_chat, &AIChatModel::openRouterModelChanged, m_list->viewport(), qOverload<>(&QWidget::update));
    // Fills the rows as well, through its call to syncRows().
    syncSearch();
    syncHeader();
}

bool OpenRouterModelPickerSheet::showsList() const { return m_body->currentWidget() == m_list; }

void OpenRouterModelPickerSheet::choose(int row) {
    // item() returns null for a row outside the list, such as -1. The model in use then stays as
    // it is, but the sheet still closes.
    if (QListWidgetItem* item = m_list->item(row)) m_chat.setOpenRouterModel(item->data(kIdRole).toString());
    close();
}

// The presenter answers the cleared flag by deleting the overlay, so this call comes last in
// choose() and in the Return branch of keyPressEvent().
void OpenRouterModelPickerSheet::close() { m_chat.setShowOpenRouterModelPicker(false); }

void OpenRouterModelPickerSheet::syncSearch() {
    // setText() moves the cursor to the end. Without the comparison, typing in the middle of the
    // text would throw the cursor out of place after each letter.
    if (m_search->text() != m_chat.openRouterModelSearch()) m_search->setText(m_chat.openRouterModelSearch());
    m_clearSearch->setVisible(!m_chat.openRouterModelSearch().isEmpty());
    syncRows();
}

void OpenRouterModelPickerSheet::syncHeader() {
    const bool loading = m_chat.openRouterModelsLoading();
    m_spinner->setVisible(loading);
    m_count->setVisible(!loading);
    // Counts all the models held, not those that match the search: with 300 held and 5 matching it
    // still reads "300 models".
    m_count->setText(countText(int(m_chat.openRouterModels().size())));
    setTextColor(m_count, ViewTheme::secondaryText(this));
}

void OpenRouterModelPickerSheet::syncRows() {
    // The filtering is done by the chat model; the list is emptied and refilled with whatever it
    // returns.
    const QList<OpenRouterModelChoice> rows = m_chat.filteredOpenRouterModels();
    m_list->clear();
    for (const OpenRouterModelChoice& choice : rows) {
        auto* item = new QListWidgetItem(choice.name);
        // choose() and the checkmark work with this id, while the shown id below is used for
        // painting alone.
        item->setData(kIdRole, choice.id);
        item->setData(kShownIdRole, choice.shownId);
        m_list->addItem(item);
    }
    m_empty->setText(m_chat.openRouterModelsLoading() ? kLoadingText : kNoMatchText);
    setTextColor(m_empty, ViewTheme::secondaryText(this));
    // The message page appears only when there are no rows, so rows the model still holds stay
    // visible while a refresh runs.
    m_body->setCurrentWidget(rows.isEmpty() ? m_body->widget(0) : m_list);
}

void OpenRouterModelPickerSheet::keyPressEvent(QKeyEvent* event) {
    // Return anywhere in the sheet is "Done".
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OpenRouterModelPickerSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The corners outside the rounding stay unpainted, so what lies behind the sheet shows there.
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(shape, palette().color(QPalette::Window));
}

void OpenRouterModelPickerSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Asked for on each show and not in the constructor, so building a sheet starts no loading by
    // itself.
    m_chat.loadOpenRouterModels();
}

}  // namespace vantle
