#pragma once
// The plan files the page writes, read with the web engine's own JSON reader
// and value API (JavaScriptCore). Only a schedule export reads one: the
// engine's context costs the process megabytes it keeps, so the plan the page
// posts is never parsed on the way in, and the backups read what they need of
// a day file with core/plan_file.h's own reader.
#include <optional>
#include <string>

#include "core/plan_file.h"

namespace dayloft::gtk_shell {

// A plan file's text as far as the host reads it (core/plan_file.h), or
// nothing when it is not a JSON object.
std::optional<PlanContents> read_plan(const std::string& text);

}  // namespace dayloft::gtk_shell
