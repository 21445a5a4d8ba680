#pragma once
// The libraries Dayloft is made with, each with its licence: those the page
// embeds (bundled by Vite) and those the host links. The About dialog shows
// them and the package's copyright file lists the same.
#include <span>

namespace dayloft {

struct Library {
  const char* name;
  const char* licence;  // SPDX expression
};

std::span<const Library> page_libraries();
std::span<const Library> host_libraries();

}  // namespace dayloft
