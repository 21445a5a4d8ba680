// How long the window's main loop can be kept from running by calendars made
// to be costly: the calendar store on a main loop of its own, with a 10 ms
// timer at high priority that notes how late it ran, while the calendars
// are added (as files and as subscriptions of a loopback server), read again
// at a start, and paged through day by day. Prints for each phase the worst
// lateness of the timer (what a user would feel, the machine's other work
// included), the longest the main thread itself held the loop between two
// polls (in its own processor time: what the calendars cost it, whatever
// else the machine does), the longest it waited for a processor meanwhile
// (what the machine's other work cost it), and how long the phase took; the loop
// alone, with no calendar work, first and last, says what the machine itself
// costs the timer meanwhile.
//
//   dayloft-calendar-bench [DAYS]     (DAYS paged after today, 7 unless given)
//
// The calendars, written to a temporary folder:
//   every-second      a rule every second from 08:00 today: 43,200 meetings a day
//   rules-since-1970  12 rules every second since 1970, far from any day asked
//   rules-since-2020  12 rules every minute since 2020
//   zone-of-5000      a time zone of 5,000 observances, and 200 events in it
//   big-honest        40,000 plain events over a year, 4.7 MB
// (A calendar of 300,000 nested components is left out: the reader of this
// version overflows its stack freeing it, which ends the process; the store's
// crash guard is what keeps that from repeating at every start.)
#include <glib.h>
#include <glib/gstdio.h>
#include <libsoup/soup.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/paths.h"
#include "shell/gtk/calendar_store.h"

namespace {

using dayloft::GObjectPtr;
using dayloft::join_path;
using namespace dayloft::gtk_shell;
using Clock = std::chrono::steady_clock;

// printf into a string.
template <typename... Args>
std::string format(const char* pattern, Args... args) {
  g_autofree gchar* text = g_strdup_printf(pattern, args...);
  return text;
}

std::string calendar(const std::string& body) {
  return format("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Dayloft bench//EN\r\n%sEND:VCALENDAR\r\n", body.c_str());
}

// An event of half an hour; `start` is DTSTART's parameters and value (":2026…" or ";TZID=…:2026…").
std::string event(const std::string& uid, const std::string& start, const char* extra = "") {
  return format("BEGIN:VEVENT\r\nUID:%s\r\nDTSTAMP:20260101T000000Z\r\nDTSTART%s\r\nDURATION:PT30M\r\n"
                "SUMMARY:Event %s\r\n%sEND:VEVENT\r\n",
                uid.c_str(), start.c_str(), uid.c_str(), extra);
}

std::map<std::string, std::string> costly_calendars(dayloft::calendar::LocalDay today) {
  const std::string date = format("%04d%02d%02d", today.year, today.month, today.day);
  std::map<std::string, std::string> out;
  out["every-second"] = calendar(event("tick", format(":%sT080000", date.c_str()), "RRULE:FREQ=SECONDLY\r\n"));
  std::string rules;
  for (int i = 0; i < 12; ++i) rules += event(format("s%d", i), ":19700101T000000Z", "RRULE:FREQ=SECONDLY\r\n");
  out["rules-since-1970"] = calendar(rules);
  rules.clear();
  for (int i = 0; i < 12; ++i) rules += event(format("m%d", i), ":20200101T000000Z", "RRULE:FREQ=MINUTELY\r\n");
  out["rules-since-2020"] = calendar(rules);
  std::string zone = "BEGIN:VTIMEZONE\r\nTZID:Many\r\n";
  for (int i = 0; i < 5000; ++i) {
    const char* kind = i % 2 ? "DAYLIGHT" : "STANDARD";
    zone += format("BEGIN:%s\r\nDTSTART:%04d%02d%02dT020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0%d00\r\nEND:%s\r\n",
                   kind, 1900 + i / 40, 1 + (i % 40) / 4, 1 + (i % 4) * 7, i % 2 ? 2 : 1, kind);
  }
  zone += "END:VTIMEZONE\r\n";
  for (int i = 0; i < 200; ++i) {
    zone += event(format("z%d", i), format(";TZID=Many:%sT%02d0000", date.c_str(), 8 + i % 12), "RRULE:FREQ=DAILY\r\n");
  }
  out["zone-of-5000"] = calendar(zone);
  std::string big;
  for (int i = 0; i < 40000; ++i) {
    big += event(format("b%d", i), format(":%04d%02d%02dT%02d0000", today.year, i % 12 + 1, i % 28 + 1, 8 + i % 10));
  }
  out["big-honest"] = calendar(big);
  return out;
}

// The main loop's worst lateness: a 10 ms timer at high priority, measured
// against when it was due.
class Stalls {
 public:
  Stalls() {
    due_ = Clock::now() + kTick;
    source_ = g_timeout_add_full(G_PRIORITY_HIGH, 10, tick, this, nullptr);
  }
  ~Stalls() { g_source_remove(source_); }
  void reset() { worst_ = {}; }
  int ticks() const { return ticks_; }
  double worst_ms() const { return std::chrono::duration<double, std::milli>(worst_).count(); }

 private:
  static constexpr auto kTick = std::chrono::milliseconds(10);
  static gboolean tick(gpointer data) {
    auto* self = static_cast<Stalls*>(data);
    const Clock::time_point now = Clock::now();
    if (now - self->due_ > self->worst_) self->worst_ = now - self->due_;
    ++self->ticks_;
    self->due_ = now + kTick;
    return G_SOURCE_CONTINUE;
  }
  Clock::time_point due_;
  Clock::duration worst_{};
  int ticks_ = 0;
  guint source_ = 0;
};

// The longest the main thread held the loop between two polls: its own
// processor time from a poll's return to the next poll (the callbacks and
// anything else it ran meanwhile), which the machine's other work does not
// lengthen.
Clock::duration longest_held{};
Clock::duration polled{};  // the thread's processor time when the last poll returned
// And the longest it waited for a processor meanwhile, ready to run (the
// kernel's count of the thread's time on a run queue): the machine's part.
Clock::duration longest_queued{};
Clock::duration queued{};  // the thread's time on a run queue when the last poll returned

Clock::duration thread_time() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

Clock::duration queue_time() {
  unsigned long long running = 0, waiting = 0;
  if (FILE* stat = std::fopen("/proc/thread-self/schedstat", "r")) {
    if (std::fscanf(stat, "%llu %llu", &running, &waiting) != 2) waiting = 0;
    std::fclose(stat);
  }
  return std::chrono::nanoseconds(waiting);
}

// One iteration of the default context, done by hand so that the wait for
// something to do is told apart from the work.
void iterate() {
  GMainContext* context = g_main_context_default();
  static std::vector<GPollFD> fds(16);
  g_main_context_acquire(context);
  gint priority = 0;
  g_main_context_prepare(context, &priority);
  gint timeout = -1;
  gint count = 0;
  while ((count = g_main_context_query(context, priority, &timeout, fds.data(), static_cast<gint>(fds.size()))) >
         static_cast<gint>(fds.size())) {
    fds.resize(static_cast<std::size_t>(count));
  }
  longest_held = std::max(longest_held, thread_time() - polled);
  longest_queued = std::max(longest_queued, queue_time() - queued);
  g_main_context_get_poll_func(context)(fds.data(), static_cast<guint>(count), timeout);
  polled = thread_time();
  queued = queue_time();
  if (g_main_context_check(context, priority, fds.data(), count)) g_main_context_dispatch(context);
  g_main_context_release(context);
}

void spin_until(const std::function<bool()>& done) {
  while (!done()) iterate();
}

// Runs `phase` with the lateness noted, and prints it.
void measure(Stalls& stalls, const std::string& name, const std::function<void()>& phase) {
  // Whatever the loop had to do before is not the phase's.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  stalls.reset();
  longest_held = {};
  polled = thread_time();
  longest_queued = {};
  queued = queue_time();
  const Clock::time_point start = Clock::now();
  phase();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // A phase that held the loop to its end is counted too: the timer runs
  // once more, late by as long.
  const int ticks = stalls.ticks();
  spin_until([&stalls, ticks] { return stalls.ticks() > ticks; });
  const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  std::printf("%-42s stall %7.1f ms  held %7.1f ms  queued %7.1f ms  %6.1f s\n", name.c_str(), stalls.worst_ms(),
              ms(longest_held), ms(longest_queued), seconds);
  std::fflush(stdout);
}

void serve(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data) {
  const auto& calendars = *static_cast<std::map<std::string, std::string>*>(data);
  const auto found = calendars.find(std::string(path).substr(1));
  if (found == calendars.end()) {
    soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
    return;
  }
  soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
  soup_server_message_set_response(message, "text/calendar", SOUP_MEMORY_COPY, found->second.data(),
                                   found->second.size());
}

}  // namespace

int main(int argc, char** argv) {
  const int days = argc > 1 ? std::atoi(argv[1]) : 7;
  g_autofree gchar* made = g_dir_make_tmp("dayloft-calendar-bench-XXXXXX", nullptr);
  if (made == nullptr) return 1;
  const std::string folder = made;
  const dayloft::calendar::LocalDay today = local_today();
  std::map<std::string, std::string> calendars = costly_calendars(today);
  for (const auto& [name, text] : calendars) {
    g_file_set_contents(join_path(folder, name + ".ics").c_str(), text.data(), static_cast<gssize>(text.size()), nullptr);
  }
  // The server runs on a thread of its own, as a real server would elsewhere:
  // its work is not the app's.
  struct Serving {
    std::map<std::string, std::string>* calendars;
    GMutex lock;
    GCond ready;
    int port = 0;
    GMainLoop* loop = nullptr;
  } serving{&calendars, {}, {}, 0, nullptr};
  GThread* server_thread = g_thread_new("server", +[](gpointer data) -> gpointer {
    auto* serving = static_cast<Serving*>(data);
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    SoupServer* server = soup_server_new(nullptr, nullptr);
    soup_server_add_handler(server, nullptr, serve, serving->calendars, nullptr);
    g_autoptr(GInetAddress) loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    g_autoptr(GSocketAddress) address = g_inet_socket_address_new(loopback, 0);
    soup_server_listen(server, address, static_cast<SoupServerListenOptions>(0), nullptr);
    GSList* uris = soup_server_get_uris(server);
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    g_mutex_lock(&serving->lock);
    serving->port = g_uri_get_port(static_cast<GUri*>(uris->data));
    serving->loop = loop;
    g_cond_signal(&serving->ready);
    g_mutex_unlock(&serving->lock);
    g_slist_free_full(uris, [](gpointer uri) { g_uri_unref(static_cast<GUri*>(uri)); });
    g_main_loop_run(loop);
    g_object_unref(server);
    g_main_loop_unref(loop);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return nullptr;
  }, &serving);
  g_mutex_lock(&serving.lock);
  while (serving.port == 0) g_cond_wait(&serving.ready, &serving.lock);
  g_mutex_unlock(&serving.lock);
  const std::string base = "http://127.0.0.1:" + std::to_string(serving.port) + "/";

  const auto open = [&folder] {
    CalendarStore::Options options;
    options.settings_file = join_path(folder, "calendars.conf");
    options.cache_folder = join_path(folder, "copies");
    return std::make_unique<CalendarStore>(std::move(options), [] {});
  };
  const auto all_read = [](const CalendarStore& store) {
    for (const auto& source : store.sources()) {
      if (source->reading || source->fetching) return false;
    }
    return true;
  };
  const auto answer = [](CalendarStore& store, dayloft::calendar::LocalDay day) {
    bool answered = false;
    store.answer_day(day, [&answered](std::string) { answered = true; });
    spin_until([&answered] { return answered; });
  };

  Stalls stalls;
  const auto alone = [&stalls] {
    measure(stalls, "the loop alone, 5 s", [] {
      bool over = false;
      g_timeout_add_seconds(5, +[](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      }, &over);
      spin_until([&over] { return over; });
    });
  };
  alone();
  std::unique_ptr<CalendarStore> store = open();
  store->load();
  for (const auto& [name, text] : calendars) {
    measure(stalls, "add the file " + name, [&, name = name] {
      bool added = false;
      store->add({dayloft::calendars::SourceKind::kFile, join_path(folder, name + ".ics"), std::nullopt}, name,
                 [&added](std::optional<std::string>) { added = true; });
      spin_until([&] { return added; });
    });
  }
  for (const auto& [name, text] : calendars) {
    measure(stalls, "add the subscription " + name, [&, name = name] {
      bool added = false;
      store->add(dayloft::calendars::read_source_argument(base + name), name + " (subscription)",
                 [&added](std::optional<std::string>) { added = true; });
      spin_until([&] { return added && all_read(*store); });
    });
  }
  store.reset();
  measure(stalls, "start: read every source and answer today", [&] {
    store = open();
    store->load();
    answer(*store, today);
    spin_until([&] { return all_read(*store); });
  });
  GDate* date = g_date_new_dmy(static_cast<GDateDay>(today.day), static_cast<GDateMonth>(today.month),
                               static_cast<GDateYear>(today.year));
  for (int i = 1; i <= days; ++i) {
    g_date_add_days(date, 1);
    const dayloft::calendar::LocalDay day{g_date_get_year(date), g_date_get_month(date), g_date_get_day(date)};
    measure(stalls, "page to day +" + std::to_string(i), [&] { answer(*store, day); });
  }
  g_date_free(date);
  store.reset();
  alone();
  g_main_loop_quit(serving.loop);
  g_thread_join(server_thread);
  g_autofree gchar* command = g_strdup_printf("rm -rf '%s'", folder.c_str());
  return std::system(command) == 0 ? 0 : 1;
}
