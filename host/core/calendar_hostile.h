#pragma once
// For the calendar tests and the calendar benchmark only: calendars made in
// code, the costly ones each in the shape that once stalled or crashed the
// reader, and an honest one of any size. Made rather than committed, so that
// a case is as large as its test needs and no larger.
#include <cstddef>
#include <string>

namespace dayloft::calendar::hostile {

inline const std::string kHead = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Example//Generator//EN\r\n";
inline const std::string kTail = "END:VCALENDAR\r\n";

// One event; `start` holds its DTSTART line(s), `extra` any further lines.
inline std::string event(const std::string& uid, const std::string& start, const std::string& extra,
                         const std::string& summary = "Event") {
  return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20250101T000000Z\r\n" + start + "SUMMARY:" + summary + "\r\n" +
         extra + "END:VEVENT\r\n";
}

inline std::string two_digits(int n) {
  std::string out = std::to_string(n);
  if (n < 10) out.insert(out.begin(), '0');
  return out;
}

// `depth` components of an unknown kind, each inside the one before, then
// a plain event.
inline std::string nested(int depth) {
  std::string s = kHead;
  for (int i = 0; i < depth; i++) s += "BEGIN:X-A\r\n";
  for (int i = 0; i < depth; i++) s += "END:X-A\r\n";
  s += event("plain", "DTSTART:20250714T090000Z\r\nDTEND:20250714T100000Z\r\n", "", "Plain");
  return s + kTail;
}

// An event whose DTSTART and ATTENDEE lines carry `count` parameters each,
// the zone's name among them last.
inline std::string many_parameters(int count) {
  std::string params;
  params.reserve(static_cast<std::size_t>(count) * 12);
  for (int i = 0; i < count; i++) params += ";X-P" + std::to_string(i) + "=v";
  return kHead +
         event("params", "DTSTART" + params + ";TZID=Europe/Berlin:20250714T090000\r\n",
               "DURATION:PT1H\r\nATTENDEE" + params + ";PARTSTAT=DECLINED:mailto:me@example.org\r\n", "Parameters") +
         kTail;
}

// An event whose SUMMARY is one line of `bytes` bytes after its first line,
// and whose DESCRIPTION is as long, neither folded.
inline std::string long_summary(std::size_t bytes) {
  const std::string body(bytes, 'a');
  return kHead +
         event("long", "DTSTART:20250714T090000Z\r\nDTEND:20250714T100000Z\r\n", "DESCRIPTION:" + body + "\r\n",
               "Long title\\n" + body) +
         kTail;
}

// One event since 2012 with `count` RRULE lines, the n-th every n hours
// (each written as minutes), on Berlin's wall clock: together, one instance
// at each full hour.
inline std::string many_rules(int count) {
  std::string rules;
  for (int i = 1; i <= count; i++) rules += "RRULE:FREQ=MINUTELY;INTERVAL=" + std::to_string(60 * i) + "\r\n";
  return kHead + event("rules", "DTSTART;TZID=Europe/Berlin:20120101T000000\r\n", "DURATION:PT30M\r\n" + rules, "Rules") +
         kTail;
}

// `count` series repeating every minute since 2020.
inline std::string minutely(int count) {
  std::string s = kHead;
  for (int i = 0; i < count; i++) {
    s += event("minutely-" + std::to_string(i), "DTSTART:20200101T000000Z\r\n", "RRULE:FREQ=MINUTELY\r\n", "Minutely");
  }
  return s + kTail;
}

// A VTIMEZONE of `count` observances, each a yearly rule from a year
// between 1601 and 2000, and an event in it.
inline std::string zone_of_observances(int count) {
  std::string s = kHead + "BEGIN:VTIMEZONE\r\nTZID:Many\r\n";
  for (int i = 0; i < count; i++) {
    const bool summer = i % 2 == 1;
    s += std::string(summer ? "BEGIN:DAYLIGHT" : "BEGIN:STANDARD") + "\r\nDTSTART:" + std::to_string(1601 + i % 400) +
         (summer ? "0329T020000" : "1025T030000") + "\r\nTZOFFSETFROM:" + (summer ? "+0100" : "+0200") +
         "\r\nTZOFFSETTO:" + (summer ? "+0200" : "+0100") + "\r\nRRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=" +
         (summer ? "3" : "10") + "\r\n" + (summer ? "END:DAYLIGHT" : "END:STANDARD") + "\r\n";
  }
  s += "END:VTIMEZONE\r\n";
  s += event("zoned", "DTSTART;TZID=Many:20250714T090000\r\n", "DURATION:PT1H\r\n", "Zoned");
  return s + kTail;
}

// A yearly rule with a list for every BYxxx part that it may carry: each
// second of each day, each year.
inline std::string yearly_every_list() {
  const auto range = [](int from, int to) {
    std::string out;
    for (int i = from; i <= to; i++) {
      if (!out.empty()) out += ',';
      out += std::to_string(i);
    }
    return out;
  };
  const std::string rule = "RRULE:FREQ=YEARLY;BYMONTH=" + range(1, 12) + ";BYMONTHDAY=" + range(1, 31) +
                           ";BYDAY=MO,TU,WE,TH,FR,SA,SU;BYHOUR=" + range(0, 23) + ";BYMINUTE=" + range(0, 59) +
                           ";BYSECOND=" + range(0, 59) + ";BYSETPOS=" + range(1, 40) + "\r\n";
  return kHead + event("every-list", "DTSTART:20000101T000000Z\r\n", rule, "Every list") + kTail;
}

// A rule every minute of the Mondays that are 29 February: libical looks at
// each minute in between, 28 years of them, inside one call.
inline std::string rare_minutely() {
  return kHead +
         event("rare", "DTSTART:20010301T000000Z\r\n", "RRULE:FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=29;BYDAY=MO\r\n",
               "Rare") +
         kTail;
}

// `count` daily series at 09:00 Berlin time since 2015, each with a
// paragraph of description, as a sync tool's export of many reminders.
inline std::string daily_series(int count) {
  std::string s = kHead;
  const std::string description = "DESCRIPTION:" + std::string(300, 'd') + "\r\n";
  for (int i = 0; i < count; i++) {
    s += event("daily-" + std::to_string(i), "DTSTART;TZID=Europe/Berlin:20150101T090000\r\n",
               "DTEND;TZID=Europe/Berlin:20150101T091500\r\nRRULE:FREQ=DAILY\r\n" + description, "Daily " + std::to_string(i));
  }
  return s + kTail;
}

// An honest calendar of about `bytes` bytes, as a hosted service exports
// years of one person's work: a zone definition, then mostly single
// meetings with attendees and a description, a weekly series that ended
// every tenth event, a counted daily one every twentieth, an all-day
// event every fifteenth, and moved instances of the weekly series.
inline std::string honest(std::size_t bytes) {
  std::string s = kHead +
                  "X-WR-CALNAME:me@example.org\r\n"
                  "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n"
                  "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nDTSTART:19700329T020000\r\n"
                  "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
                  "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nDTSTART:19701025T030000\r\n"
                  "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
  s.reserve(bytes + 4096);
  const std::string people =
      "ORGANIZER;CN=Kim:mailto:kim@example.org\r\n"
      "ATTENDEE;CUTYPE=INDIVIDUAL;ROLE=REQ-PARTICIPANT;PARTSTAT=ACCEPTED;CN=Me:mailto:me@example.org\r\n"
      "ATTENDEE;CUTYPE=INDIVIDUAL;ROLE=REQ-PARTICIPANT;PARTSTAT=NEEDS-ACTION;CN=Robin:mailto:robin@example.org\r\n"
      "DESCRIPTION:Agenda: the figures of the quarter\\, the plan for the next one\\, and whatever\r\n"
      " comes up. Join from the room or the call address in the invitation.\r\n"
      "LOCATION:Room 2\r\nSEQUENCE:1\r\nSTATUS:CONFIRMED\r\nTRANSP:OPAQUE\r\n"
      "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT10M\r\nDESCRIPTION:Reminder\r\nEND:VALARM\r\n";
  for (int i = 0; s.size() < bytes; i++) {
    // Spread over the ten years to the end of 2026, on working hours.
    const int day = i * 7 % 3650;
    const int year = 2017 + day / 365, month = 1 + day % 365 / 31 % 12, date = 1 + day % 28, hour = 8 + i % 10;
    const std::string when = std::to_string(year) + two_digits(month) + two_digits(date) + "T" + two_digits(hour);
    const std::string uid = "event-" + std::to_string(i) + "@example.org";
    if (i % 15 == 0) {
      s += event(uid, "DTSTART;VALUE=DATE:" + when.substr(0, 8) + "\r\n", "DTEND;VALUE=DATE:" + when.substr(0, 6) +
                      two_digits(date + 1) + "\r\n", "Away " + std::to_string(i));
    } else if (i % 10 == 0) {
      s += event(uid, "DTSTART;TZID=Europe/Berlin:" + when + "0000\r\n",
                 "DTEND;TZID=Europe/Berlin:" + when + "3000\r\nRRULE:FREQ=WEEKLY;UNTIL=" + std::to_string(year + 1) +
                     "0101T000000Z\r\n" + people,
                 "Weekly " + std::to_string(i));
      s += event(uid, "DTSTART;TZID=Europe/Berlin:" + when + "4500\r\n",
                 "DTEND;TZID=Europe/Berlin:" + when + "5900\r\nRECURRENCE-ID;TZID=Europe/Berlin:" + when + "0000\r\n" + people,
                 "Weekly " + std::to_string(i) + " (moved)");
    } else if (i % 20 == 5) {
      s += event(uid, "DTSTART;TZID=Europe/Berlin:" + when + "0000\r\n",
                 "DURATION:PT15M\r\nRRULE:FREQ=DAILY;COUNT=10\r\n" + people, "Daily " + std::to_string(i));
    } else {
      s += event(uid, "DTSTART;TZID=Europe/Berlin:" + when + "0000\r\n",
                 "DTEND;TZID=Europe/Berlin:" + when + "5000\r\n" + people, "Meeting " + std::to_string(i));
    }
  }
  return s + kTail;
}

}  // namespace dayloft::calendar::hostile
