// make-samples FOLDER: writes the sample drawings of the project, each in the
// R12 and the R2000 dialect.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "writer/dxf_writer.h"

using namespace dxfwriter;

namespace {

constexpr double kPi = 3.14159265358979;

// A plan of a small flat in millimetres: walls, doors as block inserts turned,
// mirrored and scaled, room names and two dimensions.
std::string FloorPlan(Dialect dialect) {
  DxfWriter w(dialect);
  w.Header();
  w.Tables({{"0", 7}, {"WALLS", 7}, {"DOORS", 1}, {"TEXT", 5}, {"DIMENSIONS", 3, "CONTINUOUS"}});

  w.BeginSection("BLOCKS");
  // A 900 mm door: its leaf and its swing, hinged at the origin.
  w.BeginBlock("DOOR");
  w.Line({"DOORS"}, {0, 0}, {0, 900});
  w.Arc({"DOORS", 256, "HIDDEN"}, {0, 0}, 900, 0, 90);
  w.EndBlock();
  w.BeginBlock("WINDOW");
  w.Line({"0"}, {0, 0}, {1200, 0});
  w.Line({"0"}, {0, 100}, {1200, 100});
  w.Line({"0"}, {0, 200}, {1200, 200});
  w.EndBlock();
  // The dimension blocks: extension lines, the dimension line and its text.
  w.BeginBlock("*D1");
  w.Line({"DIMENSIONS"}, {0, 0}, {0, -900});
  w.Line({"DIMENSIONS"}, {12000, 0}, {12000, -900});
  w.Line({"DIMENSIONS"}, {0, -700}, {12000, -700});
  w.Text({"DIMENSIONS"}, {5700, -650}, 200, "12000");
  w.EndBlock();
  w.BeginBlock("*D2");
  w.Line({"DIMENSIONS"}, {12000, 0}, {12900, 0});
  w.Line({"DIMENSIONS"}, {12000, 8000}, {12900, 8000});
  w.Line({"DIMENSIONS"}, {12700, 0}, {12700, 8000});
  w.Text({"DIMENSIONS"}, {12650, 3700}, 200, "8000", 90);
  w.EndBlock();
  w.EndSection();

  w.BeginSection("ENTITIES");
  const Style walls{"WALLS"};
  w.Polyline(walls, {{0, 0}, {12000, 0}, {12000, 8000}, {0, 8000}}, true);
  w.Polyline(walls, {{200, 200}, {11800, 200}, {11800, 7800}, {200, 7800}}, true);
  w.Line(walls, {5000, 200}, {5000, 7800});
  w.Line(walls, {5000, 4500}, {11800, 4500});
  w.Line(walls, {8500, 200}, {8500, 4500});
  w.Insert({"DOORS"}, "DOOR", {5000, 1500}, 1, 1, 0);
  w.Insert({"DOORS"}, "DOOR", {6500, 4500}, 1, 1, 90);
  w.Insert({"DOORS"}, "DOOR", {10000, 4500}, -1, 1, 90);  // mirrored
  w.Insert({"DOORS"}, "DOOR", {1000, 0}, 1.2, 1.2, 0);      // the wider entrance door
  w.Insert({"0"}, "WINDOW", {1800, 7800});
  w.Insert({"0"}, "WINDOW", {8000, 7800});
  w.Insert({"0"}, "WINDOW", {12000, 1500}, 1, 1, 90);
  const Style text{"TEXT"};
  w.Text(text, {1500, 4000}, 300, "Living room");
  w.Text(text, {6000, 2200}, 300, "Kitchen");
  w.Text(text, {9000, 2200}, 250, "Bath");
  w.Text(text, {7500, 6000}, 300, "Bedroom");
  w.Text({"TEXT", 1}, {300, -1800}, 200, "Ground floor %%c 1:50");
  w.Dimension({"DIMENSIONS"}, "*D1", {12000, -700}, {6000, -650}, {0, 0}, {12000, 0});
  w.Dimension({"DIMENSIONS"}, "*D2", {12700, 8000}, {12650, 4000}, {12000, 0}, {12000, 8000});
  w.EndSection();
  return w.Finish();
}

// A flange plate: a closed outline with rounded corners, holes, a slot,
// centre lines, a hidden bore and an open profile beside it.
std::string MechanicalPart(Dialect dialect) {
  DxfWriter w(dialect);
  w.Header();
  w.Tables({{"0", 7}, {"OUTLINE", 7}, {"CENTER", 1, "CENTER"}, {"HIDDEN", 4, "HIDDEN"}, {"NOTES", 3}});
  w.BeginSection("BLOCKS");
  w.BeginBlock("HOLE");
  w.Circle({"OUTLINE"}, {0, 0}, 6);
  w.Line({"CENTER", 256, "CENTER"}, {-9, 0}, {9, 0});
  w.Line({"CENTER", 256, "CENTER"}, {0, -9}, {0, 9});
  w.EndBlock();
  w.EndSection();

  w.BeginSection("ENTITIES");
  const Style outline{"OUTLINE"};
  // Straight sides of a 160 x 100 plate with corners of radius 10.
  w.Polyline(outline, {{10, 0}, {150, 0}}, false);
  w.Polyline(outline, {{160, 10}, {160, 90}}, false);
  w.Polyline(outline, {{150, 100}, {10, 100}}, false);
  w.Polyline(outline, {{0, 90}, {0, 10}}, false);
  w.Arc(outline, {150, 10}, 10, 270, 0);
  w.Arc(outline, {150, 90}, 10, 0, 90);
  w.Arc(outline, {10, 90}, 10, 90, 180);
  w.Arc(outline, {10, 10}, 10, 180, 270);
  w.Circle(outline, {80, 50}, 25);
  w.Circle({"HIDDEN", 256, "HIDDEN"}, {80, 50}, 32);
  for (const Point at : {Point{20, 20}, Point{140, 20}, Point{140, 80}, Point{20, 80}}) w.Insert({"0"}, "HOLE", at);
  w.Ellipse(outline, {80, 85}, {18, 0}, 0.3, 0, 2 * kPi);
  w.Ellipse(outline, {80, 15}, {0, 8}, 0.6, 0, kPi);  // half an ellipse, major axis along y
  w.Line({"CENTER", 256, "CENTER"}, {45, 50}, {115, 50});
  w.Line({"CENTER", 256, "CENTER"}, {80, 15}, {80, 85});
  // The side view: a closed stepped profile.
  w.Polyline(outline, {{190, 0}, {205, 0}, {205, 30}, {215, 30}, {215, 70}, {205, 70}, {205, 100}, {190, 100}}, true);
  w.Polyline({"HIDDEN", 256, "HIDDEN"}, {{190, 25}, {215, 25}}, false);
  w.Polyline({"HIDDEN", 256, "HIDDEN"}, {{190, 75}, {215, 75}}, false);
  w.Text({"NOTES"}, {50, -15}, 5, "4 holes %%c12, bore %%c50 %%p0.02");
  w.Text({"NOTES"}, {230, 20}, 5, "Side view", 90);
  w.EndSection();
  return w.Finish();
}

// A site plan in metres (R2000 only, for its kinds): a boundary with a
// rounded corner, a wide path, a curved drive, buildings filled as solids,
// rows of trees inserted by their base point, survey points and a pond
// drawn in mirrored object coordinates.
std::string SitePlan() {
  DxfWriter w(Dialect::R2000);
  w.Header();
  w.Tables({{"0", 7}, {"BOUNDARY", 3}, {"PATHS", 1}, {"BUILDINGS", 5}, {"TREES", 3}, {"SURVEY", 6}, {"WATER", 4}});
  w.BeginSection("BLOCKS");
  // A tree of 4 m crown about its trunk, the block's base point.
  w.BeginBlock("TREE", {50, 50});
  w.Circle({"TREES"}, {50, 50}, 2);
  w.Line({"TREES"}, {49, 50}, {51, 50});
  w.Line({"TREES"}, {50, 49}, {50, 51});
  w.EndBlock();
  w.EndSection();

  w.BeginSection("ENTITIES");
  // The boundary: its north-east corner a quarter circle (bulge tan 22.5°).
  w.LwPolyline({"BOUNDARY"}, {{{0, 0}}, {{80, 0}}, {{80, 50}, std::tan(kPi / 8)}, {{60, 70}}, {{0, 70}}}, true);
  w.LwPolyline({"PATHS"}, {{{5, 35}}, {{30, 35}, -0.4}, {{45, 20}}, {{75, 20}}}, false, 1.5);
  w.Spline({"PATHS"}, 3, {{40, 68}, {42, 55}, {55, 60}, {58, 42}, {70, 38}});
  w.Solid({"BUILDINGS"}, {10, 45}, {28, 45}, {10, 60}, {28, 60});
  w.Solid({"BUILDINGS"}, {50, 5}, {70, 5}, {50, 14}, {50, 14});  // a triangle
  w.MultipleInsert({"0"}, "TREE", {8, 8}, 4, 2, {9, 8}, 10);
  for (const Point at : {Point{0, 0}, Point{80, 0}, Point{0, 70}, Point{40, 40}}) w.PointAt({"SURVEY"}, at);
  // A pond at (65, 55) in the world, written at (-65, 55) of an object
  // system that looks from below.
  w.Circle({"WATER"}, {-65, 55}, 6);
  w.Extrusion(0, 0, -1);
  w.Text({"0", 1}, {2, -6}, 2.5, "Site plan 1:500");
  w.EndSection();
  return w.Finish();
}

bool Write(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  if (!file) std::fprintf(stderr, "make-samples: cannot write %s\n", path.c_str());
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-samples FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  bool written = true;
  written &= Write(folder + "/floor_plan_r12.dxf", FloorPlan(Dialect::R12));
  written &= Write(folder + "/floor_plan_r2000.dxf", FloorPlan(Dialect::R2000));
  written &= Write(folder + "/mechanical_part_r12.dxf", MechanicalPart(Dialect::R12));
  written &= Write(folder + "/mechanical_part_r2000.dxf", MechanicalPart(Dialect::R2000));
  written &= Write(folder + "/site_plan_r2000.dxf", SitePlan());
  return written ? 0 : 1;
}
