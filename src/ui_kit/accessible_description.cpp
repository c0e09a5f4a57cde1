/*
 * Answers a screen reader's questions about widgets that draw their own texts. Describing a widget
 * hangs a description object below it as a direct child and, the first time, registers a factory
 * with Qt. When Qt wants an interface for the widget, the factory finds that child and builds a
 * DescribedWidget with its role. The interface holds no texts: it looks the child up at each
 * question, and the stored callbacks run then. The announcing functions only send events, after
 * which a reader asks again.
 */
#include "ui_kit/accessible_description.h"

#include "settings/display_preferences_store.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QWidget>

namespace vantle {
namespace {

QAccessible::Role accessibleRole(AccessibleDescription::Role role) {
    switch (role) {
    case AccessibleDescription::Role::reading: return QAccessible::StaticText;
    case AccessibleDescription::Role::graph: return QAccessible::Chart;
    case AccessibleDescription::Role::group: return QAccessible::Grouping;
    case AccessibleDescription::Role::button: return QAccessible::Button;
    case AccessibleDescription::Role::menu: return QAccessible::ComboBox;
    }
    // Reached only by a value outside the enum. With no default case above, a compiler can warn
    // when a new role is not mapped.
    return QAccessible::Client;
}

// Asks the widget's description on every question, so it is never stale.
class DescribedWidget : public QAccessibleWidget {
public:
    DescribedWidget(QWidget* widget, AccessibleDescription::Role role)
        : QAccessibleWidget(widget, accessibleRole(role)) {}

    QString text(QAccessible::Text kind) const override {
        const AccessibleDescription* description = AccessibleDescription::of(widget());
        // Only the name comes from the description. Other kinds of text, and a widget that has
        // lost its description, get Qt's own answer.
        if (kind == QAccessible::Name && description) {
            return description->name();
        }
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // The widget's class decides here, not its described role: a QAbstractButton described as
        // a group still reports pressed and checked. What is neither a button nor a combo box
        // counts as read-only.
        if (menu()) {
            state.hasPopup = true;
        } else if (const QAbstractButton* button = this->button()) {
            state.pressed = button->isDown();
            state.checkable = button->isCheckable();
            state.checked = button->isChecked();
        } else {
            state.readOnly = true;
        }
        if (const AccessibleDescription* description = AccessibleDescription::of(widget())) {
            // Without an expansion callback the three flags stay as Qt set them. With one, exactly
            // one of expanded and collapsed is true.
            if (const std::optional<bool> expanded = description->isExpanded()) {
                state.expandable = true;
                state.expanded = *expanded;
                state.collapsed = !*expanded;
            }
        }
        return state;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (button()) names.prepend(QAccessibleActionInterface::pressAction());
        if (menu()) names.prepend(QAccessibleActionInterface::showMenuAction());
        return names;
    }

    void doAction(const QString& action) override {
        QAbstractButton* button = this->button();
        if (button && action == QAccessibleActionInterface::pressAction()) {
            // The return stands outside the check, so a press on a disabled button ends here and
            // is not handed to the base class.
            if (button->isEnabled()) button->click();
            return;
        }
        QComboBox* menu = this->menu();
        if (menu && action == QAccessibleActionInterface::showMenuAction()) {
            if (menu->isEnabled()) menu->showPopup();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    QAbstractButton* button() const { return qobject_cast<QAbstractButton*>(widget()); }
    QComboBox* menu() const { return qobject_cast<QComboBox*>(widget()); }
};

// Null tells Qt that this factory has no interface for the object, so plain widgets keep their
// usual one. A null object is covered too, since `of` answers null for it, and the type check must
// come before the cast to QWidget.
QAccessibleInterface* describedWidgetFactory(const QString&, QObject* object) {
    const AccessibleDescription* description = AccessibleDescription::of(object);
    if (!description || !object->isWidgetType()) return nullptr;
    return new DescribedWidget(static_cast<QWidget*>(object), description->role());
}

}  // namespace

AccessibleDescription::AccessibleDescription(QWidget* widget, Role role, std::function<QString()> label,
                                             std::function<QString()> value)
    : QObject(widget), m_role(role), m_label(std::move(label)), m_value(std::move(value)) {}

void AccessibleDescription::describe(QWidget* widget, Role role, std::function<QString()> label,
                                     std::function<QString()> value) {
    // A static local, so the factory is installed once per process however many widgets are
    // described.
    static const bool installed = [] {
        QAccessible::installFactory(describedWidgetFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // The old description must go before the new one is made, as `of` would otherwise find two
    // children. Its expansion callback goes with it: call describeExpansion again after describing
    // a widget anew.
    delete const_cast<AccessibleDescription*>(of(widget));
    new AccessibleDescription(widget, role, std::move(label), std::move(value));
    // Qt may already hold the plain interface it made while the widget was
    // being built (a change of its text asks for one): drop it, so the next
    // question makes the described one.
    QAccessibleInterface* known = QAccessible::queryAccessibleInterface(widget);
    // An interface's role is fixed when it is built, so one with another role is dropped as well.
    // One with the same role can stay, because it looks its texts up at each question.
    const auto* described = dynamic_cast<DescribedWidget*>(known);
    if (known && (!described || described->role() != accessibleRole(role))) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
    }
}

void AccessibleDescription::announce(QWidget* widget) {
    QAccessibleEvent event(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void AccessibleDescription::describeExpansion(QWidget* widget, std::function<bool()> isExpanded) {
    // Does nothing for a widget that was not described first.
    if (auto* description = const_cast<AccessibleDescription*>(of(widget)))
        description->m_expanded = std::move(isExpanded);
}

void AccessibleDescription::announceExpansion(QWidget* widget) {
    QAccessible::State changed;
    // In this event the flags mark which states changed, not their new values; both are set
    // because they flip together.
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

std::optional<bool> AccessibleDescription::isExpanded() const {
    // Calling an empty std::function would throw, so a widget that does not fold answers with no
    // value.
    if (!m_expanded) return std::nullopt;
    return m_expanded();
}

const AccessibleDescription* AccessibleDescription::of(const QObject* widget) {
    // Direct children only: a described widget deeper inside must not lend its description to the
    // widgets around it.
    return widget ? widget->findChild<AccessibleDescription*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QString AccessibleDescription::enclosingLabel(const QWidget* widget) {
    for (const QWidget* around = widget ? widget->parentWidget() : nullptr; around; around = around->parentWidget()) {
        // The nearest described ancestor settles it, even if its label is empty; the neighbours
        // are searched only when no ancestor is described.
        if (const AccessibleDescription* description = of(around)) return description->label();
    }
    // Else the first text beside it: a card's title.
    if (!widget || !widget->parentWidget()) return {};
    for (const QWidget* beside : widget->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (const auto* label = qobject_cast<const QLabel*>(beside); label && !label->text().isEmpty()) {
            return label->text().simplified();
        }
        if (const AccessibleDescription* description = of(beside);
            description && description->role() == Role::reading && !description->label().isEmpty()) {
            return description->label();
        }
    }
    return {};
}

QString AccessibleDescription::textsWithin(const QWidget* widget) {
    QStringList texts;
    for (const QWidget* inside : widget->findChildren<QWidget*>()) {
        // Visibility is judged relative to `widget`, so the texts are also found while `widget`
        // itself is not on screen, and only parts hidden inside it are left out.
        if (!inside->isVisibleTo(widget)) continue;
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(inside)) {
            text = label->text();
        } else if (const AccessibleDescription* description = of(inside);
                   description && description->role() == Role::reading) {
            text = description->name();
        }
        // Blank texts are skipped so that no stray commas appear: "CPU", "" and "42 %" give "CPU,
        // 42 %".
        if (!text.simplified().isEmpty()) texts.append(text.simplified());
    }
    return texts.join(QStringLiteral(", "));
}

QString AccessibleDescription::nameFor(const QString& label, const QString& value) {
    // A value equal to the label is not said twice.
    if (value.isEmpty() || value == label) return label;
    if (label.isEmpty()) return value;
    // The two-argument form fills both places in one pass, so a label that itself contains "%2" is
    // not filled in with the value.
    return DisplayPreferencesStore::localized("accessible.reading").arg(label, value);
}

QString AccessibleDescription::label() const { return m_label ? m_label().simplified() : QString(); }

QString AccessibleDescription::value() const { return m_value ? m_value().simplified() : QString(); }

QString AccessibleDescription::name() const {
    // A graph is announced as one even without a label: the general wording then takes the label's
    // place, so its name does not start out empty as a reading's can.
    if (m_role == Role::graph) {
        const QString label = this->label();
        return nameFor(label.isEmpty() ? DisplayPreferencesStore::localized("accessible.graph")
                                       : DisplayPreferencesStore::localized("accessible.graphOf").arg(label),
                       value());
    }
    return nameFor(label(), value());
}

}  // namespace vantle
