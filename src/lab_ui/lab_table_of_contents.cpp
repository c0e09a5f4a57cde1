/*
 * Shows two rows of chips that jump to cards: a primary row that is always there and a row of toys
 * that folds behind a purple toggle. Both rows come from chipRow, which fills them from the card
 * entries, and a click on a chip is passed on as this widget's own jumpRequested signal. The fold
 * state lives in m_toysExpanded; the toggle keeps no copy but asks for it through a callback. Row
 * heights are fixed from the chips and set again when the metrics change.
 */
#include "lab_ui/lab_table_of_contents.h"

#include "lab_ui/lab_card_entry.h"
#include "lab_ui/lab_jump_chip.h"
#include "settings/display_preferences_store.h"
#include "settings/theme_palette.h"
#include "ui_kit/fitted_text.h"
#include "ui_kit/fold_reveal.h"
#include "ui_kit/pressable_view.h"
#include "ui_kit/role_label.h"
#include "ui_kit/symbol_image.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/vantle_motion.h"
#include "ui_kit/view_theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace vantle {

namespace {

constexpr int kRowSpacing = 8;
constexpr double kChevronSide = 10;
constexpr double kToggleSpacing = 6;

// "Show experimental toys (16)" and its chevron, in purple, no chrome.
class ToysToggle : public PressableView {
public:
    // The callback is already called in here, through sync, so the state it reads must have its
    // value before the toggle is made.
    ToysToggle(std::function<bool()> expanded, int toyCount, QWidget* parent)
        : PressableView(parent), m_expanded(std::move(expanded)), m_toyCount(toyCount) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        ViewTheme::follow(this);
        sync();
    }

    // To be called after each change of the expanded state, since nothing here notices one. The
    // two texts differ in width, so the layout is told as well as the painter.
    void sync() {
        setText(LabTableOfContents::toysToggleText(m_expanded(), m_toyCount));
        setAccessibleName(text());
        updateGeometry();
        update();
    }

    // Rounded up so the text is never squeezed. A title 150.2 wide gives 150.2 + 6 + 10 = 166.2,
    // so 167, and paintEvent arrives at the same right edge with 151 + 6 + 10.
    QSize sizeHint() const override {
        const QFont font = titleFont();
        return {int(std::ceil(FittedText::advance(font, text()) + kToggleSpacing + kChevronSide)),
                int(std::ceil(std::max(FittedText::lineHeight(font), kChevronSide)))};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont font = titleFont();
        const double textWidth = std::ceil(FittedText::advance(font, text()));
        FittedText::fit(font, text(), textWidth)
            .draw(p, QRectF(0, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, ThemePalette::purple());
        // Centred in the height: with a height of 14 the chevron starts 2 from the top.
        const QRectF chevron(textWidth + kToggleSpacing, (height() - kChevronSide) / 2, kChevronSide, kChevronSide);
        // Up while the toys are shown, down while they are folded, read afresh at each paint.
        SymbolImage::paint(p, m_expanded() ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), chevron,
                           ThemePalette::purple(), 1);
    }

private:
    QFont titleFont() const { return UIMetrics::of(this).font(FontRole::micro, QFont::DemiBold); }

    std::function<bool()> m_expanded;
    int m_toyCount;
};

}  // namespace

// The count appears only while folded, where it tells what is hidden: 16 toys read "Show
// experimental toys (16)".
QString LabTableOfContents::toysToggleText(bool expanded, int toyCount) {
    if (expanded) return QStringLiteral("Hide experimental toys");
    return QStringLiteral("Show experimental toys (") + QString::number(toyCount) + QStringLiteral(")");
}

LabTableOfContents::LabTableOfContents(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("lab.tableOfContents"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kRowSpacing);
    auto* heading = new RoleLabel(DisplayPreferencesStore::localized(QStringLiteral("lab.jump")), FontRole::micro,
                                  QFont::DemiBold, RoleLabel::Tone::secondary, this);
    // The heading is the receiver of the connection, so the link ends with it and the lambda never
    // touches a deleted label.
    connect(&DisplayPreferencesStore::shared(), &DisplayPreferencesStore::languageChanged, heading,
            [heading] { heading->setText(DisplayPreferencesStore::localized(QStringLiteral("lab.jump"))); });
    column->addWidget(heading);
    m_primaryRow = chipRow(m_primaryChips, false);
    column->addWidget(m_primaryRow);
    // The count is taken once, from the same entries that chipRow turns into toy chips, so the
    // number matches the row.
    auto* toggle = new ToysToggle([this] { return m_toysExpanded; },
                                  int(LabCardEntry::inRow(LabCardEntry::Row::toys).size()), this);
    toggle->setAction([this] { toggleToys(); });
    m_toggle = toggle;
    // The gap above the row folds with it: folded, the button ends the column.
    auto* toggleAndToys = new QVBoxLayout;
    toggleAndToys->setSpacing(0);
    toggleAndToys->addWidget(m_toggle, 0, Qt::AlignLeft);
    column->addLayout(toggleAndToys);
    auto* toys = new QWidget;
    auto* toysColumn = new QVBoxLayout(toys);
    toysColumn->setContentsMargins(0, kRowSpacing, 0, 0);
    m_toyRow = chipRow(m_toyChips, true);
    toysColumn->addWidget(m_toyRow);
    m_toyFold = new FoldReveal(VantleMotion::smooth());
    m_toyFold->setContent(toys);
    toggleAndToys->addWidget(m_toyFold);
    // Has to follow both chipRow calls, as the heights are read from the chips they made.
    fitRowHeights();
}

bool LabTableOfContents::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The chips follow the new metrics first (they are children).
    if (ViewTheme::isMetricsChange(event)) fitRowHeights();
    return handled;
}

// The first chip stands for its whole row, which relies on the chips of a row being equally tall.
// A row without chips is left as it is, since there is nothing to measure.
void LabTableOfContents::fitRowHeights() {
    // As tall as the chips: no room for a scroll bar.
    if (!m_primaryChips.isEmpty()) m_primaryRow->setFixedHeight(m_primaryChips.first()->sizeHint().height());
    if (!m_toyChips.isEmpty()) m_toyRow->setFixedHeight(m_toyChips.first()->sizeHint().height());
}

// Fills the caller's list as well as the returned area, so fitRowHeights can find the chips later.
// The toys flag picks the entries, the accent and the outline opacity together.
QScrollArea* LabTableOfContents::chipRow(QList<LabJumpChip*>& chips, bool toys) {
    auto* area = new QScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    auto* strip = new QWidget;
    strip->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const QColor accent = toys ? ThemePalette::purple() : ThemePalette::orange();
    const double opacity = toys ? kToyOutlineOpacity : kPrimaryOutlineOpacity;
    for (const LabCardEntry& entry : LabCardEntry::inRow(toys ? LabCardEntry::Row::toys : LabCardEntry::Row::primary)) {
        auto* chip = new LabJumpChip(entry.id, entry.chipKey, accent, opacity, strip);
        // Signal to signal: the chip's id reaches the listener without a slot in between.
        connect(chip, &LabJumpChip::jumpRequested, this, &LabTableOfContents::jumpRequested);
        chips.append(chip);
        row->addWidget(chip);
    }
    // Keeps the chips together at the left when the row is wider than they are.
    row->addStretch(1);
    area->setWidget(strip);
    return area;
}

// The state is flipped first, because sync reads it back through the toggle's callback and would
// otherwise show the old text.
void LabTableOfContents::toggleToys() {
    m_toysExpanded = !m_toysExpanded;
    m_toyFold->setOpen(m_toysExpanded);
    // The toggle's type is local to this source file, so the member has a more general type. The
    // cast holds because the constructor stores nothing but a ToysToggle there.
    static_cast<ToysToggle*>(m_toggle)->sync();
}

}  // namespace vantle
