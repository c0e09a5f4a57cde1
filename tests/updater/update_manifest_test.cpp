/*
 * Feeds literal JSON to the updater's parsing and choosing code and compares the results, with no
 * network and no stored settings. A body is decoded into the narrow shape a check reads or the
 * fuller one an install reads; the fuller one then turns a version into a ZIP name and a ZIP name
 * into a hash. The changelog tests go the same way: text becomes a JSON array, an entry is chosen
 * from it, and its notes become bulleted text or nothing.
 */
#include "updater/update_checker.h"
#include "updater/version_info.h"
#include "updater/version_manifest.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace vantle {
namespace {

// The one-letter hashes and the unknown "extra" key are deliberate parts of the input: decoding
// must accept both, so the form of a hash is not judged at this stage.
const QByteArray kFullManifest = R"({
  "latest": "v1.6.0", "beta": "v1.7.0-beta", "experimental": "v1.8.0-experimental",
  "releases": {"stable": {"zip": "Vantle-stable.zip"}, "beta": {"zip": "Vantle-beta.zip"},
               "experimental": {"zip": "Vantle-exp.zip"}},
  "hashes": {"stable_zip": "s", "beta_zip": "b", "experimental_zip": "e"}, "extra": [1, 2]})";

// Both decoders get each body on their own, because neither shape implies the other. A "windows"
// of 3 spoils only the check's shape, while a beta ZIP of 2, an empty "experimental" release or a
// hash of 7 spoils only the manifest. A null counts as an absent value, but a missing or
// non-string "latest" fails both.
TEST(VersionManifest, DecodesStrictlyInBothShapes) {
    const struct {
        const char* body;
        bool info;
        bool manifest;
    } cases[] = {
        {R"({"latest":"v1.6.0"})", true, false},  // no "releases": only the check's shape
        {R"({"latest":"v1.6.0","beta":null,"windows":null,"releases":{"stable":{"zip":"a.zip"},"beta":{"zip":"b.zip"}}})",
         true, true},
        {R"({"latest":"v1.6.0","windows":3})", false, false},
        {R"({"latest":"v1.6.0","windows":3,"releases":{"stable":{"zip":"a"},"beta":{"zip":"b"}}})", false, true},
        {R"({"latest":"v1.6.0","releases":{"stable":{"zip":"a"},"beta":{"zip":2}}})", true, false},
        {R"({"latest":"v1.6.0","releases":{"stable":{"zip":"a"},"beta":{"zip":"b"},"experimental":{}}})", true, false},
        {R"({"latest":"v1.6.0","releases":{"stable":{"zip":"a"},"beta":{"zip":"b"}},"hashes":{"beta_zip":7}})", true,
         false},
        {R"({"latest":"v1.6.0","releases":{"stable":{"zip":"a"},"beta":{"zip":"b"}},"hashes":"x"})", true, false},
        {R"({"latest":1})", false, false},
        {R"({"beta":"v1"})", false, false},
        {R"(["latest"])", false, false},
        {R"(<!DOCTYPE html><html>)", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VersionInfo::decode(c.body).has_value(), c.info) << c.body;
        EXPECT_EQ(VersionManifest::decode(c.body).has_value(), c.manifest) << c.body;
    }
    // The table only tells whether decoding succeeds; this part checks that the three tags land in
    // their own fields.
    const auto info = VersionInfo::decode(kFullManifest);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->latest, "v1.6.0");
    EXPECT_EQ(info->beta, QString("v1.7.0-beta"));
    EXPECT_EQ(info->experimental, QString("v1.8.0-experimental"));
}

// A version is compared with the listed tags, stable first: "v2" is both stable and beta in the
// second manifest and gives S.zip. A version with no matching tag, or whose channel has no
// release, gets a name built from itself, as "v9" gives Vantle-v9.zip, and then has no hash.
TEST(VersionManifest, PicksTheZipAndHashOfAVersion) {
    const auto full = VersionManifest::decode(kFullManifest);
    // Stable and beta share a tag; no "experimental" release; no hashes.
    const auto shared = VersionManifest::decode(R"({"latest":"v2","beta":"v2","experimental":"v3",
        "releases":{"stable":{"zip":"S.zip"},"beta":{"zip":"B.zip"}}})");
    // No "beta" tag, hashes without the experimental key.
    const auto noBeta = VersionManifest::decode(R"({"latest":"v2",
        "releases":{"stable":{"zip":"S.zip"},"beta":{"zip":"B.zip"}},"hashes":{"beta_zip":"b"}})");
    // The table below binds references to the decoded values, so all three must hold one before it
    // is built.
    ASSERT_TRUE(full && shared && noBeta);
    const struct {
        const VersionManifest& manifest;
        const char* version;
        const char* zip;
        std::optional<QString> hash;
    } cases[] = {
        {*full, "v1.6.0", "Vantle-stable.zip", QString("s")},
        {*full, "v1.7.0-beta", "Vantle-beta.zip", QString("b")},
        {*full, "v1.8.0-experimental", "Vantle-exp.zip", QString("e")},
        {*full, "v9", "Vantle-v9.zip", std::nullopt},
        {*shared, "v2", "S.zip", std::nullopt},
        {*shared, "v3", "Vantle-v3.zip", std::nullopt},
        {*noBeta, "v2", "S.zip", std::nullopt},
    };
    for (const auto& c : cases) {
        // The name just chosen goes into the hash lookup, the two steps in the order their
        // arguments require.
        const QString zip = c.manifest.zipName(c.version);
        EXPECT_EQ(zip, c.zip) << c.version;
        EXPECT_EQ(c.manifest.sha256(zip, c.version), c.hash) << c.version;
    }
    // By ZIP name alone: the beta ZIP gets the beta hash though no beta tag is listed.
    EXPECT_EQ(noBeta->sha256("B.zip", "v7"), QString("b"));
    // S.zip is a known release, but this manifest lists no "stable_zip" hash, so the result is
    // empty and not the beta hash.
    EXPECT_EQ(noBeta->sha256("S.zip", "v7"), std::nullopt);
}

// A name passes only as a single path component ending in .zip that does not start with a dot.
// Separators of either kind, spaces, percent signs and query marks are refused, while "+", "_",
// "-" and inner dots are allowed.
TEST(VersionManifest, OnlyPlainFileNamesAreSafe) {
    for (const char* name : {"Vantle-v1.6.0.zip", "Vantle_1+2.zip", "a.zip"})
        EXPECT_TRUE(VersionManifest::isSafeZipName(name)) << name;
    for (const char* name : {"../Vantle.zip", "a/b.zip", ".zip", ".hidden.zip", "Vantle.tar", "Vantle zip.zip",
                             "x%2f.zip", "Vantle.zip?x=1", "", "C:\\a.zip"})
        EXPECT_FALSE(VersionManifest::isSafeZipName(name)) << name;
}

// Text that does not parse, or is not an array, comes out as an empty array, so a typing slip in a
// table row behaves like the "[]" case.
QJsonArray entries(const char* json) { return QJsonDocument::fromJson(json).array(); }

// Only the first three notes are considered, and blanks are dropped after that cut. In the row
// whose first three items are blank, the item "fourth" is therefore not reached and the result is
// empty. A highlight that is not a string counts as no highlight, so [1] falls back to the items.
TEST(Changelog, ChoosesTheEntryThenItsFirstThreeNotes) {
    const struct {
        const char* entries;
        const char* version;
        const char* channel;
        std::optional<QString> notes;
    } cases[] = {
        {"[]", "v1.6.0", "stable", std::nullopt},
        // The first pass takes a channel-only entry over a later exact one.
        {R"([{"version":"v1.0","highlights":["old"]},{"channel":"beta","highlights":["chan"]},
             {"version":"v1.6.0","highlights":["exact"]}])",
         "v1.6.0", "beta", QString("• chan")},
        // "v" is ignored: an entry for 1.6.0 matches v1.6.0; "title" stands for a missing version.
        {R"([{"version":"1.6.0","highlights":["a"]}])", "V1.6.0", "x", QString("• a")},
        {R"([{"version":5,"title":"v1.6.0","highlights":["t"]}])", "v1.6.0", "x", QString("• t")},
        // The second pass: the first entry of the channel.
        {R"([{"version":"v1.1","channel":"Stable","highlights":["first"]},{"version":"v1.2","channel":"stable","highlights":["second"]}])",
         "v9", "stable", QString("• first")},
        {R"([{"version":"v1.1","channel":"beta","highlights":["x"]}])", "v9", "stable", std::nullopt},
        {R"([{"version":"v1","highlights":["1","2","3","4","5"]}])", "v1", "", QString("• 1\n• 2\n• 3")},
        // Empty highlights fall back to the items; "strong" and "text" join without a separator.
        {R"([{"version":"v1","highlights":[],"items":[{"strong":"New:","text":"faster sampling"},{"text":" kept "}]}])",
         "v1", "", QString("• New:faster sampling\n• kept")},
        {R"([{"version":"v1","items":[{"text":" "},{},{"strong":""},{"text":"fourth"}]}])", "v1", "", std::nullopt},
        {R"([{"version":"v1","highlights":[1],"items":[{"text":"b"}]}])", "v1", "", QString("• b")},
        {R"([{"version":"v1"}])", "v1", "", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateChecker::changelogNotes(entries(c.entries), c.version, c.channel), c.notes) << c.entries;
}

// The limit is 300 characters for a note, the ellipsis included: 10,000 letters become 299 letters
// and "…", after the bullet and its space.
TEST(Changelog, ANoteIsCutToBeRead) {
    const QString letters(10'000, 'N');
    const QString cut = "\u2022 " + QString(299, 'N') + "\u2026";
    // One entry carries the long text as a highlight and the other as an item, since the cut must
    // hold on both ways to a note.
    for (const QString& entry : {R"([{"version":"v1","highlights":[")" + letters + R"("]}])",
                                 R"([{"version":"v1","items":[{"text":")" + letters + R"("}]}])"}) {
        // The temporary UTF-8 bytes live until the end of this whole expression, long enough for
        // the pointer passed to be read.
        EXPECT_EQ(UpdateChecker::changelogNotes(entries(entry.toUtf8().constData()), "v1", ""), cut);
    }
}

}  // namespace
}  // namespace vantle
