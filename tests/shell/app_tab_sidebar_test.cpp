// The tab sidebar: its blocks for each host's list, the advisor's dot, and
// the selection it reports and shows.
#include "shell/app_tab_sidebar.h"

#include "settings/accent_preset.h"
#include "settings/display_preferences_store.h"
#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/vantle_motion.h"

#include "support/artifacts.h"
#include "support/defaults_sandbox.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using T = AppTab;

// The result has three blocks in fixed places: ordinary tabs, Lab, Settings. A host without one of
// them gets an empty block there and not a shorter list, so the place of a block tells what it
// holds.
TEST(AppTabSidebarGroups, SplitsEachListIntoItsBlocksInOrder) {
    using G = AppTabSidebar::Groups;
    const QList<T> window = appTabWindowTabs(true);
    EXPECT_EQ(AppTabSidebar::groupsFor(window),
              (G{{T::monitor, T::advisor, T::chat, T::cleaner}, {T::lab}, {T::settings}}));
    EXPECT_EQ(AppTabSidebar::groupsFor(appTabPopoverTabs(true)),
              (G{{T::monitor, T::advisor, T::chat, T::cleaner}, {T::lab}, {}}));
    EXPECT_EQ(AppTabSidebar::groupsFor(appTabWindowTabs(false)),
              (G{{T::monitor, T::advisor, T::chat, T::cleaner}, {}, {T::settings}}));
}

class Sidebar : public test::DefaultsSandbox {
protected:
    void SetUp() override {
        DefaultsSandbox::SetUp();
        // Pictures are grabbed right after a change in these tests; with animations on they could
        // catch a state halfway.
        VantleMotion::setAnimationsEnabled(false);
    }
    // Language and animations are shared by the whole process, so both go back to their usual
    // values for the next test, while the sandbox still stands.
    void TearDown() override {
        DisplayPreferencesStore::shared().setLanguage(AppLanguage::english);
        VantleMotion::setAnimationsEnabled(true);
        DefaultsSandbox::TearDown();
    }
};

TEST_F(Sidebar, PopoverStripHasTheFlaskHeaderAndNoSettingsDivider) {
    // After the tabs and the selected one come two flags: whether the advisor has warnings, and
    // whether the bar is compact.
    AppTabSidebar sidebar(appTabPopoverTabs(true), T::monitor, false, true);
    EXPECT_EQ(sidebar.width(), AppTabSidebar::kCompactWidth);
    // Four ordinary tabs and Lab; the Lab header must not be a button itself, or the count would
    // be 6.
    EXPECT_EQ(sidebar.findChildren<QAbstractButton*>().size(), 5);
    ASSERT_NE(sidebar.labHeader(), nullptr);
    EXPECT_EQ(sidebar.labHeader()->toolTip(), "Experimental Features");
    EXPECT_EQ(sidebar.settingsDivider(), nullptr);
    EXPECT_EQ(sidebar.button(T::settings), nullptr);
    sidebar.resize(AppTabSidebar::kCompactWidth, 300);
    sidebar.show();
    sidebar.setAdvisorHasWarnings(true);
    test::saveWidgetArtifact(&sidebar, "sidebar-popover.png", 3);
}

TEST_F(Sidebar, WindowBarHasTitlesTheHeaderAndSettingsBelowADivider) {
    AppTabSidebar sidebar(appTabWindowTabs(true), T::monitor, false, false);
    EXPECT_EQ(sidebar.width(), AppTabSidebar::kRegularWidth);
    // One more than in the popover: the Settings button.
    EXPECT_EQ(sidebar.findChildren<QAbstractButton*>().size(), 6);
    ASSERT_NE(sidebar.labHeader(), nullptr);
    ASSERT_NE(sidebar.settingsDivider(), nullptr);
    sidebar.resize(AppTabSidebar::kRegularWidth, 500);
    sidebar.show();
    // Top to bottom: the ordinary tabs, the header, Lab, the divider, Settings.
    const auto y = [&](QWidget* w) { return w->mapTo(&sidebar, QPoint()).y(); };
    EXPECT_LT(y(sidebar.button(T::cleaner)), y(sidebar.labHeader()));
    EXPECT_LT(y(sidebar.labHeader()), y(sidebar.button(T::lab)));
    EXPECT_LT(y(sidebar.button(T::lab)), y(sidebar.settingsDivider()));
    EXPECT_LT(y(sidebar.settingsDivider()), y(sidebar.button(T::settings)));
    // The blocks sit at the top: empty space below Settings.
    EXPECT_LT(y(sidebar.button(T::settings)) + sidebar.button(T::settings)->height(), 400);
    sidebar.setAdvisorHasWarnings(true);
    test::saveWidgetArtifact(&sidebar, "sidebar-window.png", 3);

    // The divider belongs to the Settings block and not to Lab: without Lab the header goes and
    // the divider stays.
    AppTabSidebar noLab(appTabWindowTabs(false), T::monitor, false, false);
    EXPECT_EQ(noLab.labHeader(), nullptr);
    EXPECT_NE(noLab.settingsDivider(), nullptr);
}

// The selection is a band from edge to edge of the bar; only the divider
// lines keep their distance from the edges.
TEST_F(Sidebar, ButtonsSpanTheBarAndDividersKeepTheirInsets) {
    struct Case {
        bool compact;
        QList<AppTab> tabs;
        int dividerInset;
    };
    // Each bar is paired with its own inset, 6 for the compact one and 10 for the wide one. Lab is
    // the selected tab in both.
    for (const Case& c : {Case{true, appTabPopoverTabs(true), 6}, Case{false, appTabWindowTabs(true), 10}}) {
        AppTabSidebar sidebar(c.tabs, T::lab, false, c.compact);
        sidebar.resize(sidebar.width(), 500);
        sidebar.show();
        // Geometry is read below, so the layouts have to be applied first.
        test::settleLayouts();
        for (AppTab tab : c.tabs) {
            // This rectangle is in the coordinates of the button's parent, so the left edge alone
            // proves little; together with the full width it shows a button without side margins.
            const QRect button = sidebar.button(tab)->geometry();
            EXPECT_EQ(button.left(), 0) << c.compact << " " << int(tab);
            EXPECT_EQ(button.width(), sidebar.width()) << c.compact << " " << int(tab);
        }
        // The divider above the Lab header has no accessor, so it is found as the first widget
        // under the header's parent. Putting another widget before it there would make this test
        // measure the wrong one.
        const QList<QWidget*> dividers = {sidebar.labHeader()->parentWidget()->findChildren<QWidget*>().first(),
                                          sidebar.settingsDivider()};
        for (QWidget* divider : dividers) {
            // The popover has no Settings divider, so its second entry is null.
            if (!divider) continue;
            // The contents rectangle leaves out the margins, so it gives the line as drawn even
            // where the widget itself spans the bar. QRect::right() is the last pixel inside,
            // hence the 1 taken off below: in a bar 100 wide with inset 6 the line covers 6 to 93,
            // and 100 - 1 - 93 is 6 again.
            const QRect line(divider->mapTo(&sidebar, divider->contentsRect().topLeft()),
                             divider->contentsRect().size());
            EXPECT_EQ(line.left(), c.dividerInset) << c.compact;
            EXPECT_EQ(sidebar.width() - 1 - line.right(), c.dividerInset) << c.compact;
            EXPECT_EQ(line.height(), 1);
        }
    }
}

// The header keeps its size: a title too wide for the bar takes a second
// line, one that fits keeps to one.
TEST_F(Sidebar, TheLabHeaderWrapsAtItsFullSize) {
    struct Case {
        AppLanguage language;
        int lines;
    };
    for (const Case& c : {Case{AppLanguage::chinese, 1}, Case{AppLanguage::spanish, 2}}) {
        // Set before the sidebar is built, so that its header is measured with the title of that
        // language from the start.
        DisplayPreferencesStore::shared().setLanguage(c.language);
        AppTabSidebar sidebar(appTabWindowTabs(true), T::monitor, false, false);
        sidebar.resize(sidebar.width(), 500);
        sidebar.show();
        test::settleLayouts();
        QWidget* header = sidebar.labHeader();
        // The line height comes from the header's own font, so the test follows a change of
        // metrics. The tolerance is one pixel for each line: at 13.4 a line, two lines make 26.8,
        // and heights from 24.8 to 28.8 pass once the inset is off, far from the 13.4 of a single
        // line.
        const double line = QFontMetricsF(UIMetrics::of(header).font(FontRole::micro, QFont::Bold)).height();
        // The top inset of 2 above the lines.
        EXPECT_NEAR(header->height() - 2, c.lines * line, c.lines) << appLanguageRawValue(c.language).toStdString();
        EXPECT_EQ(header->width(), sidebar.width());
        test::saveWidgetArtifact(&sidebar, "sidebar-window-" + appLanguageRawValue(c.language) + ".png", 3);
    }
}

TEST_F(Sidebar, AClickReportsAndShowsTheTab) {
    AppTabSidebar sidebar(appTabWindowTabs(true), T::monitor, false, false);
    QSignalSpy selected(&sidebar, &AppTabSidebar::tabSelected);
    // click() emits before it returns, so the report is there without spinning. The sidebar also
    // moves its own selection; it does not wait for a setTab() in answer.
    sidebar.button(T::lab)->click();
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].value<AppTab>(), T::lab);
    EXPECT_EQ(sidebar.tab(), T::lab);
    sidebar.setTab(T::chat);  // the root view's own choice: no report
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(sidebar.tab(), T::chat);
}

// Pixels of the image close to the theme's orange.
int orangePixels(const QImage& image) {
    // Each channel may be off by less than 30, which lets in edge pixels blended slightly with
    // what lies behind them.
    const QColor orange = ThemePalette::orange();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - orange.red()) < 30 && std::abs(c.green() - orange.green()) < 30 &&
                std::abs(c.blue() - orange.blue()) < 30) {
                ++count;
            }
        }
    }
    return count;
}

TEST_F(Sidebar, TheAdvisorDotComesAndGoesWithTheWarnings) {
    for (bool compact : {true, false}) {
        // The warning flag is already on at construction, so the first grab tests the initial
        // state and the later ones the setter.
        AppTabSidebar sidebar(appTabPopoverTabs(true), T::monitor, true, compact);
        sidebar.resize(sidebar.width(), 400);
        sidebar.show();
        QWidget* advisor = sidebar.button(T::advisor);
        // Only the advisor's button is grabbed, because Lab can be orange too. Another tab is
        // selected, so the dot is the only orange expected here, and without warnings the count
        // must be exactly 0.
        EXPECT_GT(orangePixels(advisor->grab().toImage()), 10) << compact;
        sidebar.setAdvisorHasWarnings(false);
        EXPECT_EQ(orangePixels(advisor->grab().toImage()), 0) << compact;
        sidebar.setAdvisorHasWarnings(true);
        EXPECT_GT(orangePixels(advisor->grab().toImage()), 10) << compact;
    }
}

// A panel or window opened on the Lab ("Open Lab", "Why hot?") shows it
// selected from its first frame, not Monitor fading out.
TEST_F(Sidebar, ATabChosenBeforeItIsOnScreenShowsFromTheFirstFrame) {
    // SetUp turned animations off, which would hide the fault this test looks for: a selection
    // that fades in. The tab is set before show() and the grab follows with no wait, so a fade
    // just begun would leave Lab short of its orange.
    VantleMotion::setAnimationsEnabled(true);
    AppTabSidebar sidebar(appTabWindowTabs(true), T::monitor, false, false);
    sidebar.resize(sidebar.width(), 400);
    sidebar.setTab(T::lab);
    sidebar.show();
    EXPECT_GT(orangePixels(sidebar.button(T::lab)->grab().toImage()), 10) << "Lab in orange";
}

// The tint is asked for without a sidebar. Two presets in turn show that it is looked up at each
// call and not kept from the first, while Lab's orange is independent of the preset.
TEST_F(Sidebar, TintsLabOrangeAndTheOthersWithTheCurrentAccent) {
    EXPECT_EQ(AppTabSidebar::selectionTint(T::lab), ThemePalette::orange());
    UICustomizationStore::shared().setAccentPreset(AccentPreset::purple);
    EXPECT_EQ(AppTabSidebar::selectionTint(T::monitor), color(AccentPreset::purple));
    UICustomizationStore::shared().setAccentPreset(AccentPreset::cyan);
    EXPECT_EQ(AppTabSidebar::selectionTint(T::settings), color(AccentPreset::cyan));
    // Lab's band is also a little stronger than that of the advisor, 0.14 against 0.12.
    EXPECT_DOUBLE_EQ(AppTabSidebar::selectionBackgroundOpacity(T::lab), 0.14);
    EXPECT_DOUBLE_EQ(AppTabSidebar::selectionBackgroundOpacity(T::advisor), 0.12);
}

}  // namespace
}  // namespace vantle
