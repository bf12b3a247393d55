#pragma once
// The printer-driver files Windows keeps for itself, as fixtures put them on a machine:
// - up to XP and Server 2003, the driver cabinets: "driver.cab" (and a service pack's
//   "sp2.cab", which wins) in "Driver Cache\i386" ("amd64" on 64-bit Windows), indexed by
//   "drvindex.inf" in the INF folder ([Version] CabFiles, one section per cabinet listing
//   its files, [Cabs] naming each cabinet's file);
// - on Vista, the driver store: the files of the printer class INF in
//   "System32\DriverStore\FileRepository\ntprint.inf_<hash>\<I386|Amd64>".

#include <string>
#include <vector>

#include "platform/Machine.h"

namespace plat {

struct DriverFile {
    std::string name;
    std::string data;
};

// A few of the printer-driver files Windows ships ("unidrv.dll", "pscript5.dll"...), each
// with a small made-up content of its own.
std::vector<DriverFile> standardDriverFiles();

// Writes the cabinets and their index for the current machine; a service pack's cabinet is
// written when it has files. False when a file cannot be written.
bool installDriverCabinets(const std::vector<DriverFile>& driverCab, const std::vector<DriverFile>& servicePackCab);
// Writes the driver store's printer folder; its full path in `folder`.
bool installDriverStore(const std::vector<DriverFile>& files, std::string& folder);

// `machine driver-cache DIR`: the standard files, as the machine's Windows keeps them.
int driverCacheVerb(Machine& machine, const std::vector<std::string>& args);

}  // namespace plat
