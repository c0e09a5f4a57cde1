// The panel kept open and clicked through, the way the memory of issue 78 was
// measured (593 tab clicks and 51 style steps with the panel open): the
// program as it starts, its panel opened once, then a click on the next tab's
// sidebar button every kClickMs and, every tenth click, a style step (the
// appearance mode and the Monitor tab's style). Prints resident memory after
// the first 100 clicks and at the end, and every 100 clicks on stderr. Run it
// through bench/soak.sh --clicks (a private X server, session bus and home).
//   VANTLE_SOAK_CLICKS=2400 bench_click_soak
#include "settings/app_appearance_mode.h"
#include "settings/display_preferences_store.h"
#include "settings/monitor_ui_style.h"
#include "settings/settings_keys.h"
#include "shell/app_tab_sidebar.h"
#include "shell/content_view.h"
#include "shell/popover_controller.h"
#include "shell/status_item_controller.h"

#include "soak_program.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTimer>

#include <cstdio>

#include <malloc.h>
#include <iterator>
#include <memory>
#include <optional>

using namespace vantle;

namespace {

class ClickDriver : public bench::PanelDriver {
public:
    static constexpr int kClickMs = 120;
    static constexpr int kClicksPerStyleStep = 10;
    static constexpr int kFirstReadingClicks = 100;
    static constexpr double kMostGrowthMB = 10;

    ClickDriver(AppDelegate& delegate, int clicks) : PanelDriver(delegate, kClickMs), m_clicks(clicks) {}

private:
    void step() override {
        if (!popover().isVisible()) {
            // Opened once; a panel closed by something else is opened again and counted.
            ++m_opens;
            m_delegate.statusItemController()->togglePopover(QPoint());
            return;
        }
        ContentView* view = contentView();
        if (!view || view->tabs().isEmpty()) return;
        click(view->sidebar()->button(view->tabs()[m_done % view->tabs().size()]));
        ++m_done;
        if (m_done % kClicksPerStyleStep == 0) styleStep();
        if (m_done % 100 == 0) {
            const struct mallinfo2 heap = mallinfo2();
            std::fprintf(
                stderr,
                "click soak: %d clicks, %d style steps, %lld s, %.1f MB (heap in use %.1f MB, free %.1f MB, mapped %.1f MB)\n",
                m_done, m_styleSteps, m_clock.elapsed() / 1000, bench::currentUsage().residentMB,
                heap.uordblks / 1048576.0, heap.fordblks / 1048576.0, heap.hblkhd / 1048576.0);
        }
        if (m_done == kFirstReadingClicks) m_first = bench::currentUsage();
        if (m_done >= m_clicks) finish();
    }

    // A press and a release at the button's middle, as the pointer gives them.
    static void click(QAbstractButton* button) {
        if (!button) return;
        const QPointF local = QRectF(button->rect()).center();
        const QPointF global = button->mapToGlobal(local);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, local, global, Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(button, &event);
        }
    }

    void styleStep() {
        const QList<AppAppearanceMode> modes = allAppAppearanceModes();
        DisplayPreferencesStore::shared().setAppearanceMode(modes[m_styleSteps % modes.size()]);
        SettingsKeys::uiStyle.set(kStyles[m_styleSteps % std::size(kStyles)]);
        ++m_styleSteps;
    }

    void finish() {
        m_timer.stop();
        const bench::Usage end = bench::currentUsage();
        const bench::Usage first = m_first.value_or(end);
        const double growth = end.residentMB - first.residentMB;
        std::printf("click_soak_clicks: %d count\n", m_done);
        std::printf("click_soak_style_steps: %d count\n", m_styleSteps);
        std::printf("click_soak_resident_first_100: %.1f MB\n", first.residentMB);
        std::printf("click_soak_resident_end: %.1f MB\n", end.residentMB);
        std::printf("click_soak_resident_growth: %.1f MB\n", growth);
        std::printf("click_soak_widgets_first_100: %d count\n", first.widgets);
        std::printf("click_soak_widgets_end: %d count\n", end.widgets);
        std::printf("click_soak_panel_opens: %d count\n", m_opens);
        std::printf("click_soak_seconds: %.0f s\n", m_clock.elapsed() / 1000.0);
        m_exitCode = m_first && growth <= kMostGrowthMB ? 0 : 1;
        if (m_exitCode != 0) std::fprintf(stderr, "click soak: outside the target\n");
        QApplication::quit();
    }

    const int m_clicks;
    int m_done = 0;
    int m_styleSteps = 0;
    int m_opens = 0;
    std::optional<bench::Usage> m_first;
};

}  // namespace

int main(int argc, char** argv) {
    const int clicks = qEnvironmentVariableIsSet("VANTLE_SOAK_CLICKS")
                           ? qEnvironmentVariableIntValue("VANTLE_SOAK_CLICKS")
                           : 2400;
    return bench::runProgram(
        argc, argv, [clicks](AppDelegate& delegate) { return std::make_unique<ClickDriver>(delegate, clicks); });
}
