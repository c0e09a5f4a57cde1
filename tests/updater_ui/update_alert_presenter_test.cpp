/*
 * Drives the presenter the way an update does and reads its widgets back. For a download it opens
 * a panel, feeds it byte counts and detail texts, switches it to the verifying stage and closes
 * it; for a question it shows an alert and reports the pressed button through a callback. Some
 * effects need a turn of the event loop, so the tests run it before checking them.
 */
#include "updater_ui/update_alert_presenter.h"
#include "updater_ui/update_progress_panel.h"

#include "support/event_loop.h"
#include "updater/update_installer.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace vantle {
namespace {

// A total of -1 means the size is unknown. With a size, 524,288 of 1,048,576 bytes is 50%, and K
// and M count in steps of 1024.
TEST(UpdateProgressPanel, SpinsUntilASizeIsKnownThenCountsAndEndsVerifying) {
    UpdateAlertPresenter presenter;
    presenter.showProgressPanel("v1.9.0");
    UpdateProgressPanel* panel = presenter.progressPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle(), "Vantle Update");
    EXPECT_EQ(panel->size(), QSize(360, 132));
    EXPECT_EQ(panel->detailText(), "Fetching v1.9.0 from vantle.app/vantle");
    EXPECT_TRUE(panel->isIndeterminate());

    // No size announced: the bytes so far, and the bar keeps spinning.
    presenter.setProgress(2048, -1, UpdateInstaller::progressDetail(2048, -1, "v1.9.0"));
    EXPECT_EQ(panel->detailText(), "2 K downloaded · v1.9.0");
    EXPECT_TRUE(panel->isIndeterminate());

    presenter.setProgress(524'288, 1'048'576, UpdateInstaller::progressDetail(524'288, 1'048'576, "v1.9.0"));
    EXPECT_EQ(panel->detailText(), "50% · 512 K of 1.0 M");
    EXPECT_EQ(panel->percent(), 50);
    // More bytes than announced would be about 190%; the bar stops at 100.
    presenter.setProgress(2'000'000, 1'048'576, UpdateInstaller::progressDetail(2'000'000, 1'048'576, "v1.9.0"));
    EXPECT_EQ(panel->percent(), 100);

    presenter.setIndeterminate("Verifying & installing v1.9.0…");
    EXPECT_TRUE(panel->isIndeterminate());
    EXPECT_EQ(panel->detailText(), "Verifying & installing v1.9.0…");

    // A second panel replaces the first; closing leaves none.
    presenter.showProgressPanel("v2.0");
    EXPECT_NE(presenter.progressPanel(), nullptr);
    // Lets the exchange of the two panels finish before the new one is closed. The pointer taken
    // at the start belongs to the replaced panel and is not used from here on.
    test::drainMainThread();
    presenter.closeProgressPanel();
    test::drainMainThread();
    EXPECT_EQ(presenter.progressPanel(), nullptr);
}

TEST(UpdateAlertPresenter, AnswersWithTheIndexOfThePressedButton) {
    UpdateAlertPresenter presenter;
    // The first and the last button are tried, so an index counted from the wrong end would be
    // noticed.
    for (int pressed : {0, 2}) {
        std::optional<int> answer;
        presenter.showAlert({UpdateAlert::Style::informational,
                             "Vantle Update Available",
                             "text",
                             {"Install Experimental", "Install Stable", "Later"}},
                            [&](int index) { answer = index; });
        QMessageBox* box = presenter.lastAlert();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "Vantle Update Available");
        ASSERT_EQ(box->buttons().size(), 3);
        // A message box may list its buttons in another order than they were given, so they are
        // collected by title; position in this list then equals the index expected.
        QList<QAbstractButton*> ordered;
        for (const char* title : {"Install Experimental", "Install Stable", "Later"})
            for (QAbstractButton* button : box->buttons())
                if (button->text() == title) ordered << button;
        ordered.at(pressed)->click();
        ASSERT_TRUE(test::spinUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, pressed);
    }
}

}  // namespace
}  // namespace vantle
