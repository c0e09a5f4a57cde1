// The desktop's list of recently used files (recently-used.xbel), and its dates.
#include "cleaner/metadata_date.h"
#include "cleaner/recently_used_list.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = vantle::fuzz::bytes(data, size);
    const vantle::RecentlyUsedList list = vantle::RecentlyUsedList::parse(bytes);
    list.lastUseOf({QStringLiteral("gedit"), QStringLiteral("Text Editor")});
    vantle::MetadataDate::parse(QString::fromUtf8(bytes));
    return 0;
}
