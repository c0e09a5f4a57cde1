// Settings changed through the pages come back in a new process.
#include "advisor/advisor_thresholds.h"
#include "advisor/system_advisor_model.h"
#include "platform/autostart_entry.h"
#include "platform/user_defaults.h"
#include "settings/display_preferences_store.h"
#include "settings/menu_bar_config.h"
#include "settings/settings_keys.h"
#include "settings/ui_customization_store.h"
#include "settings_ui/segmented_picker.h"
#include "settings_ui/settings_alerts_section.h"
#include "settings_ui/settings_appearance_section.h"
#include "settings_ui/settings_general_section.h"
#include "settings_ui/settings_menubar_section.h"
#include "settings_ui/settings_monitor_section.h"
#include "settings_ui/settings_slider_row.h"
#include "settings_ui/settings_switch.h"

#include "support/second_run.h"

#include <QComboBox>
#include <QFile>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace vantle {
namespace {

void press(SegmentedPicker* picker, int index) {
    picker->resize(picker->sizeHint());
    QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(index).center().toPoint());
}

void choose(QComboBox* menu, int index) {
    menu->setCurrentIndex(index);
    Q_EMIT menu->activated(index);
}

class SettingsAcrossRestart : public test::AcrossRestart {
protected:
    void TearDown() override {
        // The shared advisor outlives the test; a later first run must move its slider again.
        if (!test::isSecondRun()) SystemAdvisorModel::shared().setThresholds({});
        AcrossRestart::TearDown();
    }
};

TEST_F(SettingsAcrossRestart, WhatThePagesSetComesBack) {
    if (test::isSecondRun()) {
        const auto& display = DisplayPreferencesStore::shared();
        EXPECT_EQ(display.appearanceMode(), AppAppearanceMode::miniLED);
        EXPECT_EQ(display.fontSize(), FontSizePreset::xlarge);
        EXPECT_EQ(display.language(), AppLanguage::spanish);
        EXPECT_EQ(UICustomizationStore::shared().accentPreset(), AccentPreset::green);
        EXPECT_FALSE(UICustomizationStore::shared().showProcesses());
        EXPECT_EQ(UICustomizationStore::shared().tempOrangeMax(), 90);
        EXPECT_EQ(MenuBarConfig::slots(), (QList<MenuBarSlot>{MenuBarSlot::cpu, MenuBarSlot::temp, MenuBarSlot::ram}));
        EXPECT_EQ(SystemAdvisorModel::shared().thresholds().gpuWarning, 70);
        EXPECT_FALSE(SettingsMonitorSection::isPanelVisible("disk"));
        EXPECT_EQ(SettingsGeneralSection::readIdleProfile(), IdleProfile::balanced);
        EXPECT_TRUE(platform::AutostartEntry::isRegistered());
        QFile::remove(platform::AutostartEntry::filePath());
        return;
    }
    {
        SettingsAppearanceSection page;
        choose(page.modePicker(), int(allAppAppearanceModes().indexOf(AppAppearanceMode::miniLED)));
        press(page.fontSizePicker(), 3);
        press(page.accentPicker(), int(allAccentPresets().indexOf(AccentPreset::green)));
        QTest::mouseClick(page.processesSwitch(), Qt::LeftButton);
        choose(page.languagePicker(), int(allAppLanguages().indexOf(AppLanguage::spanish)));
    }
    {
        MenuBarConfig::setSlots({MenuBarSlot::cpu, MenuBarSlot::temp});
        SettingsMenubarSection page;
        QTest::mouseClick(page.slotSwitch(MenuBarSlot::ram), Qt::LeftButton);
    }
    {
        SettingsAlertsSection page(SystemAdvisorModel::shared());
        page.thresholdRows().at(4)->slider()->setValue(70);
        page.colorRows().at(4)->slider()->setValue(90);
    }
    {
        SettingsMonitorSection page;
        QTest::mouseClick(page.panelSwitch("disk"), Qt::LeftButton);
    }
    {
        SettingsGeneralSection page;
        press(page.idleProfilePicker(), 1);
        QTest::mouseClick(page.launchAtLoginSwitch(), Qt::LeftButton);
    }
    EXPECT_EQ(test::runSecondRun(), 0);
    QFile::remove(platform::AutostartEntry::filePath());
}

}  // namespace
}  // namespace vantle
