#pragma once

// The facts a drawing's HEADER section and its comments give about the file:
// the version that wrote it, its units, its code page, its dates and the
// extents it claims. Kept as the file gives them; read for the user, never
// for drawing. No Qt.

#include <optional>
#include <string>
#include <string_view>

namespace DXF {

struct HeaderPoint {
  double X = 0, Y = 0;
};

struct HeaderFacts {
  std::optional<int> MaintenanceVersion;  // $ACADMAINTVER
  std::string CodePage;                   // $DWGCODEPAGE, as written
  std::optional<int> Units;               // $INSUNITS, whatever its number
  std::optional<int> Measurement;         // $MEASUREMENT: 0 imperial, 1 metric
  std::optional<double> Created, Updated;  // $TDCREATE, $TDUPDATE: Julian days, as written
  std::optional<HeaderPoint> ExtentsMin, ExtentsMax;  // $EXTMIN, $EXTMAX
  std::string Comment;  // the first comment (999), often the writer's name; at most 200 bytes
};

// Takes group (code, value) of the header variable `variable` ("$INSUNITS"),
// as the header section gives them in turn.
void TakeHeaderGroup(HeaderFacts& facts, std::string_view variable, int code, std::string_view value);
// Keeps a comment (999) when it is the first.
void TakeComment(HeaderFacts& facts, std::string_view comment);

// "R2000" for "AC1015", ...; empty for a version of no known release.
std::string_view ReleaseName(std::string_view acadVersion);
// "millimetres" for $INSUNITS 4, ...; empty for a number that names no unit.
std::string_view UnitsName(int units);
// A Julian day as a UTC date and time, "2024-03-05 14:22:10"; nothing for
// one that is not a number or lies outside the years 1 to 9999.
std::optional<std::string> JulianDateText(double julianDay);

}  // namespace DXF
