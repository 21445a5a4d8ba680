#include "platform/thread_usage.h"

#include <sys/resource.h>
#include <time.h>
#if defined(__linux__)
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace dayloft {

std::chrono::nanoseconds this_thread_cpu_time() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

void lower_this_thread_priority() {
#if defined(__linux__)
  // Linux keeps a nice value per thread, named by the thread's own id. A
  // thread already lower stays so (raising it back would need privileges).
  const auto self = static_cast<id_t>(syscall(SYS_gettid));
  if (getpriority(PRIO_PROCESS, self) < 10) setpriority(PRIO_PROCESS, self, 10);
#endif
}

}  // namespace dayloft
