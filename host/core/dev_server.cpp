/*
 * Forms the origin from scheme, host and decimal port, with no path.
 */
#include "core/dev_server.h"

namespace dayloft {

std::string dev_server_origin(const DevServer& server) {
  return server.scheme + "://" + server.host + ":" + std::to_string(server.port);
}

}  // namespace dayloft
