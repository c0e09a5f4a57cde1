/*
 * Makes files that share one count of free places, starting at kKeptOpen.
 */
#include "platform/proc_file_group.h"

namespace vantle::platform {

ProcFileGroup::ProcFileGroup() : m_places(std::make_shared<ProcFile::OpenPlaces>(ProcFile::OpenPlaces{kKeptOpen})) {}

ProcFile ProcFileGroup::file(QString path) const { return ProcFile(std::move(path), m_places); }

}  // namespace vantle::platform
