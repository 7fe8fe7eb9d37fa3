#pragma once

// Helpers that let a test write a DXF file as readable pairs and load it.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "dxf/drawing_model.h"
#include "dxf/loader.h"

namespace fixture {

using Pairs = std::vector<std::pair<int, std::string>>;

// The text of `pairs`, one code line and one value line each, R12 style.
inline std::string Dxf(const Pairs& pairs, const std::string& eol = "\n") {
  std::string text;
  for (const auto& [code, value] : pairs) text += std::to_string(code) + eol + value + eol;
  return text;
}

inline Pairs Concat(std::initializer_list<Pairs> parts) {
  Pairs all;
  for (const Pairs& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A whole file: an ENTITIES section holding `entities`, closed by EOF.
inline std::string EntitiesFile(const Pairs& entities) {
  return Dxf(Concat({{{0, "SECTION"}, {2, "ENTITIES"}}, entities, {{0, "ENDSEC"}, {0, "EOF"}}}));
}

// The sections of a whole file, as pairs: the entries of its LAYER table,
// its blocks (each as Block gives it) and its entities. Written with
// designated names, File({.Blocks = ..., .Entities = ...}), so that a call
// says which is which.
struct Sections {
  Pairs Layers = {};
  Pairs Blocks = {};
  Pairs Entities = {};
};

// A whole file of the sections given, in the order a file keeps them (the
// TABLES section, BLOCKS, ENTITIES), closed by EOF; a section with nothing
// in it is left out.
inline std::string File(const Sections& sections) {
  Pairs file;
  if (!sections.Layers.empty())
    file = Concat({{{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}}, sections.Layers,
                   {{0, "ENDTAB"}, {0, "ENDSEC"}}});
  if (!sections.Blocks.empty()) file = Concat({file, {{0, "SECTION"}, {2, "BLOCKS"}}, sections.Blocks, {{0, "ENDSEC"}}});
  if (!sections.Entities.empty())
    file = Concat({file, {{0, "SECTION"}, {2, "ENTITIES"}}, sections.Entities, {{0, "ENDSEC"}}});
  return Dxf(Concat({file, {{0, "EOF"}}}));
}

// A block called `name` holding `entities`, its base point at the origin.
inline Pairs Block(const std::string& name, const Pairs& entities) {
  return Concat({{{0, "BLOCK"}, {2, name}}, entities, {{0, "ENDBLK"}}});
}

struct Loaded {
  DXF::LoadResult Result;
  DXF::DxfReader Reader;
  DXF::DxfDrawing Drawing;
  std::vector<std::string> BlockErrors;

  const std::vector<DXF::DxfLayer>& Layers() const { return Reader.LayerTable; }
  // The entities of the nine kinds, without the empty placeholder.
  std::vector<DXF::DxfEntity> Entities() const {
    std::vector<DXF::DxfEntity> read;
    for (const auto& e : Drawing.Entities)
      if (!e.Kind.empty()) read.push_back(e);
    return read;
  }
};

inline Loaded LoadText(const std::string& text) {
  Loaded loaded;
  loaded.Reader.OnBlockError = [&errors = loaded.BlockErrors](const std::string& message) { errors.push_back(message); };
  loaded.Result = DXF::LoadDrawingFromBytes(loaded.Reader, text, "test.dxf", loaded.Drawing);
  loaded.Reader.OnBlockError = nullptr;
  return loaded;
}

inline double Number(const DXF::DxfEntity& entity, size_t position) {
  return entity.Values.at(position).Value.AsNumber().value_or(-12345.678);
}

inline std::string Text(const DXF::DxfEntity& entity, size_t position) {
  return entity.Values.at(position).Value.AsText();
}

// Where the folder of field files is looked for: ../shared/corpus beside the project.
inline std::filesystem::path CorpusPlace() {
  return (std::filesystem::path(PELLORIN_SOURCE_DIR) / ".." / "shared" / "corpus").lexically_normal();
}

// The folder of field files beside the project, or empty when it is absent.
inline std::filesystem::path CorpusFolder() {
  const std::filesystem::path folder = CorpusPlace();
  std::error_code error;
  return std::filesystem::is_directory(folder, error) ? folder : std::filesystem::path();
}

// What a test skipped for want of the field files says: the folder it looked
// for, or the field file `name` in it.
inline std::string NoFieldFiles(const std::string& name = "") {
  if (name.empty()) return "no field files: " + CorpusPlace().string() + " is absent";
  return "no field file " + (CorpusPlace() / name).string();
}

// A folder of the test's own in the system's temporary folder, removed with
// what it holds; empty when it could not be made.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pellorin-test-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::filesystem::path SamplesFolder() { return std::filesystem::path(PELLORIN_SOURCE_DIR) / "samples"; }

}  // namespace fixture
