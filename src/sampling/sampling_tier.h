#pragma once

namespace vantle {

// How much one CPU tick samples.
enum class SamplingTier { minimal, slotAware, full };

}  // namespace vantle
