#pragma once
// What the calling thread's calls to the machine have done so far: the bytes its file calls
// read and wrote, the files and folders they made, removed or renamed, the folder entries
// they read, the programs it started (a document handed to the shell or a help file shown
// starts one as well) and the documents it printed. The calls count where they do the work,
// each thread into its own meter; a caller above reads it before and after its own calls and
// takes the difference, so nothing down here knows who asks or why.

#include <cstdint>

namespace plat {

struct WorkMeter {
    std::uint64_t bytesRead = 0;
    std::uint64_t bytesWritten = 0;
    std::uint64_t entriesChanged = 0;
    std::uint64_t entriesListed = 0;
    std::uint64_t programsStarted = 0;
    std::uint64_t documentsPrinted = 0;
};

// The calling thread's meter: the machine's calls count into it, callers read it.
WorkMeter& threadWorkMeter();

}  // namespace plat
