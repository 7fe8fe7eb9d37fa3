#include "tools/render_batch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "dxf/loader.h"
#include "dxf/parallel_load.h"
#include "dxf/text.h"
#include "render/prepared_drawing.h"
#include "raster/qt_painting.h"
#include "tools/whole_file.h"

namespace DXF {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How often the progress line is written where standard error is no terminal.
constexpr auto kLoggedProgressEvery = std::chrono::seconds(5);
// How often the watch over the jobs looks at them: the progress line on a
// terminal, the time limits, a stop asked for.
constexpr int kWatchMilliseconds = 100;

enum class Outcome : uint8_t {
  Pending,
  Written,
  UpToDate,   // its output is newer than it
  Duplicate,  // listed before, and drawn then
  Failed,     // Job::Reason says why
  NotDone,    // the batch was stopped first
};

struct Job {
  std::string Input;   // as listed
  std::string Output;  // empty when the plan finds it cannot be drawn
  Outcome Done = Outcome::Pending;
  std::string Reason;
};

// What the signal handler touches: lock-free atomics and fixed buffers,
// set up before the handler is installed. A process has one set of signal
// handlers, so these are the process's too.
struct PartialName {
  std::atomic<bool> Named{false};
  char Path[PATH_MAX] = {};
};
std::atomic<int> stopSignal{0};
int wakeWatch = -1;  // the write end of a pipe the watch waits on
PartialName* partialNames = nullptr;
size_t partialNameCount = 0;

// The first SIGINT or SIGTERM asks the jobs to stop and wakes the watch; a
// second ends the process at once, after removing the partial files of the
// jobs under way.
extern "C" void OnStopSignal(int signal) {
  const int savedErrno = errno;
  if (stopSignal.exchange(signal) != 0) {
    for (size_t k = 0; k < partialNameCount; ++k)
      if (partialNames[k].Named.load()) ::unlink(partialNames[k].Path);
    ::_exit(128 + signal);
  }
  if (wakeWatch >= 0) (void)!::write(wakeWatch, "", 1);
  errno = savedErrno;
}

const char* SignalName(int signal) { return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal"; }

// A name as the report prints it: control characters as \xNN escapes, so
// that no name can move the cursor or retitle the terminal; other bytes as
// they are.
std::string Shown(std::string_view name) {
  std::string shown;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      shown += c;
      continue;
    }
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02x", byte);
    shown += escape;
  }
  return shown;
}

// The paths of the list, as bytes, into `paths`; why it cannot be read, or empty.
std::string ReadList(const std::string& list, std::vector<std::string>& paths) {
  FILE* file = list == "-" ? stdin : std::fopen(list.c_str(), "rb");
  if (!file) return std::strerror(errno);
  char* line = nullptr;
  size_t capacity = 0;
  ssize_t length = 0;
  while ((length = ::getline(&line, &capacity, file)) >= 0) {
    std::string_view path(line, size_t(length));
    if (path.ends_with('\n')) path.remove_suffix(1);
    if (path.ends_with('\r')) path.remove_suffix(1);
    if (!path.empty()) paths.emplace_back(path);
  }
  const bool failed = std::ferror(file);
  const int reason = errno;
  std::free(line);
  if (file != stdin) std::fclose(file);
  return failed ? std::strerror(reason) : std::string();
}

// The path made absolute from the working folder and lexically normal, with
// no slash at its end.
fs::path AbsoluteNormal(const std::string& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  if (error) absolute = path;
  absolute = absolute.lexically_normal();
  if (!absolute.has_filename() && absolute.has_relative_path()) absolute = absolute.parent_path();
  return absolute;
}

// The longest folder that holds every one of `paths` (absolute and normal).
fs::path CommonFolder(const std::vector<fs::path>& paths) {
  if (paths.empty()) return {};
  fs::path common = paths.front().parent_path();
  for (const fs::path& path : paths) {
    const fs::path folder = path.parent_path();
    fs::path shared;
    for (auto a = common.begin(), b = folder.begin(); a != common.end() && b != folder.end() && *a == *b; ++a, ++b)
      shared /= *a;
    common = std::move(shared);
  }
  return common;
}

// The jobs of the list in its order, each with its output, or marked as a
// duplicate or a failure where the plan alone tells.
std::vector<Job> PlanJobs(const std::vector<std::string>& listed, const BatchOptions& options) {
  std::vector<Job> jobs(listed.size());
  std::vector<fs::path> absolutes;
  absolutes.reserve(listed.size());
  for (const std::string& path : listed) absolutes.push_back(AbsoluteNormal(path));
  const fs::path base = options.Base.empty() ? CommonFolder(absolutes) : AbsoluteNormal(options.Base);
  std::unordered_set<std::string> seen;
  std::unordered_map<std::string, size_t> outputs;
  for (size_t k = 0; k < listed.size(); ++k) {
    Job& job = jobs[k];
    job.Input = listed[k];
    if (!seen.insert(absolutes[k].native()).second) {
      job.Done = Outcome::Duplicate;
      continue;
    }
    const fs::path below = absolutes[k].lexically_relative(base);
    if (below.empty() || *below.begin() == "..") {
      job.Done = Outcome::Failed;
      job.Reason = "lies outside " + base.native();
      continue;
    }
    fs::path output = fs::path(options.OutputFolder) / below;
    output.replace_extension(ExtensionOf(options.Type));
    if (const auto [taken, added] = outputs.emplace(output.native(), k); !added) {
      job.Done = Outcome::Failed;
      job.Reason = "would be written to " + output.native() + " as " + listed[taken->second] + " is";
      continue;
    }
    job.Output = output.native();
  }
  return jobs;
}

bool NewerThan(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// A loader's message without the name it starts with.
std::string WithoutName(const std::string& message, const std::string& name) {
  const std::string prefix = name + ": ";
  return message.starts_with(prefix) ? message.substr(prefix.size()) : message;
}

// The threads the jobs run on: PELLORIN_THREADS when it is a number from 1
// up, else the cores this process may use.
int BatchThreads() {
  if (const char* given = std::getenv("PELLORIN_THREADS"); given && *given) {
    char* end = nullptr;
    const long threads = std::strtol(given, &end, 10);
    if (*end == '\0' && threads >= 1) return int(std::min<long>(threads, 1024));
  }
  return UsableCores();
}

// One worker's state, which the watch reads.
struct Worker {
  std::atomic<bool> Stop{false};     // gives up the job under way
  std::atomic<bool> Overtime{false};  // set with Stop when the job passed its time limit
  std::atomic<int64_t> StartedAt{0};  // the job's start in Clock ticks; 0 between jobs
};

class Batch {
 public:
  Batch(const BatchOptions& options, std::vector<Job> jobs) : options_(options), jobs_(std::move(jobs)) {}

  // Runs the jobs on `threads` threads, watched from this one; gives the exit status.
  int Run(int threads);

 private:
  void Work(size_t worker);
  // Draws one job on the worker's thread and sets its outcome: a job given
  // up is a failure past its time limit, else not done when the batch stops.
  void Draw(Job& job, size_t worker, const TextSettings& text);
  // What became of the job; a failure's reason goes to job.Reason.
  Outcome Render(Job& job, size_t worker, const TextSettings& text);
  // Until the workers are done: stops the jobs past their time limit (within
  // kWatchMilliseconds) and every job once a signal asks, and shows the progress.
  void Watch();
  void PrintProgress(bool terminal) const;
  // Prints each failure and the counts; gives the exit status.
  int Report() const;

  struct Counts {
    std::atomic<size_t> Finished{0}, Written{0}, Skipped{0}, Failed{0};
  };

  const BatchOptions& options_;
  std::vector<Job> jobs_;
  std::atomic<size_t> next_{0};
  std::atomic<size_t> working_{0};  // threads still taking jobs
  Counts counts_;
  std::unique_ptr<Worker[]> workers_;
  size_t workerCount_ = 0;
  int wakeRead_ = -1;  // the read end of the pipe that wakes the watch
};

void Batch::Draw(Job& job, size_t worker, const TextSettings& text) {
  Worker& state = workers_[worker];
  state.Stop = false;
  state.Overtime = false;
  state.StartedAt = Clock::now().time_since_epoch().count();
  try {
    job.Done = Render(job, worker, text);
  } catch (const std::bad_alloc&) {
    job.Done = Outcome::Failed;
    job.Reason = "not enough memory";
  }
  state.StartedAt = 0;
  if (job.Done == Outcome::Failed && state.Overtime) job.Reason = "not done within the time limit";
  else if (job.Done == Outcome::Failed && stopSignal != 0) job.Done = Outcome::NotDone;
}

Outcome Batch::Render(Job& job, size_t worker, const TextSettings& text) {
  const auto failed = [&job](std::string reason) {
    job.Reason = std::move(reason);
    return Outcome::Failed;
  };
  struct stat input {}, output {};
  if (::stat(job.Input.c_str(), &input) != 0) return failed(std::strerror(errno));
  if (S_ISDIR(input.st_mode)) return failed("is a folder");
  if (::stat(job.Output.c_str(), &output) == 0 && S_ISREG(output.st_mode) && NewerThan(output.st_mtim, input.st_mtim))
    return Outcome::UpToDate;

  Worker& state = workers_[worker];
  DxfReader reader;
  reader.Threads = 1;
  reader.Cancel = &state.Stop;
  DxfDrawing drawing;
  const LoadResult loaded = LoadDrawing(reader, job.Input, drawing);
  if (loaded.Status == LoadStatus::OutOfMemory) return failed("not enough memory");
  if (!loaded.Loaded()) return failed(WithoutName(loaded.Message, job.Input));
  const PreparedDrawing prepared(std::move(drawing), std::move(reader.LayerTable), text, 1);
  for (const std::string& layer : options_.Layers)
    if (prepared.LayerIndex(UpperAscii(layer)) < 0) return failed("the drawing has no layer " + layer);

  const fs::path folder = fs::path(job.Output).parent_path();
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return failed("cannot make the folder " + folder.native() + ": " + error.message());

  ExportOptions exportOptions = options_.Export;
  exportOptions.Threads = 1;
  exportOptions.Stop = &state.Stop;
  if (!options_.Layers.empty()) exportOptions.State.Layers = LayersNamed(prepared, options_.Layers);
  PartialName& partialName = partialNames[worker];
  // Named before the file exists, so that a second signal leaves nothing;
  // forgotten only once it is renamed or removed.
  const auto watch = [&partialName](const std::string& partial) {
    if (partial.empty() || partial.size() >= sizeof partialName.Path) return;
    partialName.Named = false;
    std::memcpy(partialName.Path, partial.c_str(), partial.size() + 1);
    partialName.Named = true;
  };
  const std::string failure = WriteWhole(
      job.Output, PartialFileBeside(job.Output, int(worker)),
      [&](const std::string& path) { return ExportDrawing(prepared, options_.Type, path, exportOptions); }, watch);
  partialName.Named = false;
  if (!failure.empty()) return failed("cannot write " + job.Output + ": " + failure);
  return Outcome::Written;
}

void Batch::Work(size_t worker) {
  // The texts of every drawing this thread draws are measured in the same
  // fonts, realised once.
  const TextSettings text = SurfaceTextSettings(options_.DrawingFonts);
  while (stopSignal == 0) {
    const size_t k = next_++;
    if (k >= jobs_.size()) break;
    Job& job = jobs_[k];
    if (job.Done != Outcome::Pending) continue;
    Draw(job, worker, text);
    switch (job.Done) {
      case Outcome::Written: ++counts_.Written; break;
      case Outcome::UpToDate: ++counts_.Skipped; break;
      case Outcome::Failed: ++counts_.Failed; break;
      default: continue;
    }
    ++counts_.Finished;
  }
  --working_;
  (void)!::write(wakeWatch, "", 1);
}

void Batch::PrintProgress(bool terminal) const {
  std::fprintf(stderr, "%s[%zu/%zu] written %zu, skipped %zu, failed %zu%s", terminal ? "\r" : "",
               counts_.Finished.load(), jobs_.size(), counts_.Written.load(), counts_.Skipped.load(),
               counts_.Failed.load(), terminal ? "" : "\n");
  std::fflush(stderr);
}

void Batch::Watch() {
  const bool terminal = ::isatty(STDERR_FILENO);
  const int64_t limit = options_.TimeLimitMs < 0 ? -1
                        : std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(options_.TimeLimitMs)).count();
  pollfd woken{wakeRead_, POLLIN, 0};
  auto logged = Clock::now();
  size_t shown = SIZE_MAX;
  while (working_ > 0) {
    (void)::poll(&woken, 1, kWatchMilliseconds);
    char drained[64];
    while (::read(woken.fd, drained, sizeof drained) > 0) {
    }
    const int64_t now = Clock::now().time_since_epoch().count();
    for (size_t k = 0; k < workerCount_; ++k) {
      Worker& worker = workers_[k];
      const int64_t started = worker.StartedAt;
      if (limit >= 0 && started != 0 && now - started > limit) worker.Overtime = true, worker.Stop = true;
      if (stopSignal != 0) worker.Stop = true;
    }
    if (terminal && counts_.Finished != shown) {
      shown = counts_.Finished;
      PrintProgress(true);
    } else if (!terminal && Clock::now() - logged >= kLoggedProgressEvery) {
      logged = Clock::now();
      PrintProgress(false);
    }
  }
  if (terminal) {
    PrintProgress(true);
    std::fputc('\n', stderr);
  }
}

int Batch::Report() const {
  size_t upToDate = 0, duplicates = 0, failed = 0, notDone = 0;
  for (const Job& job : jobs_) {
    upToDate += job.Done == Outcome::UpToDate;
    duplicates += job.Done == Outcome::Duplicate;
    notDone += job.Done == Outcome::NotDone || job.Done == Outcome::Pending;
    if (job.Done != Outcome::Failed) continue;
    ++failed;
    std::fprintf(stderr, "pellorin-render: %s: %s\n", Shown(job.Input).c_str(), Shown(job.Reason).c_str());
  }
  const size_t written = counts_.Written;
  const int signal = stopSignal;
  if (signal != 0) std::fprintf(stderr, "pellorin-render: stopped by %s, %zu not done\n", SignalName(signal), notDone);
  std::fprintf(stderr, "written %zu, skipped %zu (%zu up to date, %zu listed twice), failed %zu\n", written,
               upToDate + duplicates, upToDate, duplicates, failed);
  if (signal != 0) return 128 + signal;
  return failed == 0 ? 0 : 1;
}

int Batch::Run(int threads) {
  size_t pending = 0;
  for (const Job& job : jobs_) {
    if (job.Done == Outcome::Pending) ++pending;
    else ++counts_.Finished;
    if (job.Done == Outcome::Duplicate) ++counts_.Skipped;
    if (job.Done == Outcome::Failed) ++counts_.Failed;
  }
  workerCount_ = std::clamp<size_t>(pending, 1, size_t(threads));
  workers_ = std::make_unique<Worker[]>(workerCount_);
  const auto names = std::make_unique<PartialName[]>(workerCount_);
  partialNames = names.get();
  partialNameCount = workerCount_;
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::fprintf(stderr, "pellorin-render: %s\n", std::strerror(errno));
    return 1;
  }
  wakeRead_ = wake[0];
  wakeWatch = wake[1];
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);

  std::vector<std::thread> pool;
  pool.reserve(workerCount_);
  // Threads the system cannot start leave their jobs to the others.
  for (size_t k = 0; k < workerCount_; ++k) {
    ++working_;
    try {
      pool.emplace_back([this, k] { Work(k); });
    } catch (const std::system_error&) {
      --working_;
      break;
    }
  }
  if (!pool.empty()) Watch();
  for (std::thread& thread : pool) thread.join();
  // From here a signal ends the process as it would have before the batch.
  action.sa_handler = SIG_DFL;
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
  partialNameCount = 0;
  wakeWatch = -1;
  ::close(wake[0]);
  ::close(wake[1]);
  if (pool.empty()) {
    std::fputs("pellorin-render: cannot start a thread to draw on\n", stderr);
    return 1;
  }
  return Report();
}

}  // namespace

const char* ExtensionOf(ExportType type) {
  switch (type) {
    case ExportType::Png: return ".png";
    case ExportType::Jpeg: return ".jpg";
    case ExportType::Svg: return ".svg";
    case ExportType::Pdf: return ".pdf";
  }
  return "";
}

int RunBatch(const BatchOptions& options) {
  std::vector<std::string> listed;
  if (const std::string error = ReadList(options.List, listed); !error.empty()) {
    std::fprintf(stderr, "pellorin-render: cannot read the list %s: %s\n", Shown(options.List).c_str(), error.c_str());
    return 2;
  }
  std::error_code error;
  fs::create_directories(options.OutputFolder, error);
  if (error || !fs::is_directory(options.OutputFolder, error)) {
    std::fprintf(stderr, "pellorin-render: cannot make the folder %s: %s\n", Shown(options.OutputFolder).c_str(),
                 error ? error.message().c_str() : "it is not a folder");
    return 1;
  }
  Batch batch(options, PlanJobs(listed, options));
  return batch.Run(BatchThreads());
}

}  // namespace DXF
