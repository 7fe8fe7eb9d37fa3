// The table of export types: the types file names ask for, and what the
// export dialog and the messages are made of.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "export/export_formats.h"

namespace {

using DXF::ExportType;

// Checks that the export table and the lookups built on it agree: a path leads to a type, a type
// to its row, and a row to its dialog filter and main extension. The cases here pin the path
// rules: letter case is ignored, only the last extension counts, and a dot in a folder name does
// not.
TEST(ExportFormats, ANamesExtensionGivesItsType) {
  struct Case {
    const char* Path;
    std::optional<ExportType> Type;
  } cases[] = {
      {"plan.png", ExportType::Png},
      {"PLAN.PNG", ExportType::Png},
      {"plan.jpg", ExportType::Jpeg},
      {"plan.JPEG", ExportType::Jpeg},
      {"plan.Svg", ExportType::Svg},
      {"plan.dxf.pdf", ExportType::Pdf},
      {"plan.pdf.dxf", std::nullopt},
      {"plan.", std::nullopt},  // no extension is not a row's missing second one
      {"plan", std::nullopt},
      {"folder.png/plan", std::nullopt},
      {".png", ExportType::Png},
      {"plan.pngx", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(DXF::ExportTypeOf(c.Path), c.Type) << c.Path;
}

TEST(ExportFormats, EveryRowIsFoundByItsTypeAndItsExtensions) {
  for (const DXF::ExportFormat& format : DXF::ExportFormats()) {
    const std::string name(format.Name);
    // Compares addresses, so FormatOf must return the table's own row; two rows with one type
    // would fail here.
    EXPECT_EQ(&DXF::FormatOf(format.Type), &format) << name;
    EXPECT_NE(format.Write, nullptr) << name;
    for (const std::string_view extension : format.Extensions) {
      // An empty entry is an unused slot; asking for "a." would give no type and fail the row.
      if (extension.empty()) continue;
      EXPECT_EQ(DXF::ExportTypeOf(std::string("a.").append(extension)), format.Type) << name;
      EXPECT_NE(DXF::FileDialogFilter(format).find(std::string("*.").append(extension)), std::string::npos) << name;
    }
    // MainExtension includes the dot, unlike the entries of Extensions, so none is added.
    EXPECT_EQ(DXF::ExportTypeOf(std::string("a").append(DXF::MainExtension(format))), format.Type) << name;
  }
}

TEST(ExportFormats, FiltersAndTheListOfExtensions) {
  EXPECT_EQ(DXF::FileDialogFilter(DXF::FormatOf(ExportType::Png)), "PNG image (*.png)");
  EXPECT_EQ(DXF::FileDialogFilter(DXF::FormatOf(ExportType::Jpeg)), "JPEG image (*.jpg *.jpeg)");
  EXPECT_EQ(DXF::MainExtension(DXF::FormatOf(ExportType::Jpeg)), ".jpg");
  // Lists one main extension a row, so .jpeg is absent.
  EXPECT_EQ(DXF::ExportExtensionsList(), ".png, .jpg, .svg or .pdf");
}

}  // namespace
