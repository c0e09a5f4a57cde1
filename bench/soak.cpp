// The program as it starts (the same delegate, status item, monitors and
// panel as `vantle`), worked the way a long day works it: the panel opened and
// closed every few seconds, tabs switched, the appearance and the Monitor
// tab's style changed, the stress test started and stopped, settings changed.
// Prints resident memory, open descriptors, threads and widgets after the first minute
// and at the end, and how many opens the panel answered. Run it through
// bench/soak.sh (a private X server, session bus and home).
//   VANTLE_SOAK_SECONDS=600 bench_soak
#include "cleaner/cleaner_work_pool.h"
#include "foundation/raw_value_cases.h"
#include "platform/user_defaults.h"
#include "settings/app_appearance_mode.h"
#include "settings/display_preferences_store.h"
#include "settings/font_size_preset.h"
#include "settings/menubar_density.h"
#include "settings/monitor_ui_style.h"
#include "settings/settings_keys.h"
#include "settings/ui_customization_store.h"
#include "shell/app_delegate.h"
#include "shell/app_tab.h"
#include "shell/content_view.h"
#include "shell/popover_controller.h"
#include "shell/popover_panel.h"
#include "shell/status_item_controller.h"
#include "tools/stress_tester.h"

#include "soak_program.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>

using namespace vantle;
using vantle::bench::currentUsage;
using vantle::bench::Usage;

namespace {

// One step every kStepMs; a cycle of kSteps steps opens the panel, works it,
// closes it, and (every other cycle) runs the stress test for a step. Usage is
// taken at the same step of a cycle (panel closed, stress stopped), so the
// two samples compare.
class SoakDriver : public bench::PanelDriver {
public:
    static constexpr int kStepMs = 750;
    static constexpr int kSteps = 8;

    SoakDriver(AppDelegate& delegate, int seconds) : PanelDriver(delegate, kStepMs), m_seconds(seconds) {}

private:
    void step() override {
        const int phase = m_step++ % kSteps;
        switch (phase) {
        case 0:
            if (!popover().isVisible()) {
                ++m_opens;
                m_delegate.statusItemController()->togglePopover(QPoint());
            }
            break;
        case 1:
            // The open is answered when the panel shows with its page.
            if (popover().isVisible() && contentView() && popover().menuPanel()->content() == contentView()) {
                ++m_answered;
            }
            switchTab();
            break;
        case 2:
            switchTab();
            changeStyle();
            break;
        case 3:
            changeSettings();
            switchTab();
            break;
        case 4:
            if (ContentView* view = contentView()) view->setTab(AppTab::monitor);
            break;
        case 5:
            if (popover().isVisible()) m_delegate.statusItemController()->togglePopover(QPoint());
            break;
        case 6:
            // Briefly: the stress test loads every core.
            if (m_step / kSteps % 2 == 0) StressTester::shared().start();
            break;
        case 7:
            StressTester::shared().stop();
            sample();
            break;
        }
    }

    void switchTab() {
        ContentView* view = contentView();
        if (!view || view->tabs().isEmpty()) return;
        view->setTab(view->tabs()[m_tab++ % view->tabs().size()]);
    }

    void changeStyle() {
        const QList<AppAppearanceMode> modes = allAppAppearanceModes();
        DisplayPreferencesStore::shared().setAppearanceMode(modes[m_style % modes.size()]);
        const MonitorUIStyle style = kStyles[m_style % std::size(kStyles)];
        platform::UserDefaults::shared().setString(SettingsKeys::uiStyle, rawValue(style));
        ++m_style;
    }

    void changeSettings() {
        const QList<FontSizePreset> sizes = allFontSizePresets();
        DisplayPreferencesStore::shared().setFontSize(sizes[m_setting % sizes.size()]);
        const MenubarDensity densities[] = {MenubarDensity::compact, MenubarDensity::comfortable,
                                            MenubarDensity::spacious};
        UICustomizationStore::shared().setDensity(densities[m_setting % 3]);
        UICustomizationStore::shared().setShowPerCore(m_setting % 2 == 0);
        m_delegate.statusItemController()->toggleMenuBarSlot(QStringLiteral("ram"));
        ++m_setting;
    }

    void sample() {
        const qint64 elapsed = m_clock.elapsed();
        const size_t style = m_style % std::size(kStyles);
        // The Monitor tab builds other views for another style: the end is
        // taken under the style of the first reading, so the widgets compare.
        const bool firstReading = !m_firstMinute && elapsed >= 60'000;
        const bool endReading = m_firstMinute && elapsed >= m_seconds * 1000LL && style == m_firstMinuteStyle;
        if (firstReading || endReading) {
            // A pool's idle thread keeps its descriptors until it goes, 30 s
            // after its last job: let the pools finish and their threads go.
            QThreadPool::globalInstance()->waitForDone();
            CleanerWorkPool::shared().waitForDone();
        }
        const Usage now = currentUsage();
        // A line a cycle: whether memory levels off shows here.
        std::fprintf(stderr, "soak: %lld s, %.1f MB, %d widgets\n", elapsed / 1000, now.residentMB, now.widgets);
        if (firstReading) {
            std::fprintf(stderr, "soak: threads at the first minute: %s\n", qPrintable(now.threadNames));
            m_firstMinute = now;
            m_firstMinuteStyle = style;
        } else if (endReading) {
            m_timer.stop();
            std::fprintf(stderr, "soak: threads at the end: %s\n", qPrintable(now.threadNames));
            report(now);
            QApplication::quit();
        }
    }

    void report(const Usage& end) {
        const Usage first = m_firstMinute.value_or(end);
        std::printf("soak_resident_first_minute: %.1f MB\n", first.residentMB);
        std::printf("soak_resident_end: %.1f MB\n", end.residentMB);
        std::printf("soak_resident_growth: %.1f MB\n", end.residentMB - first.residentMB);
        std::printf("soak_descriptors_first_minute: %d count\n", first.descriptors);
        std::printf("soak_descriptors_end: %d count\n", end.descriptors);
        std::printf("soak_threads_first_minute: %d count\n", first.threads);
        std::printf("soak_threads_end: %d count\n", end.threads);
        std::printf("soak_widgets_first_minute: %d count\n", first.widgets);
        std::printf("soak_widgets_end: %d count\n", end.widgets);
        std::printf("soak_panel_opens: %d count\n", m_opens);
        std::printf("soak_panel_opens_answered: %d count\n", m_answered);
        std::printf("soak_seconds: %.0f s\n", m_clock.elapsed() / 1000.0);
        const bool withinTarget = m_firstMinute && end.residentMB - first.residentMB <= 5.0 &&
                                  end.descriptors == first.descriptors && end.threads == first.threads &&
                                  end.widgets == first.widgets && m_opens > 0 && m_answered == m_opens;
        if (!withinTarget) std::fprintf(stderr, "soak: outside the target\n");
        m_exitCode = withinTarget ? 0 : 1;
    }

    const int m_seconds;
    int m_step = 0;
    int m_tab = 0;
    int m_style = 0;
    int m_setting = 0;
    int m_opens = 0;
    int m_answered = 0;
    std::optional<Usage> m_firstMinute;
    size_t m_firstMinuteStyle = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const int seconds = qEnvironmentVariableIsSet("VANTLE_SOAK_SECONDS")
                            ? qEnvironmentVariableIntValue("VANTLE_SOAK_SECONDS")
                            : 600;
    return bench::runProgram(
        argc, argv, [seconds](AppDelegate& delegate) { return std::make_unique<SoakDriver>(delegate, seconds); });
}
