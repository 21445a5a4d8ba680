#pragma once
// Owning handles for GObject values kept beyond one scope (members of the
// shell's state). Within one function g_autoptr does the same job.
#include <glib-object.h>

#include <memory>

namespace dayloft {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

}  // namespace dayloft
