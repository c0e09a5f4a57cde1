/*
 * Checks the developer page's actions, the import and export of the interface configuration, the
 * ping and the temporary accent shuffle. Buttons are found by their key and clicked, and the
 * outcome is read from the page's note and its colour, the clipboard, the shared stores or a file.
 * The ping is replaced by a callback that the test answers when it likes, while the shuffle's
 * restore is waited for on the event loop. Several tests outlive their page on purpose, to show
 * that late work does not depend on it.
 */
#include "settings_ui/settings_developer_section.h"

#include "platform/notification_center.h"
#include "platform/user_defaults.h"
#include "settings/developer_mode_store.h"
#include "settings/menu_bar_config.h"
#include "settings/settings_keys.h"
#include "settings/ui_customization_store.h"
#include "settings_ui/accent_shuffle.h"
#include "ui_kit/settings_switch.h"

#include "support/event_loop.h"
#include "support/file_bytes.h"
#include "support/full_disk.h"
#include "support/view_test_support.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vantle {
namespace {

// Developer mode, the forced sample rate and the accent live in shared stores, so each test starts
// with the mode on and a cyan accent, and switches the mode and the sample rate off when it ends.
class DeveloperPageTest : public test::ViewTest {
protected:
    void SetUp() override {
        test::ViewTest::SetUp();
        DeveloperModeStore::shared().setIsEnabled(true);
        UICustomizationStore::shared().setAccentPreset(AccentPreset::cyan);
    }
    void TearDown() override {
        DeveloperModeStore::shared().setIsEnabled(false);
        DeveloperModeStore::shared().setForceHighSampleRate(false);
        test::ViewTest::TearDown();
    }
    // An ASSERT leaves only the function it stands in, so a missing button is recorded as a fatal
    // failure and skips the click, but the calling test carries on.
    static void click(SettingsDeveloperSection& page, const char* key) {
        QAbstractButton* button = page.button(key);
        ASSERT_NE(button, nullptr) << key;
        button->click();
    }
};

TEST_F(DeveloperPageTest, EachActionLeavesItsNoteAndTheImportTakesOnlyAJsonObject) {
    SettingsDeveloperSection page;
    EXPECT_TRUE(page.note().isEmpty());
    EXPECT_EQ(page.footerText(), "Channel: experimental \u00B7 v1.5.8");

    click(page, "dev.copySensor");
    EXPECT_EQ(page.note(), "Sensor dump copied");
    EXPECT_EQ(page.noteColor(), ThemePalette::green());
    EXPECT_FALSE(QGuiApplication::clipboard()->text().isEmpty());
    click(page, "dev.copyUIConfig");
    EXPECT_EQ(page.note(), "UI config copied");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), UICustomizationStore::shared().exportJSON());
    click(page, "dev.openLogs");
    EXPECT_EQ(page.note(), "UI config copied") << "no note of its own";

    // The counter is declared before the observer and so destroyed after it; the callback's
    // reference to it stays good while the observer exists.
    int posts = 0;
    QObject observer;
    platform::NotificationCenter::shared().addObserver(kMenuBarModeChanged, &observer,
                                                       [&](const platform::Notification&) { ++posts; });
    // What counts is that the text is a JSON object, not which keys it has: "{}" is accepted with
    // nothing to apply, and an unfamiliar format value does not stop the accent from being taken.
    // An array, plain text and empty text are refused.
    for (const auto& [text, accepted] :
         {std::pair{"{}", true}, std::pair{"[]", false}, std::pair{"plain", false}, std::pair{"", false},
          std::pair{R"({"format":"other","accent":"pink"})", true}}) {
        page.importEditor()->setPlainText(text);
        click(page, "dev.import");
        EXPECT_EQ(page.note(), accepted ? "UI config imported" : "Import failed — check JSON") << text;
        EXPECT_EQ(page.noteColor(), accepted ? ThemePalette::green() : ThemePalette::orange()) << text;
        EXPECT_EQ(page.importEditor()->toPlainText(), text) << "the editor keeps its text";
    }
    // Two of the five texts are accepted, so each accepted import posts once and a refused one not
    // at all.
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(UICustomizationStore::shared().accentPreset(), AccentPreset::pink);

    QTest::mouseClick(page.highSampleSwitch(), Qt::LeftButton);
    EXPECT_TRUE(DeveloperModeStore::shared().forceHighSampleRate());
}

TEST_F(DeveloperPageTest, TheConfigurationGoesToAFileAndComesBack) {
    QTemporaryDir folder;
    const QString path = folder.filePath("ui.json");
    SettingsDeveloperSection page;
    UICustomizationStore::shared().setAccentPreset(AccentPreset::purple);
    ASSERT_TRUE(page.exportUIConfiguration(path));
    EXPECT_EQ(page.note(), SettingsDeveloperSection::kSavedNote);
    // Moves the accent away from the exported purple; otherwise an import that changed nothing
    // would pass as well.
    UICustomizationStore::shared().setAccentPreset(AccentPreset::green);
    ASSERT_TRUE(page.importUIConfigurationFile(path));
    EXPECT_EQ(UICustomizationStore::shared().accentPreset(), AccentPreset::purple);
    EXPECT_EQ(page.note(), "UI config imported");

    // The parent folder is not there, so the export has nowhere to write and must report that
    // instead of creating it.
    EXPECT_FALSE(page.exportUIConfiguration(folder.filePath("missing/ui.json")));
    EXPECT_EQ(page.note(), SettingsDeveloperSection::kNotSavedNote);
    EXPECT_EQ(page.noteColor(), ThemePalette::orange());
    QFile big(folder.filePath("big.json"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte over the cap, the smallest size to be refused. Blanks are not valid JSON either, so
    // the note also shows that size is the reason given, not the content.
    big.write(QByteArray(SettingsDeveloperSection::kMaximumFileBytes + 1, ' '));
    // Closing writes out what is still buffered, so the file has its full size when the import
    // looks at it.
    big.close();
    EXPECT_FALSE(page.importUIConfigurationFile(big.fileName()));
    EXPECT_EQ(page.note(), SettingsDeveloperSection::kTooLargeNote);
    EXPECT_EQ(page.noteColor(), ThemePalette::orange());
    EXPECT_FALSE(page.importUIConfigurationFile(folder.filePath("none.json")));
    EXPECT_EQ(page.note(), "Not imported: the file does not exist");
    EXPECT_EQ(page.noteColor(), ThemePalette::orange());
}

TEST_F(DeveloperPageTest, AnExportOnAFullDiskSaysItWasNotSavedAndKeepsTheFileThere) {
    QTemporaryDir folder;
    // Declared after the folder and so destroyed before it: the disk is let go before the
    // temporary directory is removed.
    test::FullDisk disk(folder.path());
    // Without the mounted disk the test cannot create its condition, so it is skipped with the
    // reason rather than failed.
    if (!disk.isMounted()) GTEST_SKIP() << qPrintable(disk.problem());
    const QString path = folder.filePath("ui.json");
    test::writeFile(path, "{\"accent\":\"pink\"}");
    // Filled only after the earlier file is in place, as there would be no room to write it
    // afterwards. An export that truncated the file before writing would lose this content.
    ASSERT_TRUE(disk.fill());
    SettingsDeveloperSection page;
    EXPECT_FALSE(page.exportUIConfiguration(path));
    EXPECT_EQ(page.note(), SettingsDeveloperSection::kNotSavedNote);
    EXPECT_EQ(test::readFile(path), "{\"accent\":\"pink\"}");
}

// Opening a FIFO nobody writes to waited for a writer, holding the window.
TEST_F(DeveloperPageTest, AFifoChosenForImportIsRefusedWithoutWaitingForAWriter) {
    QTemporaryDir folder;
    const QString fifo = folder.filePath("ui.json");
    // The owner may read and write, so the refusal comes from the kind of file and not from its
    // permissions.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    SettingsDeveloperSection page;
    page.importEditor()->setPlainText("{}");
    // A plain blocking open for reading would wait here for a writer, so a regression shows as a
    // hanging test, not as a failed check.
    EXPECT_FALSE(page.importUIConfigurationFile(fifo));
    EXPECT_EQ(page.note(), "Not imported: the file is not a regular file");
    // The text set beforehand shows that a refused file leaves the editor as it was.
    EXPECT_EQ(page.importEditor()->toPlainText(), "{}");
}

// Laying out megabytes of pasted text held the window for minutes.
TEST_F(DeveloperPageTest, APasteThatWouldTakeTheEditorPastTheFilesCapIsRefusedWithANote) {
    SettingsDeveloperSection page;
    CappedPlainTextEdit* editor = page.importEditor();
    const qint64 cap = SettingsDeveloperSection::kMaximumFileBytes;
    // The cap counts UTF-8 bytes, not characters. With a cap of 10, the case below would paste 10
    // / 3 + 1 = 4 signs: few as characters, but 12 bytes.
    const QString euro = QStringLiteral("\u20AC");  // three bytes of UTF-8
    // Each case gives the text already there, whether it is selected, the pasted text and whether
    // the paste is taken. In the selection case both texts fill the cap; it fits because the
    // selected text is replaced, so its bytes must not be counted.
    const struct {
        const char* name;
        QString before;
        bool selectAll;
        QString pasted;
        bool taken;
    } cases[] = {
        {"up to the cap", "", false, QString(cap, 'a'), true},
        {"one byte past it", QString(cap, 'a'), false, "b", false},
        {"in place of a selection", QString(cap, 'a'), true, QString(cap, 'c'), true},
        {"characters of three bytes", "", false, euro.repeated(cap / 3 + 1), false},
        {"a megabyte", "{}", false, QString(1024 * 1024, ' '), false},
    };
    for (const auto& paste : cases) {
        SCOPED_TRACE(paste.name);
        editor->setPlainText(paste.before);
        // setPlainText leaves the cursor at the start; moving it to the end makes the expected
        // result the old text followed by the pasted one.
        editor->moveCursor(QTextCursor::End);
        if (paste.selectAll) editor->selectAll();
        QGuiApplication::clipboard()->setText(paste.pasted);
        editor->paste();
        if (paste.taken) {
            EXPECT_EQ(editor->toPlainText(), paste.selectAll ? paste.pasted : paste.before + paste.pasted);
        } else {
            // A refused paste is dropped whole, not cut to the part that would fit.
            EXPECT_EQ(editor->toPlainText(), paste.before);
            EXPECT_EQ(page.note(), SettingsDeveloperSection::kTooLargeNote);
            EXPECT_EQ(page.noteColor(), ThemePalette::orange());
        }
    }
}

TEST_F(DeveloperPageTest, APingAnswerForAPageThatWentAwayIsDropped) {
    std::function<void(const QString&)> answer;
    // The second argument stands in for the network ping. It keeps the completion so that the test
    // decides when, and whether, an answer arrives; each click replaces it with a new one.
    auto* page = new SettingsDeveloperSection(
        nullptr, [&](std::function<void(const QString&)> completion) { answer = std::move(completion); });
    click(*page, "dev.pingCDN");
    EXPECT_EQ(page->note(), "Pinging…");
    answer("CDN HTTP 200 in 12ms");
    EXPECT_EQ(page->note(), "CDN HTTP 200 in 12ms");

    click(*page, "dev.pingCDN");
    click(*page, "dev.copyJSON");
    answer("CDN HTTP 503 in 40ms");
    EXPECT_EQ(page->note(), "CDN HTTP 503 in 40ms") << "a late answer replaces a later note";

    click(*page, "dev.pingCDN");
    // The completion outlives the page here, so it has to notice that its page is gone before
    // setting a note. The test passes by getting past the call.
    delete page;
    answer("CDN ping failed: gone (9ms)");  // must not touch the deleted page
    SUCCEED();
}

TEST_F(DeveloperPageTest, TheAccentShuffleRestoresTheUsersAccentAfterFourSeconds) {
    UICustomizationStore::shared().setAccentPreset(AccentPreset::blue);
    {
        // The page lives only in this block and is gone long before the restore is due, so the
        // restore cannot hang on the page or a timer it owns.
        SettingsDeveloperSection page;
        click(page, "dev.shuffleAccent");
        EXPECT_EQ(page.note(), "Accent shuffled (restores in 4s)");
    }
    EXPECT_NE(UICustomizationStore::shared().shownAccentPreset(), AccentPreset::blue);
    // Shuffles again while the first restore is pending. Remembering the accent shown at this
    // moment would bring back a shuffled colour instead of blue.
    AccentShuffle::shuffleAccent();
    EXPECT_EQ(AccentShuffle::pendingRestore(), AccentPreset::blue) << "a second shuffle keeps the user's accent";
    EXPECT_NE(UICustomizationStore::shared().shownAccentPreset(), AccentPreset::blue);
    // Two seconds beyond the restore time leave room for a slow machine.
    EXPECT_TRUE(test::spinUntil([] { return UICustomizationStore::shared().shownAccentPreset() == AccentPreset::blue; },
                                AccentShuffle::kRestoreMs + 2000))
        << "restored, though the page is gone";
    EXPECT_FALSE(AccentShuffle::pendingRestore().has_value());
}

TEST_F(DeveloperPageTest, TheShuffledAccentIsNeverStoredAndAChoiceMadeMeanwhileIsKept) {
    UICustomizationStore& store = UICustomizationStore::shared();
    store.setAccentPreset(AccentPreset::blue);
    const QColor blue = store.accentColor();
    AccentShuffle::shuffleAccent();
    EXPECT_NE(store.accentColor(), blue) << "the shuffle shows";
    // What a quit now would leave on disk: the user's own accent.
    EXPECT_EQ(platform::UserDefaults::shared().stringValue(SettingsKeys::uiAccent), "blue");

    // A choice made while the shuffle shows must win over both the shuffled accent and the blue
    // waiting to be restored.
    store.setAccentPreset(AccentPreset::green);
    const QColor green = color(AccentPreset::green);
    EXPECT_EQ(store.accentColor(), green) << "the choice shows at once";
    // Waits until the restore is over; the same checks made earlier would say nothing about what
    // it does to the choice.
    ASSERT_TRUE(test::spinUntil([] { return !AccentShuffle::pendingRestore(); }, AccentShuffle::kRestoreMs + 2000));
    EXPECT_EQ(store.accentPreset(), AccentPreset::green) << "the restore leaves the choice alone";
    EXPECT_EQ(store.accentColor(), green);
    EXPECT_EQ(platform::UserDefaults::shared().stringValue(SettingsKeys::uiAccent), "green");
}

}  // namespace
}  // namespace vantle
