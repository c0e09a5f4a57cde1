/*
 * Checks how an AppTab maps to its localization key, symbol, title and raw word, which tabs the
 * popover and the main window list, and what a request to open the window posts. Titles follow the
 * language held in the shared DisplayPreferencesStore, while raw values stay English. The tab
 * named in the notification is such a raw word.
 */
#include "platform/notification_center.h"
#include "settings/display_preferences_store.h"
#include "shell/app_tab.h"

#include "support/defaults_sandbox.h"

#include <QObject>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using T = AppTab;

TEST(AppTab, KeysAndSymbols) {
    const struct {
        AppTab tab;
        const char* key;
        const char* symbol;
    } cases[] = {
        {T::monitor, "tab.monitor", "gauge.with.dots.needle.67percent"},
        {T::advisor, "tab.advisor", "waveform.path.ecg"},
        {T::chat, "tab.chat", "bubble.left.and.bubble.right"},
        {T::cleaner, "tab.cleaner", "trash"},
        {T::lab, "tab.lab", "flask"},
        {T::settings, "tab.settings", "gearshape"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(localizationKey(c.tab), QString::fromUtf8(c.key));
        EXPECT_EQ(symbolName(c.tab), QString::fromUtf8(c.symbol));
    }
    // The notification carries the capitalised English word, never the German title.
    EXPECT_FALSE(appTabFromRawValue("Labor"));
}

class AppTabTitle : public test::DefaultsSandbox {
protected:
    // The store is shared by the whole process, so a language left on German would reach later
    // tests. English is set before the base class tears down.
    void TearDown() override {
        DisplayPreferencesStore::shared().setLanguage(AppLanguage::english);
        test::DefaultsSandbox::TearDown();
    }
};

TEST_F(AppTabTitle, FollowsTheInterfaceLanguageWhileTheRawValueStays) {
    auto& store = DisplayPreferencesStore::shared();
    store.setLanguage(AppLanguage::english);
    EXPECT_EQ(localizedTitle(T::settings), "Settings");
    store.setLanguage(AppLanguage::german);
    EXPECT_EQ(localizedTitle(T::settings), "Einstellungen");
    EXPECT_EQ(localizedTitle(T::lab), "Labor");
    EXPECT_EQ(rawValue(T::lab), "Lab");
}

TEST(AppTab, TabListsOfPopoverAndWindow) {
    // The argument tells whether this is a prerelease: true adds the lab tab. In the window's list
    // it goes before settings, which stays last.
    EXPECT_EQ(appTabPopoverTabs(false), (QList<AppTab>{T::monitor, T::advisor, T::chat, T::cleaner}));
    EXPECT_EQ(appTabWindowTabs(false), (QList<AppTab>{T::monitor, T::advisor, T::chat, T::cleaner, T::settings}));
    EXPECT_EQ(appTabPopoverTabs(true), (QList<AppTab>{T::monitor, T::advisor, T::chat, T::cleaner, T::lab}));
    EXPECT_EQ(appTabWindowTabs(true),
              (QList<AppTab>{T::monitor, T::advisor, T::chat, T::cleaner, T::lab, T::settings}));
    // This build is a prerelease.
    EXPECT_EQ(appTabPopoverTabs(), appTabPopoverTabs(true));
    EXPECT_EQ(appTabWindowTabs(), appTabWindowTabs(true));
}

TEST(OpenMainWindow, PostsTheTabWithNoSender) {
    QObject context;
    QList<platform::Notification> received;
    platform::NotificationCenter::shared().addObserver("kelvas.openMainWindow", &context,
                                                       [&](const platform::Notification& n) { received.append(n); });
    postOpenMainWindow("Lab");
    // Checked straight after the post with no event loop turn, so delivery must be synchronous.
    // The assertion also guards the received[0] reads below.
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].sender, nullptr);
    EXPECT_EQ(received[0].userInfo, (QVariantMap{{"tab", "Lab"}}));
}

}  // namespace
}  // namespace vantle
