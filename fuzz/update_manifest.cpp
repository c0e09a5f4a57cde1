// The update host's manifest ("version.json", both shapes) and changelog
// ("changelog.json"), with the choices made from them.
#include "support/fuzz_input.h"
#include "updater/update_candidates.h"
#include "updater/update_checker.h"
#include "updater/version_info.h"
#include "updater/version_manifest.h"

#include <QJsonArray>
#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantle;
    // The same bytes go to all three parsers in turn, whether or not an earlier one accepted them.
    const QByteArray bytes = fuzz::bytes(data, size);
    if (const auto info = VersionInfo::decode(bytes)) {
        const UpdateCandidates candidates = UpdateCandidates::from(*info, QStringLiteral("v1.5.8"));
        const auto offer = UpdateChecker::updateOffer(candidates, QStringLiteral("• note"));
        // Every choice has its button, then "Later"; never more than three.
        if (offer.choices.size() > 3 || offer.alert.buttons.size() != offer.choices.size() + 1) __builtin_trap();
    }
    if (const auto manifest = VersionManifest::decode(bytes)) {
        // An absent beta becomes an empty version, and the fixed "v9" is asked for whatever the
        // manifest lists, so the lookups also meet versions it may not hold.
        for (const QString& version : {manifest->latest, manifest->beta.value_or(QString()), QStringLiteral("v9")}) {
            const QString zip = manifest->zipName(version);
            manifest->sha256(zip, version);
            VersionManifest::isSafeZipName(zip);
        }
    }
    // On a parse error the document is null, and object(), value() and toArray() then yield empty
    // results, so changelogNotes still runs, with no entries.
    const QJsonDocument changelog = QJsonDocument::fromJson(bytes);
    const QJsonArray entries = changelog.object().value(QStringLiteral("whats_new")).toArray();
    UpdateChecker::changelogNotes(entries, QStringLiteral("v1.5.8"), QStringLiteral("experimental"));
    return 0;
}
