#include "core/context.h"

namespace dayloft {

// The program's own context source: the fixed values with the page and icon
// that this build embedded.
ContextSource default_context_source() {
  ContextSource source;
  source.page = embedded_page();
  source.icon_rgba = embedded_default_icon_rgba();
  return source;
}

}  // namespace dayloft
