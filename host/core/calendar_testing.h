#pragma once
// For the calendar tests only: instants written as the UTC wall times that
// calendars and their fixtures are read and checked in.
#include <cstdint>
#include <ctime>

namespace dayloft {

// Epoch milliseconds of a UTC wall time.
inline std::int64_t utc_ms(int year, int month, int day, int hour, int minute = 0) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  return static_cast<std::int64_t>(timegm(&tm)) * 1000;
}

}  // namespace dayloft
