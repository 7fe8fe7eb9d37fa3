#include "dxf/external_references.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>

#include "dxf/entity_kind.h"
#include "dxf/loader.h"
#include "dxf/problem_log.h"
#include "dxf/text.h"

namespace DXF {

namespace {

namespace fs = std::filesystem;

// Paths in the report are cut to this many bytes: a file may give any length.
constexpr size_t kLongestReportedPath = 260;
// The references of one load read no more bytes altogether than one file
// may hold, and join no more entities than this: a file that refers many
// times to one that refers many times to another cannot fill the memory.
constexpr int64_t kMostBytesRead = int64_t{4000} * 1000 * 1000;
constexpr int64_t kMostEntitiesJoined = 20'000'000;

struct FileIdentity {
  dev_t Device = 0;
  ino_t Inode = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

// A file read for a reference, as its load left it: its own references are
// read anew for each block that refers to it, as deep as that block lies.
struct ReferencedFile {
  LoadResult Result;
  DxfDrawing Drawing;
  std::vector<DxfLayer> Layers;
  fs::path Folder;
  int64_t Entities = 0;  // of its model space and blocks
};

std::string WithSlashes(std::string_view path) {
  std::string slashed(path);
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  return slashed;
}

std::string_view FileNameOf(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A drawing saved as DWG is read from the DXF of the same name.
fs::path AsDxf(fs::path path) {
  const std::string extension = path.extension().string();
  if (EqualsIgnoringAsciiCase(extension, ".dwg")) path.replace_extension(extension == ".DWG" ? ".DXF" : ".dxf");
  return path;
}

// The places a reference's file may be, in the order they are tried.
std::vector<fs::path> Candidates(std::string_view given, const fs::path& folder, ReferenceSearch search) {
  std::vector<fs::path> candidates;
  if (given.empty()) return candidates;
  if (search == ReferenceSearch::AsGivenThenBeside) {
    const fs::path path(WithSlashes(given));
    candidates.push_back(AsDxf(path.is_absolute() ? path : folder / path));
  }
  const std::string_view name = FileNameOf(given);
  if (!name.empty() && name != "." && name != "..") candidates.push_back(AsDxf(folder / std::string(name)));
  return candidates;
}

std::optional<FileIdentity> IdentityOf(const fs::path& path, struct stat& info) {
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

int64_t EntitiesOf(const DxfDrawing& drawing) {
  int64_t count = int64_t(drawing.Entities.size());
  for (const DxfBlock& block : drawing.Blocks) count += int64_t(block.Entities.size());
  return count;
}

bool IsModelSpaceBlock(std::string_view name) { return EqualsIgnoringAsciiCase(name, "*MODEL_SPACE"); }

// The entity as it lies in the drawing that refers to its file through `reference`.
void RenameEntity(DxfEntity& entity, std::string_view reference) {
  entity.Layer = ReferencedName(reference, entity.Layer);
  const KindLayout* layout = LayoutOf(entity.KindId);
  if (!layout || layout->BlockNamePosition < 0 || size_t(layout->BlockNamePosition) >= entity.Values.size()) return;
  Value& name = entity.Values[size_t(layout->BlockNamePosition)].Value;
  if (name.IsText()) name = Value::Text(ReferencedName(reference, name.TextView()));
}

// Makes the model space of `content` the entities of block k of `drawing`,
// and its blocks, layers and text styles those of `drawing`, renamed.
void JoinContent(DxfDrawing& content, std::vector<DxfLayer>& contentLayers, DxfDrawing& drawing,
                 std::vector<DxfLayer>& layers, size_t k) {
  const std::string reference = drawing.Blocks[k].Name;
  std::vector<DxfEntity> entities;
  for (DxfEntity& entity : content.Entities) {
    if (entity.Kind.empty() || entity.PaperSpace) continue;
    RenameEntity(entity, reference);
    entities.push_back(std::move(entity));
  }
  drawing.Blocks[k].Entities = std::move(entities);
  for (DxfBlock& block : content.Blocks) {
    if (block.Name.empty() || IsPaperSpaceBlock(block.Name) || IsModelSpaceBlock(block.Name)) continue;
    block.Name = ReferencedName(reference, block.Name);
    for (DxfEntity& entity : block.Entities) RenameEntity(entity, reference);
    drawing.Blocks.push_back(std::move(block));
  }
  std::unordered_set<std::string> known;
  for (const DxfLayer& layer : layers) known.insert(layer.Name);
  for (DxfLayer& layer : contentLayers) {
    if (layer.Name == "0") continue;  // the drawing's own shows what lies on it
    layer.Name = ReferencedName(reference, layer.Name);
    if (known.insert(layer.Name).second) layers.push_back(std::move(layer));
  }
  for (DxfTextStyle& style : content.Styles) {
    const auto same = [&style](const DxfTextStyle& own) { return own.Name == style.Name; };
    if (std::none_of(drawing.Styles.begin(), drawing.Styles.end(), same)) drawing.Styles.push_back(std::move(style));
  }
}

class ReferenceReading {
 public:
  ReferenceReading(const DxfReader& reader, DxfDrawing& top)
      : reader_(reader), log_(top.Problems, top.UnlistedProblems) {}

  void Run(const std::string& drawingPath, DxfDrawing& drawing, std::vector<DxfLayer>& layers) {
    struct stat info {};
    if (const std::optional<FileIdentity> identity = IdentityOf(drawingPath, info)) chain_.push_back(*identity);
    fs::path folder = fs::path(drawingPath).parent_path();
    ReadIn(drawing, layers, folder.empty() ? fs::path(".") : folder, 0, {}, 0);
  }

 private:
  // Where a reference is told of: its name through the blocks it lies in,
  // and the line of the outermost one in the drawing loaded.
  struct Telling {
    std::string Label;
    int64_t Line = 0;
  };

  bool Cancelled() const { return reader_.Cancel && reader_.Cancel->load(std::memory_order_relaxed); }

  // The references of `drawing`, a file in `folder` `depth` files below the
  // drawing loaded and referred to as `outer`.
  void ReadIn(DxfDrawing& drawing, std::vector<DxfLayer>& layers, const fs::path& folder, int depth,
              const std::string& outer, int64_t outerLine) {
    const size_t ownBlocks = drawing.Blocks.size();  // those joined from a file are read already
    for (size_t k = 0; k < ownBlocks && !Cancelled(); ++k) {
      const DxfBlock& block = drawing.Blocks[k];
      if (!block.IsExternalReference() || (depth > 0 && (block.Flags & DxfBlock::kOverlay))) continue;
      const Telling telling{outer.empty() ? block.Name : outer + "|" + block.Name, depth == 0 ? block.Line : outerLine};
      const std::string label = "external reference " + telling.Label + " (" +
                                block.ExternalPath.substr(0, kLongestReportedPath) + ")";
      if (depth >= kDeepestReferences) {
        log_.Add(telling.Line, label + " lies more than " + std::to_string(kDeepestReferences) +
                                   " files deep and is not read");
        continue;
      }
      FileIdentity identity;
      ReferencedFile* file = FindAndRead(block.ExternalPath, folder, label, telling.Line, identity);
      if (!file) continue;
      DxfDrawing content = file->Drawing;
      std::vector<DxfLayer> contentLayers = file->Layers;
      chain_.push_back(identity);
      ReadIn(content, contentLayers, file->Folder, depth + 1, telling.Label, telling.Line);
      chain_.pop_back();
      JoinContent(content, contentLayers, drawing, layers, k);
    }
  }

  // The file read for a reference, with its `identity`, or nullptr with the
  // reason in the report.
  ReferencedFile* FindAndRead(const std::string& given, const fs::path& folder, const std::string& label,
                              int64_t line, FileIdentity& identity) {
    std::optional<fs::path> found, other;
    struct stat info {};
    for (const fs::path& candidate : Candidates(given, folder, reader_.References)) {
      if (!IdentityOf(candidate, info)) continue;
      if (S_ISREG(info.st_mode)) {
        found = candidate;
        break;
      }
      if (!other) other = candidate;
    }
    if (!found) {
      if (other) log_.Add(line, label + ": " + WhyFileCannotBeRead(other->string()));
      else log_.Add(line, label + " not found");
      return nullptr;
    }
    identity = {info.st_dev, info.st_ino};
    if (std::find(chain_.begin(), chain_.end(), identity) != chain_.end()) {
      log_.Add(line, label + (identity == chain_.back() ? " is the drawing that refers to it"
                                                        : " refers back to a drawing that refers to it") +
                         ": not read");
      return nullptr;
    }
    ReferencedFile* file = ReadOnce(*found, identity, info, label, line);
    if (!file) return nullptr;
    if (!file->Result.Loaded()) {
      log_.Add(line, label + ": " + file->Result.Message);
      return nullptr;
    }
    if (entitiesJoined_ + file->Entities > kMostEntitiesJoined) {
      log_.Add(line, label + " is not joined: the references would hold more than " +
                         std::to_string(kMostEntitiesJoined) + " entities");
      return nullptr;
    }
    entitiesJoined_ += file->Entities;
    return file;
  }

  // The file at `path`, read on its first reference; nullptr when the bytes
  // of the references read reach their bound.
  ReferencedFile* ReadOnce(const fs::path& path, FileIdentity identity, const struct stat& info,
                           const std::string& label, int64_t line) {
    std::unique_ptr<ReferencedFile>& slot = files_[identity];
    if (slot) return slot.get();
    if (bytesRead_ + int64_t(info.st_size) > kMostBytesRead) {
      files_.erase(identity);
      log_.Add(line, label + " is not read: the references would hold more than " + std::to_string(kMostBytesRead) +
                         " bytes");
      return nullptr;
    }
    bytesRead_ += int64_t(info.st_size);
    auto file = std::make_unique<ReferencedFile>();
    DxfReader reader;
    reader.Cancel = reader_.Cancel;
    reader.Threads = reader_.Threads;
    reader.References = ReferenceSearch::None;  // read here, as deep as each reference lies
    file->Result = LoadDrawing(reader, path.string(), file->Drawing);
    file->Layers = std::move(reader.LayerTable);
    file->Folder = path.parent_path();
    file->Entities = EntitiesOf(file->Drawing);
    for (const LoadProblem& problem : file->Drawing.Problems)
      log_.Add(line, label + ", line " + std::to_string(problem.Line) + ": " + problem.Message);
    if (file->Drawing.UnlistedProblems > 0)
      log_.Add(line, label + ": " + std::to_string(file->Drawing.UnlistedProblems) + " more problems");
    file->Drawing.Problems.clear();
    slot = std::move(file);
    return slot.get();
  }

  const DxfReader& reader_;
  ProblemLog log_;
  std::map<FileIdentity, std::unique_ptr<ReferencedFile>> files_;
  std::vector<FileIdentity> chain_;  // the drawing loaded and the files on the way to the reference read
  int64_t bytesRead_ = 0;
  int64_t entitiesJoined_ = 0;
};

}  // namespace

std::string ReferencedName(std::string_view reference, std::string_view name) {
  if (name == "0") return std::string(name);
  std::string renamed;
  renamed.reserve(reference.size() + 1 + name.size());
  return renamed.append(reference).append("|").append(name);
}

void ReadExternalReferences(const DxfReader& reader, const std::string& drawingPath, DxfDrawing& drawing,
                            std::vector<DxfLayer>& layers) {
  const bool any = std::any_of(drawing.Blocks.begin(), drawing.Blocks.end(),
                               [](const DxfBlock& block) { return block.IsExternalReference(); });
  if (any) ReferenceReading(reader, drawing).Run(drawingPath, drawing, layers);
}

}  // namespace DXF
