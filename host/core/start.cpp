/*
 * Runs the context builder on its own thread with a chosen stack size, waits for it, then passes
 * the context to the shell on the calling thread. Worker carries the builder in and the context or
 * the failure text back out. Every start failure is written as one line on standard error and
 * returns kStartFailureStatus.
 */
#include "core/start.h"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "platform/thread_name.h"

namespace dayloft {
namespace {

struct Worker {
  const std::function<HostContext()>* build = nullptr;
  std::optional<HostContext> context;
  std::string failure;  // why the build ended without a context
};

// Every exception is caught here, so none leaves the thread function; its message goes back
// through Worker instead.
void* build_on_worker(void* arg) {
  auto* worker = static_cast<Worker*>(arg);
  name_this_thread("gen-context");
  try {
    worker->context.emplace((*worker->build)());
  } catch (const std::exception& error) {
    worker->failure = error.what();
  } catch (...) {
    worker->failure = "unknown error";
  }
  return nullptr;
}

// One line, whatever the message holds.
std::string one_line(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "dayloft: %s\n", one_line(message).c_str());
  std::fflush(stderr);
  return kStartFailureStatus;
}

}  // namespace

int run_with(StartParts parts) {
  Worker worker;
  // This points at parts' own function, which lives until after the join.
  worker.build = &parts.build_context;

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int error = pthread_attr_setstacksize(&attributes, parts.worker_stack_size);
  pthread_t thread;
  if (error == 0) error = pthread_create(&thread, &attributes, build_on_worker, &worker);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    return fail(std::string("unable to create thread with 8MiB stack: ") + std::strerror(error));
  }
  // Worker's fields are read only after the join, so the two threads never use them at the same
  // time.
  pthread_join(thread, nullptr);

  if (!worker.context) {
    return fail("the generated context panicked during its creation: " + worker.failure);
  }
  // The shell's exit status becomes the process's unless the shell reports an error, which turns
  // it into 101.
  const ShellOutcome outcome = parts.run_shell(std::move(*worker.context));
  if (outcome.error) {
    return fail("running the application failed: " + *outcome.error);
  }
  return outcome.exit_status;
}

}  // namespace dayloft
