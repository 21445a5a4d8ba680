#pragma once
// What the calendar worker does with a source, on its thread: reads a file
// or a subscription's cached copy, takes a fetched answer as the new copy or
// refuses it, gives the events of a day; and what the main thread is told of
// each. A copy is read once, within its budget, and kept by the worker for
// the days asked of it until a newer copy replaces it.
#include <cstdint>
#include <optional>
#include <string>

#include "core/calendar.h"
#include "core/calendar_sources.h"
#include "shell/gtk/calendar_worker.h"
#include "shell/gtk/file_reads.h"

namespace dayloft::gtk_shell {

// What every read of a copy needs.
struct ReadPlan {
  std::uint64_t id = 0;          // the source, as the store numbers it
  std::uint64_t generation = 0;  // the number the copy read gets
  std::string key;               // calendars::source_key of the source, for the marker
  calendar::Options options;
  CalendarReader reader;
  calendar::LocalDay today;      // the day whose events the Calendars window counts
};

// A subscription's cached copy and the validators beside it.
struct CopyFiles {
  std::string copy;
  std::string state;
};

// What a read or a fetched answer did to a source's copy.
struct CopyReport {
  std::uint64_t generation = 0;  // of the copy the worker holds now
  bool has_copy = false;         // whether it holds one, readable or not
  std::string refusal;           // a file that cannot be read, or an answer not taken: why
  std::string problem;           // why the copy held shows nothing: not a calendar, too costly
  bool too_costly = false;
  calendars::DayPart today;      // its part of `day`, the plan's today
  calendar::LocalDay day;
  // A cached copy's validators and when it was fetched, as kept beside it.
  calendars::Validators validators;
  std::optional<std::int64_t> copied_at;
  // A file's: which file was read, by which a second name of it is known.
  std::optional<FileIdentity> file;
};

// A file named by the user, read within `limit` bytes (never waiting on a
// FIFO, never trusting the size it claims). One that cannot be read leaves
// the source with no copy and says why in `refusal`.
CopyReport read_file(WorkerSide& side, const ReadPlan& plan, const std::string& path, std::uint64_t limit);

// A subscription's cached copy at start, with its validators.
CopyReport read_cached(WorkerSide& side, const ReadPlan& plan, const CopyFiles& files, std::uint64_t limit);

// A subscription's fetched answer: it replaces the copy, in memory and in
// the files, only when it reads as a calendar within its budget; anything
// else (a sign-in page, an empty body, a contact card, a calendar too costly
// to read) keeps the copy held and says why in `refusal`.
CopyReport take_answer(WorkerSide& side, const ReadPlan& plan, const std::string& body, const CopyFiles& files,
                       const calendars::Validators& validators, std::int64_t fetched_at);

// Keeps, beside the cached copy, its validators and when it was last fetched.
void keep_copy_state(const CopyFiles& files, const calendars::Validators& validators, std::int64_t fetched_at);

// Lets go of a removed source's copy, and of its files when it has some.
void forget_copy(WorkerSide& side, std::uint64_t id, const std::optional<CopyFiles>& files);

struct DayReport {
  std::uint64_t generation = 0;  // of the copy it was read from; 0 for none
  calendars::DayPart part;
  std::string problem;           // the copy's, once it shows nothing at all (too costly on this day)
  bool too_costly = false;
};

// The part of `day` of the source's copy.
DayReport read_day(WorkerSide& side, std::uint64_t id, const std::string& key, calendar::LocalDay day);

}  // namespace dayloft::gtk_shell
