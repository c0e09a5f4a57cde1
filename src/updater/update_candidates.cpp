/*
 * Compares the three channel tags of the manifest with the running one and records which are
 * newer, both as flags and as a list.
 */
#include "updater/update_candidates.h"

#include "updater/release_tag_order.h"

namespace vantle {

UpdateCandidates UpdateCandidates::from(const VersionInfo& info, const QString& running) {
    UpdateCandidates candidates;
    candidates.latest = info.latest;
    candidates.beta = info.beta.value_or(QString());
    candidates.experimental = info.experimental.value_or(QString());
    // A channel the manifest leaves out arrives as an empty tag and never counts as newer.
    const auto newer = [&running](const QString& tag) {
        return !tag.isEmpty() && ReleaseTagOrder::isNewer(tag, running);
    };
    candidates.stableNewer = newer(candidates.latest);
    candidates.betaNewer = newer(candidates.beta);
    candidates.experimentalNewer = newer(candidates.experimental);
    // Running 1.2.0 against 1.2.0, 1.3.0-beta and 1.4.0-exp lists the last two.
    if (candidates.stableNewer) candidates.newer << candidates.latest;
    if (candidates.betaNewer) candidates.newer << candidates.beta;
    if (candidates.experimentalNewer) candidates.newer << candidates.experimental;
    return candidates;
}

}  // namespace vantle
