// A version tag from the update manifest, against our own and against itself.
#include "updater/release_tag_order.h"
#include "updater/update_checker.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vantle::ReleaseTagOrder;
    const QString tag = vantle::fuzz::text(data, size);
    vantle::UpdateChecker::prettyVersion(tag);
    ReleaseTagOrder::numericComponents(tag);
    ReleaseTagOrder::channelRank(tag);
    // Nothing is newer than itself.
    if (ReleaseTagOrder::isNewer(tag, tag)) __builtin_trap();
    ReleaseTagOrder::isNewer(tag, QStringLiteral("1.5.8"));
    ReleaseTagOrder::isNewer(QStringLiteral("1.5.8"), tag);
    return 0;
}
