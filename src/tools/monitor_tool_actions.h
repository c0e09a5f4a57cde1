#pragma once

namespace vantle {

class StressTester;

// What the Monitor tab's tool controls do and how their buttons stand, shared
// by the modern tools section and the legacy tool rows.
class MonitorToolActions {
public:
    // The stress button's action: stops a running load, else starts one (which
    // the low-battery mute may refuse). Reads the state when pressed.
    static void toggleStress(StressTester& tester);
    static void toggleStress();

    struct StressButton {
        enum class Role { Stop, Muted, Start };
        Role role;
        bool disabled;
    };
    // Stop is always enabled: a running load can be stopped even while the
    // benchmark runs. A view without a muted state passes `muted` false.
    static StressButton stressButtonFor(bool stressRunning, bool benchmarkRunning, bool muted);
};

}  // namespace vantle
