#pragma once

#include "lab_ui/lab_card_host.h"

#include <QStringList>

namespace vantle::test {

// Stands in for the Lab tab under a card: keeps what the card asked of it.
class RecordingCardHost : public LabCardHost {
public:
    void showToast(const QString& text) override { toasts.append(text); }
    void refreshWhisperStatus() override { ++whisperRefreshes; }

    QStringList toasts;
    int whisperRefreshes = 0;
};

}  // namespace vantle::test
