/*
 * Keeps, on the worker thread, each source's read copy in side.copies keyed by id, and answers the
 * main thread with CopyReport or DayReport. read_file and read_cached read text from disk;
 * take_answer reads a fetched body and replaces the held copy, then writes it and its state file,
 * only when it reads as a calendar. Reading and day expansion run inside side.marked under the
 * source's key. expand drops a copy whose day proves too costly, so later days get empty parts and
 * the copy's problem.
 */
#include "shell/gtk/calendar_reads.h"

#include <glib/gstdio.h>

#include <utility>

#include "shell/gtk/file_reads.h"
#include "shell/gtk/file_writes.h"

namespace dayloft::gtk_shell {
namespace {

// The part of `day` of `copy`. A day that turns out too costly makes the
// whole copy so: it is let go of, and no other day pays for it again.
calendars::DayPart expand(WorkerSide& side, WorkerSide::Copy& copy, const std::string& key, calendar::LocalDay day) {
  // A copy that could not be read, or was dropped as too costly, gives an empty part.
  if (!copy.read) return {};
  calendar::DayEvents found;
  // When side.marked returns false the day gets an empty part and the copy is left as it is.
  if (!side.marked(key, [&] { found = copy.read->events_on_day(day); })) return {};
  if (found.too_costly) {
    copy.read.reset();
    copy.problem = calendars::too_costly_problem(found.error);
    copy.too_costly = true;
    return {};
  }
  // An unreadable day is a problem of this part only; the copy is kept for other days.
  if (!found.ok()) return {{}, 0, calendars::unreadable_problem(found.error)};
  calendars::DayPart part;
  part.events = std::move(found.events);
  part.left_out = calendars::keep_given(part.events);
  return part;
}

// What the main thread is told of the copy held for `id`.
CopyReport report_of(WorkerSide& side, std::uint64_t id, const std::string& key, calendar::LocalDay today) {
  // Without a held copy the report stays default, with has_copy false; otherwise today's part is
  // expanded into every report.
  CopyReport report;
  const auto held = side.copies.find(id);
  if (held == side.copies.end()) return report;
  WorkerSide::Copy& copy = held->second;
  report.today = expand(side, copy, key, today);
  report.day = today;
  report.generation = copy.generation;
  report.has_copy = true;
  report.problem = copy.problem;
  report.too_costly = copy.too_costly;
  return report;
}

// Reads `text` as the copy of the plan's source; the copy's state is then
// the calendar read, or why it cannot be (the reader's words in `error`).
WorkerSide::Copy read_copy(WorkerSide& side, const ReadPlan& plan, std::string_view text, std::string* error = nullptr) {
  // The copy takes the plan's generation. A too costly text and an unreadable one get their own
  // problem wording, and a good read leaves the problem empty.
  CopyReading reading;
  side.marked(plan.key, [&] { reading = plan.reader(text, plan.options); });
  if (error) *error = reading.error;
  WorkerSide::Copy copy;
  copy.generation = plan.generation;
  copy.read = std::move(reading.copy);
  copy.too_costly = reading.too_costly;
  if (reading.too_costly) {
    copy.problem = calendars::too_costly_problem(reading.error);
  } else if (!copy.read) {
    copy.problem = calendars::unreadable_problem(reading.error);
  }
  return copy;
}

// kRead gives an empty refusal; each other outcome its own text.
std::string file_refusal(const FileRead& read) {
  switch (read.outcome) {
    case FileRead::Outcome::kRead: break;
    case FileRead::Outcome::kTooLarge: return *calendars::body_size_refusal(calendars::kSubscriptionLimit + 1);
    case FileRead::Outcome::kNotAFile: return "it is not a regular file";
    case FileRead::Outcome::kUnreadable: return "the file cannot be read: " + read.problem;
  }
  return {};
}

}  // namespace

// Unlike a fetched answer, a file that cannot be read drops the held copy, and the report carries
// only the plan's generation and the refusal.
CopyReport read_file(WorkerSide& side, const ReadPlan& plan, const std::string& path, std::uint64_t limit) {
  const FileRead read = read_regular_file(path, limit);
  if (read.outcome != FileRead::Outcome::kRead) {
    side.copies.erase(plan.id);
    CopyReport report;
    report.generation = plan.generation;
    report.refusal = file_refusal(read);
    return report;
  }
  side.copies.insert_or_assign(plan.id, read_copy(side, plan, read.text));
  CopyReport report = report_of(side, plan.id, plan.key, plan.today);
  report.file = read.identity;
  return report;
}

// The state file is optional and each key is read on its own; copied_at is set only when Fetched
// reads as an integer.
CopyReport read_cached(WorkerSide& side, const ReadPlan& plan, const CopyFiles& files, std::uint64_t limit) {
  const FileRead read = read_regular_file(files.copy, limit);
  if (read.outcome != FileRead::Outcome::kRead) {
    side.copies.erase(plan.id);
    CopyReport report;
    report.generation = plan.generation;
    return report;  // never fetched, or its copy lost: the fetch says more
  }
  side.copies.insert_or_assign(plan.id, read_copy(side, plan, read.text));
  CopyReport report = report_of(side, plan.id, plan.key, plan.today);
  g_autoptr(GKeyFile) state = g_key_file_new();
  if (g_key_file_load_from_file(state, files.state.c_str(), G_KEY_FILE_NONE, nullptr)) {
    g_autofree gchar* etag = g_key_file_get_string(state, "Copy", "ETag", nullptr);
    g_autofree gchar* modified = g_key_file_get_string(state, "Copy", "Last-Modified", nullptr);
    report.validators = {etag ? etag : "", modified ? modified : ""};
    g_autoptr(GError) error = nullptr;
    const gint64 at = g_key_file_get_int64(state, "Copy", "Fetched", &error);
    if (error == nullptr) report.copied_at = at;
  }
  return report;
}

// A body that does not read as a calendar leaves the held copy in memory and on disk; the report
// carries that copy's generation and has_copy, and a refusal drawn from the body and the reader's
// error, or the too costly problem.
CopyReport take_answer(WorkerSide& side, const ReadPlan& plan, const std::string& body, const CopyFiles& files,
                       const calendars::Validators& validators, std::int64_t fetched_at) {
  std::string error;
  WorkerSide::Copy copy = read_copy(side, plan, body, &error);
  if (!copy.read) {
    // The copy held stays, in memory and on disk.
    const std::string refusal = copy.too_costly ? copy.problem : calendars::answer_refusal(body, error);
    CopyReport report;
    if (const auto held = side.copies.find(plan.id); held != side.copies.end()) {
      report.generation = held->second.generation;
      report.has_copy = true;
    }
    report.refusal = refusal;
    return report;
  }
  // On success the held copy is replaced in memory first, then the body and its state are written
  // to the files.
  side.copies.insert_or_assign(plan.id, std::move(copy));
  std::string reason;
  write_private(files.copy, body, reason);
  keep_copy_state(files, validators, fetched_at);
  return report_of(side, plan.id, plan.key, plan.today);
}

// Writes the three keys read_cached reads back, through write_private.
void keep_copy_state(const CopyFiles& files, const calendars::Validators& validators, std::int64_t fetched_at) {
  g_autoptr(GKeyFile) state = g_key_file_new();
  g_key_file_set_string(state, "Copy", "ETag", validators.etag.c_str());
  g_key_file_set_string(state, "Copy", "Last-Modified", validators.last_modified.c_str());
  g_key_file_set_int64(state, "Copy", "Fetched", fetched_at);
  gsize length = 0;
  g_autofree gchar* text = g_key_file_to_data(state, &length, nullptr);
  std::string reason;
  write_private(files.state, std::string_view(text, length), reason);
}

// Without files only the copy in memory is dropped.
void forget_copy(WorkerSide& side, std::uint64_t id, const std::optional<CopyFiles>& files) {
  side.copies.erase(id);
  if (files) {
    g_unlink(files->copy.c_str());
    g_unlink(files->state.c_str());
  }
}

// Like report_of for any day, leaving has_copy unset; without a held copy the report stays
// default.
DayReport read_day(WorkerSide& side, std::uint64_t id, const std::string& key, calendar::LocalDay day) {
  DayReport report;
  const auto held = side.copies.find(id);
  if (held == side.copies.end()) return report;
  WorkerSide::Copy& copy = held->second;
  report.generation = copy.generation;
  report.part = expand(side, copy, key, day);
  report.problem = copy.problem;
  report.too_costly = copy.too_costly;
  return report;
}

}  // namespace dayloft::gtk_shell
