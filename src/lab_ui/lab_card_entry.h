#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace vantle {

class LabCardHost;

// One card of the Lab page: its table-of-contents id, its title's key, the
// chip row its jump chip stands in and its chip's key, and how to make it.
struct LabCardEntry {
    enum class Row { primary, toys };
    using Make = std::function<QWidget*(LabCardHost& host)>;

    QString id;
    QString titleKey;
    Row row;
    QString chipKey;
    Make make;

    // Every card of the page, top to bottom.
    static const QList<LabCardEntry>& all();
    static QList<LabCardEntry> inRow(Row row);
};

}  // namespace vantle
