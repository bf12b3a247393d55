#pragma once
// Where the driver package's media are: a folder (a CD, or a copy of it on disk) holding
// "install\config\product.ini". Found folders come without a trailing backslash; "" means
// not found.

#include "foundation/CStdStr.h"

// The media root: next to the program, in the setup sources Windows remembers, in the
// package's registry keys, under Program Files, then on a CD-ROM drive.
CStdString guessSourceFolder(const CStdString& coInstallerInf, const CStdString& prefix);
// A media root from the folders one HKLM value names (";"-separated text or a string list),
// each tested from the folder itself up to its root; a root matches when its product file's
// "CoinstallerData" names the prefix.
CStdString checkSourceFromRegistry(const CStdString& key, const CStdString& valueName,
                                      const CStdString& prefix);
// A product folder below Program Files holding the co-installer named by the INF file.
CStdString findSourceInProgramFiles(const CStdString& coInstallerInf);
// The first CD-ROM drive ("D:") that holds the media.
CStdString findCdRoot();
