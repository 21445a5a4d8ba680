#include "core/credits.h"

#include <array>

namespace dayloft {
namespace {

constexpr std::array kPageLibraries = {
    Library{"Preact", "MIT"},
    Library{"@preact/compat", "MIT"},
    Library{"date-fns", "MIT"},
};

// Every library the executable names as needed (readelf -d), by the project
// that makes it: JavaScriptCore comes with WebKitGTK, GDK with GTK, GIO and
// GObject with GLib.
constexpr std::array kHostLibraries = {
    Library{"GTK 3", "LGPL-2.0-or-later"},
    Library{"WebKitGTK", "LGPL-2.0-or-later AND BSD-2-Clause"},
    Library{"libsoup 3", "LGPL-2.0-or-later"},
    Library{"GLib", "LGPL-2.1-or-later"},
    Library{"Pango", "LGPL-2.0-or-later"},
    Library{"GDK-Pixbuf", "LGPL-2.1-or-later"},
    Library{"ATK", "LGPL-2.0-or-later"},
    Library{"libical", "LGPL-2.1-only OR MPL-2.0"},
    Library{"Brotli", "MIT"},
};

}  // namespace

std::span<const Library> page_libraries() { return kPageLibraries; }
std::span<const Library> host_libraries() { return kHostLibraries; }

}  // namespace dayloft
