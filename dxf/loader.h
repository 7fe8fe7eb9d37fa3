#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/drawing_model.h"

namespace DXF {

// Where the files of external references are looked for (external_references.h).
enum class ReferenceSearch {
  AsGivenThenBeside,  // the path as given (a relative one from the drawing's folder), then the file name there
  BesideOnly,         // only the file name in the drawing's folder
  None,               // not at all: each reference stays an empty block
};

// What a load leaves beside the drawing, and how it reports block failures.
struct DxfReader {
  std::vector<DxfLayer> LayerTable;  // the LAYER table of the file loaded last
  // Room for the lines that ReadSection collects, for callers that read a file
  // as collected lines (collected_lines.h). A load empties it and leaves it
  // empty: the loader reads the file as pairs and collects no lines.
  std::vector<std::string> SectionLines;
  // Called with "ERROR  " and a description for each problem inside a block
  // definition; the window shows it in a message box. May be empty.
  std::function<void(const std::string&)> OnBlockError;
  // Called from the loading thread as the load goes on, with the bytes dealt
  // with so far and the file's size. May be empty.
  std::function<void(int64_t done, int64_t total)> OnProgress;
  // Called from the loading thread as the text is parsed, at most a megabyte
  // apart, with the bytes of it parsed so far (those of every part read on
  // the threads, wherever they lie) and its size, the file's unless it was
  // converted; last with the size twice. May be empty.
  std::function<void(int64_t parsed, int64_t total)> OnParsed;
  // Set from any thread to stop the load, which then ends Cancelled; may be null.
  // It is heard while the file is read and between the parts of a list read
  // on several threads.
  const std::atomic<bool>* Cancel = nullptr;
  // The threads that read a long entity list, in parts joined in file order
  // into what one thread reads (parallel_load.h): 0 chooses by the file's size
  // and the machine, or takes the environment's PELLORIN_THREADS.
  int Threads = 0;
  ReferenceSearch References = ReferenceSearch::AsGivenThenBeside;
};

enum class LoadStatus {
  Loaded,       // the file was read; the drawing's report lists any problems
  CannotOpen,   // missing, unreadable, not a regular file, or too large
  Empty,        // the file has no bytes
  BinaryDxf,    // a binary DXF whose groups cannot be read
  NotDxf,       // the text does not start as a DXF file does
  OutOfMemory,  // the memory ran out while the file was read
  Cancelled,    // DxfReader::Cancel was set before the load was done
};

struct LoadResult {
  LoadStatus Status = LoadStatus::Loaded;
  std::string Message;  // names the file and the reason; empty when Loaded
  bool Loaded() const { return Status == LoadStatus::Loaded; }
};

// Reads the DXF file at `path` into `drawing` and `reader.LayerTable`,
// replacing what they held. A file that cannot be read, also for want of
// memory, leaves an empty drawing (one empty block, one empty entity) and an
// empty layer table; so does a cancelled load. The files of its images are
// looked up from the file's folder (FindImageFiles), and its external
// references read (ReadExternalReferences).
[[nodiscard]] LoadResult LoadDrawing(DxfReader& reader, const std::string& path, DxfDrawing& drawing);

// Why the file at `path` cannot be read, in the words of a load's message
// ("PATH: is not a regular file", "PATH: Permission denied"); empty when it
// opens as a regular file of a size a load takes.
[[nodiscard]] std::string WhyFileCannotBeRead(const std::string& path);

// Whether `head`, the first bytes of a file, already shows that the file is
// no DXF file, whatever follows, as a load of the whole would find (NotDxf,
// or Empty for no bytes at all): its first group that is not a comment is
// whole among them and does not open a section, or its first line has no
// end among them, longer than any group code. LoadDrawing judges a file so
// by its first 64 KB before it reads the rest.
[[nodiscard]] bool HeadRefusesDxf(std::string_view head);

// The same for the bytes of a file held in memory; `name` is used in
// messages. No image file is looked up: every image shows its frame; no
// external reference is read.
[[nodiscard]] LoadResult LoadDrawingFromBytes(DxfReader& reader, std::string_view bytes, std::string_view name,
                                              DxfDrawing& drawing);

}  // namespace DXF
