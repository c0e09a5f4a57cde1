#include "lab/lab_status_writer.h"

namespace vantle {

LabStatusWriter& LabStatusWriter::shared() {
    static LabStatusWriter* instance = new LabStatusWriter;
    return *instance;
}

void LabStatusWriter::start() { m_started = true; }

}  // namespace vantle
