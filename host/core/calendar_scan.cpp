/*
 * Reads iCalendar text as unfolded content lines and splits each into name, parameters and value.
 * ContentLines keeps only a read position into the text it views, so that text must outlive it,
 * and split_content_line returns views into the line it is given.
 */
#include "core/calendar_scan.h"

namespace dayloft::calendar {

bool ContentLines::next(std::string& line) {
  line.clear();
  bool any = false;
  while (at_ < text_.size()) {
    std::size_t end = text_.find('\n', at_);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view physical = text_.substr(at_, end - at_);
    // Both CRLF and bare LF end a line; only the CR is dropped.
    if (!physical.empty() && physical.back() == '\r') physical.remove_suffix(1);
    const bool continues = !physical.empty() && (physical[0] == ' ' || physical[0] == '\t');
    if (any && !continues) return true;  // the next line starts here; leave it for the next call
    at_ = end + 1;
    // A line starting with a space or tab continues the one before; its first character is the
    // fold and is dropped.
    if (continues && any) {
      line.append(physical.substr(1));
    } else if (!physical.empty()) {
      // A continuation with nothing before it is read as a line of its own.
      line.assign(continues ? physical.substr(1) : physical);
      any = true;
    }
  }
  return any;
}

std::optional<ContentLine> split_content_line(std::string_view line) {
  const std::size_t name_end = line.find_first_of(";:");
  if (name_end == std::string_view::npos) return std::nullopt;
  std::size_t i = name_end;
  bool quoted = false;
  // Colons inside double quotes are skipped, so a quoted parameter value such as "a:b" does not
  // end the parameters.
  while (i < line.size() && (quoted || line[i] != ':')) {
    if (line[i] == '"') quoted = !quoted;
    i++;
  }
  if (i >= line.size()) return std::nullopt;
  return ContentLine{line.substr(0, name_end), line.substr(name_end, i - name_end), line.substr(i + 1)};
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); i++) {
    const auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

}  // namespace dayloft::calendar
