#pragma once
// The conditions of the block language that ask about the system rather than the wizard:
// rights, the Windows version, services, running programs, the registry, INI files, files
// and folders with their free space, other computers, named mutexes, the package's
// languages, devices, printer drivers and printers, file versions and the component table.
// findBlockCondition looks them up after the wizard's own conditions.

#include <cstdint>
#include <vector>

#include "foundation/CStdStr.h"
#include "foundation/NlsFile.h"
#include "script/BlockConditions.h"

const std::vector<BlockCondition>& systemConditions();
