#pragma once
// The plan files the page writes, read with the web engine's own JSON reader
// and value API (JavaScriptCore). Only a day file the backups did not write
// themselves in this run (what it holds decides whether a new plan may
// replace it) and a schedule export read one: the engine's context costs the
// process a few megabytes, so the plan the page posts is never parsed on the
// way in.
#include <optional>
#include <string>

#include "core/plan_file.h"

namespace dayloft::gtk_shell {

// A plan file's text as far as the host reads it (core/plan_file.h), or
// nothing when it is not a JSON object. A byte-order mark before it is
// skipped.
std::optional<PlanContents> read_plan(const std::string& text);

}  // namespace dayloft::gtk_shell
