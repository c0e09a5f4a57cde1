// dpkg's file lists, which tell the Cleaner which desktop entries a package owns.
#include "cleaner/package_ownership.h"
#include "support/tree_target.h"

std::vector<std::string> vantle::fuzz::treePaths() { return {"info/base.list", "info/editor.list", "info/notes.txt"}; }

void vantle::fuzz::readTree(const QString& root) {
    const vantle::PackageOwnership owned = vantle::PackageOwnership::read(root + "/info");
    owned.ownsEntry(QStringLiteral("/usr/share/applications/editor.desktop"));
}
