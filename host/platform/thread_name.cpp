#include "platform/thread_name.h"

#include <pthread.h>

#include <string>

namespace dayloft {

void name_this_thread(const char* name) {
#if defined(__APPLE__)
  // Only the calling thread can be named there.
  pthread_setname_np(name);
#else
  // Linux refuses names of 16 bytes or more, terminator included.
  const std::string cut = std::string(name).substr(0, 15);
  pthread_setname_np(pthread_self(), cut.c_str());
#endif
}

}  // namespace dayloft
