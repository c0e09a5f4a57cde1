/*
 * Drives the cleaner's view as a user would, with a working model over a fixture's folders, and
 * checks both what is shown and what has moved on disk. The path runs from the list of rows to an
 * application's detail, then to a confirmation that lists paths, and ends in an alert with the
 * result. Scans and searches finish later, so tests wait with spinUntil() and let pending updates
 * run before they read the rows. One test puts in a model that delays the leftover search, to fix
 * the order of events.
 */
#include "cleaner_ui/app_cleaner_view.h"

#include "cleaner_ui/app_cleaner_detail.h"
#include "cleaner_ui/app_cleaner_row.h"
#include "cleaner_ui/cleaner_alert.h"
#include "ui_kit/minimal_button.h"

#include "support/cleaner_fixture.h"
#include "support/event_loop.h"
#include "support/view_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using test::CleanerFixture;
using test::spinUntil;

class CleanerView : public test::ViewTest {};

// Holds the leftover search back until the test lets it run.
class SlowLeftoversModel : public AppCleanerModel {
public:
    using AppCleanerModel::AppCleanerModel;
    // Stores the request instead of starting the search, so the detail stays in its waiting state.
    // A later request replaces an earlier one.
    void loadLeftovers(const InstalledApp& app) override { held = app; }
    // The qualified call goes past the override above and starts the real search. It needs a
    // stored request, so the test first asserts that held has a value.
    void release() { AppCleanerModel::loadLeftovers(*held); }
    std::optional<InstalledApp> held;
};

// Beta is planted before Alpha, so a list in the order of creation would fail the check on sorting
// by name.
TEST_F(CleanerView, ListsSearchesAndSortsTheScannedApplications) {
    CleanerFixture f;
    CleanerFixture::entry(f.userApplications(), "b.desktop", "Beta", "/nonexistent/beta");
    CleanerFixture::entry(f.userApplications(), "a.desktop", "Alpha", "/nonexistent/alpha");
    AppCleanerView view(new AppCleanerModel(f.locations()));
    view.resize(480, 400);
    view.show();
    // Read before the event loop runs again, while the scan cannot yet have been shown as
    // finished.
    EXPECT_EQ(view.rescanButton()->text(), "Scanning…");
    EXPECT_TRUE(view.rescanButton()->isDisabled());
    EXPECT_EQ(view.bodyLabel()->text(), "Scanning…");
    // Rows, sizes and last-used times arrive separately, and the row texts checked below depend on
    // all three.
    ASSERT_TRUE(spinUntil([&] {
        return view.rows().size() == 2 && view.model()->sizesMeasured() == 2 && !view.model()->isEnrichingLastUsed();
    }));
    ASSERT_TRUE(test::drainMainThread());
    EXPECT_EQ(view.rescanButton()->text(), "Rescan");
    EXPECT_FALSE(view.bodyLabel()->isVisible());
    for (AppCleanerRow* row : view.rows()) {
        EXPECT_EQ(row->lastOpenedText(), "Last opened (desktop): unknown");
        EXPECT_NE(row->sizeText(), "…");
    }

    view.sortPicker()->setCurrentIndex(1);  // Name
    ASSERT_TRUE(test::drainMainThread());
    ASSERT_EQ(view.rows().size(), 2);
    EXPECT_EQ(view.rows()[0]->app().name, "Alpha");
    // Capitals must still find Beta, so the search ignores case.
    view.searchField()->setText("BET");
    ASSERT_TRUE(test::drainMainThread());
    ASSERT_EQ(view.rows().size(), 1);
    EXPECT_EQ(view.rows()[0]->app().name, "Beta");
    // A search of blanks alone counts as none, and both rows come back.
    view.searchField()->setText("   ");
    ASSERT_TRUE(test::drainMainThread());
    EXPECT_EQ(view.rows().size(), 2);
    // Paths are searched too, and the fixture's folder has a random name:
    // a search with spaces can match none of them.
    view.searchField()->setText("no such app");
    ASSERT_TRUE(spinUntil([&] { return view.bodyLabel()->isVisible(); }));
    EXPECT_TRUE(view.rows().isEmpty());
    EXPECT_EQ(view.bodyLabel()->text(), "No matches for \"no such app\"");
}

// Walks through one whole removal: open the detail, change the ticks, confirm, read the alert and
// dismiss it.
TEST_F(CleanerView, TheDetailTicksEveryLeftoverAndConfirmsEveryPathBeforeMoving) {
    CleanerFixture f;
    const CleanerLocations& l = f.locations();
    const QString entry = CleanerFixture::entry(f.userApplications(), "org.example.Notes.desktop", "Notes",
                                                "/bin/true");
    CleanerFixture::write(l.cacheHome + "/org.example.Notes/c", "x");
    CleanerFixture::write(l.dataHome + "/Notes/d", "x");
    AppCleanerView view(new AppCleanerModel(f.locations()));
    view.resize(480, 500);
    view.show();
    ASSERT_TRUE(spinUntil([&] { return view.rows().size() == 1; }));

    view.rows()[0]->click();
    ASSERT_NE(view.detail(), nullptr);
    // The search runs in the background and may already be over, so either state is right here.
    EXPECT_TRUE(view.detail()->stateLabel()->text() == "Scanning leftovers…" || view.detail()->app().leftoversLoaded);
    ASSERT_TRUE(spinUntil([&] { return view.detail()->toggles().size() == 2; }));
    EXPECT_EQ(view.selectedLeftovers().size(), 2);
    for (QCheckBox* toggle : view.detail()->toggles()) EXPECT_TRUE(toggle->isChecked());
    EXPECT_FALSE(view.detail()->removeSelectedButton()->isDisabled());

    // Nothing ticked: nothing to remove.
    for (QCheckBox* toggle : view.detail()->toggles()) toggle->setChecked(false);
    EXPECT_TRUE(view.selectedLeftovers().isEmpty());
    EXPECT_TRUE(view.detail()->removeSelectedButton()->isDisabled());
    // The toggles follow the order of the leftovers, cache before data, so index 1 ticks the data
    // folder and the cache folder stays behind.
    view.detail()->toggles()[1]->setChecked(true);

    view.detail()->moveAppButton()->click();
    ASSERT_NE(view.confirmation(), nullptr);
    const QString listed = view.confirmation()->findChild<QPlainTextEdit*>()->toPlainText();
    // The confirmation shows one path per line, the entry first and then the ticked leftover.
    EXPECT_EQ(listed, entry + "\n" + l.dataHome + "/Notes");
    test::saveWidgetArtifact(&view, "cleaner-confirmation-light.png");
    // Opening the confirmation must not move anything yet.
    EXPECT_TRUE(QFileInfo::exists(entry));
    view.confirmation()->actionButton()->click();

    // Read straight after the click without waiting: the move is finished by the time click()
    // returns.
    EXPECT_EQ(view.alertMessage(), "Moved Notes to Trash");
    EXPECT_FALSE(view.selected().has_value());
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_FALSE(QFileInfo::exists(l.dataHome + "/Notes"));
    EXPECT_TRUE(QFileInfo::exists(l.cacheHome + "/org.example.Notes/c"));
    ASSERT_TRUE(test::drainMainThread());
    EXPECT_TRUE(view.rows().isEmpty());
    EXPECT_EQ(view.bodyLabel()->text(), "No apps found");
    view.alert()->dismissButton()->click();
    EXPECT_FALSE(view.alertMessage().has_value());
}

// Leftovers are ticked as they arrive, even behind an open confirmation. The move must still keep
// to the paths the user was shown.
TEST_F(CleanerView, TheConfirmationMovesWhatItListedThoughLeftoversArriveBehindIt) {
    CleanerFixture f;
    const CleanerLocations& l = f.locations();
    const QString entry = CleanerFixture::entry(f.userApplications(), "org.example.Big.desktop", "Big", "/bin/true");
    CleanerFixture::fill(l.cacheHome + "/org.example.Big", 30, 10);
    CleanerFixture::fill(l.dataHome + "/Big", 30, 10);
    // Kept as its own pointer so that the test can let the held search go later.
    auto* model = new SlowLeftoversModel(f.locations());
    AppCleanerView view(model);
    view.resize(480, 500);
    view.show();
    ASSERT_TRUE(spinUntil([&] { return view.rows().size() == 1; }));

    view.rows()[0]->click();
    ASSERT_TRUE(model->held.has_value());
    EXPECT_EQ(view.detail()->stateLabel()->text(), "Scanning leftovers…");
    view.detail()->moveAppButton()->click();
    ASSERT_NE(view.confirmation(), nullptr);
    EXPECT_EQ(view.confirmation()->findChild<QPlainTextEdit*>()->toPlainText(), entry);

    // The confirmation is already open and lists the entry alone; from here the two leftovers
    // reach the detail behind it.
    model->release();
    ASSERT_TRUE(spinUntil([&] { return view.selectedLeftovers().size() == 2; }));
    // The arriving leftovers must not close or replace the confirmation.
    ASSERT_NE(view.confirmation(), nullptr);
    view.confirmation()->actionButton()->click();

    EXPECT_EQ(view.alertMessage(), "Moved Big to Trash");
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_TRUE(QFileInfo::exists(l.cacheHome + "/org.example.Big/sub0/file0"));
    EXPECT_TRUE(QFileInfo::exists(l.dataHome + "/Big/sub0/file0"));
    EXPECT_FALSE(QFileInfo::exists(f.trashFiles() + "/org.example.Big"));
}

TEST_F(CleanerView, BuildsRowsAPageAtATimeAsTheListIsScrolled) {
    CleanerFixture f;
    // Two full pages and ten more entries: with a page of n rows the list holds 2n + 10, so the
    // third page is partly filled.
    const int entries = int(AppCleanerView::kRowsPerPage) * 2 + 10;
    for (int i = 0; i < entries; ++i) {
        // Numbers are padded to three digits so that sorting by name follows the count: App 002
        // comes before App 010, whereas App 10 would come before App 2.
        CleanerFixture::entry(f.userApplications(), QString("org.example.App%1.desktop").arg(i, 3, 10, QChar('0')),
                              QString("App %1").arg(i, 3, 10, QChar('0')), "/bin/true");
    }
    AppCleanerView view(new AppCleanerModel(f.locations()));
    view.sortPicker()->setCurrentIndex(1);  // Name
    view.resize(480, 400);
    view.show();
    ASSERT_TRUE(spinUntil([&] { return view.model()->displayedApps().size() == entries; }));
    ASSERT_TRUE(test::drainMainThread());
    EXPECT_EQ(view.rows().size(), AppCleanerView::kRowsPerPage);
    EXPECT_EQ(view.rows().first()->app().name, "App 000");

    auto* bar = view.findChild<QScrollArea*>()->verticalScrollBar();
    // Each round must gain rows: more than one page after the first, more than two after the
    // second. The limit of three ends the loop if the list stops growing.
    for (int page = 0; page < 3 && view.rows().size() < entries; ++page) {
        // Scrolled to the end (again, should the list's layout still move it).
        ASSERT_TRUE(spinUntil([&] {
            // Set again on every pass, because the maximum changes as rows are added and laid out.
            bar->setValue(bar->maximum());
            return view.rows().size() > AppCleanerView::kRowsPerPage * (page + 1);
        }));
    }
    EXPECT_EQ(view.rows().size(), entries);
    EXPECT_EQ(view.rows().last()->app().name, QString("App %1").arg(entries - 1, 3, 10, QChar('0')));
    // A search shows its matches from the first.
    view.searchField()->setText("App 00");
    // "App 00" matches App 000 to App 009, which makes ten rows.
    ASSERT_TRUE(spinUntil([&] { return view.rows().size() == 10; }));
}

}  // namespace
}  // namespace vantle
