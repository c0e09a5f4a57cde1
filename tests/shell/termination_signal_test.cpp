// A session's logout sends SIGTERM: the program must quit through its event
// loop, saving at quit, whatever modal dialog is open at the time.
#include "platform/termination_signals.h"
#include "platform/window_frame_autosave.h"
#include "shell/kelvas_easter_egg.h"
#include "support/defaults_sandbox.h"
#include "updater_ui/update_alert_presenter.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <unistd.h>

namespace vantle {
namespace {

// Closes what a case left open, the alerts that refuse a plain close too.
void closeDialogs() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        QPointer<QDialog> dialog = qobject_cast<QDialog*>(widget);
        if (!dialog || !dialog->isVisible()) continue;
        dialog->done(QDialog::Rejected);
        if (dialog) dialog->deleteLater();
    }
}

TEST(TerminationSignal, QuitsWhateverModalDialogIsOpen) {
    platform::quitOnTerminationSignals();
    UpdateAlertPresenter presenter;
    const struct {
        const char* what;
        std::function<void()> open;
    } dialogs[] = {
        // No button of its own rejects it, so it refuses to close.
        {"the update failure alert",
         [&] {
             presenter.showAlert({UpdateAlert::Style::warning,
                                  "Update Failed",
                                  "The transfer stalled.",
                                  {"Open Website", "Cancel"}},
                                 [](int) {});
         }},
        {"the one-button update alert",
         [&] { presenter.showAlert({UpdateAlert::Style::informational, "Update Installed", "Restart", {}}, [](int) {}); }},
        {"the hidden alert", [] { KElvasEasterEgg::reveal(); }},
        // A confirmation with a Cancel, as a process's Quit confirmation.
        {"a confirmation",
         [] {
             auto* box = new QMessageBox(QMessageBox::Warning, "Quit top?", "Unsaved work may be lost.");
             box->setAttribute(Qt::WA_DeleteOnClose);
             box->addButton("Cancel", QMessageBox::RejectRole);
             box->addButton("Send SIGTERM", QMessageBox::DestructiveRole);
             box->open();
         }},
        // Run by exec() in its own event loop, as the launcher's list of applications.
        {"a dialog in a loop of its own",
         [] {
             QInputDialog dialog;
             dialog.setComboBoxItems({"one", "two"});
             dialog.exec();
         }},
        {"a file dialog",
         [] {
             auto* dialog = new QFileDialog(nullptr, "Load from file");
             dialog->setAttribute(Qt::WA_DeleteOnClose);
             dialog->setOption(QFileDialog::DontUseNativeDialog);
             dialog->open();
         }},
    };
    for (const auto& c : dialogs) {
        SCOPED_TRACE(c.what);
        QObject context;
        int quits = 0;
        bool failsafe = false;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &context, [&] { ++quits; });
        QTimer::singleShot(0, &context, c.open);
        // The signal goes once the dialog is shown and modal.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &context, [&] {
            if (!QApplication::activeModalWidget()) return;
            poll.stop();
            ::kill(::getpid(), SIGTERM);
        });
        poll.start(10);
        QTimer::singleShot(60'000, &context, [&] {
            failsafe = true;
            QCoreApplication::exit(1);
        });
        QApplication::exec();
        poll.stop();
        EXPECT_FALSE(failsafe) << "SIGTERM did not end the event loop";
        EXPECT_EQ(quits, 1);
        closeDialogs();
    }
}

class TerminationSignalCloses : public test::DefaultsSandbox {};

// With no dialog in the way, the quit first closes every window, and a window
// saves its frame on its close event.
TEST_F(TerminationSignalCloses, EveryWindowAndSavesItsFrame) {
    platform::quitOnTerminationSignals();
    QWidget window;
    window.setGeometry(130, 150, 420, 310);
    window.show();
    QCoreApplication::sendPostedEvents();
    // Followed from here on only: nothing but its close saves it.
    new platform::WindowFrameAutosave(&window, "Terminated");
    const QString key = platform::WindowFrameAutosave::keyFor("Terminated");
    ASSERT_FALSE(defaults().dataValue(key));

    QObject context;
    bool failsafe = false;
    QTimer::singleShot(0, &context, [] { ::kill(::getpid(), SIGTERM); });
    QTimer::singleShot(60'000, &context, [&] {
        failsafe = true;
        QCoreApplication::exit(1);
    });
    QApplication::exec();
    ASSERT_FALSE(failsafe) << "SIGTERM did not end the event loop";

    EXPECT_FALSE(window.isVisible());
    const auto saved = defaults().dataValue(key);
    ASSERT_TRUE(saved) << "the window's frame was not saved";
    QWidget restored;
    ASSERT_TRUE(restored.restoreGeometry(*saved));
    EXPECT_EQ(restored.geometry(), window.geometry());
}

}  // namespace
}  // namespace vantle
