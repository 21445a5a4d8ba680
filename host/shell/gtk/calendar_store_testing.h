#pragma once
// What the calendar store's tests share: a server of the test's own on the
// loopback interface, a main loop run until something holds, and a store in
// a temporary folder whose every printed or logged line is checked for the
// subscription address's secret.
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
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
// 10 MiB), /TOKEN/silent.ics (never) and anything else with 404.
class Server {
 public:
  Server();
  ~Server() { stop(); }

  std::string address(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + kToken + path;
  }
  void stop();

  std::vector<std::string> conditions;  // the If-None-Match of each request to /cal.ics, "" for none

 private:
  static void handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data);

  GObjectPtr<SoupServer> server_;
  std::vector<SoupServerMessage*> held_;
  int port_ = 0;
};

// Runs the main loop until `done` holds; a generous guard keeps a broken
// fetch from hanging the test run (it fails the test, it times nothing).
bool spin_until(const std::function<bool()>& done);

class CalendarStoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  CalendarStore& open(std::chrono::seconds timeout = calendars::kFetchTimeout);
  std::string settings() const;
  std::string cached_copy(const std::string& address) const;
  std::string file(const std::string& name, const std::string& text) const;
  static calendars::SourceArgument subscription(const std::string& address) {
    return calendars::read_source_argument(address);
  }
  static bool idle(const CalendarStore& store);
  static void expect_secret_kept(const CalendarStore& store);

  std::string folder_;
  std::unique_ptr<CalendarStore> store_;
  int changes_ = 0;
};

}  // namespace dayloft::gtk_shell::testing
