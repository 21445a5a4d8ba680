#include "core/plan_file.h"

#include <charconv>
#include <cmath>
#include <string>

namespace dayloft {
namespace {

// A reader of one JSON text that checks all of it and keeps only what a day
// file's replacement needs: which of the top-level lists are empty arrays,
// and the top-level "savedAt" when it is a number.
class DayFileReader {
 public:
  explicit DayFileReader(std::string_view text) : text_(text) {}

  std::optional<DayFileContents> read() {
    DayFileContents contents;
    std::optional<double> saved;
    space();
    if (!take('{')) return std::nullopt;
    space();
    if (!take('}')) {
      for (;;) {
        std::string key;
        if (!string(&key)) return std::nullopt;
        space();
        if (!take(':')) return std::nullopt;
        space();
        // As JSON.parse does, a member named twice has its last value.
        std::size_t list = kPlanLists.size();
        for (std::size_t i = 0; i < kPlanLists.size(); ++i) {
          if (key == kPlanLists[i]) list = i;
        }
        if (list < kPlanLists.size()) {
          bool empty_array = false;
          if (!value(0, &empty_array)) return std::nullopt;
          contents.held[list] = !empty_array;
        } else if (key == "savedAt" && (peek() == '-' || (peek() >= '0' && peek() <= '9'))) {
          double number = 0;
          if (!this->number(&number)) return std::nullopt;
          saved = number;
        } else {
          if (!value(0)) return std::nullopt;
          if (key == "savedAt") saved.reset();
        }
        space();
        if (take('}')) break;
        if (!take(',')) return std::nullopt;
        space();
      }
    }
    space();
    if (pos_ != text_.size()) return std::nullopt;
    // Beyond 2^53 a double no longer holds every millisecond; no clock reads that.
    constexpr double kLimit = 9007199254740992.0;
    if (saved && std::trunc(*saved) == *saved && std::abs(*saved) < kLimit) {
      contents.saved_at_ms = static_cast<std::int64_t>(*saved);
    }
    return contents;
  }

 private:
  // Deeper than any plan; a limit keeps a hostile text from the stack.
  static constexpr int kDepth = 256;

  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  bool take(char c) {
    if (peek() != c || pos_ >= text_.size()) return false;
    ++pos_;
    return true;
  }
  void space() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r')) {
      ++pos_;
    }
  }
  bool word(std::string_view expected) {
    if (text_.substr(pos_, expected.size()) != expected) return false;
    pos_ += expected.size();
    return true;
  }
  static int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // A string; `ascii`, when given, gets its characters as far as they are
  // ASCII (the names compared against are), any other one as a NUL.
  bool string(std::string* ascii = nullptr) {
    if (!take('"')) return false;
    for (;;) {
      if (pos_ >= text_.size()) return false;
      const auto c = static_cast<unsigned char>(text_[pos_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      char decoded = c < 0x80 ? static_cast<char>(c) : '\0';
      if (c == '\\') {
        if (pos_ >= text_.size()) return false;
        switch (text_[pos_++]) {
          case '"': decoded = '"'; break;
          case '\\': decoded = '\\'; break;
          case '/': decoded = '/'; break;
          case 'b': decoded = '\b'; break;
          case 'f': decoded = '\f'; break;
          case 'n': decoded = '\n'; break;
          case 'r': decoded = '\r'; break;
          case 't': decoded = '\t'; break;
          case 'u': {
            int code = 0;
            for (int i = 0; i < 4; ++i) {
              const int digit = hex(peek());
              if (digit < 0) return false;
              code = code * 16 + digit;
              ++pos_;
            }
            decoded = code < 0x80 ? static_cast<char>(code) : '\0';
            break;
          }
          default:
            return false;
        }
      }
      if (ascii) ascii->push_back(decoded);
    }
  }

  bool digits() {
    const std::size_t start = pos_;
    while (peek() >= '0' && peek() <= '9') ++pos_;
    return pos_ > start;
  }

  bool number(double* value = nullptr) {
    const std::size_t start = pos_;
    take('-');
    if (take('0')) {
      if (peek() >= '0' && peek() <= '9') return false;  // no leading zeros
    } else if (!digits()) {
      return false;
    }
    if (take('.') && !digits()) return false;
    if (peek() == 'e' || peek() == 'E') {
      ++pos_;
      if (!take('+')) take('-');
      if (!digits()) return false;
    }
    if (value) {
      // Whatever the process's locale says a decimal point is.
      const auto [end, error] = std::from_chars(text_.data() + start, text_.data() + pos_, *value);
      if (error == std::errc::invalid_argument || end != text_.data() + pos_) return false;
      if (error == std::errc::result_out_of_range) *value = HUGE_VAL;  // not a time, in any case
    }
    return true;
  }

  // Any value; `empty_array`, when given, says whether it is an array with
  // nothing in it.
  bool value(int depth, bool* empty_array = nullptr) {
    if (depth > kDepth) return false;
    if (empty_array) *empty_array = false;
    switch (peek()) {
      case '{':
        ++pos_;
        space();
        if (take('}')) return true;
        for (;;) {
          if (!string()) return false;
          space();
          if (!take(':')) return false;
          space();
          if (!value(depth + 1)) return false;
          space();
          if (take('}')) return true;
          if (!take(',')) return false;
          space();
        }
      case '[':
        ++pos_;
        space();
        if (take(']')) {
          if (empty_array) *empty_array = true;
          return true;
        }
        for (;;) {
          if (!value(depth + 1)) return false;
          space();
          if (take(']')) return true;
          if (!take(',')) return false;
          space();
        }
      case '"':
        return string();
      case 't':
        return word("true");
      case 'f':
        return word("false");
      case 'n':
        return word("null");
      default:
        return number();
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::optional<std::vector<calendars::Block>> schedule_blocks(const std::optional<PlanContents>& plan) {
  if (!plan || !plan->list_lengths[kScheduledList]) return std::nullopt;
  return plan->blocks;
}

DayFileContents read_day_file(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return DayFileReader(text).read().value_or(DayFileContents{});
}

}  // namespace dayloft
