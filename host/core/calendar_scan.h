#pragma once
// The first pass over an iCalendar text, before libical sees any of it: the
// text cut into content lines (folded lines joined), each line split into
// its name, parameters and value. libical is then given only the lines the
// reader uses, one at a time and with only the parameters it reads, so that
// what libical handles slowly (a line of thousands of parameters, a long
// line read whole by its own line reader) never reaches it.
#include <optional>
#include <string>
#include <string_view>

namespace dayloft::calendar {

// The content lines of a text in order, each with its continuation lines
// joined and without its line break. Lines may end in CRLF or LF alone.
class ContentLines {
 public:
  explicit ContentLines(std::string_view text) : text_(text) {}
  // The next line into `line`; false at the end of the text.
  bool next(std::string& line);

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

struct ContentLine {
  std::string_view name;    // as written: compare with same_name
  std::string_view params;  // from the first ';' to the ':' before the value, "" when none
  std::string_view value;
};
// The parts of a line, or nothing when it has no ':' outside quotes.
std::optional<ContentLine> split_content_line(std::string_view line);

// Whether two names are the same in ASCII, case aside.
bool same_name(std::string_view a, std::string_view b);

// `line`'s name and value with only the parameters named in `keep` (the
// first of each), as one line for the parser.
template <typename Names>
std::string with_parameters(const ContentLine& line, const Names& keep);

// Each parameter of `params` (";A=1;B="x;y"") in turn, as its name and its
// whole text (";A=1"), to `f`.
template <typename F>
void each_parameter(std::string_view params, F&& f) {
  std::size_t i = 0;
  while (i < params.size()) {
    const std::size_t start = i++;  // at ';'
    bool quoted = false;
    std::size_t equals = std::string_view::npos;
    while (i < params.size() && (quoted || params[i] != ';')) {
      if (params[i] == '"') quoted = !quoted;
      if (!quoted && params[i] == '=' && equals == std::string_view::npos) equals = i;
      i++;
    }
    const std::string_view whole = params.substr(start, i - start);
    const std::size_t name_end = equals == std::string_view::npos ? i : equals;
    f(params.substr(start + 1, name_end - start - 1), whole);
  }
}

template <typename Names>
std::string with_parameters(const ContentLine& line, const Names& keep) {
  std::string out(line.name);
  unsigned seen = 0;  // one bit for each name in `keep`
  each_parameter(line.params, [&](std::string_view name, std::string_view whole) {
    unsigned bit = 1;
    for (std::string_view k : keep) {
      if (same_name(name, k) && !(seen & bit)) {
        seen |= bit;
        out += whole;
      }
      bit <<= 1;
    }
  });
  out += ':';
  out += line.value;
  return out;
}

}  // namespace dayloft::calendar
