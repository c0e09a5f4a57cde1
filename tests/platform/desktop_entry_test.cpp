#include "platform/desktop_entry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace vantle::platform {
namespace {

TEST(DesktopEntryExec, SplitsByTheQuotingRulesAndExpandsTheFieldCodesForAStartWithoutFiles) {
    const struct {
        const char* exec;
        std::optional<QStringList> expected;
    } cases[] = {
        {"gimp", QStringList{"gimp"}},
        {"firefox --new-window %u", QStringList{"firefox", "--new-window"}},
        {"vlc %U  --started-from-file\t%F", QStringList{"vlc", "--started-from-file"}},
        {"\"/opt/My App/run\" --x", QStringList{"/opt/My App/run", "--x"}},
        {R"(echo "say \"hi\" \$HOME \\ \`x\`")", QStringList{"echo", R"(say "hi" $HOME \ `x`)"}},
        {"app %i", QStringList{"app", "--icon", "app-icon"}},
        {"app %c %k", QStringList{"app", "My App", "/usr/share/applications/app.desktop"}},
        {"app 100%% --file=%f", QStringList{"app", "100%", "--file="}},
        {"app \"%f\"", QStringList{"app", "%f"}},                     // quoted: left alone
        {"app %d %D %n %N %v %m", QStringList{"app"}},                // deprecated codes go too
        {"app $HOME;rm x|y", QStringList{"app", "$HOME;rm", "x|y"}},  // no shell: nothing is expanded
        {"app \"unterminated", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"%f %u", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DesktopEntry::splitExec(QString::fromUtf8(c.exec), "My App", "app-icon",
                                          "/usr/share/applications/app.desktop"),
                  c.expected)
            << c.exec;
    }
    EXPECT_EQ(DesktopEntry::splitExec("app %i", "My App", "", "/x.desktop"), QStringList{"app"});
}

TEST(DesktopEntryParse, ReadsTheDesktopEntryGroupOnly) {
    const QByteArray text = R"(# A comment
[Desktop Entry]
Type = Application
Name=Editor
Name[de]=Bearbeiter
Name[pt_BR]=Editor BR
Icon=editor
Exec=editor --title=A\sB "C:\\\\dir" %F
Exec=second
Path=/srv/work
NoDisplay=false
Terminal=true

[Desktop Action new-window]
Name=New Window
Exec=editor --new
Hidden=true
)";
    const auto entry = DesktopEntry::parse(text, "/apps/editor.desktop", "de_CH.UTF-8");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->type(), "Application");
    EXPECT_EQ(entry->name(), "Bearbeiter");
    EXPECT_EQ(entry->id(), "editor.desktop");
    EXPECT_EQ(entry->icon(), "editor");
    EXPECT_EQ(entry->workingDirectory(), "/srv/work");
    EXPECT_FALSE(entry->isHidden());
    EXPECT_FALSE(entry->noDisplay());
    EXPECT_TRUE(entry->needsTerminal());
    // The string escapes first (\s, \\), then the quoting rules.
    EXPECT_EQ(entry->commandLine(), (QStringList{"editor", "--title=A", "B", R"(C:\dir)"}));

    EXPECT_EQ(DesktopEntry::parse(text, "/a.desktop", "pt_BR")->name(), "Editor BR");
    EXPECT_EQ(DesktopEntry::parse(text, "/a.desktop", "fr_FR")->name(), "Editor");
    EXPECT_EQ(DesktopEntry::parse(text, "/a.desktop")->name(), "Editor");
    EXPECT_FALSE(DesktopEntry::parse("[Desktop Action x]\nExec=a\n", "/a.desktop"));
    EXPECT_FALSE(DesktopEntry::read("/nonexistent/a.desktop"));
}

class InstalledApplications : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(systemDir.isValid());
        savedDataDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_DIRS", (systemDir.path() + "/local:" + systemDir.path() + "/share").toUtf8());
        QDir(userApps()).removeRecursively();
    }
    void TearDown() override {
        qputenv("XDG_DATA_DIRS", savedDataDirs);
        QDir(userApps()).removeRecursively();
    }
    static QString userApps() { return qEnvironmentVariable("XDG_DATA_HOME") + "/applications"; }
    static void write(const QString& path, const QByteArray& text) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\n" + text);
    }

    QTemporaryDir systemDir;
    QByteArray savedDataDirs;
};

TEST_F(InstalledApplications, OnePerIdTheUsersFirstSortedByNameWithoutHiddenOrTerminalOnes) {
    const QString share = systemDir.path() + "/share/applications";
    const QString local = systemDir.path() + "/local/applications";
    EXPECT_EQ(DesktopEntry::applicationFolders(), (QStringList{userApps(), local, share}));

    write(userApps() + "/editor.desktop", "Type=Application\nName=Zed Editor\nExec=zed %F\n");
    write(share + "/editor.desktop", "Type=Application\nName=System Editor\nExec=editor\n");
    write(userApps() + "/player.desktop", "Type=Application\nName=Player\nExec=player\nHidden=true\n");
    write(share + "/player.desktop", "Type=Application\nName=System Player\nExec=player\n");
    write(local + "/kde/viewer.desktop", "Type=Application\nName=Viewer\nExec=viewer\n");
    write(share + "/nodisplay.desktop", "Type=Application\nName=Helper\nExec=helper\nNoDisplay=true\n");
    write(share + "/top.desktop", "Type=Application\nName=Top\nExec=top\nTerminal=true\n");
    write(share + "/site.desktop", "Type=Link\nName=Site\nURL=https://example.org\n");
    write(share + "/broken.desktop", "Type=Application\nName=Broken\nExec=\"broken\n");
    write(share + "/noname.desktop", "Type=Application\nExec=noname\n");

    QStringList found;
    for (const DesktopEntry& entry : DesktopEntry::installedApplications("en_US")) {
        found.append(entry.name() + " = " + entry.id());
    }
    EXPECT_EQ(found,
              (QStringList{"noname = noname.desktop", "Viewer = kde-viewer.desktop", "Zed Editor = editor.desktop"}));
}

}  // namespace
}  // namespace vantle::platform
