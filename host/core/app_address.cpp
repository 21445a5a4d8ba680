#include "core/app_address.h"

namespace dayloft {

std::optional<AppAddress> app_address(std::string_view url, std::string_view origin) {
  if (!url.starts_with(origin)) return std::nullopt;
  std::string_view rest = url.substr(origin.size());
  rest = rest.substr(0, rest.find('#'));
  if (!rest.empty() && rest.front() != '/' && rest.front() != '?') return std::nullopt;
  const std::size_t question = rest.find('?');
  if (question == std::string_view::npos) return AppAddress{rest, {}};
  return AppAddress{rest.substr(0, question), rest.substr(question + 1)};
}

std::vector<std::pair<std::string_view, std::string_view>> query_pairs(std::string_view query) {
  std::vector<std::pair<std::string_view, std::string_view>> pairs;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) pairs.emplace_back(pair, std::string_view());
    else pairs.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
  }
  return pairs;
}

}  // namespace dayloft
