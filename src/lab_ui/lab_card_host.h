#pragma once

#include <QString>

namespace vantle {

// What a Lab card may ask of the tab that holds it. A card widget holds only
// its rows; the tab frames it and tags it with its table-of-contents id.
class LabCardHost {
public:
    virtual ~LabCardHost() = default;
    // A confirmation under the cards for 2 s; a newer text keeps its own 2 s.
    virtual void showToast(const QString& text) = 0;
    // After a change that moves the whisper status line (whisper mode, its
    // sensitivity, a preset).
    virtual void refreshWhisperStatus() = 0;
};

}  // namespace vantle
