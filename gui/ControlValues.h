#pragma once
// Operations scripts use to read controls by their registered names.

#include <vector>

#include "foundation/CStdStr.h"

// The item count of a combo box, list control or tree, or the length of a text control's
// first line; 0 for any other window and for a name that no window has.
int getControlSize(const CStdStr<char>& name);

class PathObject;

// Tries each folder in order as the path's folder (the file name kept); true at the first
// where the file exists, leaving that folder in the path. Otherwise the path holds the last
// folder tried.
bool findFileInFolders(PathObject& path, const std::vector<CStdStr<char>>& folders);
// Appends every line of the text file (ANSI or UTF-16LE), each followed by "\n", to the
// text; false when the file is missing or cannot be read.
bool appendTextFile(const PathObject& path, CStdStr<char>& text);
