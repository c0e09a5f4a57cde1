#pragma once

namespace vantle {

// The inputs of the sampling interval policies, read at the moment of a decision.
struct SamplingConditions {
    bool uiVisible = false;
    bool forceHighSampleRate = false;
    bool buildBoosting = false;
    bool yieldingToPeer = false;
    bool balancedProfile = false;

    static SamplingConditions current();
};

}  // namespace vantle
