#pragma once

#include "monitor_ui/process_usage_row.h"

#include <QList>
#include <QSize>
#include <QWidget>

namespace vantle {

// A top-process list: one row per process, identified by pid and start time,
// so a row (and an open confirmation) stays while its process stays in the
// list, and never passes to a later process that got the same pid.
//
// The stack places its rows itself instead of in a layout: a layout asks the
// whole panel for a layout pass whenever anything in it changes (a process
// moving up, a newcomer's name), where the stack asks only when the size it
// wants changed.
class ProcessRowStack : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 2;

    explicit ProcessRowStack(ProcessHighlight highlight, QWidget* parent = nullptr);

    void setProcesses(const QList<ProcessSnapshot>& processes);
    const QList<ProcessUsageRow*>& rows() const { return m_rows; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int rowHeight(const ProcessUsageRow* row, int width) const;
    // Puts the rows in order, one under the other, and asks the layout above
    // again only if the size the stack wants changed since it last asked.
    void placeRows();

    ProcessHighlight m_highlight;
    QList<ProcessUsageRow*> m_rows;
    QSize m_announcedHint;
    int m_announcedHeight = -1;
};

}  // namespace vantle
