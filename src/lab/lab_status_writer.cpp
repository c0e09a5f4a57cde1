#include "lab/lab_status_writer.h"

#include "lab/lab_status_file.h"
#include "lab/repeating_timer.h"

namespace vantle {

LabStatusWriter& LabStatusWriter::shared() {
    static LabStatusWriter* instance = new LabStatusWriter;
    return *instance;
}

void LabStatusWriter::start() {
    if (m_timer) return;
    LabStatusFile::write();
    // A failed write leaves the old file; the next firing tries again.
    m_timer = startRepeatingTimer(this, kWriteInterval, [] { LabStatusFile::write(); });
}

}  // namespace vantle
