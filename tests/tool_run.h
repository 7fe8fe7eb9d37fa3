#pragma once

// An executable run as a user runs it from a shell, and what it printed.

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace fixture {

struct ToolRun {
  int Status = -1;     // the exit status; -1 when it could not be run or did not exit
  std::string Output;  // what it printed on the streams read
};

enum class Streams { Both, OutputOnly };

// Runs `tool` through the shell, each argument quoted; `before` comes before
// it on the command line, such as "env -u DISPLAY LC_ALL=C", "ulimit -v KB;"
// or "cat LIST |".
inline ToolRun RunTool(const char* tool, const std::vector<std::string>& arguments, const std::string& before = "",
                       Streams read = Streams::Both) {
  std::string command = before + " '" + tool + "'";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  command += read == Streams::Both ? " 2>&1" : " 2>/dev/null";
  ToolRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.Output.append(buffer, n);
  const int status = pclose(pipe);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace fixture
