#include "platform/proc_file_set.h"

#include <algorithm>
#include <dirent.h>

namespace vantle::platform {

ProcFileSet::ProcFileSet(const QString& folder, const QString& fileName, Filter accepts)
    : m_folder(folder), m_fileName(fileName), m_accepts(accepts) {}

bool ProcFileSet::list() {
    DIR* dir = ::opendir(m_folder.toLocal8Bit().constData());
    if (dir == nullptr) {
        m_entries.clear();
        return false;
    }
    for (Entry& entry : m_entries) entry.listed = false;
    bool added = false;
    while (const dirent* item = ::readdir(dir)) {
        const std::string_view name(item->d_name);
        if (name == "." || name == ".." || !m_accepts(name)) continue;
        const auto known = std::find_if(m_entries.begin(), m_entries.end(),
                                        [&](const Entry& entry) { return entry.name == name; });
        if (known != m_entries.end()) {
            known->listed = true;
            continue;
        }
        const QString path = m_folder + "/" + QString::fromLocal8Bit(name.data(), static_cast<qsizetype>(name.size())) +
                             "/" + m_fileName;
        m_entries.push_back(Entry{std::string(name), std::make_unique<ProcFile>(path), true});
        added = true;
    }
    ::closedir(dir);
    std::erase_if(m_entries, [](const Entry& entry) { return !entry.listed; });
    if (added) {
        std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    }
    return true;
}

}  // namespace vantle::platform
