#pragma once

#include <QString>

#include <optional>

namespace vantle {

// Copies a signed bundle into a folder it creates, after checking what the
// signature vouches for: every file the manifest lists, and nothing else, is
// a plain file of the listed size, no link or special file on the way. Each
// file is copied up to its listed size and no further, so a bundle can never
// make the copy larger than its signed manifest says. The copy still has to
// be verified: the files may change while they are read.
class SignedBundleCopy {
public:
    SignedBundleCopy() = delete;

    // None on success, else what failed. Refuses when anything is at `to`;
    // a copy that fails halfway is removed.
    static std::optional<QString> copy(const QString& from, const QString& to);
};

}  // namespace vantle
