// The UI configuration a person imports, applied to the stores and exported again.
#include "settings/ui_customization_store.h"
#include "support/fuzz_application.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vantle::fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& store = vantle::UICustomizationStore::shared();
    if (store.importJSON(vantle::fuzz::text(data, size))) store.exportJSON();
    return 0;
}
