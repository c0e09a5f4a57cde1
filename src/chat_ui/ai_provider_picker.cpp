/*
 * Lays out one chip for each provider in a scroll area and keeps the chips in step with the model.
 * A click only asks the model to select; the chips are then marked from the model's signal, so a
 * selection made elsewhere shows here too. The height is fixed to the row's and measured again
 * when the metrics change, while the width is left to the layout around it.
 */
#include "chat_ui/ai_provider_picker.h"

#include "chat/ai_chat_model.h"
#include "chat_ui/provider_chip.h"
#include "ui_kit/view_theme.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QWheelEvent>

namespace vantle {

AIProviderPicker::AIProviderPicker(AIChatModel& chat, QWidget* parent) : QScrollArea(parent), m_chat(chat) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row grows with the viewport, its trailing stretch keeping the chips at the start; when
    // the viewport is too narrow the row keeps its minimum width and scrolls.
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    auto* row = new QWidget;
    auto* chips = new QHBoxLayout(row);
    chips->setContentsMargins(2, 0, 2, 0);
    chips->setSpacing(6);
    for (const AIProvider provider : allAIProviders()) {
        // The provider is captured by value, as the loop variable is gone by the time of a click.
        auto* chip = new ProviderChip(
            provider, [this, provider] { m_chat.selectProvider(provider); }, row);
        chips->addWidget(chip, 0, Qt::AlignVCenter);
        m_chips.append(chip);
    }
    chips->addStretch(1);
    setWidget(row);
    // setWidget makes the row paint its own background; the page shows through.
    row->setAutoFillBackground(false);
    setFixedHeight(row->sizeHint().height());

    connect(&m_chat, &AIChatModel::selectedProviderChanged, this, &AIProviderPicker::syncSelection);
    connect(&m_chat, &AIChatModel::providerStatusesChanged, this, &AIProviderPicker::syncStatuses);
    syncSelection();
    syncStatuses();
}

// Gives nullptr when no chip stands for the provider, which syncSelection tests for.
ProviderChip* AIProviderPicker::chip(AIProvider provider) const {
    for (ProviderChip* chip : m_chips) {
        if (chip->provider() == provider) return chip;
    }
    return nullptr;
}

QSize AIProviderPicker::sizeHint() const { return {widget()->sizeHint().width(), widget()->sizeHint().height()}; }

// Width 0 lets a layout make the picker narrower than its chips; scrolling then reaches the rest.
QSize AIProviderPicker::minimumSizeHint() const { return {0, widget()->sizeHint().height()}; }

bool AIProviderPicker::event(QEvent* event) {
    // New metrics: the chips' text, and so the row's height, changed.
    if (ViewTheme::isMetricsChange(event)) setFixedHeight(widget()->sizeHint().height());
    return QScrollArea::event(event);
}

void AIProviderPicker::wheelEvent(QWheelEvent* event) {
    // The row only scrolls sideways: an upright wheel moves it too.
    const QPoint delta = event->angleDelta();
    // The larger movement wins, the upright one on a tie. A usual wheel notch is 120, so (0, -120)
    // raises the bar's value by 60, and the bar itself clamps at its ends.
    const int step = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    QScrollBar* bar = horizontalScrollBar();
    bar->setValue(bar->value() - step / 2);
    // Accepted even at either end of the row, so the wheel does not go on to scroll a page around
    // it.
    event->accept();
}

void AIProviderPicker::syncSelection() {
    for (ProviderChip* chip : m_chips) chip->setSelected(chip->provider() == m_chat.selectedProvider());
    // The chips stand 6 apart, so a margin of 8 also brings 2 pixels of the neighbour into view,
    // where there is one.
    if (ProviderChip* selected = chip(m_chat.selectedProvider())) ensureWidgetVisible(selected, 8, 0);
}

void AIProviderPicker::syncStatuses() {
    for (ProviderChip* chip : m_chips) chip->setStatus(m_chat.status(chip->provider()));
}

}  // namespace vantle
