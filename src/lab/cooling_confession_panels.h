#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QUuid>

namespace vantle {

// One cooling story: who worked hard, how hot it got, how things stand now.
struct CoolingConfessionPanels {
    QUuid id = QUuid::createUuid();
    QString panel1;
    QString panel2;
    QString panel3;
    QDateTime at;

    friend bool operator==(const CoolingConfessionPanels&, const CoolingConfessionPanels&) = default;
};

}  // namespace vantle

Q_DECLARE_METATYPE(vantle::CoolingConfessionPanels)
