#pragma once
// The development server of the build settings, as the development build of
// the host shows it.
#include <string>

#include "core/context.h"

namespace dayloft {

// "scheme://host:port": the origin the development build loads and keeps its
// window on, in place of the embedded page's.
std::string dev_server_origin(const DevServer& server);

}  // namespace dayloft
