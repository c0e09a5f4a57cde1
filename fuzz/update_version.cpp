// A version tag from the update manifest, against our own and against itself.
#include "updater/update_checker.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vantle::UpdateChecker;
    const QString tag = vantle::fuzz::text(data, size);
    UpdateChecker::prettyVersion(tag);
    UpdateChecker::numericComponents(tag);
    UpdateChecker::channelRank(tag);
    // Nothing is newer than itself.
    if (UpdateChecker::isNewer(tag, tag)) __builtin_trap();
    UpdateChecker::isNewer(tag, QStringLiteral("1.5.8"));
    UpdateChecker::isNewer(QStringLiteral("1.5.8"), tag);
    return 0;
}
