/*
 * Exercises the checks an update passes between the downloaded archive and the install: extracting
 * the zip, finding the app folder in it, reading its Info.plist and verifying its files against a
 * signed manifest. The fixture makes a small bundle, signs it with a key pair of its own and pins
 * that key, which is state shared by the whole process. Many tests copy this bundle, change one
 * thing in the copy and compare the exact refusal, which also fixes the order the checks run in.
 * In the functions that return an optional failure, an empty result means success.
 */
#include "updater/bundle_signature.h"
#include "updater/info_plist.h"
#include "updater/tree_removal.h"
#include "updater/update_installer.h"

#include "support/build_paths.h"
#include "support/fifo_guard.h"
#include "support/file_bytes.h"
#include "support/update_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using test::ZipEntry;

class BundleChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The signature covers the files as they are, so the bundle has to be complete before it
        // is signed. Any later change to it needs a new signature or must be refused.
        test::makeBundle(bundle(), "v1.6.0");
        ASSERT_TRUE(test::signBundle(bundle(), key));
        BundleSignature::setPinnedKey(key.publicKey);
    }
    // The pinned key is static and would outlive this fixture, whose key pair is gone by the next
    // test.
    void TearDown() override { BundleSignature::setPinnedKey({}); }

    QString bundle() const { return folder.path() + "/Vantle.app"; }
    static void write(const QString& path, const QByteArray& bytes) { test::writeFile(path, bytes); }
    std::optional<QString> extract(const QList<ZipEntry>& entries, const QString& into,
                                   const UpdateInstaller::ZipLimits& limits = UpdateInstaller::ZipLimits()) {
        // Each call overwrites the same test.zip, so a test that needs the archive's bytes
        // afterwards has to build them again.
        const QString zip = folder.path() + "/test.zip";
        write(zip, test::zipOf(entries));
        return UpdateInstaller::extractZip(zip, into, limits);
    }

    QTemporaryDir folder;
    test::SigningKey key = test::SigningKey::generate();
};

TEST_F(BundleChecksTest, ASignedBundlePassesAndEveryTamperingFails) {
    // Both levels must accept the untouched bundle first. Otherwise the refusals below could come
    // from the bundle itself and not from the tampering.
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
             // The appended line leaves the signature file alone, so the signed bytes and the
             // manifest's bytes no longer agree.
             QFile file(BundleSignature::manifestPath(b));
             file.open(QIODevice::Append);
             file.write("0000  Contents/Resources/extra\n");
         }},
    };
    for (const auto& c : cases) {
        QTemporaryDir copy;
        const QString tampered = copy.path() + "/Vantle.app";
        // A fresh copy per case keeps one case's damage out of the next. The -a option keeps modes
        // and links, so the copied program stays executable.
        ASSERT_EQ(QProcess::execute("/bin/cp", {"-a", bundle(), tampered}), 0);
        c.tamper(tampered);
        EXPECT_NE(BundleSignature::verify(tampered), std::nullopt) << c.what;
        // verify() may give a different reason for each case, but verifyStagedApp turns all eight
        // into this one message for the user.
        EXPECT_EQ(
            UpdateInstaller::verifyStagedApp(tampered),
            "Staged app failed code signature verification. Refusing to install. Re-download from vantle.app/vantle.")
            << c.what;
    }
    // The key passed here takes the place of the pinned one. With no key there is nothing to
    // verify against, and the answer is a refusal and not a pass.
    EXPECT_EQ(BundleSignature::verify(bundle(), QByteArray()), "this build has no update signing key");
}

TEST_F(BundleChecksTest, AManifestSignatureOrFileThatIsALinkOrOversizedIsRefusedUnread) {
    const struct {
        const char* what;
        std::function<void(const QString&)> change;
        QString failure;
    } cases[] = {
        {"manifest a link to its own copy",
         [](const QString& b) {
             // The link leads to the genuine manifest, byte for byte, so the refusal can only come
             // from its being a link. The moved file lies beside the bundle, where it does not
             // count as an extra file in it.
             const QString manifest = BundleSignature::manifestPath(b);
             QFile::rename(manifest, b + "/../manifest");
             QFile::link(b + "/../manifest", manifest);
         },
         "no signed manifest"},
        {"signature a link to its own copy",
         [](const QString& b) {
             // As with the manifest, the linked signature is the genuine one, so its content gives
             // no ground for refusing it.
             const QString signature = BundleSignature::signaturePath(b);
             QFile::rename(signature, b + "/../manifest.sig");
             QFile::link(b + "/../manifest.sig", signature);
         },
         "no signature"},
        {"manifest past its limit",
         [](const QString& b) {
             QFile file(BundleSignature::manifestPath(b));
             // The file keeps its genuine beginning and grows to one byte past the limit. The
             // expected text is that of an absent manifest, not of a bad signature, so the size is
             // judged first.
             ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.resize(BundleSignature::kMaxManifestBytes + 1));
         },
         "no signed manifest"},
        {"signature a byte long",
         [](const QString& b) { write(BundleSignature::signaturePath(b), QByteArray(65, 'x')); }, "no signature"},
        {"manifest a fifo",
         [](const QString& b) {
             // Opening a FIFO for reading blocks until a writer appears, so code that opened it
             // without looking at its type would hang this test.
             QFile::remove(BundleSignature::manifestPath(b));
             ::mkfifo(QFile::encodeName(BundleSignature::manifestPath(b)).constData(), 0644);
         },
         "no signed manifest"},
        // Listed, but larger than an extraction writes in all: not hashed.
        {"a file past what a bundle holds",
         [](const QString& b) {
             QFile file(b + "/Contents/Resources/huge");
             // resize() extends the file without writing data, so going one byte past the limit
             // costs next to no disk space or time.
             ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(UpdateInstaller::ZipLimits().bytes + 1));
         },
         "cannot read Contents/Resources/huge"},
    };
    for (const auto& c : cases) {
        QTemporaryDir copy;
        const QString changed = copy.path() + "/Vantle.app";
        ASSERT_EQ(QProcess::execute("/bin/cp", {"-a", bundle(), changed}), 0);
        c.change(changed);
        EXPECT_EQ(BundleSignature::verify(changed), c.failure) << c.what;
    }
}

// The attack a manifest without escaping let through: a folder whose name
// holds a line break and the program's line makes the files of a bundle
// without its program or Info.plist list as the signed bundle's.
TEST_F(BundleChecksTest, ANameWithALineBreakCannotForgeManifestLines) {
    const QByteArray manifest = test::readFile(BundleSignature::manifestPath(bundle()));
    const QByteArray programPath = "Contents/MacOS/Vantle";
    QByteArray programLine;
    // A manifest line is digest, two spaces, size, two spaces and path. The two spaces in the
    // comparison keep a longer path that merely ends the same way from matching.
    for (const QByteArray& line : manifest.split('\n'))
        if (line.endsWith("  " + programPath)) programLine = line;
    ASSERT_FALSE(programLine.isEmpty());
    // chopped() leaves the digest, the size and their spaces. The folder name is thus
    // "Info.plist", a line break, then that prefix and "Contents". With "/MacOS/Vantle" after it,
    // one unescaped path would read as the end of the Info.plist line followed by a complete line
    // for the program.
    const QString forged =
        bundle() + "/Contents/Info.plist\n" + QString::fromUtf8(programLine.chopped(programPath.size())) + "Contents";
    ASSERT_TRUE(QDir().mkpath(forged + "/MacOS"));
    // The moved file still has the content of Info.plist, so the digest and size in front of its
    // path would match the signed Info.plist line too.
    ASSERT_TRUE(QFile::rename(bundle() + "/Contents/Info.plist", forged + "/MacOS/Vantle"));
    ASSERT_TRUE(QFile::remove(bundle() + "/Contents/MacOS/Vantle"));

    QString problem;
    EXPECT_EQ(BundleSignature::manifestOf(bundle(), &problem), std::nullopt) << "the signing side refuses it";
    // The line break is shown as %0A, which keeps the message itself on one line.
    EXPECT_TRUE(problem.startsWith("file name a manifest cannot hold: Contents/Info.plist%0A")) << problem.toStdString();
    EXPECT_NE(BundleSignature::verify(bundle()), std::nullopt);
    const QString pem = folder.path() + "/key.pem";
    ASSERT_TRUE(key.writePem(pem));
    EXPECT_NE(QProcess::execute(test::scriptsDir() + "/sign-bundle", {bundle(), pem}), 0);
}

TEST_F(BundleChecksTest, TheCheckingSideRefusesASignedManifestItCannotReadBack) {
    const QByteArray sha(64, 'a');
    // Each manifest breaks one rule of the format: 64 lower-case hex digits, two spaces, a plain
    // decimal size, two spaces, a relative name in valid UTF-8 without control characters, and a
    // line feed, with names in ascending order and listed once. Sizes stop at 18 digits because
    // those fit a signed 64-bit number, while 19 digits can exceed its maximum of
    // 9223372036854775807.
    const struct {
        const char* what;
        QByteArray manifest;
    } cases[] = {
        {"tab in a name", sha + "  1  Contents/a\tb\n"},
        {"carriage return in a name", sha + "  1  Contents/a\rb\n"},
        {"escape in a name", sha + "  1  Contents/\x1b[2Ja\n"},
        {"invalid UTF-8", sha + "  1  Contents/\xff\n"},
        {"climbs out", sha + "  1  Contents/../../x\n"},
        {"absolute", sha + "  1  /etc/passwd\n"},
        {"empty part", sha + "  1  Contents//a\n"},
        {"upper-case digest", QByteArray(64, 'A') + "  1  a\n"},
        {"short digest", QByteArray(63, 'a') + "  1  a\n"},
        {"one space", sha + " 1  a\n"},
        {"no size", sha + "    a\n"},
        {"negative size", sha + "  -1  a\n"},
        {"size with a leading zero", sha + "  01  a\n"},
        {"size past 18 digits", sha + "  1000000000000000000  a\n"},
        {"unsorted", sha + "  1  b\n" + sha + "  1  a\n"},
        {"listed twice", sha + "  1  a\n" + sha + "  1  a\n"},
        {"no final line break", sha + "  1  a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BundleManifest::parse(c.manifest), std::nullopt) << c.what;
        // The malformed text gets a valid signature by the pinned key, so it passes the signature
        // check and it is the parser that has to refuse it.
        ASSERT_TRUE(test::signManifest(bundle(), c.manifest, key));
        EXPECT_EQ(BundleSignature::verify(bundle()), "the signed manifest is malformed") << c.what;
    }
    // These are the accepted edges: a size of 0, a size of 18 nines, a single space within a name
    // and a letter outside ASCII. The order is right because a space (0x20) sorts before a slash
    // (0x2F).
    const QByteArray good = sha + "  0  a b\n" + sha + "  999999999999999999  a/\xc3\xa9\n";
    EXPECT_EQ(BundleManifest::parse(good),
              (QList<BundleManifest::Entry>{{sha, 0, "a b"}, {sha, 999'999'999'999'999'999, "a/é"}}));
    // An empty manifest parses to an empty list, which differs from the empty optional that stands
    // for malformed text.
    EXPECT_EQ(BundleManifest::parse(""), QList<BundleManifest::Entry>());
}

TEST_F(BundleChecksTest, TheBuildsSigningScriptSignsWhatTheUpdaterVerifies) {
    // With the fixture's signature gone, a pass below can come only from what the script wrote.
    QDir(bundle() + "/Contents/Signature").removeRecursively();
    const QString pem = folder.path() + "/key.pem";
    ASSERT_TRUE(key.writePem(pem));
    ASSERT_EQ(QProcess::execute(test::scriptsDir() + "/sign-bundle", {bundle(), pem}), 0);
    EXPECT_EQ(BundleSignature::verify(bundle()), std::nullopt);
}

TEST_F(BundleChecksTest, TheStagedChecksNeedTheLayoutAndOurIdentifier) {
    // Each of these changes breaks the signature as well, yet the expected texts name the layout
    // or the identifier. Those checks therefore have to run before the signature check, whose
    // message would otherwise hide the more useful one.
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
    // This bundle has to get through every check and not just the identifier's, so unlike the
    // cases above it needs a valid signature.
    ASSERT_TRUE(test::signBundle(copy.path() + "/Vantle.app", key));
    EXPECT_EQ(UpdateInstaller::verifyStagedApp(copy.path() + "/Vantle.app"), std::nullopt);
}

TEST(ZipEntryNames, OnlyPlainRelativeNamesAreExtracted) {
    // Dots are refused only as a whole part of a path, so "..a/b.." and "a/.b" pass. A final slash
    // marks a folder.
    for (const char* name : {"Vantle.app/", "Vantle.app/Contents/MacOS/Vantle", "a", "a/b.c/", "..a/b..", "a/.b"})
        EXPECT_TRUE(UpdateInstaller::isSafeZipEntryName(name)) << name;
    // "a/.." is refused although it would stay inside the target: names are judged by their parts,
    // not by where they lead. Backslashes and line breaks are refused as well.
    for (const char* name :
         {"", "/etc/passwd", "../x", "a/../../x", "a/..", "a//b", "./a", "a/./b", "a\\..\\b", "a\nb", "/", "//"})
        EXPECT_FALSE(UpdateInstaller::isSafeZipEntryName(name)) << name;
}

TEST_F(BundleChecksTest, ExtractionRefusesEscapesAndLinksBeforeWritingAnything) {
    // The app lies one folder down in the archive, so findExtractedApp has to look below the top
    // level.
    QList<ZipEntry> good = test::entriesOf(bundle(), "payload/Vantle.app/");
    const QString into = folder.path() + "/out";
    ASSERT_EQ(extract(good, into), std::nullopt);
    const auto found = UpdateInstaller::findExtractedApp(into);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, into + "/payload/Vantle.app");
    EXPECT_EQ(BundleSignature::verify(*found), std::nullopt) << "modes and contents survive the round trip";
    // Running the program needs its executable bit, so this fails if extraction drops the modes
    // stored in the archive.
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
        // The target folder itself must be absent, not merely empty.
        EXPECT_FALSE(QFileInfo::exists(target)) << c.what << ": nothing written";
    }
    // From "bad-zip-slip", the entry "Vantle.app/../../escaped" would climb two levels and land
    // here.
    EXPECT_FALSE(QFileInfo::exists(folder.path() + "/escaped"));
    EXPECT_NE(UpdateInstaller::extractZip(folder.path() + "/missing.zip", into + "2"), std::nullopt);
}

TEST_F(BundleChecksTest, ExtractionKeepsToItsLimitsAndLeavesNothingWhenItStops) {
    const QList<ZipEntry> small = {{"Vantle.app/", {}, ZipEntry::Kind::folder, 0755},
                                   {"Vantle.app/a", QByteArray(100, 'a')},
                                   {"Vantle.app/b", QByteArray(100, 'b')}};
    const QString into = folder.path() + "/out";
    // The limits are a number of entries and a total of bytes, and both are inclusive: three
    // entries, the folder counted, with 100 + 100 bytes just fit {3, 200}.
    ASSERT_EQ(extract(small, into, {3, 200}), std::nullopt);
    ASSERT_TRUE(TreeRemoval::remove(into));

    QList<ZipEntry> duplicate = small;
    // "dupB" and "dupA" have the same length, so renaming in the finished bytes shifts none of the
    // offsets stored in the archive.
    duplicate.append(ZipEntry{"Vantle.app/dupB", "x"});
    duplicate.append(ZipEntry{"Vantle.app/dupA", "y"});
    // libzip will not write a name twice: the second one is renamed in the bytes.
    write(folder.path() + "/test.zip", test::zipOf(duplicate).replace("dupB", "dupA"));
    EXPECT_EQ(UpdateInstaller::extractZip(folder.path() + "/test.zip", into), "duplicate entry \"Vantle.app/dupA\"");
    EXPECT_FALSE(QFileInfo::exists(into));

    // A few kilobytes that expand to far more than the limit.
    QList<ZipEntry> bomb = small;
    bomb.append(ZipEntry{"Vantle.app/zeros", QByteArray(4 << 20, '\0'), ZipEntry::Kind::file, 0644, true});
    // The same, listed as a kilobyte: the listing passes it, the writing stops it.
    QList<ZipEntry> liar = bomb;
    // The listing now adds up to 100 + 100 + 1000 = 1200 bytes, well within 1 MiB. The bytes must
    // therefore be counted again while they are written, and what was already written must be
    // removed.
    liar.last().declaredBytes = 1000;
    // The zeros come to 4 MiB. A 1 MiB limit stops them by total size, while under 8 MiB they fit
    // and only the comparison with the archive's own size refuses them. An empty limits entry
    // means the installer's defaults.
    const struct {
        const char* what;
        QList<ZipEntry> entries;
        UpdateInstaller::ZipLimits limits;
        QString failure;
    } cases[] = {
        {"expands past the limit", bomb, {10, 1 << 20}, "archive expands beyond its limit"},
        {"declares a kilobyte and expands past the limit", liar, {10, 1 << 20}, "archive expands beyond its limit"},
        {"expands too far for its size", bomb, {10, 8 << 20}, "archive expands too far for its size"},
        {"one byte past the limit", small, {3, 199}, "archive expands beyond its limit"},
        {"one entry too many", small, {2, 1 << 20}, "too many entries"},
        {"a fifo", {{"Vantle.app/fifo", {}, ZipEntry::Kind::special, S_IFIFO | 0644}}, {}, "special entry \"Vantle.app/fifo\""},
        {"a device", {{"Vantle.app/dev", {}, ZipEntry::Kind::special, S_IFCHR | 0644}}, {}, "special entry \"Vantle.app/dev\""},
        {"a folder entry that is a file",
         {{"Vantle.app/", {}, ZipEntry::Kind::special, S_IFREG | 0644}},
         {},
         "special entry \"Vantle.app/\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(extract(c.entries, into, c.limits), c.failure) << c.what;
        EXPECT_FALSE(QFileInfo::exists(into)) << c.what;
        // A case that wrongly went through must not fail the next one for it.
        TreeRemoval::remove(into);
    }
    // 4 MiB out of less than 64 KiB is an expansion of more than 64 times, which is what the ratio
    // check needs to see.
    EXPECT_LT(test::zipOf(bomb).size(), 64 * 1024) << "the archive itself is small";
}

TEST(FindExtractedApp, TakesAFolderNeverAFileOrALink) {
    QTemporaryDir folder;
    QDir(folder.path()).mkpath("a/kElvas.app.d");
    // A regular file with a fitting name, next to a folder whose name goes on after ".app":
    // neither is an app folder.
    QFile(folder.path() + "/a/kElvas.app").open(QIODevice::WriteOnly);
    QDir(folder.path()).mkpath("elsewhere/Vantle.app");
    // The folder behind this link does hold a real Vantle.app, so the search must not go through
    // links.
    QFile::link(folder.path() + "/elsewhere", folder.path() + "/a/link");
    QFile::link(folder.path() + "/elsewhere/Vantle.app", folder.path() + "/Vantle.app");
    EXPECT_EQ(UpdateInstaller::findExtractedApp(folder.path() + "/a"), std::nullopt);
    // Once a real folder lies two levels down, it is found among the same decoys.
    QDir(folder.path()).mkpath("a/b/Vantle.app");
    EXPECT_EQ(UpdateInstaller::findExtractedApp(folder.path() + "/a"), folder.path() + "/a/b/Vantle.app");
}

// A bundle another program can place: its Info.plist may be anything.
TEST(InfoPlist, TheIdentifierComesOnlyFromARegularFileWithinItsCap) {
    QTemporaryDir folder;
    const QString plist = folder.path() + "/Info.plist";
    test::writeFile(plist,
                    R"(<plist><dict><key>CFBundleIdentifier</key><string>app.kelvas.Vantle</string></dict></plist>)");
    // The link leads to a valid plist, so an empty result for it comes from the link and not from
    // the content.
    ASSERT_TRUE(QFile::link(plist, folder.path() + "/link"));
    ASSERT_TRUE(test::makeFifo(folder.path() + "/fifo"));
    QDir(folder.path()).mkdir("folder");
    QFile huge(folder.path() + "/huge");
    // A gigabyte by size, extended without writing data, so the cap has to be what keeps it from
    // being read.
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(1) << 30));
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"Info.plist", "app.kelvas.Vantle"},
        {"link", std::nullopt},
        {"fifo", std::nullopt},
        {"folder", std::nullopt},
        {"huge", std::nullopt},
        {"missing", std::nullopt},
    };
    for (const auto& [name, identifier] : cases) {
        const QString path = folder.path() + '/' + name;
        std::optional<QString> read;
        // A plain open of the FIFO would wait for a writer that never comes. Each read therefore
        // runs under a guard that reports the waiting as a failed expectation.
        EXPECT_TRUE(test::finishesWithoutWaitingOn(folder.path() + "/fifo", [&] {
            read = InfoPlist::bundleIdentifier(path);
        })) << name;
        EXPECT_EQ(read, identifier) << name;
    }
}

TEST(InfoPlist, ReadsTopLevelStringsOnly) {
    // The nested dictionary repeats the identifier's key with another value, which would replace
    // the real one if depth were ignored. The flag and the list check that values of other types
    // are skipped without upsetting the pairing of keys and strings.
    const auto values = InfoPlist::strings(R"(<?xml version="1.0"?><plist version="1.0"><dict>
        <key>CFBundleIdentifier</key><string>app.kelvas.Vantle</string>
        <key>Nested</key><dict><key>CFBundleIdentifier</key><string>no</string></dict>
        <key>Flag</key><true/><key>List</key><array><string>x</string></array>
        <key>CFBundleName</key><string>Vantle</string></dict></plist>)");
    ASSERT_TRUE(values);
    EXPECT_EQ(*values,
              (QMap<QString, QString>{{"CFBundleIdentifier", "app.kelvas.Vantle"}, {"CFBundleName", "Vantle"}}));
    // A string without a key, a key without a value or an unclosed element gives no map at all,
    // not the part read before the error.
    for (const char* bad :
         {"", "<plist><array/></plist>", "<plist><dict><string>x</string></dict></plist>",
          "<plist><dict><key>a</key></dict></plist>", "<plist><dict><key>a</key><string>x</dict></plist>", "not xml"})
        EXPECT_EQ(InfoPlist::strings(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace vantle
