#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace vantle {

// What a screen reader finds for a widget that draws its own texts: a role
// that says what it is, and a name made of its label and its value when the
// reader asks, so the name holds the reading shown at that moment and a
// widget pays nothing while no reader asks. A described button keeps its
// press action. The description belongs to the widget.
class AccessibleDescription : public QObject {
    Q_OBJECT
public:
    enum class Role { reading, graph, group, button, menu };

    // Describes `widget`, replacing what it was described as before.
    static void describe(QWidget* widget, Role role, std::function<QString()> label,
                         std::function<QString()> value = {});
    // Tells a screen reader that the widget's name changed: for a choice the
    // user makes, never for readings, which change on their own every second.
    static void announce(QWidget* widget);
    // A described widget that folds something open or shut says so: expandable,
    // and expanded or collapsed as `isExpanded` tells when a reader asks.
    static void describeExpansion(QWidget* widget, std::function<bool()> isExpanded);
    // Tells a screen reader that the widget was folded open or shut.
    static void announceExpansion(QWidget* widget);
    // The description of exactly this widget, if it has one.
    static const AccessibleDescription* of(const QObject* widget);
    // The label of the nearest described widget around `widget` (not itself):
    // what a graph drawn inside a section belongs to; else the first text
    // beside it (a card's title). Empty when there is neither.
    static QString enclosingLabel(const QWidget* widget);
    // The texts shown inside `widget`, in the order they were made: its
    // labels' and its described readings', what a button that holds them says.
    static QString textsWithin(const QWidget* widget);
    // "Label: value" as the interface language writes it; the label alone
    // when there is no value.
    static QString nameFor(const QString& label, const QString& value);

    Role role() const { return m_role; }
    QString label() const;
    QString value() const;
    QString name() const;
    // Whether the widget folds something open or shut, and if so whether it is open.
    std::optional<bool> isExpanded() const;

private:
    AccessibleDescription(QWidget* widget, Role role, std::function<QString()> label, std::function<QString()> value);

    Role m_role;
    std::function<QString()> m_label;
    std::function<QString()> m_value;
    std::function<bool()> m_expanded;
};

}  // namespace vantle
