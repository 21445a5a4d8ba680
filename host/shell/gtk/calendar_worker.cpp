#include "shell/gtk/calendar_worker.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/thread_usage.h"

namespace dayloft::gtk_shell {

// What the two threads share. The main thread alone posts jobs and takes
// results; the worker alone runs jobs and writes the marker, except that a
// stop takes the marker away under the same lock.
struct WorkerSide::Shared {
  std::string marker;
  GMainContext* main = g_main_context_ref_thread_default();
  GMainContext* context = g_main_context_new();
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  WorkerSide* side = nullptr;  // the worker's, while its loop runs
  std::atomic<bool> stopping = false;
  bool stopped = false;        // the main thread's: no result is delivered any more
  std::mutex mutex;            // guards what follows
  std::condition_variable ended_signal;
  bool marked = false;         // the marker is the worker's to take away
  bool ended = false;          // the thread has left its loop

  explicit Shared(std::string marker_path) : marker(std::move(marker_path)) {}
  ~Shared() {
    g_main_loop_unref(loop);
    g_main_context_unref(context);
    g_main_context_unref(main);
  }
};

namespace {

using Shared = WorkerSide::Shared;

struct Task {
  std::shared_ptr<Shared> shared;
  std::function<void(WorkerSide&, const std::function<void(std::function<void()>)>&)> run;
};

struct Delivery {
  std::shared_ptr<Shared> shared;
  std::function<void()> deliver;
};

gboolean deliver(gpointer data) {
  auto* delivery = static_cast<Delivery*>(data);
  if (!delivery->shared->stopped) delivery->deliver();
  return G_SOURCE_REMOVE;
}

gboolean run_task(gpointer data) {
  auto* task = static_cast<Task*>(data);
  const std::shared_ptr<Shared>& shared = task->shared;
  if (shared->stopping || shared->side == nullptr) return G_SOURCE_REMOVE;
  task->run(*shared->side, [shared](std::function<void()> result) {
    g_main_context_invoke_full(shared->main, G_PRIORITY_DEFAULT, deliver, new Delivery{shared, std::move(result)},
                               [](gpointer data) { delete static_cast<Delivery*>(data); });
  });
  return G_SOURCE_REMOVE;
}

gpointer work(gpointer data) {
  const std::shared_ptr<Shared> shared = std::move(*static_cast<std::shared_ptr<Shared>*>(data));
  delete static_cast<std::shared_ptr<Shared>*>(data);
  // The window's threads and the page's process come first.
  lower_this_thread_priority();
  // Jobs post their results to the main thread's context, which must not
  // take this thread for its own: this thread's default is its own context.
  g_main_context_push_thread_default(shared->context);
  {
    WorkerSide side(shared);
    shared->side = &side;
    g_main_loop_run(shared->loop);
    // The jobs still queued only let go of what they hold.
    while (g_main_context_iteration(shared->context, FALSE)) {
    }
    shared->side = nullptr;
  }  // every copy read is freed here, on this thread
  g_main_context_pop_thread_default(shared->context);
  {
    const std::lock_guard lock(shared->mutex);
    shared->ended = true;
  }
  shared->ended_signal.notify_all();
  return nullptr;
}

// Writes the marker naming `key`; false when it could not be written (the
// read goes on: the marker guards the next start, not this one).
bool write_marker(const std::string& path, const std::string& key) {
  g_autofree gchar* folder = g_path_get_dirname(path.c_str());
  if (g_mkdir_with_parents(folder, 0700) != 0) return false;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  const std::string line = key + "\n";
  const bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  close(fd);
  return written;
}

// The reason a reading that went over its time is too costly.
std::string over_time(std::chrono::milliseconds budget) {
  const auto ms = budget.count();
  return ms % 1000 == 0 ? "reading it took more than " + std::to_string(ms / 1000) + " s"
                        : "reading it took more than " + std::to_string(ms) + " ms";
}

class ReaderCopy final : public ReadCopy {
 public:
  ReaderCopy(std::unique_ptr<calendar::Calendar> calendar, std::chrono::milliseconds budget)
      : calendar_(std::move(calendar)), budget_(budget) {}

  calendar::DayEvents events_on_day(calendar::LocalDay day) override {
    const std::chrono::nanoseconds start = this_thread_cpu_time();
    calendar::DayEvents found = calendar_->events_on_day(day);
    if (!found.too_costly && this_thread_cpu_time() - start > budget_) return {{}, over_time(budget_), true};
    return found;
  }

 private:
  std::unique_ptr<calendar::Calendar> calendar_;
  std::chrono::milliseconds budget_;
};

}  // namespace

CopyReading read_calendar(std::string_view ics, const calendar::Options& options) {
  const std::chrono::nanoseconds start = this_thread_cpu_time();
  calendar::Calendar::Reading reading = calendar::Calendar::read(ics, options);
  CopyReading read;
  if (!reading.too_costly && this_thread_cpu_time() - start > options.budget.time) {
    read.error = over_time(options.budget.time);
    read.too_costly = true;
    return read;
  }
  read.error = std::move(reading.error);
  read.too_costly = reading.too_costly;
  if (reading.calendar) read.copy = std::make_unique<ReaderCopy>(std::move(reading.calendar), options.budget.time);
  return read;
}

bool WorkerSide::marked(const std::string& key, const std::function<void()>& read) {
  Shared& shared = *shared_;
  {
    const std::lock_guard lock(shared.mutex);
    if (shared.stopping) return false;
    shared.marked = write_marker(shared.marker, key);
  }
  read();
  const std::lock_guard lock(shared.mutex);
  if (shared.marked) g_unlink(shared.marker.c_str());
  shared.marked = false;
  return true;
}

CalendarWorker::CalendarWorker(std::string marker) : shared_(std::make_shared<Shared>(std::move(marker))) {
  thread_ = g_thread_new("calendars", work, new std::shared_ptr<Shared>(shared_));
}

void CalendarWorker::enqueue(std::function<void(WorkerSide&, const Back&)> task) {
  if (!thread_) return;
  g_main_context_invoke_full(shared_->context, G_PRIORITY_DEFAULT, run_task, new Task{shared_, std::move(task)},
                             [](gpointer data) { delete static_cast<Task*>(data); });
}

void CalendarWorker::stop() {
  if (!thread_) return;
  Shared& shared = *shared_;
  shared.stopped = true;
  {
    const std::lock_guard lock(shared.mutex);
    shared.stopping = true;
    // A quit while a source is read is no crash: the next start reads it.
    if (shared.marked) g_unlink(shared.marker.c_str());
    shared.marked = false;
  }
  g_main_context_invoke_full(
      shared.context, G_PRIORITY_HIGH,
      [](gpointer loop) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      },
      g_main_loop_ref(shared.loop), [](gpointer loop) { g_main_loop_unref(static_cast<GMainLoop*>(loop)); });
  bool ended = false;
  {
    std::unique_lock lock(shared.mutex);
    ended = shared.ended_signal.wait_for(lock, kStopWait, [&shared] { return shared.ended; });
  }
  // A job still running is left to end by itself: the thread holds what it uses.
  if (ended) {
    g_thread_join(thread_);
  } else {
    g_thread_unref(thread_);
  }
  thread_ = nullptr;
}

}  // namespace dayloft::gtk_shell
