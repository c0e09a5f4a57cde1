#pragma once

#include "sampling/core_info.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace vantle {

class CoreRow;

// One CoreRow per logical core, identified by position: a new sample updates
// the rows in place and adds or removes rows only when the count changes.
class CoreRowStack : public QWidget {
    Q_OBJECT
public:
    // Where core `index` sits: the first `efficiencyCoreCount` cores form the
    // efficiency cluster, the performance cores after them count from 0 again.
    struct Placement {
        bool isEfficiency;
        int clusterIndex;
        bool operator==(const Placement&) const = default;
    };
    static Placement placementFor(int index, int efficiencyCoreCount);

    explicit CoreRowStack(int spacing, QWidget* parent = nullptr);

    void setCores(const QList<CoreInfo>& cores, int efficiencyCoreCount);
    const QList<CoreRow*>& rows() const { return m_rows; }

private:
    QVBoxLayout* m_layout;
    QList<CoreRow*> m_rows;
};

}  // namespace vantle
