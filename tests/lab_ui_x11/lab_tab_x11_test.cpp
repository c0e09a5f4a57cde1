// The Lab tab in the main window on the real X server, driven by real
// pointer clicks: its chips scroll to their cards, its presets switch what
// they name, and "Open Lab" and "Why hot?" land on it.
#include "advisor_ui/system_advisor_view.h"
#include "lab_ui/lab_budget_card.h"
#include "lab_ui/lab_card_frame.h"
#include "lab_ui/lab_duel_card.h"
#include "lab_ui/lab_duel_header.h"
#include "lab_ui/stress_duel_panel.h"
#include "lab_ui/lab_jump_chip.h"
#include "lab_ui/lab_presets.h"
#include "lab_ui/lab_status_strip.h"
#include "lab_ui/lab_tab_view.h"
#include "lab_ui/lab_table_of_contents.h"
#include "monitor_ui/process_usage_row.h"
#include "platform/user_defaults.h"
#include "settings/app_appearance_mode.h"
#include "settings/menu_bar_config.h"
#include "settings/display_preferences_store.h"
#include "settings/settings_keys.h"
#include "settings/theme_palette.h"
#include "shell/app_tab_sidebar.h"
#include "shell/content_view.h"
#include "shell/main_window_controller.h"
#include "ui_kit/fold_reveal.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/plain_text_button.h"
#include "ui_kit/role_label.h"

#include "support/event_loop.h"
#include "support/fresh_settings.h"
#include "support/image_checks.h"
#include "support/view_test_support.h"
#include "support/x11_screen.h"

#include <QGuiApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

namespace vantle {
namespace {

using test::spinUntil;

QRect globalRect(const QWidget* widget) { return {widget->mapToGlobal(QPoint(0, 0)), widget->size()}; }

// Once the layouts it waits on have run: the same place after the main
// thread has done everything asked of it. Without --sync: that waits for a
// motion, which never comes when the pointer already stands there (a chip
// clicked twice).
// Button 4 and 5 turn the wheel up and down.
bool clickOn(QWidget* widget, int button = 1) {
    QRect last;
    const bool settled = spinUntil([&] {
        test::drainMainThread();
        const QRect now = globalRect(widget);
        return std::exchange(last, now) == now;
    });
    return settled && test::clickAt(globalRect(widget).center(), button);
}

// What the screen shows of a widget: its part inside the page's window.
QRect shownPart(const QWidget* widget, const QWidget* viewport) { return globalRect(widget) & globalRect(viewport); }

// The screen once `area` of it holds still and `shows` holds.
QImage screenOnce(const QRect& area, const std::function<bool(const QImage&)>& shows) {
    const std::optional<QImage> still = test::stillPicture([] { return test::grabScreen(); }, area, shows);
    return still.value_or(test::grabScreen());
}

// The sidebar shows where the window is: Lab in orange, nothing else.
bool showsOnlyLabSelected(AppTabSidebar* sidebar, const QImage& screen) {
    const QColor bare = test::backdropOf(screen, globalRect(sidebar));
    const QColor selected = test::over(
        test::withAlpha(ThemePalette::orange(), AppTabSidebar::selectionBackgroundOpacity(AppTab::lab)), bare);
    const auto looks = [&](AppTab tab, const QColor& colour) {
        return test::near(test::backdropOf(screen, globalRect(sidebar->button(tab))), colour, 4);
    };
    return looks(AppTab::lab, selected) && looks(AppTab::monitor, bare) && looks(AppTab::advisor, bare);
}

class LabTabOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X server of with-test-services";
        SettingsKeys::firstLaunchTipsSeen.set(true);
    }
    void TearDown() override {
        MainWindowController::shared().close();
        test::spinUntil([] { return !MainWindowController::shared().window(); }, 5000);
        test::restoreFreshSettings();
        auto& defaults = platform::UserDefaults::shared();
        for (const QString& key : defaults.keys()) defaults.remove(key);
    }

    // The main window, open and drawn, on this tab.
    ContentView* openWindow(const QString& tab) {
        MainWindowController& controller = MainWindowController::shared();
        controller.show({{"tab", tab}});
        QWidget* window = controller.window();
        EXPECT_TRUE(spinUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
        test::drainMainThread();
        return controller.content();
    }

    LabTabView* labTab(ContentView* content) {
        EXPECT_TRUE(spinUntil([&] { return content->tab() == AppTab::lab; }));
        return qobject_cast<LabTabView*>(content->tabContent());
    }
};

TEST_F(LabTabOnX11, EveryChipScrollsItsCardToTheTopAgainAndAgain) {
    LabTabView* tab = labTab(openWindow("Lab"));
    ASSERT_NE(tab, nullptr);
    QScrollBar* bar = tab->scrollArea()->verticalScrollBar();
    LabTableOfContents* toc = tab->tableOfContents();
    ASSERT_TRUE(clickOn(toc->toysToggle()));
    ASSERT_TRUE(spinUntil([&] { return toc->toysExpanded() && !toc->toyFold()->isMoving(); }));
    QList<LabJumpChip*> chips = toc->primaryChips() + toc->toyChips();
    int jumped = 0;
    for (LabJumpChip* chip : chips) {
        LabCardFrame* card = tab->cardFrame(chip->id());
        ASSERT_NE(card, nullptr) << chip->id().toStdString();
        for (int again = 0; again < 2; ++again) {
            bar->setValue(0);  // the chips stand at the top of the page
            // As a person swipes a chip row that is wider than the window.
            for (QWidget* w = chip->parentWidget(); w; w = w->parentWidget()) {
                if (auto* row = qobject_cast<QScrollArea*>(w)) {
                    row->ensureWidgetVisible(chip);
                    break;
                }
            }
            test::drainMainThread();
            ASSERT_TRUE(clickOn(chip)) << chip->id().toStdString();
            // Where the card stands now: one above it may still grow (the time scrub's first samples).
            const auto target = [&] { return std::min(card->y(), bar->maximum()); };
            EXPECT_TRUE(spinUntil([&] { return bar->value() == target(); }))
                << chip->id().toStdString() << " at " << bar->value() << ", not " << target();
            EXPECT_FALSE(tab->jumpTarget());
        }
        ++jumped;
    }
    EXPECT_EQ(jumped, 22);

    // The last card on screen: on its plate, with its title.
    LabCardFrame* last = tab->cardFrame(chips.last()->id());
    const QWidget* viewport = tab->scrollArea()->viewport();
    RoleLabel* title = nullptr;
    for (RoleLabel* label : last->findChildren<RoleLabel*>()) {
        if (label->text() == last->accessibleName()) title = label;
    }
    ASSERT_NE(title, nullptr) << last->accessibleName().toStdString();
    const QRect plate = shownPart(last, viewport);
    const QRect titleArea = shownPart(title, viewport);
    ASSERT_FALSE(titleArea.isEmpty());
    const auto showsCard = [&](const QImage& screen) {
        return test::near(test::backdropOf(screen, plate), last->fillColor()) &&
               test::pixelsDrawnOn(screen, titleArea) > 30;
    };
    const QImage screen = screenOnce(plate, showsCard);
    test::saveScreenshot("x11-lab-after-jumps.png");
    EXPECT_TRUE(test::near(test::backdropOf(screen, plate), last->fillColor()));
    EXPECT_GT(test::pixelsDrawnOn(screen, titleArea), 30) << "the title " << title->text().toStdString();
}

TEST_F(LabTabOnX11, TheWheelOverASliderScrollsThePageAndLeavesItsSetting) {
    LabTabView* tab = labTab(openWindow("Lab"));
    ASSERT_NE(tab, nullptr);
    auto* budget = tab->card<LabBudgetCard>(QStringLiteral("budget"));
    ASSERT_NE(budget, nullptr);
    QSlider* slider = budget->slider();
    QScrollBar* bar = tab->scrollArea()->verticalScrollBar();
    // The slider near the top of the window, the page free to move on.
    bar->setValue(slider->mapTo(tab->scrollArea()->widget(), QPoint(0, 0)).y() - 40);
    const int button = bar->value() < bar->maximum() ? 5 : 4;  // down, or up at the page's end
    ASSERT_TRUE(spinUntil([&] { return shownPart(slider, tab->scrollArea()->viewport()) == globalRect(slider); }));
    const int setting = slider->value();
    const int page = bar->value();
    ASSERT_TRUE(clickOn(slider, button));
    EXPECT_TRUE(spinUntil([&] { return bar->value() != page; })) << "the page did not move";
    EXPECT_EQ(slider->value(), setting);
    EXPECT_FALSE(slider->hasFocus());
}

TEST_F(LabTabOnX11, PresetsSwitchWhatTheyNameAndConfirm) {
    ContentView* content = openWindow("Lab");
    LabTabView* tab = labTab(content);
    ASSERT_NE(tab, nullptr);
    // A window opened on the Lab says so in its sidebar.
    const auto showsLabSelected = [&](const QImage& screen) { return showsOnlyLabSelected(content->sidebar(), screen); };
    EXPECT_TRUE(showsLabSelected(screenOnce(globalRect(content->sidebar()), showsLabSelected)));
    const QList<MinimalButton*>& buttons = tab->presets()->buttons();
    ASSERT_EQ(buttons.size(), 3);
    auto& defaults = platform::UserDefaults::shared();
    // A preset changes the strip above them; they stay where the pointer is.
    QList<QRect> places;
    for (MinimalButton* button : buttons) places.append(globalRect(button));
    const auto stayPut = [&] {
        test::settleLayouts();
        for (qsizetype i = 0; i < buttons.size(); ++i) EXPECT_EQ(globalRect(buttons[i]), places[i]) << i;
    };

    ASSERT_TRUE(clickOn(buttons[0]));
    ASSERT_TRUE(spinUntil([] { return SettingsKeys::whisperMode.value(); }));
    EXPECT_EQ(defaults.stringValue(SettingsKeys::whisperSensitivity), "chill");
    EXPECT_FALSE(MenuBarConfig::isEnabled(MenuBarSlot::weather));
    EXPECT_EQ(tab->toast(), "Quiet day");
    EXPECT_TRUE(tab->toastLabel()->isVisible());
    EXPECT_TRUE(tab->whisperStatus().startsWith("Menubar: "));
    stayPut();

    ASSERT_TRUE(clickOn(buttons[2]));
    ASSERT_TRUE(spinUntil([] { return !SettingsKeys::whisperMode.value(); }));
    EXPECT_TRUE(MenuBarConfig::isEnabled(MenuBarSlot::weather));
    EXPECT_EQ(tab->toast(), "Full stats");
    EXPECT_EQ(tab->whisperStatus(), "Whisper off — menubar always shows stats");
    stayPut();

    SettingsKeys::compileFarmMode.set(false);
    ASSERT_TRUE(clickOn(buttons[1]));
    ASSERT_TRUE(spinUntil([&] { return SettingsKeys::compileFarmMode.value(); }));
    EXPECT_EQ(tab->toast(), "Build day");
    stayPut();

    // On screen: the strip's orange plate and each preset's title on the page.
    const QWidget* viewport = tab->scrollArea()->viewport();
    const QRect strip = shownPart(tab->statusStrip(), viewport);
    const QColor background = ThemePalette::background(DisplayPreferencesStore::shared().appearanceMode());
    const QColor plate = test::over(test::withAlpha(ThemePalette::orange(), 0.08), background);
    const auto showsTop = [&](const QImage& screen) {
        bool titled = true;
        for (MinimalButton* button : buttons) titled = titled && test::pixelsDrawnOn(screen, globalRect(button)) > 20;
        return titled && test::near(test::backdropOf(screen, strip), plate);
    };
    const QImage screen = screenOnce(globalRect(tab->presets()), showsTop);
    test::saveScreenshot("x11-lab-preset.png");
    EXPECT_TRUE(test::near(test::backdropOf(screen, strip), plate));
    for (MinimalButton* button : buttons) {
        EXPECT_GT(test::pixelsDrawnOn(screen, globalRect(button)), 20) << button->text().toStdString();
    }
    EXPECT_TRUE(spinUntil([&] { return tab->toast().isEmpty(); }, 10000)) << "the toast expires";
    EXPECT_FALSE(tab->toastLabel()->isVisible());
}

// The duel card opened and closed by real clicks, light and dark: the panel
// on the card's plate with its buttons drawn, then the hint again.
TEST_F(LabTabOnX11, TheDuelCardUnfoldsAndFoldsOnItsPlate) {
    for (AppAppearanceMode mode : {AppAppearanceMode::light, AppAppearanceMode::dark}) {
        const QString name = mode == AppAppearanceMode::dark ? QStringLiteral("dark") : QStringLiteral("light");
        DisplayPreferencesStore::shared().setAppearanceMode(mode);
        LabTabView* tab = labTab(openWindow("Lab"));
        ASSERT_NE(tab, nullptr);
        auto* duel = tab->card<LabDuelCard>(QStringLiteral("duel"));
        ASSERT_NE(duel, nullptr);
        LabCardFrame* frame = tab->cardFrame(QStringLiteral("duel"));
        QScrollBar* bar = tab->scrollArea()->verticalScrollBar();
        bar->setValue(std::min(frame->y(), bar->maximum()));
        ASSERT_TRUE(clickOn(duel->header()));
        ASSERT_TRUE(spinUntil([&] { return duel->panel() && !duel->panelFold()->isMoving(); })) << name.toStdString();
        const QWidget* viewport = tab->scrollArea()->viewport();
        const QList<MinimalButton*> buttons = duel->panel()->findChildren<MinimalButton*>();
        ASSERT_EQ(buttons.size(), 3);
        const auto showsPanel = [&](const QImage& screen) {
            bool drawn = true;
            for (MinimalButton* button : buttons) {
                drawn = drawn && test::pixelsDrawnOn(screen, shownPart(button, viewport)) > 20;
            }
            return drawn && test::near(test::backdropOf(screen, shownPart(frame, viewport)), frame->fillColor());
        };
        const QImage open = screenOnce(shownPart(frame, viewport), showsPanel);
        test::saveScreenshot(QStringLiteral("x11-lab-duel-open-%1.png").arg(name));
        EXPECT_TRUE(showsPanel(open)) << name.toStdString();

        ASSERT_TRUE(clickOn(duel->header()));
        ASSERT_TRUE(spinUntil([&] { return !duel->panel(); })) << name.toStdString();
        QWidget* hint = duel->hintFold()->content();
        const auto showsHint = [&](const QImage& screen) {
            return test::pixelsDrawnOn(screen, shownPart(hint, viewport)) > 30;
        };
        const QImage folded = screenOnce(shownPart(frame, viewport), showsHint);
        test::saveScreenshot(QStringLiteral("x11-lab-duel-folded-%1.png").arg(name));
        EXPECT_TRUE(showsHint(folded)) << name.toStdString();
        MainWindowController::shared().close();
        ASSERT_TRUE(spinUntil([] { return !MainWindowController::shared().window(); }, 5000));
    }
}

// The toy chips folded open and shut by real clicks, light and dark: the
// purple chips drawn under the button with the presets below them, then the
// presets back where they stood.
TEST_F(LabTabOnX11, TheToyChipsFoldOpenUnderTheButtonAndShutAgain) {
    for (AppAppearanceMode mode : {AppAppearanceMode::light, AppAppearanceMode::dark}) {
        const QString name = mode == AppAppearanceMode::dark ? QStringLiteral("dark") : QStringLiteral("light");
        SCOPED_TRACE(name.toStdString());
        DisplayPreferencesStore::shared().setAppearanceMode(mode);
        LabTabView* tab = labTab(openWindow("Lab"));
        ASSERT_NE(tab, nullptr);
        LabTableOfContents* toc = tab->tableOfContents();
        const QWidget* viewport = tab->scrollArea()->viewport();
        const QWidget* presets = tab->presets();
        const int presetsFolded = globalRect(presets).top();
        const auto purplePixels = [](const QImage& screen, const QRect& area) {
            int count = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    count += test::near(screen.pixelColor(x, y), ThemePalette::purple(), 40);
                }
            }
            return count;
        };
        // Every chip wholly in the window, in purple, under the button and above the presets.
        const auto showsToyChips = [&](const QImage& screen) {
            int whole = 0;
            for (LabJumpChip* chip : toc->toyChips()) {
                const QRect shown = shownPart(chip, viewport);
                if (shown != globalRect(chip)) continue;
                if (purplePixels(screen, shown) < 20) return false;
                if (shown.top() <= globalRect(toc->toysToggle()).bottom()) return false;
                if (shown.bottom() >= globalRect(presets).top()) return false;
                ++whole;
            }
            return whole >= 3;
        };

        ASSERT_TRUE(clickOn(toc->toysToggle()));
        ASSERT_TRUE(spinUntil([&] { return toc->toysExpanded() && !toc->toyFold()->isMoving(); }));
        const QImage open = screenOnce(globalRect(toc), showsToyChips);
        test::saveScreenshot(QStringLiteral("x11-lab-toys-open-%1.png").arg(name));
        EXPECT_TRUE(showsToyChips(open));
        EXPECT_EQ(globalRect(presets).top(), presetsFolded + toc->toyFold()->height());
        EXPECT_GT(toc->toyFold()->height(), 20);

        const QRect rowArea = shownPart(toc->toyRow(), viewport);
        ASSERT_TRUE(clickOn(toc->toysToggle()));
        ASSERT_TRUE(spinUntil([&] { return !toc->toysExpanded() && !toc->toyFold()->isMoving(); }));
        EXPECT_TRUE(spinUntil([&] { return globalRect(presets).top() == presetsFolded; }));
        const auto showsNoToyChip = [&](const QImage& screen) { return purplePixels(screen, rowArea) < 5; };
        const QImage shut = screenOnce(globalRect(toc), showsNoToyChip);
        test::saveScreenshot(QStringLiteral("x11-lab-toys-shut-%1.png").arg(name));
        EXPECT_TRUE(showsNoToyChip(shut));
        MainWindowController::shared().close();
        ASSERT_TRUE(spinUntil([] { return !MainWindowController::shared().window(); }, 5000));
    }
}

TEST_F(LabTabOnX11, OpenLabAndWhyHotLandOnTheLabTab) {
    ContentView* content = openWindow("Advisor");
    auto* advisor = qobject_cast<SystemAdvisorView*>(content->tabContent());
    ASSERT_NE(advisor, nullptr);
    ASSERT_TRUE(clickOn(advisor->openLabButton()));
    EXPECT_NE(labTab(content), nullptr);
    AppTabSidebar* sidebar = content->sidebar();
    const auto showsLabSelected = [sidebar](const QImage& screen) { return showsOnlyLabSelected(sidebar, screen); };
    EXPECT_TRUE(showsLabSelected(screenOnce(globalRect(sidebar), showsLabSelected))) << "after Open Lab";

    content->setTab(AppTab::monitor);
    // A process row as the Monitor tab shows it, in a window of its own.
    ProcessUsageRow row({.pid = 1, .name = "init", .cpuPercent = 12, .memoryMB = 8}, ProcessHighlight::cpu);
    row.resize(360, 60);
    row.show();
    ASSERT_TRUE(spinUntil([&] { return row.windowHandle() && row.windowHandle()->isExposed(); }));
    PlainTextButton* whyHot = row.action("Why hot?");
    ASSERT_NE(whyHot, nullptr);
    ASSERT_TRUE(clickOn(whyHot));
    EXPECT_NE(labTab(content), nullptr);
    row.hide();
    EXPECT_TRUE(showsLabSelected(screenOnce(globalRect(sidebar), showsLabSelected))) << "after Why hot?";
}

}  // namespace
}  // namespace vantle
