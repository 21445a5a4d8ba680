#pragma once
// A background thread's share of the machine: the processor time it has used,
// and a lower priority than the threads that draw, so that work done in the
// background never makes the window wait for a processor. The system calls
// differ between platforms; this is the one place that knows.
#include <chrono>

namespace dayloft {

// The processor time the calling thread has used so far.
std::chrono::nanoseconds this_thread_cpu_time();

// Lowers the calling thread's scheduling priority to a nice value of 10 at
// least, and no other thread's; a failure only leaves it as it was.
void lower_this_thread_priority();

}  // namespace dayloft
