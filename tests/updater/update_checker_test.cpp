/*
 * Checks the parts of the updater that need no server replies: its addresses, the readable form of
 * a tag, and the limits on tag length in alerts and the log. The first two are tables of inputs
 * and expected values. The last feeds one huge tag through both display and logging.
 */
#include "updater/update_checker.h"

#include "support/file_bytes.h"
#include "updater/update_installer.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

TEST(UpdateChecker, AddressesAreHttpsPathsOnOneHost) {
    const struct {
        const QUrl& url;
        const char* path;
    } cases[] = {
        {UpdateChecker::primaryManifestURL(), "/vantle/version.json"},
        {UpdateChecker::secondaryManifestURL(), "/vantle/version.json"},
        {UpdateChecker::changelogURL(), "/vantle/changelog.json"},
        {UpdateChecker::productPageURL(), "/vantle/"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.url.isValid()) << c.path;
        EXPECT_EQ(c.url.scheme(), QStringLiteral("https")) << c.path;
        // Compared with the primary address rather than a literal name, so the test holds
        // whichever server is configured.
        EXPECT_EQ(c.url.host(), UpdateChecker::primaryManifestURL().host()) << c.path;
        EXPECT_EQ(c.url.path(), QString::fromUtf8(c.path));
    }
}

TEST(UpdateChecker, PrettyVersionReplacesTagSuffixesInOrder) {
    const struct {
        const char* tag;
        // Known suffixes lose their hyphen and arm64 disappears. Matching depends on case: Beta
        // and beta are replaced, BETA stays as it is.
        const char* pretty;
    } cases[] = {
        {"v1.6.0-Beta-arm64", "v1.6.0 Beta"},
        {"v1.6.0-beta", "v1.6.0 beta"},
        {"v2.0-Experimental", "v2.0 Experimental"},
        {"v2.0-RELOADED", "v2.0 RELOADED"},
        {"v1.6.0-Final-Reloaded-arm64", "v1.6.0 Final Reloaded"},
        {"v1.6.0-Beta-Reloaded", "v1.6.0 Beta Reloaded"},
        {"v1.6.0-Final", "v1.6.0 Final"},
        {"v1.5.8", "v1.5.8"},
        {"v1.6.0-BETA", "v1.6.0-BETA"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateChecker::prettyVersion(QString::fromUtf8(c.tag)), QString::fromUtf8(c.pretty)) << c.tag;
    }
}

// A manifest's tag reaches an alert and the update log: however long the
// server made it, what is shown and logged is cut to be read.
TEST(UpdateChecker, AServersLongTagIsCutWhereItIsShownAndLogged) {
    const QString tag = QStringLiteral("v1.9.0-") + QString(100'000, u'9');
    const QString shown = UpdateChecker::prettyVersion(tag);
    // The tag has 100007 characters; the ellipsis counts towards the limit rather than being added
    // to it.
    EXPECT_EQ(shown.size(), UpdateChecker::kMaxShownTagChars);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("v1.9.0-9")));
    EXPECT_TRUE(shown.endsWith(u'\u2026'));

    // The log grows by appending, so the old size marks where the new line starts.
    const qsizetype before = test::readFile(UpdateInstaller::updateLogPath()).size();
    UpdateInstaller::appendUpdateLog(QStringLiteral("Refusing zip name: ") + tag);
    const QByteArray log = test::readFile(UpdateInstaller::updateLogPath()).mid(before);
    // The limit is in characters but the file in bytes: a UTF-16 unit takes at most three bytes in
    // UTF-8, and 64 more leave room for the rest of the line.
    EXPECT_LT(log.size(), UpdateInstaller::kMaxUpdateLogLineChars * 3 + 64);
    // These bytes are the ellipsis in UTF-8; the newline must survive the cut, or the next entry
    // would join this one.
    EXPECT_TRUE(log.endsWith("\xE2\x80\xA6\n")) << log.right(16).toStdString();
}

}  // namespace
}  // namespace vantle
