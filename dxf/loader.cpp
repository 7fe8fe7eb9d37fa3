#include "dxf/loader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <unordered_set>

#include "dxf/attributes.h"
#include "dxf/binary_dxf.h"
#include "dxf/block_parser.h"
#include "dxf/code_page.h"
#include "dxf/drawing_objects.h"
#include "dxf/entity_parser.h"
#include "dxf/external_references.h"
#include "dxf/image_objects.h"
#include "dxf/layout_reading.h"
#include "dxf/layer_table.h"
#include "dxf/linetype_table.h"
#include "dxf/mapped_file.h"
#include "dxf/sort_table.h"
#include "dxf/style_table.h"
#include "dxf/memory_advice.h"
#include "dxf/pair_reader.h"
#include "dxf/parallel_load.h"
#include "dxf/problem_log.h"
#include "dxf/record_reading.h"
#include "dxf/text.h"

namespace DXF {

namespace {

// Values keep text lengths in 32 bits.
constexpr off_t kLargestFile = off_t{4000} * 1000 * 1000;

LoadResult Failure(LoadStatus status, std::string_view name, std::string_view reason) {
  return {status, std::string(name) + ": " + std::string(reason)};
}

LoadResult OutOfMemory(std::string_view name) {
  return {LoadStatus::OutOfMemory, "not enough memory to read " + std::string(name)};
}

LoadResult NotDxf(std::string_view name) {
  return Failure(LoadStatus::NotDxf, name, "is not a DXF text file (it does not start with a SECTION)");
}

// However early or late in the reading another program cut the file.
LoadResult CutShort(std::string_view name) {
  return Failure(LoadStatus::CannotOpen, name, "was cut short by another program while it was read");
}

// The first group that is not a comment (999) must open a section.
bool StartsLikeDxf(std::string_view text) {
  PairReader pairs(text);
  DxfPair pair;
  while (pairs.Next(pair) == PairStatus::Ok) {
    if (pair.Code == 999) continue;
    return pair.Code == 0 && EqualsIgnoringAsciiCase(pair.Value, "SECTION");
  }
  return false;
}

// The bytes a file is first judged by, before the rest is brought in.
constexpr size_t kHeadBytes = 64 << 10;

}  // namespace

// A binary file is judged once it is read. Every code page a header may
// name keeps the bytes of line ends and group codes as they are, so the raw
// bytes tell.
bool HeadRefusesDxf(std::string_view head) {
  if (head.starts_with("AutoCAD Binary DXF")) return false;
  if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
  const size_t lastLineEnd = head.find_last_of("\r\n");
  if (lastLineEnd == std::string_view::npos) return true;
  // Every line whole; a CR whose LF was cut off ends its line alike.
  PairReader pairs(head.substr(0, lastLineEnd + 1));
  DxfPair pair;
  PairStatus status;
  while ((status = pairs.Next(pair)) == PairStatus::Ok && pair.Code == 999) {
  }
  if (status == PairStatus::Ok) return pair.Code != 0 || !EqualsIgnoringAsciiCase(pair.Value, "SECTION");
  return status == PairStatus::BadCode;  // the head ended first: the rest tells
}

namespace {

// The first bytes of the open file `fd` of `size` bytes, judged before the
// rest is brought in: a failed load, or nothing to say yet.
std::optional<LoadResult> JudgeHead(int fd, size_t size, const std::string& path) {
  if (size <= kHeadBytes) return std::nullopt;  // read whole, then judged as it is
  char head[kHeadBytes];
  size_t got = 0;
  while (got < kHeadBytes) {
    const ssize_t read = ::pread(fd, head + got, kHeadBytes - got, off_t(got));
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) return Failure(LoadStatus::CannotOpen, path, std::strerror(errno));
    if (read == 0) return CutShort(path);
    got += static_cast<size_t>(read);
  }
  if (HeadRefusesDxf({head, kHeadBytes})) return NotDxf(path);
  return std::nullopt;
}

// The bytes of a file, in memory of their own. A large file is read into huge
// pages where the system offers them: faulting in a 100 MB buffer page by page
// costs more than reading it.
class FileBytes {
 public:
  FileBytes() = default;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  ~FileBytes() {
    if (data_) ::munmap(data_, capacity_);
  }

  bool Allocate(size_t size) {
    capacity_ = size == 0 ? 1 : size;
    void* memory = ::mmap(nullptr, capacity_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return false;
    data_ = static_cast<char*>(memory);
    AdviseHugePages(data_, capacity_);
    return true;
  }
  char* Data() { return data_; }
  void SetSize(size_t size) { size_ = size; }
  std::string_view View() const { return {data_, size_}; }

 private:
  char* data_ = nullptr;
  size_t capacity_ = 0;
  size_t size_ = 0;
};

bool Cancelled(const DxfReader& reader) { return reader.Cancel && reader.Cancel->load(std::memory_order_relaxed); }

LoadResult CancelledLoad(std::string_view name) { return Failure(LoadStatus::Cancelled, name, "was not read to its end"); }

// Opens the file at `path` for reading, into `fd`, when it is a regular file
// of a size a load takes; else a failure, with `fd` closed. Without blocking:
// a FIFO is refused, not waited on.
LoadResult OpenRegularFile(const std::string& path, int& fd, struct stat& info) {
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Failure(LoadStatus::CannotOpen, path, std::strerror(errno));
  LoadResult result;
  if (::fstat(fd, &info) != 0)
    result = Failure(LoadStatus::CannotOpen, path, std::strerror(errno));
  else if (!S_ISREG(info.st_mode))
    result = Failure(LoadStatus::CannotOpen, path, S_ISDIR(info.st_mode) ? "is a folder" : "is not a regular file");
  else if (info.st_size > kLargestFile)
    result = Failure(LoadStatus::CannotOpen, path, "is too large to be read");
  if (!result.Loaded()) {
    ::close(fd);
    fd = -1;
  }
  return result;
}

// The bytes of a file: mapped where the system can map it, else read into
// `bytes`; `mapped` or `bytes` then holds them.
LoadResult ReadWholeFile(const DxfReader& reader, const std::string& path, MappedFile& mapped, FileBytes& bytes) {
  int fd = -1;
  struct stat info {};
  LoadResult result = OpenRegularFile(path, fd, info);
  if (!result.Loaded()) return result;
  const auto size = static_cast<size_t>(info.st_size);
  if (std::optional<LoadResult> refused = JudgeHead(fd, size, path)) {
    ::close(fd);
    return std::move(*refused);
  }
  const int threads = LoadThreadCount(reader.Threads, size);
  FileRead read;
  const bool inMemory = mapped.Map(fd, size) || bytes.Allocate(size);
  if (!inMemory) {
    result = OutOfMemory(path);
  } else if (mapped.View().data()) {
    read = mapped.BringIn(fd, threads, reader.OnProgress, reader.Cancel);
  } else {
    read = ReadFileOnThreads(fd, bytes.Data(), size, threads, reader.OnProgress, reader.Cancel);
    bytes.SetSize(read.Bytes);
  }
  if (read.Cancelled) result = CancelledLoad(path);
  else if (read.Error != 0) result = Failure(LoadStatus::CannotOpen, path, std::strerror(read.Error));
  else if (read.CutShort) result = CutShort(path);
  ::close(fd);
  return result;
}

bool EndsSection(std::string_view keyword) {
  return EqualsIgnoringAsciiCase(keyword, "SECTION") || EqualsIgnoringAsciiCase(keyword, "EOF");
}

// Walks the pairs of the whole file, section by section.
class SectionWalker {
 public:
  // The text's pages are given back as `pages` says once its entities are read.
  SectionWalker(std::string_view text, TextEncoding encoding, DxfReader& reader, DxfDrawing& drawing,
                TextPages pages)
      : text_(text), pairs_(text, encoding), reader_(reader), drawing_(drawing),
        log_(drawing.Problems, drawing.UnlistedProblems), threads_(LoadThreadCount(reader.Threads, text.size())),
        pages_(pages) {
    log_.OnBlockError = reader.OnBlockError;
    if (reader.OnParsed) parsed_ = [this](size_t at) { TellParsed(at); };
  }

  void Run() {
    ReadSections();
    LinkSheets();
    DropStrayAttributes(drawing_, threads_);
    LinkSortTables();
    ReportMissingBlocks();
    ReportMissingMlineStyles(drawing_, log_, pairs_.LineNumber());
    if (reader_.OnParsed) reader_.OnParsed(int64_t(text_.size()), int64_t(text_.size()));
  }

 private:
  // A megabyte apart at most, and never back: the parts read on threads tell less than a reading after them.
  void TellParsed(size_t at) {
    constexpr size_t kTellingStep = size_t(1) << 20;
    if (at < told_ + kTellingStep || at >= text_.size()) return;
    told_ = at;
    reader_.OnParsed(int64_t(at), int64_t(text_.size()));
  }

  void ReadSections() {
    DxfPair pair;
    while (NextGoodPair(pairs_, log_, pair)) {
      if (pair.Code == 999) TakeComment(drawing_.Header, pairs_.Utf8Keyword(pair.Value));
      if (pair.Code != 0) continue;
      if (EqualsIgnoringAsciiCase(pair.Value, "EOF")) return;
      if (EqualsIgnoringAsciiCase(pair.Value, "SECTION")) {
        if (!ReadSectionBody(pair.Line)) return;
        if (parsed_) parsed_(pairs_.BytesRead());
      } else {
        ReportStray(pair, "outside any section");
      }
    }
  }

  void ReportStray(const DxfPair& pair, const std::string& where) {
    const std::string keyword = UpperAscii(pairs_.Utf8Keyword(pair.Value).substr(0, 40));
    log_.Add(pair.Line, "a stray " + keyword + " " + where + " is skipped");
  }

  void LinkSheets() {
    std::vector<std::string_view> blockNames;
    for (const DxfBlock& block : drawing_.Blocks) blockNames.push_back(block.Name);
    const bool paperEntities = std::any_of(drawing_.Entities.begin(), drawing_.Entities.end(),
                                           [](const DxfEntity& e) { return e.PaperSpace; });
    LinkLayouts(drawing_.Layouts, blockRecords_, blockNames, paperEntities, paperLimits_, log_);
  }

  // The rows of `table` whose faults are the file's: a row may name an
  // entity of a kind that is not read (3DSOLID), which is no fault, so
  // where the file has such entities the rows naming none of `list` go.
  DxfSortTable RowsToReport(const DxfSortTable& table, const std::vector<DxfEntity>& list) const {
    if (drawing_.SkippedKinds.empty()) return table;
    std::unordered_set<uint64_t> handles;
    for (const DxfEntity& entity : list) handles.insert(entity.Handle);
    DxfSortTable kept = table;
    std::erase_if(kept.Entries, [&](const DxfSortEntry& row) { return !handles.contains(row.Entity); });
    return kept;
  }

  // Names the block record each sort table orders, and reports the tables
  // that order no list and the rows that fit none of the list's entities
  // (those the redraw passes over, drawing the rest by the table).
  void LinkSortTables() {
    for (DxfSortTable& table : drawing_.SortTables) {
      const std::string at = "SORTENTSTABLE at line " + std::to_string(table.Line) + ": ";
      const auto recordOf = [&](uint64_t handle) {
        return std::find_if(blockRecords_.begin(), blockRecords_.end(),
                            [&](const DxfBlockRecord& r) { return handle != 0 && HandleOf(r.Handle) == handle; });
      };
      auto record = recordOf(table.BlockRecord);
      if (record == blockRecords_.end()) record = recordOf(table.Owner);
      if (record == blockRecords_.end()) {
        log_.Add(table.Line, at + "its owner (330) is no block record; its order is not used");
        continue;
      }
      table.OwnerName = record->Name;
      const std::vector<DxfEntity>* list = nullptr;
      if (OrdersModelSpace(table)) list = &drawing_.Entities;
      for (const DxfBlock& block : drawing_.Blocks)
        if (!list && EqualsIgnoringAsciiCase(block.Name, record->Name)) {
          list = &block.Entities;
          table.OwnerName = block.Name;  // as insertions name it
        }
      if (!list) {
        log_.Add(table.Line, at + "the block \"" + table.OwnerName + "\" it orders is not defined");
        continue;
      }
      std::string report;
      (void)ListDrawOrder(*list, RowsToReport(table, *list), &report);
      if (!report.empty()) log_.Add(table.Line, at + report + "; those rows are passed over");
    }
  }

  // Once per name: an INSERT or DIMENSION whose block the file does not define.
  void ReportMissingBlocks() {
    std::unordered_set<std::string_view> defined, reported;
    defined.reserve(drawing_.Blocks.size());
    for (const DxfBlock& block : drawing_.Blocks) defined.insert(block.Name);
    for (const auto& reference : references_)
      if (!defined.contains(reference.Name) && reported.insert(reference.Name).second)
        log_.Add(reference.Line, "the block \"" + reference.Name + "\" is not defined; its insertion is not drawn");
  }

  // False when the text ended inside the section.
  bool ReadSectionBody(int64_t sectionLine) {
    DxfPair pair;
    std::string name;
    const GroupLookup named = ReadIfCode(pairs_, log_, 2, pair);
    if (named == GroupLookup::Found) name = UpperAscii(pair.Value);
    else log_.Add(sectionLine, "the section at line " + std::to_string(sectionLine) + " has no name (group 2)");
    bool complete = named != GroupLookup::TextEnded && ReadKnownSection(name) && CloseSection(name, sectionLine);
    if (!complete)
      log_.Add(pairs_.LineNumber(), "the file ends inside the " + SectionLabel(name, sectionLine));
    return complete;
  }

  // The sections that are read; any other is passed over. False when the text ends inside.
  bool ReadKnownSection(const std::string& name) {
    if (name == "HEADER") return ReadHeader();
    if (name == "TABLES") return ReadTables();
    if (name == "BLOCKS") return ReadBlocks();
    if (name == "ENTITIES") return ReadEntities();
    if (name == "OBJECTS") return ReadDrawingObjects(pairs_, log_, drawing_);
    return true;
  }

  static std::string SectionLabel(const std::string& name, int64_t line) {
    return (name.empty() ? std::string("unnamed") : name) + " section that starts at line " + std::to_string(line);
  }

  // Skips what is left of the section up to its ENDSEC; a section that the
  // next SECTION or EOF interrupts ends there, reported.
  bool CloseSection(const std::string& name, int64_t sectionLine) {
    DxfPair pair;
    for (;;) {
      if (!SkipToCodeZero(pairs_, log_)) return false;
      pairs_.Next(pair);
      if (EqualsIgnoringAsciiCase(pair.Value, "ENDSEC")) return true;
      if (EndsSection(pair.Value)) {
        pairs_.PutBack(pair);
        log_.Add(pair.Line, "the " + SectionLabel(name, sectionLine) + " has no ENDSEC");
        return true;
      }
    }
  }

  // A stray ENDBLK or TABLE inside the section does not end it.
  bool ReadEntities() {
    DxfPair pair;
    const EntityListTarget entities{drawing_.Entities, log_, drawing_.UnlistedProblems, references_,
                                    drawing_.SkippedKinds};
    if (threads_ > 1) {
      ReadEntityListInParts(text_, pairs_, threads_, entities, pages_, reader_.Cancel, parsed_);
      if (Cancelled(reader_)) return false;
    }
    for (;;) {
      if (!ReadEntityListInSteps(text_, pairs_, entities, pages_, parsed_)) return false;
      pairs_.Next(pair);
      if (EqualsIgnoringAsciiCase(pair.Value, "ENDSEC") || EndsSection(pair.Value)) {
        pairs_.PutBack(pair);
        return true;
      }
      ReportStray(pair, "inside the ENTITIES section");
    }
  }

  bool ReadHeader() {
    DxfPair pair;
    enum class Variable { Other, Version, Units, LinetypeScale, LineweightDefault, PaperMin, PaperMax, PointMode, PointSize };
    Variable follows = Variable::Other;  // the header variable whose value comes next
    std::string variable;                // the name of the variable whose groups come now
    while (NextGoodPair(pairs_, log_, pair)) {
      if (pair.Code == 0) {
        pairs_.PutBack(pair);
        return true;
      }
      if (pair.Code == 9) variable = TrimSpaces(pair.Value).substr(0, 32);
      else TakeHeaderGroup(drawing_.Header, variable, pair.Code, pair.Value);
      if (follows == Variable::Version && pair.Code == 1) drawing_.Version = UpperAscii(pair.Value);
      if (follows == Variable::Units && pair.Code == 70) ReadUnits(TrimSpaces(pair.Value));
      if (follows == Variable::LinetypeScale && pair.Code == 40) ReadLinetypeScale(pair);
      if (follows == Variable::LineweightDefault && pair.Code == 370) ReadLineweightDefault(pair);
      if (follows == Variable::PointMode && pair.Code == 70) ReadPointMode(pair);
      if (follows == Variable::PointSize && pair.Code == 40) ReadPointSize(pair);
      const bool paperCorner = follows == Variable::PaperMin || follows == Variable::PaperMax;
      if (paperCorner) ReadPaperLimit(follows == Variable::PaperMin, pair);
      // A corner is two groups (10 and 20): it is read up to the next variable.
      if (paperCorner && pair.Code != 9) continue;
      follows = pair.Code != 9                                     ? Variable::Other
                : EqualsIgnoringAsciiCase(pair.Value, "$ACADVER")   ? Variable::Version
                : EqualsIgnoringAsciiCase(pair.Value, "$INSUNITS")  ? Variable::Units
                : EqualsIgnoringAsciiCase(pair.Value, "$LTSCALE")   ? Variable::LinetypeScale
                : EqualsIgnoringAsciiCase(pair.Value, "$LWDEFAULT") ? Variable::LineweightDefault
                : EqualsIgnoringAsciiCase(pair.Value, "$PLIMMIN")   ? Variable::PaperMin
                : EqualsIgnoringAsciiCase(pair.Value, "$PLIMMAX")   ? Variable::PaperMax
                : EqualsIgnoringAsciiCase(pair.Value, "$PDMODE")    ? Variable::PointMode
                : EqualsIgnoringAsciiCase(pair.Value, "$PDSIZE")    ? Variable::PointSize
                                                                     : Variable::Other;
    }
    return false;
  }

  // A scale no pattern can be drawn at (0, negative, beyond 1e12) leaves 1.
  void ReadLinetypeScale(const DxfPair& pair) {
    const auto scale = ParsePlainNumber(pair.Value);
    if (scale && *scale > 0 && *scale <= 1e12) {
      drawing_.LinetypeScale = *scale;
      return;
    }
    log_.Add(pair.Line, "$LTSCALE \"" + std::string(pair.Value.substr(0, 40)) + "\" is not a positive number; 1 is used");
  }

  // The default weight is a weight: BYLAYER, BYBLOCK or DEFAULT leave 0.25 mm.
  void ReadLineweightDefault(const DxfPair& pair) {
    const auto weight = ParsePlainNumber(pair.Value);
    const int value = weight && std::fabs(*weight) < 1e4 ? int(std::lround(*weight)) : kLineweightByLayer;
    const int16_t sound = SoundLineweight(value);
    if (sound >= 0) drawing_.LineweightDefault = sound;
    if (sound < 0 || !IsStandardLineweight(value))
      log_.Add(pair.Line, "$LWDEFAULT \"" + std::string(pair.Value.substr(0, 40)) + "\" is not a standard weight; " +
                              std::to_string(drawing_.LineweightDefault) + " is used");
  }

  // A corner of the one sheet of a file older than layouts, in its groups 10 and 20.
  void ReadPaperLimit(bool lower, const DxfPair& pair) {
    const auto number = ParsePlainNumber(pair.Value);
    if (!number || !std::isfinite(*number) || (pair.Code != 10 && pair.Code != 20)) return;
    double& side = pair.Code == 10 ? (lower ? paperLimits_.MinX : paperLimits_.MaxX)
                                   : (lower ? paperLimits_.MinY : paperLimits_.MaxY);
    side = *number;
    paperLimits_.Given = true;
  }

  // A code that is not a whole number leaves the drawing unitless.
  void ReadUnits(std::string_view text) {
    int units = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), units);
    if (error == std::errc() && end == text.data() + text.size()) drawing_.Units = units;
  }

  // A mode that is not one of the shapes and frames, or a size that is not a
  // finite number, is reported and the point drawn as if the header had not
  // given it.
  void ReadPointMode(const DxfPair& pair) {
    const std::optional<double> mode = ParsePlainNumber(TrimSpaces(pair.Value));
    const int shape = mode && *mode >= 0 && *mode < 128 && *mode == std::floor(*mode) ? int(*mode) : -1;
    if (shape >= 0 && (shape & 31) <= 4 && (shape & ~(31 | 32 | 64)) == 0) {
      drawing_.PointMode = shape;
      return;
    }
    log_.Add(pair.Line, "$PDMODE " + std::string(TrimSpaces(pair.Value)).substr(0, 40) +
                            " is no point mode; points are drawn as dots");
  }

  void ReadPointSize(const DxfPair& pair) {
    const std::optional<double> size = ParsePlainNumber(TrimSpaces(pair.Value));
    if (size && std::isfinite(*size) && std::fabs(*size) < 1e100) {
      drawing_.PointSize = *size;
      return;
    }
    log_.Add(pair.Line, "$PDSIZE " + std::string(TrimSpaces(pair.Value)).substr(0, 40) +
                            " is no size; points are drawn at 5 % of the canvas height");
  }

  bool ReadTables() {
    DxfPair pair;
    bool inOtherTable = false;  // inside a table that is not read
    for (;;) {
      if (!SkipToCodeZero(pairs_, log_)) return false;
      pairs_.Next(pair);
      if (!EqualsIgnoringAsciiCase(pair.Value, "TABLE")) {
        if (EqualsIgnoringAsciiCase(pair.Value, "ENDSEC") || EndsSection(pair.Value)) {
          pairs_.PutBack(pair);
          return true;
        }
        if (EqualsIgnoringAsciiCase(pair.Value, "ENDTAB")) {
          if (!inOtherTable) ReportStray(pair, "in the TABLES section");
          inOtherTable = false;
        }
        continue;  // an entry of a table that is not read
      }
      const int64_t tableLine = pair.Line;
      inOtherTable = true;
      const GroupLookup named = ReadIfCode(pairs_, log_, 2, pair);
      if (named == GroupLookup::TextEnded) return false;
      if (named == GroupLookup::Other) continue;
      const std::string table = UpperAscii(TrimSpaces(pair.Value));
      if (table == "BLOCK_RECORD") {
        if (!ReadBlockRecordTable(pairs_, log_, blockRecords_)) return false;
        continue;  // its ENDTAB is met as any other table's
      }
      if (table != "LAYER" && table != "STYLE" && table != "LTYPE") continue;
      inOtherTable = false;
      const bool read = table == "LAYER"   ? ReadLayerTable(pairs_, reader_.LayerTable, log_)
                        : table == "STYLE" ? ReadStyleTable(pairs_, drawing_.Styles, log_)
                                           : ReadLinetypeTable(pairs_, drawing_.Linetypes, log_);
      if (!read) return false;
      pairs_.Next(pair);
      if (!EqualsIgnoringAsciiCase(pair.Value, "ENDTAB")) {
        pairs_.PutBack(pair);
        log_.Add(pair.Line, "the " + table + " table that starts at line " + std::to_string(tableLine) +
                                " has no ENDTAB");
      }
    }
  }

  bool ReadBlocks() {
    DxfPair pair;
    for (;;) {
      if (!SkipToCodeZero(pairs_, log_)) return false;
      pairs_.Next(pair);
      if (EqualsIgnoringAsciiCase(pair.Value, "BLOCK")) {
        DxfBlock& block = drawing_.Blocks.emplace_back();
        if (!ReadBlock(pairs_, block, log_, pair.Line, blockEntities_, &references_, &drawing_.SkippedKinds)) return false;
        if (parsed_) parsed_(pairs_.BytesRead());
      } else if (EqualsIgnoringAsciiCase(pair.Value, "ENDSEC") || EndsSection(pair.Value)) {
        pairs_.PutBack(pair);
        return true;
      } else {
        ReportStray(pair, "in the BLOCKS section, outside a block,");
      }
    }
  }

  std::string_view text_;
  PairReader pairs_;
  DxfReader& reader_;
  DxfDrawing& drawing_;
  ProblemLog log_;
  std::vector<BlockReference> references_;  // checked once every block is known
  std::vector<DxfBlockRecord> blockRecords_;  // what ties the layouts to their blocks
  PaperLimits paperLimits_;
  std::vector<DxfEntity> blockEntities_;  // room reused by every block
  int threads_;
  TextPages pages_;
  ParsedBytes parsed_;  // set when the reader hears the parsing
  size_t told_ = 0;
};

void ResetDrawing(DxfReader& reader, DxfDrawing& drawing) {
  reader.LayerTable.clear();
  reader.SectionLines.clear();
  drawing = DxfDrawing();
}

// A drawing always holds at least one block and one entity, empty ones when
// the file gave none.
void EnsurePlaceholders(DxfDrawing& drawing) {
  if (drawing.Blocks.empty()) drawing.Blocks.emplace_back();
  if (drawing.Entities.empty()) drawing.Entities.emplace_back();
}

// The bytes of a file into the drawing and the layer table, both empty.
// A binary file is read as the text file it stands for; what broke its
// conversion joins the load report after what the text gave. The pages of
// the bytes are given back as `pages` says as they are read. A text that is not UTF-8 is read as its header's code page says,
// converted whole; as Windows-1252, the common case, value by value.
LoadResult ReadText(DxfReader& reader, std::string_view bytes, std::string_view name, DxfDrawing& drawing,
                    TextPages pages = TextPages::Kept) {
  if (bytes.empty()) return Failure(LoadStatus::Empty, name, "the file is empty");
  BinaryDxfText binary;
  if (bytes.starts_with("AutoCAD Binary DXF")) {
    if (!BinaryDxfToText(bytes, binary))
      return Failure(LoadStatus::BinaryDxf, name, "is a binary DXF file whose groups cannot be read");
    bytes = binary.Text;
    pages = TextPages::Kept;
  }
  std::string converted;
  TextEncoding encoding = TextEncoding::Utf8;
  if (!IsValidUtf8OnThreads(bytes, LoadThreadCount(reader.Threads, bytes.size()))) {
    if (std::optional<std::string> byCodePage = ConvertByHeaderCodePage(bytes, drawing.Problems))
      converted = std::move(*byCodePage);
    else encoding = TextEncoding::Windows1252;
  }
  std::string_view text = converted.empty() ? bytes : converted;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (!StartsLikeDxf(text)) return NotDxf(name);
  SectionWalker(text, encoding, reader, drawing, converted.empty() ? pages : TextPages::Kept).Run();
  ProblemLog log(drawing.Problems, drawing.UnlistedProblems);
  for (LoadProblem& problem : binary.Problems) log.Add(problem.Line, std::move(problem.Message));
  return {};
}

// Runs `read` on an empty drawing and layer table. Memory that runs out ends
// the load, not the program: a huge or hostile file is refused like any file
// that cannot be read.
template <typename Read>
LoadResult ReadWithinMemory(DxfReader& reader, DxfDrawing& drawing, std::string_view name, Read&& read) {
  LoadResult result;
  bool outOfMemory = false;
  try {
    result = read();
  } catch (const std::bad_alloc&) {
    outOfMemory = true;
  } catch (const std::length_error&) {  // a list that would outgrow its largest size
    outOfMemory = true;
  }
  if (outOfMemory) {
    ResetDrawing(reader, drawing);  // first, to make room for the message
    result = OutOfMemory(name);
  } else if (result.Status == LoadStatus::Cancelled) {
    ResetDrawing(reader, drawing);
  }
  EnsurePlaceholders(drawing);
  return result;
}

}  // namespace

LoadResult LoadDrawing(DxfReader& reader, const std::string& path, DxfDrawing& drawing) {
  ResetDrawing(reader, drawing);
  return ReadWithinMemory(reader, drawing, path, [&] {
    MappedFile mapped;
    FileBytes bytes;
    const LoadResult read = ReadWholeFile(reader, path, mapped, bytes);
    if (!read.Loaded()) return read;
    const std::string_view text = mapped.View().data() ? mapped.View() : bytes.View();
    const TextPages pages = mapped.View().data() ? TextPages::GivenBackAsRead : TextPages::GivenBack;
    const LoadResult parsed = ReadText(reader, text, path, drawing, pages);
    if (mapped.CutShort()) {
      ResetDrawing(reader, drawing);
      return CutShort(path);
    }
    if (parsed.Loaded() && !Cancelled(reader)) {
      FindImageFiles(drawing, path);
      if (reader.References != ReferenceSearch::None)
        ReadExternalReferences(reader, path, drawing, reader.LayerTable);
    }
    return Cancelled(reader) ? CancelledLoad(path) : parsed;
  });
}

std::string WhyFileCannotBeRead(const std::string& path) {
  int fd = -1;
  struct stat info {};
  const LoadResult opened = OpenRegularFile(path, fd, info);
  if (fd >= 0) ::close(fd);
  return opened.Message;
}

LoadResult LoadDrawingFromBytes(DxfReader& reader, std::string_view bytes, std::string_view name,
                                DxfDrawing& drawing) {
  ResetDrawing(reader, drawing);
  return ReadWithinMemory(reader, drawing, name, [&] { return ReadText(reader, bytes, name, drawing); });
}

}  // namespace DXF
