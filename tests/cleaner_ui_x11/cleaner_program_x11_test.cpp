// The real program on its Cleaner tab over a hostile home: a FIFO named as a
// desktop entry, a FIFO among Flatpak's instance files, and twenty entries
// whose icon is a 5700 × 5700 picture. It lists what it can, keeps its
// memory, and quits on SIGTERM in time.
#include "support/artifacts.h"
#include "support/event_loop.h"
#include "support/fifo_guard.h"
#include "support/program_sandbox.h"
#include "support/x11_screen.h"
#include "support/file_bytes.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace vantle::test {
namespace {

constexpr QSize kMainWindow{520, 700};
constexpr int kEntries = 20;

// The most memory the process has held, from the kernel.
qint64 peakKilobytes(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

using test::writeFile;

class CleanerProgramOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X server of with-test-services";
    }

    struct Run {
        bool listed = false;
        qint64 peakKilobytes = -1;
        bool quitInTime = false;
    };

    // The program on its Cleaner tab over entries with `icon`, a FIFO beside
    // them when `hostile`; the peak of its memory once the list is drawn,
    // and whether SIGTERM ended it within 5 s.
    Run run(const QString& name, const QString& icon, bool hostile) {
        ProgramSandbox sandbox;
        sandbox.writeSettings(R"({"kelvas.firstLaunchTipsSeen": true, "kelvas.dev.verboseLogging": true})");
        // No system entries: only what the test planted is listed.
        sandbox.environment.insert("XDG_DATA_DIRS", sandbox.home() + "/system");
        sandbox.environment.insert("VANTLE_OPEN_TAB", "Cleaner");
        const QString applications = sandbox.home() + "/data/applications";
        for (int i = 0; i < kEntries; ++i) {
            writeFile(applications + QString("/org.example.App%1.desktop").arg(i),
                      QString("[Desktop Entry]\nType=Application\nName=App %1\nExec=/bin/true\nIcon=%2\n")
                          .arg(i)
                          .arg(icon)
                          .toUtf8());
        }
        if (hostile) {
            EXPECT_TRUE(makeFifo(applications + "/org.example.Fifo.desktop"));
            EXPECT_TRUE(makeFifo(sandbox.runtimeFolder() + "/.flatpak/1234/info"));
        }
        QProcess program;
        sandbox.start(program);
        Run result;
        const QString listedLine = QString("[cleaner] listed %1 applications").arg(kEntries);
        result.listed =
            spinUntil([&] { return sandbox.log().contains(listedLine) || program.state() == QProcess::NotRunning; },
                      30000) &&
            sandbox.log().contains(listedLine);
        std::optional<QRect> window;
        if (result.listed) {
            spinUntil(
                [&] {
                    window = windowOfSize(program.processId(), kMainWindow);
                    return window.has_value();
                },
                20000);
        }
        if (window) {
            // Drawn, icons and all: two looks alike.
            std::optional<QImage> last;
            spinUntil(
                [&] {
                    const QImage now = grabScreen().copy(*window);
                    const bool still = last == now;
                    last = now;
                    return still;
                },
                20000);
            if (last) last->save(artifactPath(name + ".png"));
            result.peakKilobytes = peakKilobytes(program.processId());
        }
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        result.quitInTime = program.waitForFinished(5000);
        if (!result.quitInTime) {
            program.kill();
            program.waitForFinished(5000);
        }
        return result;
    }
};

TEST_F(CleanerProgramOnX11, HostileFilesNeitherStopTheListNorTheQuitNorSwellTheProgram) {
    QTemporaryDir icons;
    const QString small = icons.path() + "/small.png";
    const QString huge = icons.path() + "/huge.png";
    {
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(QColor(90, 140, 255));
        ASSERT_TRUE(picture.save(small));
    }
    {
        QImage picture(5700, 5700, QImage::Format_RGB32);
        picture.fill(QColor(255, 80, 120));
        ASSERT_TRUE(picture.save(huge));
    }

    const Run control = run("cleaner-program-small-icons", small, false);
    ASSERT_TRUE(control.listed);
    EXPECT_TRUE(control.quitInTime);
    const Run hostile = run("cleaner-program-hostile", huge, true);
    EXPECT_TRUE(hostile.listed) << "the scan never ended";
    EXPECT_TRUE(hostile.quitInTime) << "SIGTERM did not end the program within 5 s";
    ASSERT_GT(control.peakKilobytes, 0);
    ASSERT_GT(hostile.peakKilobytes, 0);
    // One such picture decoded whole is 130 MB; twenty of them were 2.5 GB.
    EXPECT_LT(hostile.peakKilobytes - control.peakKilobytes, 100 * 1024)
        << "control " << control.peakKilobytes << " kB, hostile " << hostile.peakKilobytes << " kB";
}

}  // namespace
}  // namespace vantle::test
