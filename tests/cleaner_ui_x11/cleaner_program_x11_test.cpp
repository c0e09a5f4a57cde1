// The real program on its Cleaner tab over a hostile home: a FIFO named as a
// desktop entry, a FIFO among Flatpak's instance files, and twenty entries
// whose icon, by path or from the icon theme, is a 5700 × 5700 picture or a
// FIFO. It lists what it can, answers, keeps its memory, and quits on SIGTERM
// in time.
#include "support/artifacts.h"
#include "support/event_loop.h"
#include "support/fifo_guard.h"
#include "support/program_sandbox.h"
#include "support/x11_screen.h"
#include "support/file_bytes.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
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

QImage picture(int side, QColor colour) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

int darkPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y).lightness() < 80 ? 1 : 0;
    }
    return count;
}

// Whether the list shows its rows: the lower half of the list's side holds
// more than a blank page would (while it scans, only the page's colour).
bool showsRows(const QImage& window) {
    const QRect list(window.width() / 3, window.height() / 2, window.width() - window.width() / 3, window.height() / 2);
    QHash<QRgb, int> colours;
    for (int y = list.top(); y <= list.bottom(); ++y) {
        for (int x = list.left(); x <= list.right(); ++x) ++colours[window.pixel(x, y)];
    }
    const QRgb page = std::max_element(colours.cbegin(), colours.cend()).key();
    int other = 0;
    for (auto colour = colours.cbegin(); colour != colours.cend(); ++colour) {
        const QRgb c = colour.key();
        const int distance = std::max(
            {std::abs(qRed(c) - qRed(page)), std::abs(qGreen(c) - qGreen(page)), std::abs(qBlue(c) - qBlue(page))});
        if (distance > 40) other += colour.value();
    }
    return other > 1000;
}

const QColor kSmallColour(90, 140, 255);
const QColor kHugeColour(255, 80, 120);

class CleanerProgramOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X server of with-test-services";
        ASSERT_TRUE(picture(64, kSmallColour).save(small()));
        ASSERT_TRUE(picture(5700, kHugeColour).save(huge()));
    }

    QString small() const { return m_pictures.path() + "/small.png"; }
    // 130 MB when decoded whole.
    QString huge() const { return m_pictures.path() + "/huge.png"; }

    struct Run {
        bool listed = false;
        bool answered = false;
        qint64 peakKilobytes = -1;
        bool quitInTime = false;
        QImage window;
    };

    struct Home {
        std::function<QString(int entry)> iconOf;
        bool hostile = false;  // a FIFO among the entries and Flatpak's files
        std::function<void(const ProgramSandbox&)> plant = [](const ProgramSandbox&) {};
        bool dark = false;
    };

    // The program on its Cleaner tab over `home`; whether it answers a launch
    // once the list is drawn, the peak of its memory then, and whether
    // SIGTERM ended it within 5 s.
    Run run(const QString& name, const Home& home) {
        ProgramSandbox sandbox;
        sandbox.writeSettings(QString(R"({"kelvas.firstLaunchTipsSeen": true, "kelvas.dev.verboseLogging": true,
                                         "kelvas.appearanceMode": "%1"})")
                                  .arg(home.dark ? "dark" : "light")
                                  .toUtf8());
        home.plant(sandbox);
        // No system entries: only what the test planted is listed.
        sandbox.environment.insert("XDG_DATA_DIRS", sandbox.home() + "/system");
        sandbox.environment.insert("VANTLE_OPEN_TAB", "Cleaner");
        const QString applications = sandbox.home() + "/data/applications";
        for (int i = 0; i < kEntries; ++i) {
            writeFile(applications + QString("/org.example.App%1.desktop").arg(i),
                      QString("[Desktop Entry]\nType=Application\nName=App %1\nExec=/bin/true\nIcon=%2\n")
                          .arg(i)
                          .arg(home.iconOf(i))
                          .toUtf8());
        }
        if (home.hostile) {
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
            // Drawn, rows, icons and all: still once the list shows (the log
            // line comes before the view has drawn what it lists).
            const std::optional<QImage> last = stillPicture([&] { return grabScreen().copy(*window); }, {}, showsRows);
            if (last) {
                last->save(artifactPath(name + ".png"));
                result.window = *last;
            }
            result.answered = sandbox.answersALaunch();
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

    static void expectNoSwelling(const Run& control, const Run& hostile) {
        ASSERT_GT(control.peakKilobytes, 0);
        ASSERT_GT(hostile.peakKilobytes, 0);
        // One huge picture decoded whole is 130 MB; twenty of them were 2.5 GB.
        EXPECT_LT(hostile.peakKilobytes - control.peakKilobytes, 100 * 1024)
            << "control " << control.peakKilobytes << " kB, hostile " << hostile.peakKilobytes << " kB";
    }

private:
    QTemporaryDir m_pictures;
};

TEST_F(CleanerProgramOnX11, HostileFilesNeitherStopTheListNorTheQuitNorSwellTheProgram) {
    const Run control = run("cleaner-program-small-icons", {[&](int) { return small(); }});
    ASSERT_TRUE(control.listed);
    EXPECT_TRUE(control.quitInTime);
    const Run hostile = run("cleaner-program-hostile", {[&](int) { return huge(); }, true});
    EXPECT_TRUE(hostile.listed) << "the scan never ended";
    EXPECT_TRUE(hostile.answered) << "the program did not answer a launch";
    EXPECT_TRUE(hostile.quitInTime) << "SIGTERM did not end the program within 5 s";
    expectNoSwelling(control, hostile);
}

TEST_F(CleanerProgramOnX11, IconsFromTheThemePassTheSameChecksAsFilesAndAFifoHoldsNothingUp) {
    // A system's hicolor index, the icons in the user's folder of it.
    const auto theme = [](const ProgramSandbox& sandbox) {
        writeFile(sandbox.home() + "/system/icons/hicolor/index.theme",
                  "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps,256x256/apps\n"
                  "[48x48/apps]\nSize=48\nType=Threshold\n[256x256/apps]\nSize=256\nType=Threshold\n");
        return sandbox.home() + "/data/icons/hicolor/";
    };
    const auto smallTheme = [&](const ProgramSandbox& sandbox) {
        const QString folder = theme(sandbox) + "48x48/apps/";
        ASSERT_TRUE(QDir().mkpath(folder));
        for (int i = 0; i < kEntries; ++i)
            ASSERT_TRUE(QFile::copy(small(), folder + QString("smalltheme%1.png").arg(i)));
    };
    const QString fifoEntry = "fifotheme";
    const auto hostileTheme = [&](const ProgramSandbox& sandbox) {
        const QString folder = theme(sandbox) + "256x256/apps/";
        ASSERT_TRUE(QDir().mkpath(folder));
        for (int i = 0; i < kEntries; ++i) ASSERT_TRUE(QFile::copy(huge(), folder + QString("bigtheme%1.png").arg(i)));
        // Where the row's size is looked for first.
        ASSERT_TRUE(makeFifo(theme(sandbox) + "48x48/apps/" + fifoEntry + ".png"));
    };

    const Run control = run("cleaner-program-theme-icons",
                            {[](int i) { return QString("smalltheme%1").arg(i); }, false, smallTheme});
    ASSERT_TRUE(control.listed);
    EXPECT_TRUE(control.answered);
    EXPECT_TRUE(control.quitInTime);
    // Every row in view draws its icon from the theme.
    EXPECT_GT(pixelsOf(control.window, kSmallColour, 10), 10 * 20 * 20);

    const Run hostile = run(
        "cleaner-program-theme-icons-hostile-dark",
        {[&](int i) { return i == 0 ? fifoEntry : QString("bigtheme%1").arg(i); }, false, hostileTheme, true});
    EXPECT_TRUE(hostile.listed) << "the scan never ended";
    EXPECT_TRUE(hostile.answered) << "the program did not answer a launch";
    EXPECT_TRUE(hostile.quitInTime) << "SIGTERM did not end the program within 5 s";
    // No row draws a picture over the cap: each stands without an icon.
    EXPECT_EQ(pixelsOf(hostile.window, kHugeColour, 10), 0);
    EXPECT_GT(darkPixels(hostile.window), hostile.window.width() * hostile.window.height() / 2) << "not dark";
    expectNoSwelling(control, hostile);
}

}  // namespace
}  // namespace vantle::test
