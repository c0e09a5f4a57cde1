#include "monitor_ui/process_row_stack.h"

#include "monitor_ui/panel_background.h"

#include <QEvent>

#include <algorithm>
#include <utility>

namespace vantle {

ProcessRowStack::ProcessRowStack(ProcessHighlight highlight, QWidget* parent)
    : QWidget(parent), m_highlight(highlight) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ProcessRowStack::setProcesses(const QList<ProcessSnapshot>& processes) {
    QList<ProcessUsageRow*> kept;
    QList<const ProcessSnapshot*> newcomers;
    for (const ProcessSnapshot& process : processes) {
        ProcessUsageRow* row = nullptr;
        for (ProcessUsageRow* existing : m_rows) {
            if (existing->snapshot().isSameProcess(process)) row = existing;
        }
        if (row) {
            m_rows.removeOne(row);
            if (!(row->snapshot() == process)) row->setSnapshot(process);
        } else {
            newcomers.append(&process);
        }
        kept.append(row);
    }
    // The top list changes members every few samples: a row whose process
    // left takes a newcomer instead of being built again. Never one with an
    // open confirmation: that answer belongs to its own process.
    QList<ProcessUsageRow*> free;
    for (ProcessUsageRow* row : std::as_const(m_rows)) {
        if (!row->quitConfirmation()) free.append(row);
    }
    for (qsizetype i = 0, next = 0; i < kept.size(); ++i) {
        if (kept[i]) continue;
        const ProcessSnapshot& process = *newcomers[next++];
        if (!free.isEmpty()) {
            kept[i] = free.takeFirst();
            m_rows.removeOne(kept[i]);
            kept[i]->showProcess(process);
        } else {
            kept[i] = new ProcessUsageRow(process, m_highlight, this);
            PanelBackground::fillTree(kept[i]);
            kept[i]->show();
        }
    }
    qDeleteAll(std::exchange(m_rows, kept));
    placeRows();
}

int ProcessRowStack::rowHeight(const ProcessUsageRow* row, int width) const {
    const int wanted = row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height();
    return std::clamp(std::max(wanted, row->minimumSizeHint().height()), row->minimumHeight(), row->maximumHeight());
}

bool ProcessRowStack::hasHeightForWidth() const {
    return std::any_of(m_rows.cbegin(), m_rows.cend(),
                       [](const ProcessUsageRow* row) { return !row->isHidden() && row->hasHeightForWidth(); });
}

int ProcessRowStack::heightForWidth(int width) const {
    int total = 0;
    int shown = 0;
    for (const ProcessUsageRow* row : m_rows) {
        if (row->isHidden()) continue;
        total += rowHeight(row, width);
        ++shown;
    }
    return total + kSpacing * std::max(0, shown - 1);
}

QSize ProcessRowStack::sizeHint() const {
    // The rows' least width: a row elides its name, so a longer name asks no more room.
    int width = 0;
    for (const ProcessUsageRow* row : m_rows) {
        if (!row->isHidden()) width = std::max(width, row->minimumSizeHint().width());
    }
    return {width, heightForWidth(width)};
}

QSize ProcessRowStack::minimumSizeHint() const { return sizeHint(); }

void ProcessRowStack::placeRows() {
    int top = 0;
    for (ProcessUsageRow* row : std::as_const(m_rows)) {
        if (row->isHidden()) continue;
        const int height = rowHeight(row, width());
        const QRect place(0, top, width(), height);
        if (row->geometry() != place) row->setGeometry(place);
        top += height + kSpacing;
    }
    const QSize hint = sizeHint();
    const int height = heightForWidth(width());
    if (hint != m_announcedHint || height != m_announcedHeight) {
        m_announcedHint = hint;
        m_announcedHeight = height;
        updateGeometry();
    }
}

bool ProcessRowStack::event(QEvent* event) {
    // A row that changed its size (its own layout asks here), new metrics, a
    // place in another tree, the stack shown after changes made while hidden.
    const QEvent::Type type = event->type();
    if (type == QEvent::LayoutRequest || type == QEvent::ParentChange || type == QEvent::Show) {
        placeRows();
    }
    return QWidget::event(event);
}

void ProcessRowStack::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeRows();
}

}  // namespace vantle
