#pragma once
// Values the page hands the host, read with the web engine's own JSON reader
// and value API (JavaScriptCore): the messages on the plan channel and the
// plan files the page writes.
#include <jsc/jsc.h>

#include <optional>
#include <string>

#include "core/plan_file.h"

namespace dayloft::gtk_shell {

// The member `name` of `object` when it is a string or a number; whether it
// is the boolean true.
std::optional<std::string> string_member(JSCValue* object, const char* name);
std::optional<double> number_member(JSCValue* object, const char* name);
bool boolean_member(JSCValue* object, const char* name);

// A plan file's text as far as the host reads it (core/plan_file.h), or
// nothing when it is not a JSON object.
std::optional<PlanContents> read_plan(const std::string& text);

}  // namespace dayloft::gtk_shell
