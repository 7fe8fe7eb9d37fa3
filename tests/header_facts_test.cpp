// What the header and the first comment of a file tell about it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dxf/header_facts.h"
#include "dxf_fixture.h"

using namespace DXF;
using fixture::Dxf;

namespace {

// Wraps the given header variables into a complete file. Two comments (999) stand before the first
// section so that a test can tell which one is kept, and the ENTITIES section holds one bare LINE.
fixture::Loaded WithHeader(const fixture::Pairs& header) {
  return fixture::LoadText(Dxf(fixture::Concat({{{999, "written by Plotter 9.1"}, {999, "second comment"},
                                                 {0, "SECTION"}, {2, "HEADER"}},
                                                header,
                                                {{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"},
                                                 {0, "ENDSEC"}, {0, "EOF"}}})));
}

}  // namespace

TEST(HeaderFacts, AKnownFileGivesItsVersionUnitsDatesAndExtents) {
  const auto loaded = WithHeader({{9, "$ACADVER"}, {1, "AC1027"}, {9, "$ACADMAINTVER"}, {70, "105"},
                                  {9, "$DWGCODEPAGE"}, {3, "ANSI_1252"}, {9, "$INSUNITS"}, {70, "4"},
                                  {9, "$MEASUREMENT"}, {70, "1"}, {9, "$TDCREATE"}, {40, "2451545.0"},
                                  {9, "$TDUPDATE"}, {40, "2460000.75"}, {9, "$EXTMIN"}, {10, "-1.5"}, {20, "2"},
                                  {30, "0"}, {9, "$EXTMAX"}, {10, "100"}, {20, "50.25"}, {30, "0"}});
  ASSERT_TRUE(loaded.Result.Loaded()) << loaded.Result.Message;
  const HeaderFacts& h = loaded.Drawing.Header;
  EXPECT_EQ(loaded.Drawing.Version, "AC1027");
  EXPECT_EQ(ReleaseName(loaded.Drawing.Version), "R2013");
  EXPECT_EQ(h.MaintenanceVersion, 105);
  EXPECT_EQ(h.CodePage, "ANSI_1252");
  EXPECT_EQ(h.Units, 4);
  // The drawing carries the unit number a second time, outside its header facts; both have to
  // agree.
  EXPECT_EQ(loaded.Drawing.Units, 4);
  EXPECT_EQ(UnitsName(*h.Units), "millimetres");
  EXPECT_EQ(h.Measurement, 1);
  // Fatal, because the optional dates are read right after it.
  ASSERT_TRUE(h.Created && h.Updated);
  // Julian days begin at noon, so a whole number is 12:00 and a fraction of .5 is midnight. The
  // .75 of the second date is a quarter of a day past midnight, 06:00.
  EXPECT_EQ(JulianDateText(*h.Created), "2000-01-01 12:00:00");  // the epoch J2000
  EXPECT_EQ(JulianDateText(*h.Updated), "2023-02-25 06:00:00");  // day 2460000.5 began 25 February 2023
  ASSERT_TRUE(h.ExtentsMin && h.ExtentsMax);
  EXPECT_EQ(h.ExtentsMin->X, -1.5);
  EXPECT_EQ(h.ExtentsMax->Y, 50.25);
  EXPECT_EQ(h.Comment, "written by Plotter 9.1");
}

TEST(HeaderFacts, WhatAFileDoesNotSayOrSaysAmissIsNone) {
  const auto loaded = WithHeader({{9, "$TDCREATE"}, {40, "nan"}, {9, "$INSUNITS"}, {70, "99"},
                                  {9, "$MEASUREMENT"}, {70, "x"}});
  const HeaderFacts& h = loaded.Drawing.Header;
  EXPECT_FALSE(h.Created) << "not a number";
  // A number that can be read is kept even when it names no unit, while text that is no number, as
  // for $MEASUREMENT, leaves the fact empty.
  EXPECT_EQ(h.Units, 99);
  EXPECT_EQ(UnitsName(99), "") << "a number that names no unit";
  EXPECT_FALSE(h.Measurement);
  EXPECT_FALSE(h.Updated);
  EXPECT_FALSE(h.ExtentsMin);
  EXPECT_FALSE(h.MaintenanceVersion);

  // The accepted range runs from the start of year 1 to the end of year 9999. 5373484.4999 is
  // 0.0001 of a day, 8.64 seconds, before its end; 23:59:51.36 is cut to 51, not rounded. Half a
  // ten-thousandth past that range's edge is not needed to fail: 5373484.5 itself already gives no
  // date.
  const struct {
    double day;
    const char* text;  // nullptr: no date
  } dates[] = {{2440587.5, "1970-01-01 00:00:00"}, {1721425.5, "0001-01-01 00:00:00"},
               {5373484.4999, "9999-12-31 23:59:51"}, {5373484.5, nullptr}, {-1, nullptr},
               {0, nullptr}, {1e300, nullptr}, {NAN, nullptr}, {INFINITY, nullptr}};
  for (const auto& d : dates) {
    const auto text = JulianDateText(d.day);
    if (d.text) EXPECT_EQ(text, d.text) << d.day;
    else EXPECT_FALSE(text) << d.day;
  }
  // A file can hold any integer here, so the lookup has to cope with numbers below zero and far
  // beyond its names.
  for (const int units : {-1, 25, 1 << 30}) EXPECT_EQ(UnitsName(units), "") << units;
  EXPECT_EQ(ReleaseName("AC1009"), "R12");
  EXPECT_EQ(ReleaseName("AC9999"), "");
}
