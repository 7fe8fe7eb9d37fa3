#include "dxf/parallel_load.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <optional>
#include <thread>

#include "dxf/entity_kind.h"
#include "dxf/memory_advice.h"
#include "dxf/text.h"

namespace DXF {

namespace {

constexpr size_t kSmallestParallelText = size_t(4) << 20;
constexpr int kMostThreads = 8;
// More parts than threads, so that a thread that is done early takes another.
constexpr int kPartsPerThread = 3;

bool IsLineStart(std::string_view text, size_t at) {
  if (at == 0) return true;
  if (at >= text.size()) return false;
  return text[at - 1] == '\n' || (text[at - 1] == '\r' && text[at] != '\n');
}

// The start of the line after the one `at` is in, or the text's size.
size_t NextLineStart(std::string_view text, size_t at) {
  const size_t end = text.find_first_of("\r\n", at);
  if (end == std::string_view::npos) return text.size();
  return end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
}

bool OpensTopLevelEntity(std::string_view keyword) {
  return FindKindLayout(keyword) && !EqualsIgnoringAsciiCase(keyword, "VERTEX") &&
         !EqualsIgnoringAsciiCase(keyword, "SEQEND") && !EqualsIgnoringAsciiCase(keyword, "ATTRIB");
}

bool EndsSectionKeyword(std::string_view keyword) {
  return EqualsIgnoringAsciiCase(keyword, "ENDSEC") || EqualsIgnoringAsciiCase(keyword, "SECTION") ||
         EqualsIgnoringAsciiCase(keyword, "EOF");
}

// The first line start at or after `at` that holds a 0 code line followed by
// the keyword of a top-level entity; nothing when the section or the text
// ends first.
std::optional<size_t> FindCut(std::string_view text, size_t at) {
  if (!IsLineStart(text, at)) at = NextLineStart(text, at);
  while (at < text.size()) {
    const size_t valueStart = NextLineStart(text, at);
    if (TrimSpaces(text.substr(at, text.find_first_of("\r\n", at) - at)) == "0" && valueStart < text.size()) {
      const size_t valueEnd = std::min(text.find_first_of("\r\n", valueStart), text.size());
      const std::string_view keyword = TrimSpaces(text.substr(valueStart, valueEnd - valueStart));
      if (OpensTopLevelEntity(keyword)) return at;
      if (EndsSectionKeyword(keyword)) return std::nullopt;
    }
    at = valueStart;
  }
  return std::nullopt;
}

// The lines that end in `text` from `begin` to `end` as the line reader counts
// them: at LF, at a CR not followed by LF, at CRLF once.
int64_t CountLineEnds(std::string_view text, size_t begin, size_t end) {
  int64_t count = 0;
  const char* const p = text.data();
  const size_t lastPair = end < text.size() ? end : end - 1;  // p[i + 1] stays inside the text
  for (size_t i = begin; i < lastPair; ++i) count += (p[i] == '\n') | ((p[i] == '\r') & (p[i + 1] != '\n'));
  if (lastPair < end) count += p[lastPair] == '\n' || p[lastPair] == '\r';
  return count;
}

// One part of the list, read on its own.
struct Part {
  size_t Start = 0;
  LineReader::Mark StartMark{};
  const char* Stop = nullptr;        // the next part's start; null for the last part
  const char* NextKeyword = nullptr;  // where the next part's first value lies
  std::vector<DxfEntity> Entities;
  std::vector<LoadProblem> Problems;
  int64_t Unlisted = 0;
  std::vector<BlockReference> References;
  SkippedKindCounts Skipped;
  std::optional<PairReader> Pairs;  // where the reading ended
  bool HandedOver = false;          // it ended at the first group of the next part
  bool Read = false;
  std::exception_ptr Failure;
};

void ReadPart(std::string_view text, Part& part) {
  PairReader pairs(text, part.StartMark);
  ProblemLog log(part.Problems, part.Unlisted);
  // A guess of the most entities the part can hold, so that its list is not
  // copied as it grows: room that is not used is never touched.
  const size_t partBytes = (part.Stop ? static_cast<size_t>(part.Stop - text.data()) : text.size()) - part.Start;
  part.Entities.reserve(partBytes / 40 + 16);
  AdviseHugePages(part.Entities.data(), part.Entities.capacity() * sizeof(DxfEntity));
  if (ReadEntityList(pairs, part.Entities, log, &part.References, &part.Skipped, part.Stop) && part.Stop) {
    DxfPair next;
    (void)pairs.Next(next);  // the pair the list ended at, given back again
    pairs.PutBack(next);
    part.HandedOver = next.Value.data() == part.NextKeyword;
  }
  part.Pairs.emplace(pairs);
  part.Read = true;
}

// Whether the skipped kinds of a part join those before it as reading on one
// thread would count them: it cannot once keywords go to the "other" count,
// as the order in which they first came is not kept.
bool SkippedKindsJoin(const SkippedKindCounts& before, const SkippedKindCounts& part) {
  if (part.contains(DxfDrawing::kOtherKinds) || before.contains(DxfDrawing::kOtherKinds)) return part.empty();
  size_t added = 0;
  for (const auto& [keyword, count] : part) added += !before.contains(keyword);
  return before.size() + added <= DxfDrawing::kMostSkippedKinds;
}

void Join(Part& part, const EntityListTarget& target) {
  for (BlockReference& reference : part.References) target.References.push_back(std::move(reference));
  for (LoadProblem& problem : part.Problems) target.Log.Add(problem.Line, std::move(problem.Message));
  target.UnlistedProblems += part.Unlisted;
  for (const auto& [keyword, count] : part.Skipped) target.Skipped[keyword] += count;
  std::move(part.Entities.begin(), part.Entities.end(), std::back_inserter(target.Entities));
  std::vector<DxfEntity>().swap(part.Entities);  // its pages go back before the next part's are touched
}

void RunOnThreads(int threads, std::vector<Part>& parts, std::string_view text, const std::atomic<bool>* cancel) {
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t index; (index = next.fetch_add(1)) < parts.size();) {
      if (cancel && cancel->load(std::memory_order_relaxed)) return;
      try {
        ReadPart(text, parts[index]);
      } catch (...) {
        parts[index].Failure = std::current_exception();
      }
    }
  };
  std::vector<std::jthread> helpers;
  for (int t = 1; t < threads; ++t) helpers.emplace_back(work);
  work();
}

}  // namespace

int LoadThreadCount(int asked, size_t textBytes) {
  if (asked > 0) return std::min(asked, 64);
  if (const char* given = std::getenv("PELLORIN_THREADS")) {
    const int threads = std::atoi(given);
    if (threads > 0) return std::min(threads, 64);
  }
  if (textBytes < kSmallestParallelText) return 1;
  return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMostThreads);
}

std::vector<size_t> FindPartStarts(std::string_view text, size_t from, int parts) {
  std::vector<size_t> starts{from};
  const size_t step = (text.size() - std::min(from, text.size())) / static_cast<size_t>(std::max(parts, 1));
  for (int k = 1; k < parts && step > 0; ++k) {
    const size_t cut = std::max(from + step * static_cast<size_t>(k), starts.back() + 1);
    const std::optional<size_t> start = FindCut(text, cut);
    if (!start) break;
    if (*start > starts.back()) starts.push_back(*start);
  }
  return starts;
}

void ReadEntityListInParts(std::string_view text, PairReader& pairs, int threads, const EntityListTarget& target,
                           const std::atomic<bool>* cancel) {
  if (pairs.HasPutBack()) return;
  const LineReader::Mark first = pairs.Save();
  const std::vector<size_t> starts = FindPartStarts(text, first.Position, threads * kPartsPerThread);
  if (starts.size() < 2) return;
  std::vector<Part> parts(starts.size());
  for (size_t k = 0; k < parts.size(); ++k) {
    parts[k].Start = starts[k];
    if (k + 1 < parts.size()) {
      parts[k].Stop = text.data() + starts[k + 1];
      const size_t keyword = NextLineStart(text, starts[k + 1]);
      parts[k].NextKeyword = TrimSpaces(text.substr(keyword, text.find_first_of("\r\n", keyword) - keyword)).data();
    }
  }
  // The line numbers each part starts at, counted on the threads first.
  std::vector<int64_t> lineEnds(parts.size());
  {
    std::atomic<size_t> next{0};
    auto count = [&] {
      for (size_t k; (k = next.fetch_add(1)) < parts.size();)
        lineEnds[k] = CountLineEnds(text, starts[k], k + 1 < parts.size() ? starts[k + 1] : starts[k]);
    };
    std::vector<std::jthread> helpers;
    for (int t = 1; t < threads; ++t) helpers.emplace_back(count);
    count();
  }
  int64_t line = first.LineNumber;
  for (size_t k = 0; k < parts.size(); ++k) {
    parts[k].StartMark = {starts[k], line};
    line += lineEnds[k];
  }
  RunOnThreads(threads, parts, text, cancel);

  size_t most = target.Entities.size();
  for (const Part& part : parts) most += part.Entities.size();
  if (most > target.Entities.capacity()) {
    target.Entities.reserve(most);
    AdviseHugePages(target.Entities.data(), target.Entities.capacity() * sizeof(DxfEntity));
  }
  size_t joined = 0;
  for (; joined < parts.size(); ++joined) {
    Part& part = parts[joined];
    if (part.Failure) std::rethrow_exception(part.Failure);
    if (!part.Read || !SkippedKindsJoin(target.Skipped, part.Skipped)) break;
    Join(part, target);
    if (!part.HandedOver) {
      pairs = *part.Pairs;
      return;
    }
  }
  // The one-thread reading goes on at the start of the first part not joined.
  if (joined < parts.size()) pairs = PairReader(text, parts[joined].StartMark);
}

}  // namespace DXF
