// Memory that runs out anywhere on the way from a file to its picture and
// its export: every allocation of one run is made to fail in turn, and each
// run must end in its picture and file or in a stage's "not enough memory",
// never in an abort, a leak (the leak checker of a sanitized build looks at
// the end) or a drawing read in part.

#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "dxf/loader.h"
#include "render/prepared_drawing.h"
#include "raster/qt_painting.h"
#include "raster/raster_surface.h"
#include "render/renderer.h"
#include "tests/dxf_fixture.h"
#include "tests/failing_allocation.h"
#include "export/drawing_export.h"
#include "view/fit_view.h"

using namespace DXF;
using namespace fixture;

namespace {

// A drawing of the field's kinds, small enough to be run thousands of times:
// three layers, a block with an attribute inserted twice, an MTEXT of two
// lines, a solid hatch, a polyline and some lines of text.
std::string FieldLikeDrawing() {
  const Pairs layers = {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"},
                        {0, "LAYER"},   {2, "WALLS"},  {62, "1"},    {6, "CONTINUOUS"},
                        {0, "LAYER"},   {2, "DOORS"},  {62, "3"},    {6, "DASHED"},
                        {0, "LAYER"},   {2, "NOTES"},  {62, "5"},    {0, "ENDTAB"},
                        {0, "ENDSEC"}};
  const Pairs blocks = {{0, "SECTION"}, {2, "BLOCKS"},   {0, "BLOCK"},  {2, "DOOR"},   {10, "0"},  {20, "0"},
                        {0, "LINE"},    {8, "0"},        {10, "0"},     {20, "0"},     {11, "9"},  {21, "0"},
                        {0, "ARC"},     {8, "0"},        {10, "0"},     {20, "0"},     {40, "9"},  {50, "0"},
                        {51, "90"},     {0, "ATTDEF"},   {8, "0"},      {10, "1"},     {20, "1"},  {40, "2"},
                        {1, "D?"},      {2, "NUMBER"},   {3, "Number"}, {70, "0"},     {0, "ENDBLK"},
                        {0, "ENDSEC"}};
  const auto door = [](const char* x, const char* number) {
    return Pairs{{0, "INSERT"}, {8, "DOORS"}, {66, "1"}, {2, "DOOR"}, {10, x},      {20, "0"},     {0, "ATTRIB"},
                 {8, "DOORS"},  {10, x},      {20, "1"}, {40, "2"},   {1, number},  {2, "NUMBER"}, {70, "0"},
                 {0, "SEQEND"}, {8, "DOORS"}};
  };
  const Pairs shapes = {
      {0, "LWPOLYLINE"}, {8, "WALLS"}, {90, "4"},   {70, "1"},    {10, "-5"},       {20, "-5"},   {10, "105"},
      {20, "-5"},        {10, "105"},  {20, "65"},  {10, "-5"},   {20, "65"},       {0, "HATCH"}, {8, "WALLS"},
      {10, "0"},         {20, "0"},    {2, "SOLID"}, {70, "1"},   {91, "1"},        {92, "2"},    {72, "0"},
      {73, "1"},         {93, "3"},    {10, "40"},   {20, "40"},  {10, "60"},       {20, "40"},   {10, "50"},
      {20, "60"},        {97, "0"},    {75, "1"},    {0, "MTEXT"}, {8, "NOTES"},    {10, "10"},   {20, "55"},
      {40, "3"},         {41, "40"},   {1, "Ground floor\\PScale 1:50"},           {0, "TEXT"},  {8, "NOTES"},
      {10, "70"},        {20, "5"},    {40, "2.5"}, {1, "Kitchen"}, {0, "CIRCLE"},  {8, "WALLS"}, {10, "80"},
      {20, "30"},        {40, "6"}};
  return Dxf(Concat({layers, blocks, {{0, "SECTION"}, {2, "ENTITIES"}}, door("20", "D1"), door("60", "D2"), shapes,
                     {{0, "ENDSEC"}, {0, "EOF"}}}));
}

// How one run of the whole path ended.
struct RunEnd {
  std::string Stage;  // "done", or the stage the memory ran out in
  std::string Message;  // the load's, where it ran out there
  bool LeftPlaceholders = false;  // a load that failed left the empty drawing alone
  QImage Picture;
  std::string Exported;
};

std::string FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// Reads the file, prepares it on two threads, draws it in bands on two
// and exports it as a PNG image, as the window and pellorin-render do; the
// count of allocations is stopped once it is done.
RunEnd RunWholePath(const std::string& path, const std::string& png) {
  RunEnd end;
  DxfReader reader;
  reader.Threads = 2;
  DxfDrawing drawing;
  LoadResult result = LoadDrawing(reader, path, drawing);
  if (!result.Loaded()) {
    end.Stage = "read";
    end.Message = std::move(result.Message);
    end.LeftPlaceholders = drawing.Blocks.size() == 1 && drawing.Entities.size() == 1 &&
                           drawing.Entities[0].Kind.empty() && reader.LayerTable.empty() && drawing.Problems.empty();
    return end;
  }
  std::unique_ptr<PreparedDrawing> prepared;
  try {
    prepared = std::make_unique<PreparedDrawing>(std::move(drawing), std::move(reader.LayerTable),
                                                 SurfaceTextSettings(false), 2);
  } catch (const std::bad_alloc&) {
    end.Stage = "prepare";
    return end;
  }
  try {
    RasterSurface surface(160, 120);
    surface.SetDrawThreads(2);
    (void)FitToExtents(surface, *prepared);
    DrawDrawing(surface, *prepared, "");
    end.Picture = surface.Image().copy();
  } catch (const std::bad_alloc&) {
    end.Stage = "draw";
    return end;
  }
  try {
    ExportOptions options;
    options.Width = 160, options.Height = 120;
    end.Stage = ExportDrawing(*prepared, ExportType::Png, png, options) ? "done" : "cannot write";
  } catch (const std::bad_alloc&) {
    end.Stage = "export";
    return end;
  }
  StopCountingAllocations();  // the test's own reading of the file is not the program's
  end.Exported = FileBytes(png);
  return end;
}

}  // namespace

TEST(AllocationSweep, EveryAllocationThatFailsEndsTheRunInItsMessageOrChangesNothing) {
  const TemporaryFolder folder;
  const std::string path = (folder.Path() / "field.dxf").string(), png = (folder.Path() / "field.png").string();
  std::ofstream(path, std::ios::binary) << FieldLikeDrawing();
  (void)RunWholePath(path, png);  // what Qt and fontconfig make once a process, made before the count
  StartCountingAllocations(0);
  const RunEnd whole = RunWholePath(path, png);
  const size_t total = StopCountingAllocations();
  ASSERT_EQ(whole.Stage, "done");
  ASSERT_FALSE(whole.Picture.isNull());
  ASSERT_GT(total, 100u);

  std::map<std::string, size_t> ends;  // runs by the stage they ended in
  // A few past the count, which the threads may vary by.
  for (size_t fail = 1; fail <= total + 20; ++fail) {
    StartCountingAllocations(fail);
    const RunEnd end = RunWholePath(path, png);
    StopCountingAllocations();  // where the run ended before its end
    ++ends[end.Stage];
    if (end.Stage == "read") {
      EXPECT_EQ(end.Message, "not enough memory to read " + path) << "allocation " << fail;
      EXPECT_TRUE(end.LeftPlaceholders) << "allocation " << fail << ": the drawing read in part stayed";
    } else if (end.Stage == "done") {
      // A failure the path has a way around (less room kept beforehand) shows nowhere.
      EXPECT_TRUE(end.Picture == whole.Picture) << "allocation " << fail;
      EXPECT_TRUE(end.Exported == whole.Exported) << "allocation " << fail;
    } else {
      EXPECT_TRUE(end.Stage == "prepare" || end.Stage == "draw" || end.Stage == "export")
          << "allocation " << fail << " ended in " << end.Stage;
    }
  }
  for (const char* stage : {"read", "prepare", "draw", "export"})
    EXPECT_GT(ends[stage], 0u) << "no allocation failed while the drawing was at " << stage;
  EXPECT_GT(ends["done"], 0u) << "the runs past the count are done";
  std::printf("%zu allocations a run; runs ended in read %zu, prepare %zu, draw %zu, export %zu, done %zu\n", total,
              ends["read"], ends["prepare"], ends["draw"], ends["export"], ends["done"]);
}
