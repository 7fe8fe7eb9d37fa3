#include "dxf/parallel_load.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>

#include "dxf/byte_words.h"
#include "dxf/entity_kind.h"
#include "dxf/memory_advice.h"
#include "dxf/text.h"

namespace DXF {

namespace {

constexpr size_t kSmallestParallelText = size_t(4) << 20;
constexpr int kMostThreads = 8;
// More parts than threads, so that a thread that is done early takes another.
constexpr int kPartsPerThread = 3;
// Text bytes an entity takes, on the small side of what files hold: the room
// kept for a text's entities is its size over this.
constexpr size_t kBytesPerEntityGuess = 64;
// The text read on one thread between looks at what it may give back.
constexpr size_t kReleaseStep = size_t(1) << 20;
// The share of a file that one thread reads at a time.
constexpr size_t kFilePiece = size_t(4) << 20;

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
  const char* const p = text.data();
  // Sixteen characters at a time while the one after them is inside the text.
  const size_t blocks = end > begin && text.size() > begin ? std::min(end - begin, text.size() - begin - 1) / 16 : 0;
  int64_t count = words::LineEndsInBlocks(p + begin, blocks);
  size_t i = begin + 16 * blocks;
  const size_t lastPair = end < text.size() ? end : end - 1;  // p[i + 1] stays inside the text
  for (; i < lastPair; ++i) count += (p[i] == '\n') | ((p[i] == '\r') & (p[i + 1] != '\n'));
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
  bool Done = false;  // read, or passed over for a cancel
  size_t MovedTo = 0;  // where its entities were moved to in the list, once they were
  std::exception_ptr Failure;
};

// A part is read a megabyte at a time, each step's bytes added to `parsed`
// and told to `stepped`: a progress bar follows the parts as they are read.
void ReadPart(std::string_view text, TextEncoding encoding, TextPages pages, Part& part, std::atomic<size_t>& parsed,
              const std::function<void()>& stepped) {
  PairReader pairs(text, part.StartMark, encoding);
  ProblemLog log(part.Problems, part.Unlisted);
  const size_t partEnd = part.Stop ? static_cast<size_t>(part.Stop - text.data()) : text.size();
  size_t counted = part.Start;
  for (;;) {
    const size_t stepEnd = pairs.BytesRead() + kReleaseStep;
    const bool lastStep = stepEnd >= partEnd;
    const char* const stop = lastStep ? part.Stop : text.data() + stepEnd;
    const bool listGoesOn = ReadEntityList(pairs, part.Entities, log, &part.References, &part.Skipped, stop);
    const size_t reached = std::min(pairs.BytesRead(), partEnd);
    if (reached > counted) parsed.fetch_add(reached - counted, std::memory_order_relaxed);
    counted = std::max(counted, reached);
    if (stepped) stepped();
    if (!listGoesOn || !stop) break;
    DxfPair next;
    (void)pairs.Next(next);  // the pair the list ended at, given back again
    pairs.PutBack(next);
    if (lastStep) {
      part.HandedOver = next.Value.data() == part.NextKeyword;
      break;
    }
    if (next.Value.data() < stop) break;  // the list ended before the step did
  }
  part.Pairs.emplace(pairs);
  part.Read = true;
  // A neighbour still reading a page shared with this part reads it again.
  if (pages == TextPages::GivenBackAsRead)
    ReleasePages(const_cast<char*>(text.data()) + part.Start, pairs.BytesRead() - part.Start);
  // The room the guess kept past the part's entities, back to the system:
  // a huge page that the last of them only began is split, not held whole.
  std::vector<DxfEntity>& entities = part.Entities;
  ReleasePages(entities.data() + entities.size(), (entities.capacity() - entities.size()) * sizeof(DxfEntity));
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

// How many parts, from the first, join into what one thread reads.
size_t JoinableParts(std::vector<Part>& parts, const SkippedKindCounts& skippedBefore) {
  SkippedKindCounts skipped = skippedBefore;
  for (size_t k = 0; k < parts.size(); ++k) {
    Part& part = parts[k];
    if (part.Failure) std::rethrow_exception(part.Failure);
    if (!part.Read || !SkippedKindsJoin(skipped, part.Skipped)) return k;
    for (const auto& [keyword, count] : part.Skipped) skipped[keyword] += count;
    if (!part.HandedOver) return k + 1;
  }
  return parts.size();
}

// Follows the parts as they are read, in file order. Once a part and every
// part before it are read and join what one thread reads (each ended where
// the next one starts, their skipped kinds counting alike), no reading looks
// at their text again: it is given back. Their entities are moved to the end
// of the list then too, while later parts are still being read, within the
// room the list was given beforehand, so that it never moves while entities
// are moved into it; what does not fit is left to MoveEntities.
class PartsInOrder {
 public:
  PartsInOrder(std::vector<Part>& parts, std::string_view text, const SkippedKindCounts& skippedBefore,
               TextPages pages, std::vector<DxfEntity>& entities)
      : parts_(parts), text_(text), skipped_(skippedBefore), pages_(pages), entities_(entities),
        moving_(entities.capacity() > entities.size()) {}

  // On the thread that read part `k` or passed it over.
  void PartDone(size_t k) {
    size_t firstToMove = 0, endToMove = 0;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      parts_[k].Done = true;
      firstToMove = endToMove = next_;
      for (; joining_ && next_ < parts_.size() && parts_[next_].Done; ++next_) {
        Part& part = parts_[next_];
        if (part.Failure || !part.Read || !part.HandedOver || !SkippedKindsJoin(skipped_, part.Skipped)) {
          joining_ = false;
          break;
        }
        for (const auto& [keyword, count] : part.Skipped) skipped_[keyword] += count;
        if (pages_ == TextPages::GivenBack) {
          char* const start = const_cast<char*>(text_.data()) + part.Start;
          ReleasePages(start, static_cast<size_t>(part.Stop - start));
        }
        moving_ = moving_ && entities_.size() + part.Entities.size() <= entities_.capacity();
        if (!moving_) continue;
        part.MovedTo = entities_.size();
        entities_.resize(entities_.size() + part.Entities.size());  // within its room: nothing moves
        endToMove = next_ + 1;
      }
    }
    // Into records made above, which no other thread touches.
    DxfEntity* const list = entities_.data();
    for (size_t m = firstToMove; m < endToMove; ++m) {
      std::vector<DxfEntity>& moved = parts_[m].Entities;
      std::move(moved.begin(), moved.end(), list + parts_[m].MovedTo);
      std::vector<DxfEntity>().swap(moved);
    }
  }

 private:
  std::mutex mutex_;
  std::vector<Part>& parts_;
  std::string_view text_;
  SkippedKindCounts skipped_;
  const TextPages pages_;
  std::vector<DxfEntity>& entities_;
  bool joining_ = true, moving_;
  size_t next_ = 0;
};

// The entities of the first `count` parts moved to the end of `entities`,
// a batch of parts at a time, each part of a batch on a thread: the list's
// pages are faulted in side by side for each batch, and the parts' pages go
// as soon as they are moved, so that the list and all its parts are never
// held at once.
void MoveEntities(std::vector<Part>& parts, size_t count, int threads, std::vector<DxfEntity>& entities) {
  std::vector<size_t> ends{entities.size()};
  for (size_t k = 0; k < count; ++k) ends.push_back(ends.back() + parts[k].Entities.size());
  if (ends.back() > entities.capacity()) {
    std::vector<DxfEntity> joined;
    joined.reserve(ends.back());
    AdviseHugePages(joined.data(), joined.capacity() * sizeof(DxfEntity));
    std::move(entities.begin(), entities.end(), std::back_inserter(joined));
    entities.swap(joined);
  }
  const auto batch = static_cast<size_t>(std::max(threads, 1));
  for (size_t first = 0; first < count; first += batch) {
    const size_t last = std::min(count, first + batch);
    ForEachOnThreads(threads, last - first, [&](size_t i) {
      PrefaultForWriting(entities.data() + ends[first + i], parts[first + i].Entities.size() * sizeof(DxfEntity));
    });
    entities.resize(ends[last]);
    ForEachOnThreads(threads, last - first, [&](size_t i) {
      std::vector<DxfEntity>& part = parts[first + i].Entities;
      std::move(part.begin(), part.end(), entities.begin() + static_cast<ptrdiff_t>(ends[first + i]));
      std::vector<DxfEntity>().swap(part);
    });
  }
}

// Room at the end of `entities` for those of a list of `textBytes` bytes, as
// parts guess them, untouched until it is used; none where the memory cannot
// be had, as the parts' entities are then moved once they are all read.
void GiveRoomForParts(size_t textBytes, std::vector<DxfEntity>& entities) {
  const size_t room = textBytes / kBytesPerEntityGuess + 16;
  try {
    entities.reserve(entities.size() + room);
  } catch (const std::bad_alloc&) {
    return;
  } catch (const std::length_error&) {
    return;
  }
  AdviseHugePages(entities.data() + entities.size(), (entities.capacity() - entities.size()) * sizeof(DxfEntity));
}

void JoinTheRest(Part& part, const EntityListTarget& target) {
  for (BlockReference& reference : part.References) target.References.push_back(std::move(reference));
  for (LoadProblem& problem : part.Problems) target.Log.Add(problem.Line, std::move(problem.Message));
  target.UnlistedProblems += part.Unlisted;
  for (const auto& [keyword, count] : part.Skipped) target.Skipped[keyword] += count;
}

}  // namespace

int ThreadsAskedByEnvironment(int most) {
  const char* text = std::getenv("PELLORIN_THREADS");
  if (!text || !*text) return 0;
  char* end = nullptr;
  errno = 0;
  const long threads = std::strtol(text, &end, 10);
  if (*end != '\0' || errno != 0 || threads < 1) return 0;
  return int(std::min<long>(threads, most));
}

int LoadThreadCount(int asked, size_t textBytes) {
  constexpr int kMostLoadThreads = 64;
  if (asked > 0) return std::min(asked, kMostLoadThreads);
  if (const int chosen = ThreadsAskedByEnvironment(kMostLoadThreads)) return chosen;
  if (textBytes < kSmallestParallelText) return 1;
  return std::clamp(UsableCores(), 1, kMostThreads);
}

int UsableCores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) return CPU_COUNT(&allowed);
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

void PrefaultOnThreads(void* start, size_t bytes, int threads) {
  // Shares of whole huge pages, so that few huge pages are split between threads.
  constexpr size_t kShareRounding = size_t(2) << 20;
  AdviseHugePages(start, bytes);
  const auto shares = static_cast<size_t>(std::max(threads, 1));
  const size_t share = (bytes / shares + kShareRounding - 1) / kShareRounding * kShareRounding;
  if (shares == 1 || share == 0 || share >= bytes) return PrefaultForWriting(start, bytes);
  ForEachOnThreads(threads, (bytes + share - 1) / share, [&](size_t k) {
    PrefaultForWriting(static_cast<char*>(start) + k * share, std::min(share, bytes - k * share));
  });
}

FileRead ReadFileOnThreads(int fd, char* buffer, size_t size, int threads,
                           const std::function<void(int64_t done, int64_t total)>& onProgress,
                           const std::atomic<bool>* cancel) {
  return InPiecesOnThreads(size, threads, onProgress, cancel, [&](size_t first, size_t length, int& error) {
    PrefaultForWriting(buffer + first, length);
    size_t read = 0;
    while (read < length) {
      const ssize_t got = ::pread(fd, buffer + first + read, length - read, off_t(first + read));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) error = errno;
      if (got <= 0) break;  // an error, or the file shrank while it was read
      read += static_cast<size_t>(got);
    }
    return read;
  });
}

FileRead InPiecesOnThreads(size_t size, int threads,
                           const std::function<void(int64_t done, int64_t total)>& onProgress,
                           const std::atomic<bool>* cancel,
                           const std::function<size_t(size_t first, size_t length, int& error)>& dealWith) {
  const size_t pieces = (size + kFilePiece - 1) / kFilePiece;
  struct Piece {
    size_t Got = 0;
    int Error = 0;
    bool Skipped = false;
  };
  std::vector<Piece> read(pieces);
  std::atomic<size_t> done{0};
  const std::thread::id caller = std::this_thread::get_id();
  ForEachOnThreads(threads, pieces, [&](size_t k) {
    Piece& piece = read[k];
    if (cancel && cancel->load(std::memory_order_relaxed)) {
      piece.Skipped = true;
      return;
    }
    const size_t first = k * kFilePiece, length = std::min(kFilePiece, size - first);
    piece.Got = dealWith(first, length, piece.Error);
    const size_t total = done.fetch_add(piece.Got) + piece.Got;
    if (onProgress && std::this_thread::get_id() == caller && total < size) onProgress(int64_t(total), int64_t(size));
  });
  FileRead result;
  for (size_t k = 0; k < pieces; ++k) {
    result.Bytes += read[k].Got;
    result.Error = read[k].Error;
    result.Cancelled = read[k].Skipped;
    if (read[k].Got < std::min(kFilePiece, size - k * kFilePiece)) break;
  }
  result.CutShort = result.Bytes < size && result.Error == 0 && !result.Cancelled;
  if (onProgress && !result.Cancelled) onProgress(int64_t(result.Bytes), int64_t(size));
  return result;
}

bool IsValidUtf8OnThreads(std::string_view bytes, int threads) {
  const auto shares = static_cast<size_t>(std::max(threads, 1));
  if (shares == 1) return IsValidUtf8(bytes);
  // Each cut moved past the continuation bytes it may fall among, three at
  // most: a valid text then has a sequence start at each, and the shares are
  // valid each exactly when the whole is.
  const size_t share = bytes.size() / shares + 1;
  std::vector<size_t> cuts(shares + 1, bytes.size());
  cuts[0] = 0;
  for (size_t k = 1; k < shares; ++k) {
    size_t cut = std::min(k * share, bytes.size());
    for (int moved = 0; moved < 3 && cut < bytes.size() && (bytes[cut] & 0xC0) == 0x80; ++moved) ++cut;
    cuts[k] = std::max(cut, cuts[k - 1]);
  }
  std::atomic<bool> valid{true};
  ForEachOnThreads(threads, shares, [&](size_t k) {
    if (valid.load(std::memory_order_relaxed) && !IsValidUtf8(bytes.substr(cuts[k], cuts[k + 1] - cuts[k])))
      valid.store(false, std::memory_order_relaxed);
  });
  return valid.load();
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
                           TextPages pages, const std::atomic<bool>* cancel, const ParsedBytes& parsed) {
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
    // A guess of the most entities the part can hold, so that its list is not
    // copied as it grows: room that is not used is never touched. Every part
    // has its room before any lets its go, so that the allocator hands each
    // part pages of its own, which go back to the system once it is moved.
    const size_t partBytes = (k + 1 < parts.size() ? starts[k + 1] : text.size()) - starts[k];
    parts[k].Entities.reserve(partBytes / kBytesPerEntityGuess + 16);
    AdviseHugePages(parts[k].Entities.data(), parts[k].Entities.capacity() * sizeof(DxfEntity));
  }
  // The line numbers each part starts at, counted on the threads first.
  std::vector<int64_t> lineEnds(parts.size());
  ForEachOnThreads(threads, parts.size() - 1,
                   [&](size_t k) { lineEnds[k] = CountLineEnds(text, starts[k], starts[k + 1]); });
  int64_t line = first.LineNumber;
  for (size_t k = 0; k < parts.size(); ++k) {
    parts[k].StartMark = {starts[k], line};
    line += lineEnds[k];
  }
  GiveRoomForParts(text.size() - first.Position, target.Entities);
  PartsInOrder inOrder(parts, text, target.Skipped, pages, target.Entities);
  const TextEncoding encoding = pairs.Encoding();
  std::atomic<size_t> parsedInParts{0};
  const std::thread::id caller = std::this_thread::get_id();
  const std::function<void()> stepped = [&] {
    if (parsed && std::this_thread::get_id() == caller) parsed(first.Position + parsedInParts.load());
  };
  ForEachOnThreads(threads, parts.size(), [&](size_t k) {
    if (!cancel || !cancel->load(std::memory_order_relaxed)) {
      try {
        ReadPart(text, encoding, pages, parts[k], parsedInParts, stepped);
      } catch (...) {
        parts[k].Failure = std::current_exception();
      }
    }
    inOrder.PartDone(k);
  });

  const size_t joined = JoinableParts(parts, target.Skipped);
  MoveEntities(parts, joined, threads, target.Entities);
  for (size_t k = 0; k < joined; ++k) JoinTheRest(parts[k], target);
  if (joined > 0 && !parts[joined - 1].HandedOver) pairs = *parts[joined - 1].Pairs;
  else if (joined < parts.size())  // read on one thread from there
    pairs = PairReader(text, parts[joined].StartMark, pairs.Encoding());
}

bool ReadEntityListInSteps(std::string_view text, PairReader& pairs, const EntityListTarget& target,
                           TextPages pages, const ParsedBytes& parsed) {
  size_t kept = pairs.BytesRead();  // the text from here on may still be read
  for (;;) {
    const size_t stop = pairs.BytesRead() + kReleaseStep;
    if ((pages == TextPages::Kept && !parsed) || stop >= text.size())
      return ReadEntityList(pairs, target.Entities, target.Log, &target.References, &target.Skipped);
    if (!ReadEntityList(pairs, target.Entities, target.Log, &target.References, &target.Skipped, text.data() + stop))
      return false;
    DxfPair next;
    (void)pairs.Next(next);  // the pair the list ended at, given back again
    pairs.PutBack(next);
    if (next.Value.data() < text.data() + stop) return true;  // the list ended before the step did
    const auto reading = static_cast<size_t>(next.Value.data() - text.data());
    if (pages != TextPages::Kept) ReleasePages(const_cast<char*>(text.data()) + kept, reading - kept);
    kept = reading;
    if (parsed) parsed(reading);
  }
}

}  // namespace DXF
