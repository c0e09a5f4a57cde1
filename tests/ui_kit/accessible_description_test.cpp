#include "ui_kit/accessible_description.h"

#include "support/view_test_support.h"
#include "ui_kit/monitor_row.h"
#include "ui_kit/pressable_view.h"
#include "ui_kit/role_label.h"
#include "ui_kit/segmented_picker.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QComboBox>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using AccessibleDescriptionTest = test::ViewTest;

// A pressable view that draws nothing of its own.
class Tile : public PressableView {
protected:
    void paintEvent(QPaintEvent*) override {}
};

QString nameOf(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name); }
QAccessible::Role roleOf(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget)->role(); }

TEST_F(AccessibleDescriptionTest, AReadingIsTextNamedByItsLabelAndTheValueShownNowInTheInterfaceLanguage) {
    MonitorRow row("Usage", "23%");
    EXPECT_EQ(roleOf(&row), QAccessible::StaticText);
    EXPECT_EQ(nameOf(&row), "Usage: 23%");
    row.setValue("41.5%");
    EXPECT_EQ(nameOf(&row), "Usage: 41.5%");
    row.setValue(QString());
    EXPECT_EQ(nameOf(&row), "Usage");
    DisplayPreferencesStore::shared().setLanguage(AppLanguage::chinese);
    row.setValue("7%");
    EXPECT_EQ(nameOf(&row), QString::fromUtf8("Usage：7%"));
}

// A graph says what it is a graph of: the section or block it stands in.
TEST_F(AccessibleDescriptionTest, AGraphIsNamedAfterWhatItStandsIn) {
    QWidget section;
    auto* graph = new QWidget(new QWidget(&section));
    AccessibleDescription::describe(&section, AccessibleDescription::Role::group, [] { return QStringLiteral("CPU"); });
    AccessibleDescription::describe(graph, AccessibleDescription::Role::graph,
                                    [graph] { return AccessibleDescription::enclosingLabel(graph); });
    EXPECT_EQ(roleOf(graph), QAccessible::Chart);
    EXPECT_EQ(roleOf(&section), QAccessible::Grouping);
    EXPECT_EQ(nameOf(graph), "CPU graph");
    DisplayPreferencesStore::shared().setLanguage(AppLanguage::german);
    EXPECT_EQ(nameOf(graph), "Verlauf CPU");

    // A card with a title of its own.
    QWidget card;
    new RoleLabel("Load", FontRole::caption, QFont::Normal, RoleLabel::Tone::primary, &card);
    auto* inCard = new QWidget(&card);
    AccessibleDescription::describe(inCard, AccessibleDescription::Role::graph,
                                    [inCard] { return AccessibleDescription::enclosingLabel(inCard); });
    EXPECT_EQ(nameOf(inCard), "Verlauf Load");

    QWidget alone;
    AccessibleDescription::describe(&alone, AccessibleDescription::Role::graph,
                                    [&alone] { return AccessibleDescription::enclosingLabel(&alone); });
    EXPECT_EQ(nameOf(&alone), "Verlauf");
}

// Qt makes a plain interface as soon as anything asks (a change of a text
// does): a description given later still takes its place.
TEST_F(AccessibleDescriptionTest, ADescriptionReplacesTheInterfaceQtAlreadyMade) {
    QWidget widget;
    ASSERT_EQ(roleOf(&widget), QAccessible::Client);
    AccessibleDescription::describe(
        &widget, AccessibleDescription::Role::reading, [] { return QStringLiteral("Fan"); },
        [] { return QStringLiteral("1200 rpm"); });
    EXPECT_EQ(roleOf(&widget), QAccessible::StaticText);
    EXPECT_EQ(nameOf(&widget), "Fan: 1200 rpm");
    AccessibleDescription::describe(&widget, AccessibleDescription::Role::graph, [] { return QStringLiteral("Fan"); });
    EXPECT_EQ(roleOf(&widget), QAccessible::Chart);
    EXPECT_EQ(nameOf(&widget), "Fan graph");
}

// A pressable view with no text of its own says what it shows inside, and a
// screen reader's press runs its action as a click does.
TEST_F(AccessibleDescriptionTest, APressableViewIsAButtonNamedByWhatItShowsAndPressedByAReader) {
    int presses = 0;
    Tile button;
    button.setAction([&] { ++presses; });
    auto* column = new QVBoxLayout(&button);
    column->addWidget(new RoleLabel("Temperature", FontRole::caption));
    column->addWidget(new MonitorRow("Fan", "1200 rpm"));
    auto* hidden = new RoleLabel("Hidden", FontRole::caption);
    column->addWidget(hidden);
    hidden->hide();
    button.show();

    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&button);
    EXPECT_EQ(reader->role(), QAccessible::Button);
    EXPECT_EQ(reader->text(QAccessible::Name), "Temperature, Fan: 1200 rpm");
    ASSERT_NE(reader->actionInterface(), nullptr);
    EXPECT_TRUE(reader->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(presses, 1);

    button.setText("Run");
    EXPECT_EQ(reader->text(QAccessible::Name), "Run");
    // A view that knows better describes its button again.
    AccessibleDescription::describe(
        &button, AccessibleDescription::Role::button, [] { return QStringLiteral("Run"); },
        [] { return QStringLiteral("firefox"); });
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&button)->text(QAccessible::Name), "Run: firefox");
    AccessibleDescription::describe(&button, AccessibleDescription::Role::button, [&button] {
        return button.accessibleName().isEmpty() ? button.text() : button.accessibleName();
    });
    button.setAccessibleName("Run the benchmark");
    EXPECT_EQ(reader->text(QAccessible::Name), "Run the benchmark");
    button.setDisabled(true);
    EXPECT_TRUE(reader->state().disabled);
    reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(presses, 1);
}

// Qt names a menu on Linux by its choice alone ("Dark"): a described one
// says what it chooses too, and still opens.
TEST_F(AccessibleDescriptionTest, AMenuIsNamedByItsLabelAndItsChoice) {
    QComboBox menu;
    menu.addItems({"System", "Dark"});
    AccessibleDescription::describe(
        &menu, AccessibleDescription::Role::menu, [] { return QStringLiteral("Theme"); },
        [&menu] { return menu.currentText(); });
    EXPECT_EQ(roleOf(&menu), QAccessible::ComboBox);
    EXPECT_EQ(nameOf(&menu), "Theme: System");
    menu.setCurrentIndex(1);
    EXPECT_EQ(nameOf(&menu), "Theme: Dark");
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&menu)->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::showMenuAction()));
}

// A picker says what it picks and the choice.
TEST_F(AccessibleDescriptionTest, APickerIsAMenuNamedByItsLabelAndItsChoice) {
    SegmentedPicker picker({"Small", "Large"});
    picker.setAccessibleName("Font size");
    EXPECT_EQ(roleOf(&picker), QAccessible::ComboBox);
    EXPECT_EQ(nameOf(&picker), "Font size");
    picker.setCurrentIndex(1);
    EXPECT_EQ(nameOf(&picker), "Font size: Large");
}

}  // namespace
}  // namespace vantle
