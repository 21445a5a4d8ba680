#pragma once
// Naming the calling thread, so debuggers and `top -H` show what it is for.
// The system calls differ between platforms; this is the one place that knows.

namespace dayloft {

// Names the calling thread. Names longer than the platform allows (15
// characters on Linux) are cut; a failure only loses the name.
void name_this_thread(const char* name);

}  // namespace dayloft
