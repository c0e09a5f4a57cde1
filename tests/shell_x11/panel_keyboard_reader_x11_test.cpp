// The real program's panel as a person without a mouse meets it: by the Tab
// key, and through a screen reader reading its accessibility tree.
#include "platform/process_runner.h"

#include "support/accessible_tree.h"
#include "support/event_loop.h"
#include "support/program_sandbox.h"
#include "support/x11_screen.h"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

namespace vantle::test {
namespace {

bool key(const QString& name) { return platform::ProcessRunner::run("/usr/bin/xdotool", {"key", name}).succeeded(); }

// The panel or the main window: the program's one window taller than the status strip.
std::optional<QRect> bigWindowOf(qint64 pid) {
    for (const QRect& frame : windowsOf(pid)) {
        if (frame.height() >= 300) return frame;
    }
    return std::nullopt;
}

QString describe(const AccessibleTree::Node& node) {
    return QStringLiteral("%1 \"%2\" at %3,%4").arg(node.role, node.name).arg(node.extents.x()).arg(node.extents.y());
}

// Whether a ring runs along a side of `control` on the screen: the line
// `line` pixels out of it (inside it when negative) is of one colour over its
// middle, and `beyond` pixels out something else shows (what lay there
// without a ring).
bool ringAlong(const QImage& screen, const QRect& control, int line, int beyond) {
    struct Side {
        QPoint start;
        QPoint along;
        QPoint out;
        int length;
    };
    const Side sides[] = {
        {control.topLeft(), {1, 0}, {0, -1}, control.width()},
        {control.bottomLeft(), {1, 0}, {0, 1}, control.width()},
        {control.topLeft(), {0, 1}, {-1, 0}, control.height()},
        {control.topRight(), {0, 1}, {1, 0}, control.height()},
    };
    for (const Side& side : sides) {
        const QPoint middle = side.start + side.along * (side.length / 2) + side.out * line;
        if (!screen.rect().contains(middle)) continue;
        const QRgb ring = screen.pixel(middle);
        int samples = 0;
        int ringed = 0;
        for (int at = side.length / 10; at < side.length - side.length / 10; ++at) {
            const QPoint onLine = side.start + side.along * at + side.out * line;
            const QPoint past = side.start + side.along * at + side.out * beyond;
            if (!screen.rect().contains(onLine) || !screen.rect().contains(past)) continue;
            ++samples;
            ringed += screen.pixel(onLine) == ring && screen.pixel(past) != ring;
        }
        if (samples >= 8 && ringed >= samples * 9 / 10) return true;
    }
    return false;
}

// Pixels that differ between two pictures of the screen within 3 pixels of
// `control`'s edge, on either side.
int changedAtEdge(const QImage& before, const QImage& after, const QRect& control) {
    const QRect outer = control.adjusted(-3, -3, 3, 3) & before.rect();
    const QRect inner = control.adjusted(3, 3, -3, -3);
    int changed = 0;
    for (int y = outer.top(); y <= outer.bottom(); ++y) {
        for (int x = outer.left(); x <= outer.right(); ++x) {
            if (!inner.contains(x, y) && before.pixel(x, y) != after.pixel(x, y)) ++changed;
        }
    }
    return changed;
}

// The ring just outside the control, or just inside its edge where a strip
// holds it too tight for one outside; a control too small and round for a
// straight stretch of ring stayed in place and its edge changed.
bool ringAround(const QImage& before, const QImage& screen, const QRect& control, const QRect& unfocused) {
    return ringAlong(screen, control, 2, 6) || ringAlong(screen, control, -1, -4) ||
           (control == unfocused && changedAtEdge(before, screen, control) >= control.width() + control.height());
}

class PanelForKeysAndReaders : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X server of with-test-services";
        sandbox.environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    }

    void TearDown() override {
        program.terminate();
        program.waitForFinished(15000);
    }

    // The program on `settings`, its panel open on the Monitor tab and its
    // tree on the accessibility bus.
    std::optional<AccessibleTree> openPanel(const QString& settings) {
        sandbox.environment.insert("VANTLE_OPEN_PANEL", "Monitor");
        return start(settings);
    }

    // The same with the main window open instead, as a second launch opens it.
    std::optional<AccessibleTree> openMainWindow(const QString& settings) {
        return start(settings, [this] { return sandbox.answersALaunch(); });
    }

    // The objects of the open window laid out now, also those scrolled
    // below its edge or past its right one (the chips of a strip).
    QList<AccessibleTree::Node> shownInWindow(const AccessibleTree& tree) const {
        QList<AccessibleTree::Node> shown;
        for (const AccessibleTree::Node& node : tree.nodes()) {
            const QRect& at = node.extents;
            if (node.has(AccessibleTree::kVisible) && !at.isEmpty() && at.top() >= window.top() &&
                at.left() >= window.left() && at.left() < window.right()) {
                shown.append(node);
            }
        }
        return shown;
    }

    // Tab until the object named `name` has the focus (the rightmost of
    // that name: a page's chip rather than the sidebar's tab).
    bool focusOn(const AccessibleTree& tree, const QString& name) {
        QString path;
        int left = -1;
        for (const AccessibleTree::Node& node : shownInWindow(tree)) {
            if (node.name != name || node.extents.left() <= left) continue;
            path = node.path;
            left = node.extents.left();
        }
        for (int press = 0; press < 100 && !path.isEmpty(); ++press) {
            if (tree.statesOf(path) & (quint64(1) << AccessibleTree::kFocused)) return true;
            if (!key("Tab")) return false;
            spinFor(20);
        }
        return false;
    }

    // The object with the focus, wherever it is (slow: for failures).
    static QString focusedAnywhere(const AccessibleTree& tree) {
        for (const AccessibleTree::Node& node : tree.nodes()) {
            if (node.has(AccessibleTree::kFocused)) return describe(node);
        }
        return QStringLiteral("nothing");
    }

    bool shows(const AccessibleTree& tree, const QString& name) const {
        const QList<AccessibleTree::Node> shown = shownInWindow(tree);
        return std::any_of(shown.begin(), shown.end(), [&](const auto& node) { return node.name == name; });
    }

    // Tab from the focused control round to it again: every control of the
    // window that takes the focus is reached, and each step draws a ring
    // around the control it reaches. A list (ten rows or more under one
    // parent, the font list) is one stop whose rows the arrows reach.
    void tabRound(const AccessibleTree& tree) {
        QList<AccessibleTree::Node> controls;
        // The page joins the window a moment after it shows.
        spinUntil([&] {
            controls.clear();
            for (const AccessibleTree::Node& node : shownInWindow(tree)) {
                if (node.has(AccessibleTree::kFocusable) && node.has(AccessibleTree::kEnabled)) controls.append(node);
            }
            return controls.size() >= 5;
        });
        ASSERT_GE(controls.size(), 5);
        const auto focused = [&]() -> QString {
            for (const AccessibleTree::Node& node : controls) {
                if (tree.statesOf(node.path) & (quint64(1) << AccessibleTree::kFocused)) return node.path;
            }
            return {};
        };
        // A list: ten push buttons or more, alone under one parent.
        QHash<QString, QList<AccessibleTree::Node>> childrenOf;
        for (const AccessibleTree::Node& node : shownInWindow(tree)) childrenOf[node.parent].append(node);
        QHash<QString, QStringList> rowsOf;
        for (auto children = childrenOf.begin(); children != childrenOf.end(); ++children) {
            const QList<AccessibleTree::Node>& rows = children.value();
            if (rows.size() < 10 || std::any_of(rows.begin(), rows.end(), [](const auto& row) {
                    return row.role != "push button" || !row.has(AccessibleTree::kFocusable);
                })) {
                continue;
            }
            for (const AccessibleTree::Node& row : rows) rowsOf[children.key()].append(row.path);
        }
        const auto nameOf = [&](const QString& path) {
            const auto node = std::find_if(controls.begin(), controls.end(),
                                           [&](const auto& c) { return c.path == path; });
            return node == controls.end() ? path : describe(*node);
        };
        QSet<QString> reached;
        // Where Tab landed: the round is over when it lands on one again.
        QSet<QString> landed;
        const auto allReached = [&] {
            return std::all_of(controls.begin(), controls.end(),
                               [&](const auto& c) { return reached.contains(c.path); });
        };
        QString now = focused();
        int rounds = 0;
        for (int press = 0; press < 2 * (controls.size() + 4); ++press) {
            if (press > 0 && landed.contains(now)) {
                // A busy X server may repeat a key, and a control is skipped: a second round reaches it.
                if (allReached() || ++rounds == 2) break;
                landed.clear();
            }
            if (!now.isEmpty()) {
                reached.insert(now);
                landed.insert(now);
            }
            const QImage before = grabScreen();
            ASSERT_TRUE(key("Tab"));
            ASSERT_TRUE(spinUntil([&] { return focused() != now && !focused().isEmpty(); }, 10000))
                << "Tab left the focus on " << qPrintable(now) << ", now on " << qPrintable(focusedAnywhere(tree));
            now = focused();
            // The ring is drawn once the focus is there and the page scrolled it into view.
            const QRect unfocused = std::find_if(controls.begin(), controls.end(), [&](const auto& c) {
                                        return c.path == now;
                                    })->extents;
            const bool ringed = spinUntil(
                [&] { return ringAround(before, grabScreen(), tree.extentsOf(now), unfocused); }, 5000);
            EXPECT_TRUE(ringed) << "no ring around " << qPrintable(nameOf(now)) << ", seen in "
                                << qPrintable(ringed ? QString() : saveScreenshot("no_ring.png"));
            const auto list = std::find_if(controls.begin(), controls.end(),
                                           [&](const auto& c) { return c.path == now; });
            const QStringList& rows = rowsOf.value(list->parent);
            if (!rows.isEmpty()) {
                const QString row = now;
                ASSERT_TRUE(key(row == rows.last() ? "Up" : "Down"));
                EXPECT_TRUE(spinUntil([&] { return rows.contains(focused()) && focused() != row; }, 10000))
                    << "the arrows do not move in the list of " << qPrintable(nameOf(row));
                for (const QString& path : rows) reached.insert(path);
                now = focused();
            }
        }
        for (const AccessibleTree::Node& control : controls) {
            EXPECT_TRUE(reached.contains(control.path)) << "never reached: " << qPrintable(describe(control));
        }
    }

    ProgramSandbox sandbox;
    QProcess program;
    QRect window;

private:
    std::optional<AccessibleTree> start(const QString& settings, const std::function<bool()>& open = {}) {
        sandbox.writeSettings(settings.toUtf8());
        sandbox.start(program);
        if (!program.waitForStarted(5000)) return std::nullopt;
        if (open && !spinUntil(open)) return std::nullopt;
        if (!spinUntil([&] { return bigWindowOf(program.processId()).has_value(); })) return std::nullopt;
        window = *bigWindowOf(program.processId());
        return AccessibleTree::of(program.processId());
    }
};

TEST_F(PanelForKeysAndReaders, TabReachesEveryControlOfThePanelShowsTheFocusAndEscapeClosesIt) {
    const std::optional<AccessibleTree> tree = openPanel(R"({"kelvas.firstLaunchTipsSeen": true})");
    ASSERT_TRUE(tree) << "the program is not on the accessibility bus";
    tabRound(*tree);
    saveScreenshot("panel_keyboard_focus.png");
    ASSERT_TRUE(key("Escape"));
    EXPECT_TRUE(spinUntil([&] { return !bigWindowOf(program.processId()); }, 10000)) << "Escape left the panel open";
}

struct PageCase {
    const char* chip;
    const char* title;
};

class SettingsPageByKeys : public PanelForKeysAndReaders, public ::testing::WithParamInterface<PageCase> {};

// Return on the sidebar's Settings opens the pages, Space on a page's chip
// opens that page, and Tab goes round every control of it.
TEST_P(SettingsPageByKeys, ReturnOpensSettingsSpaceItsPageAndTabReachesEveryControl) {
    const std::optional<AccessibleTree> tree = openMainWindow(
        R"({"kelvas.firstLaunchTipsSeen": true, "kelvas.appearanceMode": "dark"})");
    ASSERT_TRUE(tree) << "the program is not on the accessibility bus";
    ASSERT_TRUE(focusOn(*tree, "Settings"));
    ASSERT_TRUE(key("Return"));
    ASSERT_TRUE(spinUntil([&] { return shows(*tree, "Alerts"); }, 10000)) << "Return did not open Settings";
    const QString page = QString::fromUtf8(GetParam().chip);
    ASSERT_TRUE(focusOn(*tree, page));
    ASSERT_TRUE(key("space"));
    ASSERT_TRUE(spinUntil([&] { return shows(*tree, QString::fromUtf8(GetParam().title)); }, 10000))
        << "Space did not open " << qPrintable(page);
    tabRound(*tree);
    saveScreenshot("settings_keyboard_" + page.toLower() + ".png");
}

INSTANTIATE_TEST_SUITE_P(Pages, SettingsPageByKeys,
                         ::testing::Values(PageCase{"General", "General"}, PageCase{"Appearance", "Display"},
                                           PageCase{"Menubar", "Menu bar icon"},
                                           PageCase{"Monitor", "Monitor sections"},
                                           PageCase{"Alerts", "System Advisor alerts"}),
                         [](const auto& info) { return std::string(info.param.chip); });

struct ReaderCase {
    const char* name;
    const char* settings;
    // Names that must show, as regular expressions: each a label with its value.
    std::vector<const char*> readings;
    const char* graph;
    // Whether section headers fold (and stand open) in this style.
    bool foldingHeaders = false;
};

class PanelReadAloud : public PanelForKeysAndReaders, public ::testing::WithParamInterface<ReaderCase> {};

// Every reading, stat cell, graph and section header carries its label and
// value in the interface language; no button shown is nameless.
TEST_P(PanelReadAloud, EveryReadingGraphAndHeaderIsNamedAndNoButtonIsNameless) {
    const std::optional<AccessibleTree> tree = openPanel(GetParam().settings);
    ASSERT_TRUE(tree) << "the program is not on the accessibility bus";
    // The first readings arrive within a sampling period.
    QList<AccessibleTree::Node> shown;
    QStringList missing;
    spinUntil(
        [&] {
            shown = shownInWindow(*tree);
            missing.clear();
            for (const char* reading : GetParam().readings) {
                const QRegularExpression pattern(QString::fromUtf8(reading));
                if (std::none_of(shown.begin(), shown.end(),
                                 [&](const auto& node) { return pattern.match(node.name).hasMatch(); })) {
                    missing.append(QString::fromUtf8(reading));
                }
            }
            return missing.isEmpty();
        },
        20000);
    QStringList names;
    for (const AccessibleTree::Node& node : shown) names.append(describe(node));
    EXPECT_TRUE(missing.isEmpty()) << "no name like: " << qPrintable(missing.join(" | ")) << "\nin:\n"
                                   << qPrintable(names.join('\n'));

    if (qEnvironmentVariableIsSet("VANTLE_PRINT_TREE")) std::fprintf(stderr, "%s\n", qPrintable(names.join('\n')));
    int graphs = 0;
    for (const AccessibleTree::Node& node : shown) {
        if (node.role == "push button") EXPECT_FALSE(node.name.isEmpty()) << "nameless: " << qPrintable(describe(node));
        if (node.role == "chart") {
            ++graphs;
            EXPECT_TRUE(node.name.contains(QString::fromUtf8(GetParam().graph))) << qPrintable(describe(node));
        }
    }
    EXPECT_GE(graphs, 1) << "no graph in the tree";
    if (GetParam().foldingHeaders) {
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const AccessibleTree::Node& node) {
            return node.role == "push button" && node.has(AccessibleTree::kExpandable) &&
                   node.has(AccessibleTree::kExpanded) && !node.has(AccessibleTree::kCollapsed);
        })) << "no header says it stands open";
    }
}

INSTANTIATE_TEST_SUITE_P(
    StylesAndLanguages, PanelReadAloud,
    ::testing::Values(
        ReaderCase{"legacy",
                   R"({"kelvas.firstLaunchTipsSeen": true})",
                   {"^BASE: \\S+ MHz$", "^TEMP: \\S+ °C$", "^CORES: \\d+ threads$", "^RAM: \\d+%, [\\d.]+ GB used",
                    "^SSD · .*: \\d+%, [\\d.]+ GB used, [\\d.]+ GB free$", "^\\w+: \\d+%$", "Download: .+, Upload: "},
                   "CPU graph"},
        ReaderCase{"modern",
                   R"({"kelvas.firstLaunchTipsSeen": true, "kelvas.uiStyle.useLegacyDefault.152": true,
                       "kelvas.uiStyle": "modern"})",
                   {"^Usage: \\S+", "^Load avg: \\S+", "^Uptime: \\S+", "^Clock: \\S+", "^CPU: \\S+", "^Memory: \\S+",
                    "^\\w+: \\d+%$"},
                   " graph",
                   true},
        ReaderCase{"glassdeck",
                   R"({"kelvas.firstLaunchTipsSeen": true, "kelvas.uiStyle.useLegacyDefault.152": true,
                       "kelvas.uiStyle": "glassdeck"})",
                   {"^Load avg: \\S+", "^\\S+: \\S+"},
                   " graph"},
        ReaderCase{"modern_german",
                   R"({"kelvas.firstLaunchTipsSeen": true, "kelvas.uiStyle.useLegacyDefault.152": true,
                       "kelvas.uiStyle": "modern", "kelvas.language": "de"})",
                   {"^Auslastung: \\S+", "^Last Ø: \\S+", "^Laufzeit: \\S+", "^Takt: \\S+", "^Speicher: \\S+"},
                   "Verlauf ",
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantle::test
