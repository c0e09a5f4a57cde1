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
        EXPECT_EQ(c.url.host(), UpdateChecker::primaryManifestURL().host()) << c.path;
        EXPECT_EQ(c.url.path(), QString::fromUtf8(c.path));
    }
}

TEST(UpdateChecker, PrettyVersionReplacesTagSuffixesInOrder) {
    const struct {
        const char* tag;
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
    EXPECT_EQ(shown.size(), UpdateChecker::kMaxShownTagChars);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("v1.9.0-9")));
    EXPECT_TRUE(shown.endsWith(u'\u2026'));

    const qsizetype before = test::readFile(UpdateInstaller::updateLogPath()).size();
    UpdateInstaller::appendUpdateLog(QStringLiteral("Refusing zip name: ") + tag);
    const QByteArray log = test::readFile(UpdateInstaller::updateLogPath()).mid(before);
    EXPECT_LT(log.size(), UpdateInstaller::kMaxUpdateLogLineChars * 3 + 64);
    EXPECT_TRUE(log.endsWith("\xE2\x80\xA6\n")) << log.right(16).toStdString();
}

TEST(UpdateChecker, NumericComponentsReadDigitRuns) {
    const struct {
        const char* tag;
        QList<qint64> components;
    } cases[] = {
        {"v1.5.8", {1, 5, 8}},
        {"1.6.0-beta2", {1, 6, 0, 2}},
        {"V2", {2}},
        {"beta", {}},
        {"", {}},
        {" \tv1.6 \t", {1, 6}},
        {"vv3", {3}},
        {"v99999999999999999999.1", {1}},
        {"v9223372036854775807", {9223372036854775807LL}},
        // Numeric characters that are not 0-9 keep their run together, then drop it.
        {"v1\u00BD2.4", {4}},
        {"v\u0661.2", {2}},
        {"v1\U0001D7D92.3", {3}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateChecker::numericComponents(QString::fromUtf8(c.tag)), c.components) << c.tag;
    }
}

TEST(UpdateChecker, ChannelRankTakesTheFirstMatchingWord) {
    const struct {
        const char* tag;
        int rank;
        // clang-format off
    } cases[] = {
        {"v2.0-Experimental", 3}, {"v2.0-exp1", 3},       {"v2.0-EXPERIMENTAL-beta", 3},
        {"v1.6.0-Beta", 2},       {"v1.6.0-beta-final", 2}, {"v1.6.0-Final", 1},
        {"v2.0-RELOADED", 1},     {"stable-1.0", 1},      {"v1.5.8", 0},
        {"v1.5.8-expo", 3},       {"", 0},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateChecker::channelRank(QString::fromUtf8(c.tag)), c.rank) << c.tag;
    }
}

TEST(UpdateChecker, IsNewerOrdersByNumbersThenChannelThenText) {
    const struct {
        const char* a;
        const char* b;
        bool newer;
    } cases[] = {
        {"v1.5.9", "v1.5.8", true},
        {"v1.5.8", "v1.5.9", false},
        {"v1.5.10", "v1.5.9", true},
        {"v1.5.8", "v1.5.8", false},
        {"1.5.8", "v1.5.8", false},
        {"v1.5.8", "1.5.8", true},
        {" v1.6 ", "v1.5.8", true},
        {"v1.6.0-beta2", "v1.6.0", true},
        {"v1.6.0-experimental", "v1.6.0-beta", true},
        {"v1.6.0-beta", "v1.6.0-Final", true},
        {"v1.6.0-Final", "v1.6.0", true},
        {"v1.6.0-beta", "v1.6.0", true},
        {"v1.6.0", "v1.6.0-beta", false},
        {"v1.6.0", "v1.6", true},
        {"v1.6", "v1.6.0", false},
        {"", "v1.5.8", false},
        {"v1.5.8", "", true},
        {"V1.5.8", "v1.5.8", false},
        {"v1.5.8", "V1.5.8", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateChecker::isNewer(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.newer)
            << '"' << c.a << "\" vs \"" << c.b << '"';
    }
}

}  // namespace
}  // namespace vantle
