#pragma once
// What the calendar store's tests share: a server of the test's own on the
// loopback interface, a main loop run until something holds, a reader that
// notes where and how often it ran and can be held at a gate, and a store in
// a temporary folder whose every printed or logged line is checked for the
// subscription address's secret.
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "shell/gtk/calendar_store.h"

namespace dayloft::gtk_shell::testing {

// The secret part of every address the server answers on.
inline constexpr char kToken[] = "s3cr3tT0ken";
// A calendar with one event on kDay.
inline constexpr char kCalendar[] =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n"
    "BEGIN:VEVENT\r\nUID:planning@example.org\r\nDTSTAMP:20261101T000000Z\r\n"
    "DTSTART:20261124T100000Z\r\nDTEND:20261124T103000Z\r\nSUMMARY:Planning\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";
inline constexpr calendar::LocalDay kDay{2026, 11, 24};

// Answers /TOKEN/cal.ics (kCalendar, ETag "v1", 304 to If-None-Match "v1"),
// /TOKEN/broken.ics (a sign-in page, likewise), /TOKEN/big.ics (chunked, over
// 10 MiB), /TOKEN/silent.ics (never), /TOKEN/changing.ics (`changing`, with
// no validators) and anything else with 404.
class Server {
 public:
  Server();
  ~Server() { stop(); }

  std::string address(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + kToken + path;
  }
  void stop();

  std::vector<std::string> conditions;  // the If-None-Match of each request to /cal.ics, "" for none
  std::string changing = kCalendar;
  int held = 0;  // requests to /silent.ics held so far

 private:
  static void handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data);

  GObjectPtr<SoupServer> server_;
  std::vector<SoupServerMessage*> held_;
  int port_ = 0;
};

// A server of kCalendar that, once `cut` is set, sends half of it under a
// header announcing all of it and closes the connection.
class CutShortServer {
 public:
  CutShortServer();
  ~CutShortServer();
  std::string address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + kToken + "/cut.ics"; }
  bool cut = false;

 private:
  GObjectPtr<GSocketService> service_;
  int port_ = 0;
};

// Runs the main loop until `done` holds; a generous guard keeps a broken
// fetch from hanging the test run (it fails the test, it times nothing).
bool spin_until(const std::function<bool()>& done);

// What a TestReader saw, shared with the worker's thread.
struct ReaderLog {
  std::mutex mutex;
  std::condition_variable signal;
  bool gate_open = true;  // reads of a text holding "X-TEST-GATE" wait while it is closed
  int at_gate = 0;        // reads waiting there now
  int reads = 0;          // copies read
  int days = 0;           // days expanded
  std::set<std::thread::id> threads;

  void close_gate();
  void open_gate();
  template <typename T>
  T read(T ReaderLog::*field) {
    const std::lock_guard lock(mutex);
    return this->*field;
  }
};

// The real reader, noting each read and day in `log`. A text holding
// "X-TEST-GATE" waits at the log's gate; one holding "X-TEST-COSTLY:READ" is
// too costly to read, and one holding "X-TEST-COSTLY:DAY" too costly on any
// day, each with the reason "a rule repeats too often to expand".
CalendarReader test_reader(std::shared_ptr<ReaderLog> log);
inline constexpr char kCostlyReason[] = "a rule repeats too often to expand";

class CalendarStoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  CalendarStore& open(std::chrono::seconds timeout = calendars::kFetchTimeout);
  // Adds a source and waits for the store's answer.
  std::optional<std::string> add(const calendars::SourceArgument& argument, const std::string& label = "");
  // The page's answer for `day`, once the store gives it.
  std::string answer(calendar::LocalDay day);
  std::string settings() const;
  std::string cache_folder() const;
  std::string cached_copy(const std::string& address) const;
  std::string marker() const;
  std::string paused_marker() const;
  std::string file(const std::string& name, const std::string& text) const;
  static calendars::SourceArgument subscription(const std::string& address) {
    return calendars::read_source_argument(address);
  }
  static calendars::SourceArgument file_source(const std::string& path) {
    return {calendars::SourceKind::kFile, path, std::nullopt};
  }
  static bool idle(const CalendarStore& store);
  static void expect_secret_kept(const CalendarStore& store);

  std::string folder_;
  std::shared_ptr<ReaderLog> log_ = std::make_shared<ReaderLog>();
  calendar::Budget budget_{};
  std::unique_ptr<CalendarStore> store_;
  int changes_ = 0;
};

}  // namespace dayloft::gtk_shell::testing
