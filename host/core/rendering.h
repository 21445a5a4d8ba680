#pragma once
// How the web view draws. Decided by measurement on machines without a GPU,
// where "GPU" compositing runs on a software GL driver: drawing without it
// started the window in a third of the time, used 60 to 80 MB less memory
// across the process tree and gave drags a frame per pointer move at a steadier
// pace (bench/host/floor.sh and bench/host/dragPacing.ts record the figures).
// A machine with a real GPU was not at hand to measure; the environment
// variable DAYLOFT_HARDWARE_ACCELERATION ("never", "on-demand", "always")
// lets such a machine, or a benchmark, choose another policy.

namespace dayloft {

enum class HardwareAcceleration { Never, OnDemand, Always };

inline constexpr const char kHardwareAccelerationVariable[] = "DAYLOFT_HARDWARE_ACCELERATION";

// The policy for the variable's value (null when unset). An unknown value
// keeps the default, never: a typo must not slow the app down.
HardwareAcceleration hardware_acceleration(const char* value);

}  // namespace dayloft
