#include "updater/bundle_signature.h"
#include "updater/info_plist.h"
#include "updater/update_installer.h"

#include "support/build_paths.h"
#include "support/file_bytes.h"
#include "support/update_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using test::ZipEntry;

class BundleChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::makeBundle(bundle(), "v1.6.0");
        ASSERT_TRUE(test::signBundle(bundle(), key));
        BundleSignature::setPinnedKey(key.publicKey);
    }
    void TearDown() override { BundleSignature::setPinnedKey({}); }

    QString bundle() const { return folder.path() + "/Vantle.app"; }
    static void write(const QString& path, const QByteArray& bytes) { test::writeFile(path, bytes); }
    std::optional<QString> extract(const QList<ZipEntry>& entries, const QString& into) {
        const QString zip = folder.path() + "/test.zip";
        write(zip, test::zipOf(entries));
        return UpdateInstaller::extractZip(zip, into);
    }

    QTemporaryDir folder;
    test::SigningKey key = test::SigningKey::generate();
};

TEST_F(BundleChecksTest, ASignedBundlePassesAndEveryTamperingFails) {
    EXPECT_EQ(BundleSignature::verify(bundle()), std::nullopt);
    EXPECT_EQ(UpdateInstaller::verifyStagedApp(bundle()), std::nullopt);

    const struct {
        const char* what;
        std::function<void(const QString&)> tamper;
    } cases[] = {
        {"changed program", [](const QString& b) { write(b + "/Contents/MacOS/Vantle", "#!/bin/sh\necho evil\n"); }},
        {"added file", [](const QString& b) { write(b + "/Contents/Resources/extra", "x"); }},
        {"added file beside the signature", [](const QString& b) { write(b + "/Contents/Signature/extra", "x"); }},
        {"removed file", [](const QString& b) { QFile::remove(b + "/Contents/Resources/padding.bin"); }},
        {"link", [](const QString& b) { QFile::link("/etc/passwd", b + "/Contents/Resources/link"); }},
        {"unsigned", [](const QString& b) { QDir(b + "/Contents/Signature").removeRecursively(); }},
        {"signature by another key",
         [](const QString& b) { ASSERT_TRUE(test::signBundle(b, test::SigningKey::generate())); }},
        {"edited manifest",
         [](const QString& b) {
             QFile file(BundleSignature::manifestPath(b));
             file.open(QIODevice::Append);
             file.write("0000  Contents/Resources/extra\n");
         }},
    };
    for (const auto& c : cases) {
        QTemporaryDir copy;
        const QString tampered = copy.path() + "/Vantle.app";
        ASSERT_EQ(QProcess::execute("/bin/cp", {"-a", bundle(), tampered}), 0);
        c.tamper(tampered);
        EXPECT_NE(BundleSignature::verify(tampered), std::nullopt) << c.what;
        EXPECT_EQ(
            UpdateInstaller::verifyStagedApp(tampered),
            "Staged app failed code signature verification. Refusing to install. Re-download from vantle.app/vantle.")
            << c.what;
    }
    EXPECT_EQ(BundleSignature::verify(bundle(), QByteArray()), "this build has no update signing key");
}

TEST_F(BundleChecksTest, TheBuildsSigningScriptSignsWhatTheUpdaterVerifies) {
    QDir(bundle() + "/Contents/Signature").removeRecursively();
    const QString pem = folder.path() + "/key.pem";
    ASSERT_TRUE(key.writePem(pem));
    ASSERT_EQ(QProcess::execute(test::scriptsDir() + "/sign-bundle", {bundle(), pem}), 0);
    EXPECT_EQ(BundleSignature::verify(bundle()), std::nullopt);
}

TEST_F(BundleChecksTest, TheStagedChecksNeedTheLayoutAndOurIdentifier) {
    const struct {
        const char* what;
        std::function<void(const QString&)> change;
        QString failure;
    } cases[] = {
        {"no Info.plist", [](const QString& b) { QFile::remove(b + "/Contents/Info.plist"); },
         "Staged app is missing Info.plist."},
        {"program not executable",
         [](const QString& b) { QFile(b + "/Contents/MacOS/Vantle").setPermissions(QFile::ReadOwner); },
         "Staged app is missing a runnable MacOS/Vantle binary."},
        {"another identifier", [](const QString& b) { test::makeBundle(b, "v1", "com.example.Other"); },
         "Staged app bundle id is not Vantle (com.example.Other). Refusing to install."},
        {"empty identifier", [](const QString& b) { test::makeBundle(b, "v1", ""); },
         "Staged app bundle id is not Vantle (). Refusing to install."},
    };
    for (const auto& c : cases) {
        QTemporaryDir copy;
        const QString changed = copy.path() + "/Vantle.app";
        ASSERT_EQ(QProcess::execute("/bin/cp", {"-a", bundle(), changed}), 0);
        c.change(changed);
        EXPECT_EQ(UpdateInstaller::verifyStagedApp(changed), c.failure) << c.what;
    }
    // Capitals in our identifier pass.
    QTemporaryDir copy;
    test::makeBundle(copy.path() + "/Vantle.app", "v1", "APP.KELVAS.VANTLE");
    ASSERT_TRUE(test::signBundle(copy.path() + "/Vantle.app", key));
    EXPECT_EQ(UpdateInstaller::verifyStagedApp(copy.path() + "/Vantle.app"), std::nullopt);
}

TEST(ZipEntryNames, OnlyPlainRelativeNamesAreExtracted) {
    for (const char* name : {"Vantle.app/", "Vantle.app/Contents/MacOS/Vantle", "a", "a/b.c/", "..a/b..", "a/.b"})
        EXPECT_TRUE(UpdateInstaller::isSafeZipEntryName(name)) << name;
    for (const char* name :
         {"", "/etc/passwd", "../x", "a/../../x", "a/..", "a//b", "./a", "a/./b", "a\\..\\b", "a\nb", "/", "//"})
        EXPECT_FALSE(UpdateInstaller::isSafeZipEntryName(name)) << name;
}

TEST_F(BundleChecksTest, ExtractionRefusesEscapesAndLinksBeforeWritingAnything) {
    QList<ZipEntry> good = test::entriesOf(bundle(), "payload/Vantle.app/");
    const QString into = folder.path() + "/out";
    ASSERT_EQ(extract(good, into), std::nullopt);
    const auto found = UpdateInstaller::findExtractedApp(into);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, into + "/payload/Vantle.app");
    EXPECT_EQ(BundleSignature::verify(*found), std::nullopt) << "modes and contents survive the round trip";
    EXPECT_EQ(test::runBundle(*found), "v1.6.0");

    const struct {
        const char* what;
        ZipEntry bad;
        QString failure;
    } cases[] = {
        {"zip-slip", {"Vantle.app/../../escaped", "x"}, "unsafe entry name \"Vantle.app/../../escaped\""},
        {"absolute", {"/tmp/escaped", "x"}, "unsafe entry name \"/tmp/escaped\""},
        {"link",
         {"Vantle.app/Contents/link", "/etc/passwd", ZipEntry::Kind::link, 0777},
         "link entry \"Vantle.app/Contents/link\""},
    };
    for (const auto& c : cases) {
        QList<ZipEntry> entries = good;
        entries.prepend(c.bad);
        const QString target = folder.path() + "/bad-" + QString::fromLatin1(c.what);
        EXPECT_EQ(extract(entries, target), c.failure) << c.what;
        EXPECT_FALSE(QFileInfo::exists(target)) << c.what << ": nothing written";
    }
    EXPECT_FALSE(QFileInfo::exists(folder.path() + "/escaped"));
    EXPECT_NE(UpdateInstaller::extractZip(folder.path() + "/missing.zip", into + "2"), std::nullopt);
}

TEST(FindExtractedApp, TakesAFolderNeverAFileOrALink) {
    QTemporaryDir folder;
    QDir(folder.path()).mkpath("a/kElvas.app.d");
    QFile(folder.path() + "/a/kElvas.app").open(QIODevice::WriteOnly);
    QDir(folder.path()).mkpath("elsewhere/Vantle.app");
    QFile::link(folder.path() + "/elsewhere", folder.path() + "/a/link");
    QFile::link(folder.path() + "/elsewhere/Vantle.app", folder.path() + "/Vantle.app");
    EXPECT_EQ(UpdateInstaller::findExtractedApp(folder.path() + "/a"), std::nullopt);
    QDir(folder.path()).mkpath("a/b/Vantle.app");
    EXPECT_EQ(UpdateInstaller::findExtractedApp(folder.path() + "/a"), folder.path() + "/a/b/Vantle.app");
}

TEST(InfoPlist, ReadsTopLevelStringsOnly) {
    const auto values = InfoPlist::strings(R"(<?xml version="1.0"?><plist version="1.0"><dict>
        <key>CFBundleIdentifier</key><string>app.kelvas.Vantle</string>
        <key>Nested</key><dict><key>CFBundleIdentifier</key><string>no</string></dict>
        <key>Flag</key><true/><key>List</key><array><string>x</string></array>
        <key>CFBundleName</key><string>Vantle</string></dict></plist>)");
    ASSERT_TRUE(values);
    EXPECT_EQ(*values,
              (QMap<QString, QString>{{"CFBundleIdentifier", "app.kelvas.Vantle"}, {"CFBundleName", "Vantle"}}));
    for (const char* bad :
         {"", "<plist><array/></plist>", "<plist><dict><string>x</string></dict></plist>",
          "<plist><dict><key>a</key></dict></plist>", "<plist><dict><key>a</key><string>x</dict></plist>", "not xml"})
        EXPECT_EQ(InfoPlist::strings(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace vantle
