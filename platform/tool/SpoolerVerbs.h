#pragma once
// `machine` tool verbs that seed and show the spooler and the services of a machine.

#include <string>
#include <vector>

#include "platform/Machine.h"

namespace plat {

int printerVerb(Machine& machine, const std::vector<std::string>& args);
int driverVerb(Machine& machine, const std::vector<std::string>& args);
int portVerb(Machine& machine, const std::vector<std::string>& args);
int jobVerb(Machine& machine, const std::vector<std::string>& args);
int serviceVerb(Machine& machine, const std::vector<std::string>& args);
int spoolerFaultVerb(Machine& machine, const std::vector<std::string>& args);

int showPrinters(Machine& machine);
int showDrivers(Machine& machine);
int showPorts(Machine& machine);
int showMonitors(Machine& machine);
int showJobs(Machine& machine);
int showServices(Machine& machine);

}  // namespace plat
