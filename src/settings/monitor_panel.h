#pragma once

#include <QList>
#include <QMetaObject>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace vantle {

// The panels of the Monitor tab, in their default order: one per reading
// area, then the tools ("settings") and the cleaner. Settings shows a
// visibility switch for each.
enum class MonitorPanel { cpu, gpu, memory, disk, network, battery, sensors, settings, cleaner };

QString rawValue(MonitorPanel panel);
std::optional<MonitorPanel> monitorPanelFromRawValue(const QString& raw);
QList<MonitorPanel> allMonitorPanels();

// The title in the interface language.
QString title(MonitorPanel panel);
QString symbolName(MonitorPanel panel);
// The key of the collapsible section of the same name.
QString expansionKey(MonitorPanel panel);
QString visibilityKey(MonitorPanel panel);

// Visible unless its switch holds false.
bool isPanelVisible(MonitorPanel panel);
void setPanelVisible(MonitorPanel panel, bool visible);
// Calls `onChange` after each write or removal of any panel's switch, queued
// to the context's thread when that is another; the call ends with `context`.
QMetaObject::Connection onPanelVisibilityChange(const QObject* context, std::function<void()> onChange);

// The stored order (all panels while absent; a stored empty list is no
// panel), without unknown names and hidden panels. A name stored twice is
// listed twice; panels missing from a stored order stay out.
QList<MonitorPanel> visibleMonitorPanels();

}  // namespace vantle
