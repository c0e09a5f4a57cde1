/*
 * Shows the current cooling story as three panels with a dismiss button, or a single line when
 * there is none. The panels are built once; refresh() refills their texts and switches which rows
 * are visible. The dismiss button only tells the store, and the card follows when the store's
 * change comes in through PublishedChanges.
 */
#include "lab_ui/lab_confess_card.h"

#include "lab/cooling_confession_store.h"
#include "lab_ui/lab_card_rows.h"
#include "settings/display_preferences_store.h"
#include "settings/theme_palette.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/published_changes.h"
#include "ui_kit/role_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace vantle {
namespace {

// One panel of the story on a faint orange card of its own.
class ConfessionPanel : public QWidget {
public:
    // The caller makes the text label and keeps its pointer to change the text later; the layout
    // makes the label a child of this panel.
    ConfessionPanel(const QString& heading, RoleLabel* text) {
        // The three share the row's width equally, whatever their texts.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(8, 8, 8, 8);
        column->setSpacing(4);
        auto* title = new RoleLabel(heading, FontRole::micro, QFont::Bold, RoleLabel::Tone::custom);
        title->setColor(ThemePalette::orange());
        column->addWidget(title);
        text->setWordWrap(true);
        column->addWidget(text);
        column->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor fill = ThemePalette::orange();
        fill.setAlphaF(0.08f);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

}  // namespace

// Without a story the list is empty, which refresh() takes as the sign to show the empty line
// instead of the panels.
QList<std::pair<QString, QString>> LabConfessCard::panelsFor(const std::optional<CoolingConfessionPanels>& active) {
    if (!active) return {};
    return {{QStringLiteral("Panel 1"), active->panel1},
            {QStringLiteral("Panel 2"), active->panel2},
            {QStringLiteral("Panel 3"), active->panel3}};
}

LabConfessCard::LabConfessCard(LabCardHost&, CoolingConfessionStore& store, QWidget* parent)
    : QWidget(parent), m_store(store) {
    auto* column = LabCardRows::column(this);
    column->addWidget(LabCardRows::title(DisplayPreferencesStore::localized(QStringLiteral("lab.confess"))));
    column->addWidget(LabCardRows::hint(DisplayPreferencesStore::localized(QStringLiteral("lab.confess.hint"))));

    m_panels = new QWidget;
    auto* row = new QHBoxLayout(m_panels);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The labels are appended in panel order, so m_panelTexts[0] stands under "Panel 1" and
    // matches entry 0 of panelsFor().
    for (int number = 1; number <= 3; ++number) {
        auto* text = new RoleLabel(QString(), FontRole::micro);
        m_panelTexts.append(text);
        // Equal stretch gives equal widths, while the top alignment lets each panel be only as
        // tall as its own text needs.
        row->addWidget(new ConfessionPanel(QStringLiteral("Panel %1").arg(number), text), 1, Qt::AlignTop);
    }
    column->addWidget(m_panels);
    m_dismiss = new MinimalButton(DisplayPreferencesStore::localized(QStringLiteral("lab.confess.dismiss")),
                                  [this] { m_store.dismiss(); });
    column->addWidget(m_dismiss, 0, Qt::AlignLeft);
    m_empty = new RoleLabel(DisplayPreferencesStore::localized(QStringLiteral("lab.noConfess")), FontRole::caption,
                            QFont::Normal, RoleLabel::Tone::secondary);
    m_empty->setWordWrap(true);
    column->addWidget(m_empty);

    auto* changes = new PublishedChanges(this, [this] { refresh(); });
    changes->observe(&m_store);
    refresh();
}

void LabConfessCard::refresh() {
    const std::optional<CoolingConfessionPanels>& active = m_store.active();
    const std::optional<QUuid> story = active ? std::optional(active->id) : std::nullopt;
    // Stories are told apart by id alone, so new texts show only under a new id. m_refreshed is
    // needed for the first call: with no story both sides are nullopt and compare equal, and
    // returning then would leave the empty panels and the dismiss button on display.
    if (m_refreshed && story == m_shownStory) return;
    m_refreshed = true;
    m_shownStory = story;
    const auto panels = panelsFor(active);
    // value() gives an empty pair past the end of the list, so without a story each text is
    // cleared; indexing with [] would be out of range.
    for (qsizetype i = 0; i < m_panelTexts.size(); ++i) m_panelTexts[i]->setText(panels.value(i).second);
    m_panels->setVisible(!panels.isEmpty());
    m_dismiss->setVisible(!panels.isEmpty());
    m_empty->setVisible(panels.isEmpty());
}

}  // namespace vantle
