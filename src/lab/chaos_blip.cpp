/*
 * Keeps a pool thread busy for a clamped time and reports the start and the end through two
 * properties. run() sets the running flag and the note, then queues the loop; when the loop is
 * over, finishBlip() is posted back to the main thread to clear the flag.
 */
#include "lab/chaos_blip.h"

#include "foundation/number_text.h"
#include "platform/serial_queue.h"

#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vantle {

ChaosBlip& ChaosBlip::shared() {
    static ChaosBlip* instance = new ChaosBlip;
    return *instance;
}

double ChaosBlip::clampedSeconds(double seconds) {
    // Comparisons with NaN are false, so std::clamp would hand it through unchanged.
    if (std::isnan(seconds)) return kMinSeconds;
    return std::clamp(seconds, kMinSeconds, kMaxSeconds);
}

void ChaosBlip::run(double seconds) {
    if (m_isRunning) return;
    const double d = clampedSeconds(seconds);
    // Set before the loop is queued, so a second run() already turns back at the check above.
    setRunning(true);
    setNote(QStringLiteral("Chaos blip ") + NumberText::fixed(d, 1) + QStringLiteral("s…"));
    // The blip may be gone when the loop ends; the loop uses just the copied duration, and the
    // pointer is tested back on the main thread.
    QPointer<ChaosBlip> self(this);
    QThreadPool::globalInstance()->start([self, d] {
        using Clock = std::chrono::steady_clock;
        // A steady clock, so setting the system time neither stretches nor shortens the loop.
        const auto deadline = Clock::now() +
                              std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(d));
        // Keeps one core busy; the value itself is thrown away.
        volatile double x = 0;
        while (Clock::now() < deadline) {
            x = x + std::sin(x + 1.01);
            if (x > 1e9) x = 0;
        }
        platform::onMain([self, d] {
            if (self) self->finishBlip(d);
        });
    });
}

void ChaosBlip::finishBlip(double seconds) {
    setRunning(false);
    setNote(QStringLiteral("Blip done (") + NumberText::fixed(seconds, 1) +
            QStringLiteral("s). Sensors should have twitched."));
}

void ChaosBlip::setRunning(bool running) {
    m_isRunning = running;
    Q_EMIT isRunningChanged();
}

void ChaosBlip::setNote(QString note) {
    m_lastNote = std::move(note);
    Q_EMIT lastNoteChanged();
}

}  // namespace vantle
