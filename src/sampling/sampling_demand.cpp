/*
 * Keeps one process-wide set of atomic flags behind the static SamplingDemand calls, so reading
 * one costs an atomic load and takes no settings lock. Flags that mirror settings are computed
 * once when the set is first used, then again by change callbacks; the rest start false and hold
 * whatever their setter stored last. Each flag is loaded on its own, so two reads in a row may
 * reflect different moments.
 */
#include "sampling/sampling_demand.h"

#include "settings/menu_bar_config.h"
#include "settings/settings_keys.h"

#include <QMutex>

#include <atomic>
#include <cstdint>

namespace vantle {
namespace {

// The slot's numeric value picks the bit: value 3 gives 8. Values must stay below 32, the width of
// the mask.
constexpr std::uint32_t bit(MenuBarSlot slot) { return 1u << static_cast<unsigned>(slot); }

class Flags {
public:
    Flags() {
        // Fills the flags before the first reader gets them, since the callbacks below run only on
        // a later change. They hold a bare `this`, so the object must outlive them; flags() never
        // deletes it.
        refreshAll();
        // Direct: the defaults report changes on the writer's thread, and
        // only atomics are written here.
        onAnySettingChange(
            nullptr, [this] { refreshSlots(); }, SettingsKeys::menuBarSlots, SettingsKeys::menuBarMode);
        onAnySettingChange(
            nullptr, [this] { refreshIdleProfile(); }, SettingsKeys::idleProfile);
        onAnySettingChange(
            nullptr, [this] { refreshSwitches(); }, SettingsKeys::devForceHighSample, SettingsKeys::devShowRawSensors);
    }

    std::atomic<std::uint32_t> statusSlots{0};
    std::atomic<bool> statusCPUOnly{false};
    std::atomic<bool> forceHighSampleRate{false};
    std::atomic<bool> showRawSensors{false};
    std::atomic<bool> balancedIdleProfile{false};
    // From here on no setting is behind the flags: only the setters write them.
    std::atomic<bool> buildBoosting{false};
    std::atomic<bool> peerRunning{false};
    // Each tool has its own flag, so one finishing does not hide that the other still runs.
    std::atomic<bool> stressTestRunning{false};
    std::atomic<bool> benchmarkRunning{false};
    std::atomic<bool> building{false};

private:
    // Takes no lock itself: each refresh locks m_refreshing, which is not recursive, so holding it
    // here would deadlock.
    void refreshAll() {
        refreshSlots();
        refreshIdleProfile();
        refreshSwitches();
    }

    // Each refresh reads the current value under one lock, so two writers on
    // two threads cannot leave the older value behind.
    void refreshSlots() {
        QMutexLocker lock(&m_refreshing);
        const QList<MenuBarSlot> slots = MenuBarConfig::slots();
        // Built in a local and stored once, so a reader never sees a half-filled mask.
        std::uint32_t mask = 0;
        for (MenuBarSlot slot : slots) mask |= bit(slot);
        statusSlots.store(mask);
        // No slots at all also counts as CPU only, although statusShows(cpu) is then false. A list
        // of cpu alone gives true; cpu plus another slot gives false.
        statusCPUOnly.store(slots.isEmpty() || (slots.size() == 1 && slots.first() == MenuBarSlot::cpu));
    }

    void refreshIdleProfile() {
        QMutexLocker lock(&m_refreshing);
        balancedIdleProfile.store(SettingsKeys::idleProfile.value() == IdleProfile::balanced);
    }

    void refreshSwitches() {
        QMutexLocker lock(&m_refreshing);
        forceHighSampleRate.store(SettingsKeys::devForceHighSample.value());
        showRawSensors.store(SettingsKeys::devShowRawSensors.value());
    }

    QMutex m_refreshing;
};

// Created on first use, which C++ makes thread-safe, and never destroyed, so queues still running
// at exit can go on reading.
Flags& flags() {
    static Flags* instance = new Flags;
    return *instance;
}

}  // namespace

bool SamplingDemand::statusShows(MenuBarSlot slot) { return (flags().statusSlots.load() & bit(slot)) != 0; }
bool SamplingDemand::statusShowsCPUOnly() { return flags().statusCPUOnly.load(); }
bool SamplingDemand::forceHighSampleRate() { return flags().forceHighSampleRate.load(); }
bool SamplingDemand::showRawSensors() { return flags().showRawSensors.load(); }
bool SamplingDemand::balancedIdleProfile() { return flags().balancedIdleProfile.load(); }
bool SamplingDemand::buildBoosting() { return flags().buildBoosting.load(); }
void SamplingDemand::setBuildBoosting(bool boosting) { flags().buildBoosting.store(boosting); }
bool SamplingDemand::peerRunning() { return flags().peerRunning.load(); }
void SamplingDemand::setPeerRunning(bool running) { flags().peerRunning.store(running); }
bool SamplingDemand::toolRunning() { return flags().stressTestRunning.load() || flags().benchmarkRunning.load(); }
void SamplingDemand::setStressTestRunning(bool running) { flags().stressTestRunning.store(running); }
void SamplingDemand::setBenchmarkRunning(bool running) { flags().benchmarkRunning.store(running); }
bool SamplingDemand::building() { return flags().building.load(); }
void SamplingDemand::setBuilding(bool building) { flags().building.store(building); }

}  // namespace vantle
