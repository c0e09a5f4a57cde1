/*
 * Keeps one ProcFile per accepted entry of a folder and brings that list up to date before each
 * pass. list() reads the folder, sorts the names and merges them with the entries it already has,
 * so a file that is still listed keeps its descriptor and buffer.
 */
#include "platform/proc_file_set.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>

namespace vantle::platform {

ProcFileSet::ProcFileSet(const QString& folder, const QString& fileName, Filter accepts)
    : m_folder(folder), m_fileName(fileName), m_accepts(accepts) {}

bool ProcFileSet::list() {
    if (m_missingUntil && ProcFile::Clock::now() < *m_missingUntil) return false;
    DIR* dir = ::opendir(m_folder.toLocal8Bit().constData());
    if (dir == nullptr) {
        const bool missing = errno == ENOENT && ProcFile::isKernelPath(m_folder);
        m_missingUntil = missing ? std::optional(ProcFile::Clock::now() + ProcFile::kMissingRecheck) : std::nullopt;
        // Dropping the entries closes their files and gives their places back to the group.
        m_entries.clear();
        return false;
    }
    m_missingUntil.reset();
    m_listed.clear();
    while (const dirent* item = ::readdir(dir)) {
        const std::string_view name(item->d_name);
        if (name == "." || name == ".." || !m_accepts(name)) continue;
        m_listed.emplace_back(name);
    }
    ::closedir(dir);
    std::sort(m_listed.begin(), m_listed.end());
    // Both in name order: one merge keeps the known entries with their files.
    std::vector<Entry> entries;
    entries.reserve(m_listed.size());
    // Known a, b, d and listed b, c, d: a is passed over, b and d move across, c gets a new file.
    auto known = m_entries.begin();
    for (const std::string& name : m_listed) {
        while (known != m_entries.end() && known->name < name) ++known;
        if (known != m_entries.end() && known->name == name) {
            entries.push_back(std::move(*known));
            continue;
        }
        const QString path = m_folder + "/" + QString::fromLocal8Bit(name.data(), static_cast<qsizetype>(name.size())) +
                             "/" + m_fileName;
        entries.push_back(Entry{name, std::make_unique<ProcFile>(m_files.file(path))});
    }
    // Entries left behind are destroyed here, before any new file is read, so their places are
    // free for the newcomers.
    m_entries = std::move(entries);
    return true;
}

}  // namespace vantle::platform
