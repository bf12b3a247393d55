#pragma once
// The machine's "expand.exe" (NT family, in the system folder): a stand-in of ours that
// takes files out of a cabinet or expands a single compressed setup file.
//
//   expand SOURCE.cab -F:PATTERN DESTINATION-FOLDER   the cabinet's files matching the pattern
//   expand SOURCE DESTINATION                          an SZDD file (or any file, copied)
//
// A cabinet's files are first decoded into a private temporary folder and copied to the
// destination only when all of them came out whole. Names in a cabinet holding "\", "/",
// ":" or ".." would land outside the destination: they are refused. Exit code 0 when every
// file asked for was written, 1 otherwise (nothing matched, a refused name, a failed write).

#include <string>
#include <vector>

namespace plat {

int runStandInExpand(const std::vector<std::string>& args, std::string& output);

}  // namespace plat
