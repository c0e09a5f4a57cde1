#include "monitor_ui/stat_detail_kind.h"
#include "platform/notification_center.h"
#include "settings/display_preferences_store.h"
#include "shell/app_tab.h"

#include "support/defaults_sandbox.h"

#include <QObject>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using T = AppTab;

TEST(AppTab, RawValuesKeysAndSymbols) {
    const struct {
        AppTab tab;
        const char* raw;
        const char* key;
        const char* english;
        const char* symbol;
    } cases[] = {
        {T::monitor, "Monitor", "tab.monitor", "Monitor", "gauge.with.dots.needle.67percent"},
        {T::advisor, "Advisor", "tab.advisor", "Advisor", "waveform.path.ecg"},
        {T::chat, "Chat", "tab.chat", "Chat", "bubble.left.and.bubble.right"},
        {T::cleaner, "Cleaner", "tab.cleaner", "Cleaner", "trash"},
        {T::lab, "Lab", "tab.lab", "Lab", "flask"},
        {T::settings, "Settings", "tab.settings", "Settings", "gearshape"},
    };
    QList<AppTab> inOrder;
    for (const auto& c : cases) {
        inOrder.append(c.tab);
        EXPECT_EQ(rawValue(c.tab), QString::fromUtf8(c.raw));
        EXPECT_EQ(appTabFromRawValue(QString::fromUtf8(c.raw)), c.tab);
        EXPECT_EQ(localizationKey(c.tab), QString::fromUtf8(c.key));
        EXPECT_EQ(symbolName(c.tab), QString::fromUtf8(c.symbol));
    }
    EXPECT_EQ(allAppTabs(), inOrder);
    // The notification carries the capitalised English word only.
    for (const char* other : {"lab", "LAB", "monitor", " Monitor", "Labor", ""}) {
        EXPECT_FALSE(appTabFromRawValue(QString::fromUtf8(other))) << other;
    }
}

class AppTabTitle : public test::DefaultsSandbox {
protected:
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
    platform::NotificationCenter::shared().addObserver(
        "kelvas.openMainWindow", &context, [&](const platform::Notification& n) { received.append(n); });
    postOpenMainWindow("Lab");
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].sender, nullptr);
    EXPECT_EQ(received[0].userInfo, (QVariantMap{{"tab", "Lab"}}));
}

TEST(StatDetailKind, RawValues) {
    using K = StatDetailKind;
    const struct {
        K kind;
        const char* raw;
    } cases[] = {{K::clock, "clock"},     {K::temperature, "temperature"}, {K::cores, "cores"},
                 {K::memory, "memory"},   {K::storage, "storage"},         {K::battery, "battery"},
                 {K::cpuPower, "cpuPower"}};
    QList<K> inOrder;
    for (const auto& c : cases) {
        inOrder.append(c.kind);
        EXPECT_EQ(rawValue(c.kind), QString::fromUtf8(c.raw));
        EXPECT_EQ(statDetailKindFromRawValue(QString::fromUtf8(c.raw)), c.kind);
    }
    EXPECT_EQ(allStatDetailKinds(), inOrder);
    for (const char* other : {"power", "cpupower", "Clock", ""}) {
        EXPECT_FALSE(statDetailKindFromRawValue(QString::fromUtf8(other))) << other;
    }
}

}  // namespace
}  // namespace vantle
