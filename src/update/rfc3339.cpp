/*
 * Checks a date-time from left to right and prints it again in one fixed layout. A cursor over the
 * text consumes each field in turn, the ranges are checked once all date and time fields are read,
 * and fraction and offset follow. The offset is kept as given, not converted to UTC, and the first
 * mismatch ends the work with no value.
 */
#include "update/rfc3339.h"

#include <fmt/format.h>

namespace update {
namespace {

// Cursor over the text being parsed. A failed `digits`, `take` or `take_any` leaves the position
// where it was, so another form can be tried at the same place. The text is only viewed and must
// outlive the reader.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // Exactly `width` decimal digits.
  std::optional<int> digits(size_t width) {
    if (pos_ + width > text_.size()) return std::nullopt;
    int value = 0;
    for (size_t i = 0; i < width; ++i) {
      char c = text_[pos_ + i];
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    pos_ += width;
    return value;
  }
  bool take(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool take_any(std::string_view set) {
    if (pos_ < text_.size() && set.find(text_[pos_]) != std::string_view::npos) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool at_digit() const { return pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; }
  // Has no bounds check: call it only after `at_digit` returned true.
  char next() { return text_[pos_++]; }
  bool done() const { return pos_ == text_.size(); }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// `month` must be 1 to 12, as it indexes the table. 2000 is a leap year, 1900 is not.
int days_in_month(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<std::string> normalize_rfc3339(std::string_view text) {
  Reader r(text);
  auto year = r.digits(4);
  if (!year || !r.take('-')) return std::nullopt;
  auto month = r.digits(2);
  if (!month || !r.take('-')) return std::nullopt;
  auto day = r.digits(2);
  if (!day || !r.take_any("Tt ")) return std::nullopt;
  auto hour = r.digits(2);
  if (!hour || !r.take(':')) return std::nullopt;
  auto minute = r.digits(2);
  if (!minute || !r.take(':')) return std::nullopt;
  auto second = r.digits(2);
  if (!second) return std::nullopt;
  // The month test comes before `days_in_month`, so short-circuiting keeps a month of 0 or 13 away
  // from the table. Second 60 is refused, leap seconds included.
  if (*month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month) || *hour > 23 ||
      *minute > 59 || *second > 59) {
    return std::nullopt;
  }
  // Nanoseconds; digits beyond the ninth cannot be held and are dropped.
  long nanos = 0;
  if (r.take('.')) {
    if (!r.at_digit()) return std::nullopt;
    int used = 0;
    while (r.at_digit()) {
      char c = r.next();
      if (used < 9) {
        nanos = nanos * 10 + (c - '0');
        ++used;
      }
    }
    // Scales a short fraction to nanoseconds: ".5" gives 5 with one digit used, and eight more
    // factors of ten make 500000000, printed later as ".500".
    for (; used < 9; ++used) nanos *= 10;
  }
  std::string offset;
  if (r.take_any("Zz")) {
    offset = "+00:00";
  } else {
    char sign = r.take('+') ? '+' : (r.take('-') ? '-' : '\0');
    if (!sign) return std::nullopt;
    auto off_hour = r.digits(2);
    if (!off_hour || !r.take(':')) return std::nullopt;
    auto off_minute = r.digits(2);
    if (!off_minute || *off_hour > 23 || *off_minute > 59) return std::nullopt;
    offset = fmt::format("{}{:02}:{:02}", sign, *off_hour, *off_minute);
  }
  // Trailing text makes the whole input invalid.
  if (!r.done()) return std::nullopt;
  std::string fraction;
  if (nanos % 1000000 == 0 && nanos != 0) {
    fraction = fmt::format(".{:03}", nanos / 1000000);
  } else if (nanos % 1000 == 0 && nanos != 0) {
    fraction = fmt::format(".{:06}", nanos / 1000);
  } else if (nanos != 0) {
    fraction = fmt::format(".{:09}", nanos);
  }
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}{}", *year, *month, *day, *hour, *minute,
                     *second, fraction, offset);
}

}  // namespace update
