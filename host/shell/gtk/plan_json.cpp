#include "shell/gtk/plan_json.h"

#include <jsc/jsc.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace dayloft::gtk_shell {
namespace {

// The member `name` of `object` when it is a string (a number).
std::optional<std::string> string_member(JSCValue* object, const char* name) {
  g_autoptr(JSCValue) member = jsc_value_object_get_property(object, name);
  if (!jsc_value_is_string(member)) return std::nullopt;
  g_autofree gchar* text = jsc_value_to_string(member);
  return std::string(text);
}

std::optional<double> number_member(JSCValue* object, const char* name) {
  g_autoptr(JSCValue) member = jsc_value_object_get_property(object, name);
  if (!jsc_value_is_number(member)) return std::nullopt;
  return jsc_value_to_double(member);
}

// The scheduled item `item` as a time block, or nothing when it is not one.
std::optional<calendars::Block> block_of(JSCValue* item) {
  if (!jsc_value_is_object(item)) return std::nullopt;
  const std::optional<std::string> id = string_member(item, "instanceId");
  const std::optional<double> start = number_member(item, "startTimeMs");
  const std::optional<double> end = number_member(item, "endTimeMs");
  if (!id || !start || !end) return std::nullopt;
  g_autoptr(JSCValue) task = jsc_value_object_get_property(item, "task");
  std::string title;
  if (jsc_value_is_object(task)) title = string_member(task, "content").value_or("");
  return calendars::Block{*id, title, static_cast<std::int64_t>(*start), static_cast<std::int64_t>(*end)};
}

}  // namespace

std::optional<PlanContents> read_plan(const std::string& text) {
  // A context of its own: the plan is data, never run, and the page's
  // context is in another process.
  g_autoptr(JSCContext) js = jsc_context_new();
  g_autoptr(JSCValue) plan = jsc_value_new_from_json(js, text.c_str());
  if (plan == nullptr || !jsc_value_is_object(plan)) return std::nullopt;
  PlanContents contents;
  for (std::size_t i = 0; i < kPlanLists.size(); ++i) {
    const std::string key(kPlanLists[i]);
    g_autoptr(JSCValue) list = jsc_value_object_get_property(plan, key.c_str());
    if (!jsc_value_is_array(list)) continue;
    g_autoptr(JSCValue) length = jsc_value_object_get_property(list, "length");
    const gint32 count = jsc_value_to_int32(length);
    contents.list_lengths[i] = static_cast<std::size_t>(std::max<gint32>(0, count));
    if (i != kScheduledList) continue;
    for (gint32 at = 0; at < count; ++at) {
      g_autoptr(JSCValue) item = jsc_value_object_get_property_at_index(list, static_cast<guint>(at));
      if (std::optional<calendars::Block> block = block_of(item)) contents.blocks.push_back(std::move(*block));
    }
  }
  return contents;
}

}  // namespace dayloft::gtk_shell
