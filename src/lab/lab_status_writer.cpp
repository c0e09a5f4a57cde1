#include "lab/lab_status_writer.h"

#include "lab/lab_status_file.h"

namespace vantle {

LabStatusWriter& LabStatusWriter::shared() {
    static LabStatusWriter* instance = new LabStatusWriter;
    return *instance;
}

void LabStatusWriter::start() {
    if (m_timer) return;
    LabStatusFile::write();
    m_timer = new QTimer(this);
    m_timer->setInterval(kWriteInterval);
    // A failed write leaves the old file; the next firing tries again.
    connect(m_timer, &QTimer::timeout, this, [] { LabStatusFile::write(); });
    m_timer->start();
}

}  // namespace vantle
