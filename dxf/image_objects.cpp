#include "dxf/image_objects.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "dxf/record_reading.h"
#include "dxf/text.h"

namespace DXF {

namespace {

// As the entity reader reads a group 340 that it keeps: a plain number as
// that number, any other text in capitals.
Value HandleValue(std::string_view text) {
  if (const auto number = ParsePlainNumber(text)) return Value::Number(*number);
  return Value::Text(UpperAscii(text));
}

}  // namespace

bool ReadImageDefinition(PairReader& pairs, ProblemLog& log, int64_t keywordLine,
                         std::vector<DxfImageFile>& images) {
  DxfImageFile image;
  image.Line = keywordLine;
  bool named = false;
  const auto dropped = [keywordLine] { return "IMAGEDEF at line " + std::to_string(keywordLine) + " dropped: "; };
  const RecordEnd end = ReadRecordGroups(pairs, log, dropped, [&](const DxfPair& pair) -> std::optional<std::string> {
    if (pair.Code == 5) image.Handle = HandleValue(pair.Value);
    if (pair.Code == 1) {
      image.Path = std::string(pair.Value);
      named = true;
    }
    return std::nullopt;
  });
  if (end == RecordEnd::Closed && (!named || image.Path.empty()))
    log.Add(keywordLine, dropped() + "it names no file (group 1)");
  else if (end == RecordEnd::Closed)
    images.push_back(std::move(image));
  return end != RecordEnd::TextEnded;
}

namespace {

// What a path on disk is, by its status (a link counts as what it leads to).
enum class Met { RegularFile, OtherThing, Nothing };

Met WhatIsAt(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error || !std::filesystem::exists(status)) return Met::Nothing;
  return std::filesystem::is_regular_file(status) ? Met::RegularFile : Met::OtherThing;
}

std::string WithSlashes(std::string_view path) {
  std::string slashed(path);
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  return slashed;
}

// The places an image's file may be, in the order they are tried.
std::vector<std::filesystem::path> Candidates(const DxfImageFile& image, const std::filesystem::path& folder,
                                              ImageSearch search) {
  std::vector<std::filesystem::path> candidates;
  if (search == ImageSearch::AsGivenThenBeside) {
    const std::filesystem::path given(WithSlashes(image.Path));
    candidates.push_back(given.is_absolute() ? given : folder / given);
  }
  const std::string_view name = FileNameOf(image.Path);
  if (!name.empty() && name != "." && name != "..") candidates.push_back(folder / std::string(name));
  return candidates;
}

// Paths in the report are cut to this many bytes: a file may give any length.
constexpr size_t kLongestReportedPath = 260;
// At most this many images are looked up in one drawing, so that a hostile
// file cannot make a load ask the disk a million times.
constexpr size_t kMostImagesLookedUp = 10'000;

void ReportMissing(ProblemLog& log, const DxfImageFile& image, bool somethingElseThere) {
  std::string message = "image file not found: " + image.Path.substr(0, kLongestReportedPath);
  if (somethingElseThere) message += " (what is there is not a regular file)";
  log.Add(image.Line, std::move(message));
}

}  // namespace

void FindImageFiles(DxfDrawing& drawing, std::string_view drawingPath, ImageSearch search) {
  std::filesystem::path folder = std::filesystem::path(drawingPath).parent_path();
  if (folder.empty()) folder = ".";
  ProblemLog log(drawing.Problems, drawing.UnlistedProblems);
  size_t lookedUp = 0;
  for (DxfImageFile& image : drawing.ImageFiles) {
    image.Found.clear();
    if (lookedUp++ == kMostImagesLookedUp) {
      log.Add(image.Line, "more than " + std::to_string(kMostImagesLookedUp) +
                              " image files: this one and those after it are not looked for");
    }
    if (lookedUp > kMostImagesLookedUp) continue;
    bool somethingElseThere = false;
    for (const std::filesystem::path& candidate : Candidates(image, folder, search)) {
      const Met met = WhatIsAt(candidate);
      if (met == Met::RegularFile) {
        image.Found = candidate.string();
        break;
      }
      somethingElseThere = somethingElseThere || met == Met::OtherThing;
    }
    if (image.Found.empty()) ReportMissing(log, image, somethingElseThere);
  }
}

const DxfImageFile* FindImageFile(const std::vector<DxfImageFile>& images, const Value& handle) {
  const auto found =
      std::find_if(images.begin(), images.end(), [&handle](const DxfImageFile& image) { return image.Handle == handle; });
  return found == images.end() ? nullptr : &*found;
}

std::string_view FileNameOf(std::string_view path) {
  const size_t separator = path.find_last_of("/\\");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

}  // namespace DXF
