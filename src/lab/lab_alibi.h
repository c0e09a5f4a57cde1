#pragma once

#include "lab/detective_report.h"

#include <QDateTime>
#include <QString>

namespace vantle {

// The process alibi: a short Markdown text of what the machine was doing, for
// a support ticket or a forum post. Builds text only. Main thread.
class LabAlibi {
public:
    // What the alibi says beside the detective's report.
    struct Context {
        bool whisperOn = false;
        bool building = false;
        bool coolingDown = false;
        double wattSeconds = 0;  // the power receipt's session energy
        QDateTime now;
    };

    LabAlibi() = delete;

    // With the whisper switch as given and the shared detector and receipt.
    static QString report(const DetectiveReport& report, bool whisperOn);
    static QString report(const DetectiveReport& report, const Context& context);
};

}  // namespace vantle
