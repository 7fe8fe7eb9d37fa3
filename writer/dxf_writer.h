#pragma once

// Writes DXF text in either of the two dialects met most: R12 (no handles, LF)
// and R2000 (handles, owner handles, subclass markers, CRLF). Used to make the
// sample drawings and the large drawings of the benchmarks.

#include <charconv>
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dxfwriter {

enum class Dialect { R12, R2000 };

struct Point {
  double X = 0, Y = 0;
};

// One entry of the LAYER table that Tables writes.
struct WrittenLayer {
  std::string Name;
  int Color = 7;
  std::string Linetype = "CONTINUOUS";
};

struct Style {
  Style(std::string layer, int color = 256, std::string linetype = {})
      : Layer(std::move(layer)), Color(color), Linetype(std::move(linetype)) {}
  std::string Layer;
  int Color;             // 256 is BYLAYER and is not written
  std::string Linetype;  // empty: none written
};

class DxfWriter {
 public:
  // `firstHandle` lets several writers build parts of one file without sharing handles.
  explicit DxfWriter(Dialect dialect, unsigned firstHandle = 0x20)
      : dialect_(dialect), eol_(dialect == Dialect::R2000 ? "\r\n" : "\n"), nextHandle_(firstHandle) {}

  void Pair(int code, std::string_view value) {
    char codeText[16];
    const int width = code < 100 ? 3 : 0;  // right-aligned codes, as AutoCAD writes them
    std::snprintf(codeText, sizeof codeText, "%*d", width, code);
    text_ += codeText;
    text_ += eol_;
    text_ += value;
    text_ += eol_;
  }
  void Pair(int code, double value) {
    char digits[40];
    const auto end = significantDigits_ > 0
                         ? std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general,
                                         significantDigits_).ptr
                         : std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6).ptr;
    Pair(code, std::string_view(digits, static_cast<size_t>(end - digits)));
  }
  void Pair(int code, int value) { Pair(code, std::string_view(std::to_string(value))); }
  // Numbers as CAD programs write them, with up to `digits` significant
  // digits ("1234.567890123457"), instead of six decimals; 0 goes back.
  void WriteNumbersWithSignificantDigits(int digits) { significantDigits_ = digits; }

  void Header() {
    BeginSection("HEADER");
    Pair(9, "$ACADVER");
    Pair(1, dialect_ == Dialect::R2000 ? "AC1015" : "AC1009");
    if (dialect_ == Dialect::R2000) {
      Pair(9, "$HANDSEED");
      Pair(5, "FFFFF");
    }
    EndSection();
  }

  void Tables(const std::vector<WrittenLayer>& layers) {
    BeginSection("TABLES");
    BeginTable("LTYPE", 3);
    for (const char* name : {"CONTINUOUS", "HIDDEN", "CENTER"}) {
      Record("LTYPE", "AcDbLinetypeTableRecord");
      Pair(2, name);
      Pair(70, 0);
      Pair(3, "");
      Pair(72, 65);
      Pair(73, 0);
      Pair(40, 0.0);
    }
    EndTable();
    BeginTable("LAYER", static_cast<int>(layers.size()));
    for (const WrittenLayer& layer : layers) {
      Record("LAYER", "AcDbLayerTableRecord");
      Pair(2, layer.Name);
      Pair(70, 0);
      Pair(62, layer.Color);
      Pair(6, layer.Linetype);
    }
    EndTable();
    EndSection();
  }

  void BeginSection(std::string_view name) {
    Pair(0, "SECTION");
    Pair(2, name);
  }
  void EndSection() { Pair(0, "ENDSEC"); }

  void BeginBlock(std::string_view name, Point base = {}) {
    Pair(0, "BLOCK");
    Handle();
    Subclass("AcDbEntity");
    Pair(8, "0");
    Subclass("AcDbBlockBegin");
    Pair(2, name);
    Pair(70, 0);
    XY(10, base);
    Pair(3, name);
  }
  void EndBlock() {
    Pair(0, "ENDBLK");
    Handle();
    Subclass("AcDbEntity");
    Pair(8, "0");
    Subclass("AcDbBlockEnd");
  }

  void Line(const Style& style, Point a, Point b) {
    Entity("LINE", style, "AcDbLine");
    XY(10, a);
    XY(11, b);
  }
  void Circle(const Style& style, Point centre, double radius) {
    Entity("CIRCLE", style, "AcDbCircle");
    XY(10, centre);
    Pair(40, radius);
  }
  void Arc(const Style& style, Point centre, double radius, double startDegrees, double endDegrees) {
    Entity("ARC", style, "AcDbCircle");
    XY(10, centre);
    Pair(40, radius);
    Subclass("AcDbArc");
    Pair(50, startDegrees);
    Pair(51, endDegrees);
  }
  void Ellipse(const Style& style, Point centre, Point majorEnd, double ratio, double t0, double t1) {
    Entity("ELLIPSE", style, "AcDbEllipse");
    XY(10, centre);
    XY(11, majorEnd);
    Pair(40, ratio);
    Pair(41, t0);
    Pair(42, t1);
  }
  void Text(const Style& style, Point at, double height, std::string_view text, double rotation = 0) {
    Entity("TEXT", style, "AcDbText");
    XY(10, at);
    Pair(40, height);
    Pair(1, text);
    if (rotation != 0) Pair(50, rotation);
    Subclass("AcDbText");
  }
  void Insert(const Style& style, std::string_view block, Point at, double sx = 1, double sy = 1, double rotation = 0) {
    Entity("INSERT", style, "AcDbBlockReference");
    Pair(2, block);
    XY(10, at);
    if (sx != 1) Pair(41, sx);
    if (sy != 1) Pair(42, sy);
    if (rotation != 0) Pair(50, rotation);
  }
  void Polyline(const Style& style, const std::vector<Point>& vertices, bool closed) {
    Entity("POLYLINE", style, "AcDb2dPolyline");
    Pair(66, 1);
    XY(10, {});
    Pair(70, closed ? 1 : 0);
    for (const Point& vertex : vertices) {
      Entity("VERTEX", style, "AcDbVertex");
      if (dialect_ == Dialect::R2000) Subclass("AcDb2dVertex");
      XY(10, vertex);
    }
    Pair(0, "SEQEND");
    Handle();
    Subclass("AcDbEntity");
    Pair(8, style.Layer);
  }
  // A lightweight polyline (R2000 only): its vertices with the bulge of the
  // segment each one starts, and one width for every segment.
  struct BulgedVertex {
    Point At;
    double Bulge = 0;
  };
  void LwPolyline(const Style& style, const std::vector<BulgedVertex>& vertices, bool closed, double width = 0) {
    Entity("LWPOLYLINE", style, "AcDbPolyline");
    Pair(90, static_cast<int>(vertices.size()));
    Pair(70, closed ? 1 : 0);
    if (width != 0) Pair(43, width);
    for (const BulgedVertex& vertex : vertices) {
      Pair(10, vertex.At.X);
      Pair(20, vertex.At.Y);
      if (vertex.Bulge != 0) Pair(42, vertex.Bulge);
    }
  }
  // A clamped spline of `degree` through its control points (R2000 only).
  void Spline(const Style& style, int degree, const std::vector<Point>& controls) {
    Entity("SPLINE", style, "AcDbSpline");
    Pair(70, 8);
    Pair(71, degree);
    const int knots = static_cast<int>(controls.size()) + degree + 1;
    Pair(72, knots);
    Pair(73, static_cast<int>(controls.size()));
    const int spans = static_cast<int>(controls.size()) - degree;
    for (int k = 0; k < knots; ++k) Pair(40, std::clamp(k - degree, 0, spans) / double(spans));
    for (const Point& control : controls) XY(10, control);
  }
  // Four corners in the DXF order, which fills 1-2-4-3.
  void Solid(const Style& style, Point first, Point second, Point third, Point fourth) {
    Entity("SOLID", style, "AcDbTrace");
    XY(10, first);
    XY(11, second);
    XY(12, third);
    XY(13, fourth);
  }
  void PointAt(const Style& style, Point at) {
    Entity("POINT", style, "AcDbPoint");
    XY(10, at);
  }
  // An insertion of `columns` x `rows` copies, `spacing` apart.
  void MultipleInsert(const Style& style, std::string_view block, Point at, int columns, int rows, Point spacing,
                      double rotation) {
    Insert(style, block, at, 1, 1, rotation);
    Pair(70, columns);
    Pair(71, rows);
    Pair(44, spacing.X);
    Pair(45, spacing.Y);
  }
  // The extrusion of the entity just begun: (0, 0, -1) mirrors its object coordinates in x.
  void Extrusion(double x, double y, double z) {
    Pair(210, x);
    Pair(220, y);
    Pair(230, z);
  }

  // A linear dimension drawn by its block, which the caller writes.
  void Dimension(const Style& style, std::string_view block, Point definition, Point textAt, Point from, Point to) {
    Entity("DIMENSION", style, "AcDbDimension");
    Pair(2, block);
    XY(10, definition);
    XY(11, textAt);
    Pair(70, 32);
    Subclass("AcDbAlignedDimension");
    XY(13, from);
    XY(14, to);
    Subclass("AcDbRotatedDimension");
  }

  std::string Finish() {
    Pair(0, "EOF");
    return std::move(text_);
  }
  // The text so far, without the closing EOF, leaving the writer empty.
  std::string Take() { return std::move(text_); }
  void Append(std::string_view text) { text_ += text; }
  size_t Size() const { return text_.size(); }

 private:
  void Handle() {
    if (dialect_ != Dialect::R2000) return;
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", nextHandle_++);
    Pair(5, hex);
    Pair(330, "1F");
  }
  void Subclass(std::string_view name) {
    if (dialect_ == Dialect::R2000) Pair(100, name);
  }
  void Record(std::string_view kind, std::string_view subclass) {
    Pair(0, kind);
    Handle();
    Subclass("AcDbSymbolTableRecord");
    Subclass(subclass);
  }
  void BeginTable(std::string_view name, int count) {
    Pair(0, "TABLE");
    Pair(2, name);
    Handle();
    Subclass("AcDbSymbolTable");
    Pair(70, count);
  }
  void EndTable() { Pair(0, "ENDTAB"); }
  void Entity(std::string_view kind, const Style& style, std::string_view subclass) {
    Pair(0, kind);
    Handle();
    Subclass("AcDbEntity");
    Pair(8, style.Layer);
    if (style.Color != 256) Pair(62, style.Color);
    if (!style.Linetype.empty()) Pair(6, style.Linetype);
    Subclass(subclass);
  }
  void XY(int code, Point p) {
    Pair(code, p.X);
    Pair(code + 10, p.Y);
    Pair(code + 20, 0.0);
  }

  Dialect dialect_;
  std::string eol_;
  std::string text_;
  unsigned nextHandle_;
  int significantDigits_ = 0;
};

}  // namespace dxfwriter
