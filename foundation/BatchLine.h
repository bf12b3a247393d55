#pragma once
// Paths from data (a log's entries, the files still to go) on the lines of a batch file, a
// command line or the rename lines run at the next start. Such a line names exactly what the
// removal itself would delete: the full, normalised form of a path with a drive and its root,
// without double quotes, wildcards or control characters, and never a folder the folder guard
// keeps. Anything else could widen what the line takes (a quote ends the name and starts
// another, "*" takes every file, a relative path depends on where the batch runs), so it is
// left out with one log line.

#include <string>
#include <vector>

#include "foundation/CStdStr.h"

class KeptFolders;

enum class BatchEntry {
    kFile,    // a file the line deletes
    kFolder,  // a folder the line removes
    kPlace,   // named, not wiped (the batch file itself, its working folder, what a rename line
              // moves or replaces): the form is checked, the guard is not asked
};

// Why `path` may not stand on a batch line as `kind` (nullptr when it may); `normal` gets its
// normalised full form. The folder guard judges what is deleted, after normalisation.
const char* batchPathRefusal(const CStdString& path, BatchEntry kind, const KeptFolders& kept, std::string& normal);

// The form of `path` a batch line holds; empty, with a log line that starts with `who`, when
// it may not stand there.
CStdString batchLinePath(const CStdString& path, BatchEntry kind, const KeptFolders& kept, const char* who);

// A checked path quoted for a batch file's line, "%" doubled: the interpreter reads the name
// itself, not a variable.
CStdString batchQuoted(const CStdString& checked);

// The first lines of a batch file written from data: no echo, no delayed expansion (a "!" in
// a name stays itself), and the batch's working folder set to `folder` (checked, as kPlace),
// so that nothing it does depends on where it was started.
// Empty when the folder may not stand there (logged).
// Only lines the system's interpreter knows: command.com (Windows 95, 98, ME) has no
// "setlocal" (and no delayed expansion to turn off), and would print an error line for it at
// every start.
std::vector<CStdString> batchPreamble(const CStdString& folder, const char* who);

// The line that deletes a checked file whatever its attributes, and the one that removes a
// checked folder with everything in it, in the system interpreter's words: "del /f" and
// "rd /s /q" on the NT family; command.com has neither switch, its DELTREE does both.
CStdString batchDeleteFileLine(const CStdString& checked);
CStdString batchRemoveTreeLine(const CStdString& checked);

// Whether Windows runs the program through the command interpreter: the name it will run (quotes
// taken out, the normalised full path: "." and ".." resolved, "/" as "\", trailing dots and
// blanks dropped) ends in ".bat" or ".cmd".
bool isBatchProgram(const CStdString& program);

// Whether `parameters`, given to `program` on its command line, would be read by the command
// interpreter as syntax of its own: `program` is a batch program (isBatchProgram) and the
// parameters hold "&", "|", "<", ">", "^" or a line break (a command after the program's, a
// pipe, a redirection).
bool batchParametersRunCommands(const CStdString& program, const CStdString& parameters);

// The same for a whole command line: its program is the first argument as Windows splits it
// (quotes join blanks), its parameters the rest.
bool batchCommandLineRunsCommands(const CStdString& commandLine);
