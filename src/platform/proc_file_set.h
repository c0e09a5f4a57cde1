#pragma once

#include "platform/proc_file_group.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantle::platform {

// The same kernel file in each entry of a folder (/sys/block/*/stat): entries
// are listed afresh on every pass, so devices can come and go; the files are
// one group, of which the first opened stay open for as long as their entry
// exists and the rest are opened for each read. A folder the kernel has not
// made (no GPU, no sensor chips) is looked for again only
// `ProcFile::kMissingRecheck` later.
class ProcFileSet {
public:
    using Filter = bool (*)(std::string_view entryName);
    ProcFileSet(const QString& folder, const QString& fileName, Filter accepts);

    // Reads the file of every accepted entry once, in name order, and hands
    // each readable one to `visit(entryName, text)`. False when the folder
    // cannot be listed.
    template <typename Visit>
    bool readAll(Visit&& visit) {
        if (!list()) return false;
        for (Entry& entry : m_entries) {
            const std::string_view text = entry.file->read();
            if (!text.empty()) visit(std::string_view(entry.name), text);
        }
        return true;
    }

private:
    struct Entry {
        std::string name;
        std::unique_ptr<ProcFile> file;
    };
    bool list();
    QString m_folder;
    // A missing folder of the kernel is listed again only this late.
    std::optional<ProcFile::Clock::time_point> m_missingUntil;
    QString m_fileName;
    Filter m_accepts;
    ProcFileGroup m_files;
    std::vector<Entry> m_entries;  // in name order
    std::vector<std::string> m_listed;
};

}  // namespace vantle::platform
