#pragma once
// Reading calendars off the main thread. One thread of its own, with its own
// main context, reads every copy of every source, expands it for the days
// asked and frees it: libical runs there and nowhere else, one job at a time,
// so a calendar made to be costly (or one that crashes the library) never
// holds or takes down the window's loop by itself. The main thread posts jobs
// and gets their results back on its own loop.
//
// While a job reads a source, a marker file in the copies' folder names it;
// a run that dies reading leaves it behind, and the next start knows which
// source to leave unread (see CalendarStore::paused).
#include <glib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/calendar.h"

namespace dayloft::gtk_shell {

// A source's copy once read, as the worker keeps it for the days asked.
class ReadCopy {
 public:
  virtual ~ReadCopy() = default;
  virtual calendar::DayEvents events_on_day(calendar::LocalDay day) = 0;
};

struct CopyReading {
  std::unique_ptr<ReadCopy> copy;  // nothing when it cannot be read
  std::string error;               // why not
  bool too_costly = false;         // it went over its budget
};

// How the worker reads a copy: read_calendar below, or a test's stand-in.
using CalendarReader = std::function<CopyReading(std::string_view ics, const calendar::Options& options)>;

// The reader of core/calendar.h within the options' budget. The reader stops
// itself at the budget wherever it can; a reading or a day that still took
// more of this thread's processor time than the budget allows counts as too
// costly as well, so that the next day asked of it does not pay again.
CopyReading read_calendar(std::string_view ics, const calendar::Options& options);

// What jobs have on the worker thread: each source's copy as read, by the
// source's id, and the marker of the source being read. Never touched on any
// other thread, and freed on this one.
class WorkerSide {
 public:
  struct Copy {
    std::uint64_t generation = 0;  // the main thread's number for this copy
    std::unique_ptr<ReadCopy> read;
    std::string problem;           // why it shows nothing ("" when read)
    bool too_costly = false;
  };
  std::map<std::uint64_t, Copy> copies;

  // Runs `read` while the marker names the source of `key`; false, with
  // `read` not run, once the worker is stopping.
  bool marked(const std::string& key, const std::function<void()>& read);

  // What the worker's thread shares with the main thread (calendar_worker.cpp).
  struct Shared;
  explicit WorkerSide(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

 private:
  std::shared_ptr<Shared> shared_;
};

class CalendarWorker {
 public:
  // How long stop() waits for a job that is running: a read is not stopped
  // halfway, and quitting must not wait for a costly one.
  static constexpr std::chrono::milliseconds kStopWait{1500};

  // Starts the thread. `marker` is the marker file's path.
  explicit CalendarWorker(std::string marker);
  ~CalendarWorker() { stop(); }
  CalendarWorker(const CalendarWorker&) = delete;
  CalendarWorker& operator=(const CalendarWorker&) = delete;

  // Runs `job` on the worker, then `done` with its result on the thread that
  // made the worker, in the order posted; neither once the worker is
  // stopped. `done` may be destroyed on either thread, so it holds no
  // GObject nor anything of the main thread's that it would free.
  template <typename Result>
  void post(std::function<Result(WorkerSide&)> job, std::function<void(Result)> done) {
    enqueue([job = std::move(job), done = std::move(done)](WorkerSide& side, const Back& back) mutable {
      auto result = std::make_shared<Result>(job(side));
      back([done = std::move(done), result] { done(std::move(*result)); });
    });
  }
  void post(std::function<void(WorkerSide&)> job) {
    enqueue([job = std::move(job)](WorkerSide& side, const Back&) { job(side); });
  }

  // Ends the worker: no job starts any more and no result is delivered; the
  // marker goes (a quit is no crash); the thread is joined when its job ends
  // within kStopWait, and else left to end by itself, its copies with it.
  void stop();

 private:
  using Back = std::function<void(std::function<void()>)>;
  void enqueue(std::function<void(WorkerSide&, const Back&)> task);

  std::shared_ptr<WorkerSide::Shared> shared_;
  GThread* thread_ = nullptr;
};

}  // namespace dayloft::gtk_shell
