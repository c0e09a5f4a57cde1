/*
 * Checks how stored text becomes the style on screen, along two routes that must agree:
 * monitorUIStyleShown gets the text directly, and currentMonitorUIStyle takes it from the
 * defaults. Nothing stored shows legacy, but stored text that fails to parse shows modern, so the
 * two cases must stay apart.
 */
#include "settings/monitor_ui_style_shown.h"

#include "support/defaults_sandbox.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

class MonitorUIStyleChoice : public test::DefaultsSandbox {};

TEST_F(MonitorUIStyleChoice, StoredTextToStyle) {
    struct Case {
        const char* name;
        std::optional<QString> stored;
        std::optional<MonitorUIStyle> parsed;
        MonitorUIStyle shown;
    };
    const Case cases[] = {
        {"nothing stored", std::nullopt, std::nullopt, MonitorUIStyle::legacy},
        {"legacy", QString("legacy"), MonitorUIStyle::legacy, MonitorUIStyle::legacy},
        {"modern", QString("modern"), MonitorUIStyle::modern, MonitorUIStyle::modern},
        {"glassdeck", QString("glassdeck"), MonitorUIStyle::glassdeck, MonitorUIStyle::glassdeck},
        {"capital M", QString("Modern"), std::nullopt, MonitorUIStyle::modern},
        {"unknown", QString("glass"), std::nullopt, MonitorUIStyle::modern},
        {"empty", QString(""), std::nullopt, MonitorUIStyle::modern},
        {"Legacy", QString("Legacy"), std::nullopt, MonitorUIStyle::modern},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored) {
            EXPECT_EQ(monitorUIStyleFromRawValue(*c.stored), c.parsed);
            defaults().setString("kelvas.uiStyle", *c.stored);
        } else {
            // The rows share one store, so a row without text must clear what another row may have
            // written.
            defaults().remove("kelvas.uiStyle");
        }
        EXPECT_EQ(monitorUIStyleShown(c.stored), c.shown);
        EXPECT_EQ(currentMonitorUIStyle(), c.shown);
    }
    QStringList raws;
    for (MonitorUIStyle style : allMonitorUIStyles()) raws << rawValue(style);
    // The order is checked as well: modern is listed first, although legacy is shown when nothing
    // is stored.
    EXPECT_EQ(raws, QStringList({"modern", "legacy", "glassdeck"}));
}

}  // namespace
}  // namespace vantle
