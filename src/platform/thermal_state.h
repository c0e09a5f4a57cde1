#pragma once

namespace vantle::platform {

// The operating system's thermal state, in rising order of severity.
enum class ThermalState { Nominal = 0, Fair = 1, Serious = 2, Critical = 3 };

}  // namespace vantle::platform
