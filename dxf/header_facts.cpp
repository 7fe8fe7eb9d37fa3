/*
 * Gathers facts about a drawing from its header variables and comments, and turns version codes,
 * unit numbers and Julian days into text. TakeHeaderGroup and TakeComment fill a HeaderFacts one
 * group at a time, so a variable given twice keeps its last readable point coordinates or its last
 * value. The other functions hold no state and answer an unknown or out-of-range input with an
 * empty result.
 */
#include "dxf/header_facts.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "dxf/text.h"
#include "dxf/value.h"

namespace DXF {

namespace {

std::optional<double> NumberOf(std::string_view value) { return ParsePlainNumber(TrimSpaces(value)); }

// Nothing for text that is no number, has a fraction or reaches 1e9 in size: "4.0" gives 4, "4.5"
// nothing.
std::optional<int> WholeNumberOf(std::string_view value) {
  const std::optional<double> number = NumberOf(value);
  // The negated comparison also turns away NaN, and the bound keeps the conversion to int in
  // range.
  if (!number || !(std::fabs(*number) < 1e9) || *number != std::floor(*number)) return std::nullopt;
  return int(*number);
}

void TakePointGroup(std::optional<HeaderPoint>& point, int code, std::string_view value) {
  const std::optional<double> number = NumberOf(value);
  if (!number || (code != 10 && code != 20)) return;
  // The first coordinate read creates the point; the other stays 0 until its own group comes.
  if (!point) point = HeaderPoint{};
  (code == 10 ? point->X : point->Y) = *number;
}

// The days since 1970-01-01 as a year, month and day of the Gregorian calendar.
std::array<int64_t, 3> CivilDate(int64_t days) {
  // Counts from 1 March of the year 0, so that a leap day ends its year. Day 0 becomes 719468: era
  // 4, year 369 of it, day 306, which is 1 January 1970.
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shifted = (5 * dayOfYear + 2) / 153;
  const int64_t day = dayOfYear - (153 * shifted + 2) / 5 + 1;
  const int64_t month = shifted < 10 ? shifted + 3 : shifted - 9;
  // January and February belong to the year that began the March before, hence the added 1.
  return {yearOfEra + era * 400 + (month <= 2), month, day};
}

}  // namespace

void TakeHeaderGroup(HeaderFacts& facts, std::string_view variable, int code, std::string_view value) {
  const auto is = [variable](std::string_view name) { return EqualsIgnoringAsciiCase(variable, name); };
  // An unreadable number clears what an earlier group gave, whereas an unreadable coordinate
  // leaves its point as it was.
  if (is("$ACADMAINTVER") && (code == 70 || code == 90)) facts.MaintenanceVersion = WholeNumberOf(value);
  else if (is("$DWGCODEPAGE") && code == 3) facts.CodePage = std::string(TrimSpaces(value).substr(0, 64));
  else if (is("$INSUNITS") && code == 70) facts.Units = WholeNumberOf(value);
  else if (is("$MEASUREMENT") && code == 70) facts.Measurement = WholeNumberOf(value);
  else if (is("$TDCREATE") && code == 40) facts.Created = NumberOf(value);
  else if (is("$TDUPDATE") && code == 40) facts.Updated = NumberOf(value);
  else if (is("$EXTMIN")) TakePointGroup(facts.ExtentsMin, code, value);
  else if (is("$EXTMAX")) TakePointGroup(facts.ExtentsMax, code, value);
}

void TakeComment(HeaderFacts& facts, std::string_view comment) {
  comment = TrimSpaces(comment);
  // A blank comment does not count as the first, so a later one can still be kept.
  if (facts.Comment.empty() && !comment.empty()) facts.Comment = std::string(comment.substr(0, 200));
}

std::string_view ReleaseName(std::string_view acadVersion) {
  static constexpr std::pair<std::string_view, std::string_view> kReleases[] = {
      {"AC1006", "R10"},   {"AC1009", "R12"},   {"AC1012", "R13"},   {"AC1014", "R14"},   {"AC1015", "R2000"},
      {"AC1018", "R2004"}, {"AC1021", "R2007"}, {"AC1024", "R2010"}, {"AC1027", "R2013"}, {"AC1032", "R2018"},
  };
  for (const auto& [version, release] : kReleases)
    if (EqualsIgnoringAsciiCase(TrimSpaces(acadVersion), version)) return release;
  return {};
}

std::string_view UnitsName(int units) {
  static constexpr std::string_view kUnits[] = {
      "unitless",    "inches",      "feet",        "miles",        "millimetres",         "centimetres",
      "metres",      "kilometres",  "microinches", "mils",         "yards",               "ångströms",
      "nanometres",  "microns",     "decimetres",  "decametres",   "hectometres",         "gigametres",
      "astronomical units",         "light years", "parsecs",      "US survey feet",      "US survey inches",
      "US survey yards",            "US survey miles"};
  // The unit number is the index into the table: 24 is the last, and 25 or -1 gives an empty name.
  return units >= 0 && size_t(units) < std::size(kUnits) ? kUnits[units] : std::string_view();
}

std::optional<std::string> JulianDateText(double julianDay) {
  // 1 January of the year 1 and of the year 10000, proleptic Gregorian, at midnight.
  constexpr double kFirst = 1721425.5, kBeyond = 5373484.5;
  // Written as a negation so that NaN, which fails both comparisons, is turned away too.
  if (!(julianDay >= kFirst && julianDay < kBeyond)) return std::nullopt;
  const auto seconds = int64_t(std::llround((julianDay - 2440587.5) * 86400));
  // Rounds down before 1970 as well: second -1 is day -1 at 23:59:59, where plain division would
  // give day 0 and a negative time.
  const int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
  const int64_t inDay = seconds - days * 86400;
  const auto [year, month, day] = CivilDate(days);
  // Rounding to whole seconds can carry the last half second of 9999 into the year 10000.
  if (year > 9999) return std::nullopt;
  char text[128];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(day), static_cast<long long>(inDay / 3600),
                static_cast<long long>(inDay / 60 % 60), static_cast<long long>(inDay % 60));
  return text;
}

}  // namespace DXF
