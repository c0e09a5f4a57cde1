// The build ledger as the settings file keeps it: a JSON array of entries,
// where a bad entry is left out and the rest kept.
#include "lab/build_ledger.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QList<vantle::BuildLedgerEntry> entries = vantle::BuildLedger::decode(vantle::fuzz::bytes(data, size));
    // What was kept must survive its own round trip whole.
    if (vantle::BuildLedger::decode(vantle::BuildLedger::encode(entries)).size() != entries.size()) __builtin_trap();
    return 0;
}
