#pragma once

// A file that appears under its name only when written whole: written
// beside it under another name first, then renamed.

#include <functional>
#include <string>

namespace DXF {

// The file written before it becomes `output`: in its folder, as a rename
// within one file system moves no bytes, and named in a few ASCII letters
// whatever `output` is called, so that it is never a name too long where
// `output` is not. The process's id and `job` tell it from the files that
// other processes, and other jobs of this one, write beside it at once.
[[nodiscard]] std::string PartialFileBeside(const std::string& output, int job = -1);

// Told the partial file's name before the file is made, so that whoever may
// end the process meanwhile can remove it, and told an empty name once the
// writing is over (before the rename or the removal).
using PartialFileWatch = std::function<void(const std::string& partial)>;

// Writes through `write` to `partial`, which becomes `output` only when
// written whole: no reader ever sees half a file, and a failure leaves
// none. Gives why `output` cannot be written; empty when it was.
[[nodiscard]] std::string WriteWhole(const std::string& output, const std::string& partial,
                                     const std::function<bool(const std::string& path)>& write,
                                     const PartialFileWatch& watch = {});

}  // namespace DXF
