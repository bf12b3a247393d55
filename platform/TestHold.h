#pragma once
// Another program acting at a named point of this process and the programs it starts
// (platform/KillPoint.h): the run is held at the point every time it gets there; the first
// time, the other program acts while the run waits, as it would at that very moment; later
// holds go on at once.

#include <filesystem>
#include <functional>

namespace plat {

// Runs `run` held at `point`, the hold file at `holdFile`, with `atFirst` acting at the first
// hold. Whether the point was met.
bool runHeldAt(const char* point, const std::filesystem::path& holdFile, const std::function<void()>& atFirst,
               const std::function<void()>& run);

}  // namespace plat
