#pragma once
// Font resources of the session: AddFontResource makes the fonts of a file available to
// running programs until the session ends. The machine checks that the file is a font file
// (TrueType, OpenType or a TrueType collection) and notes each load in the journal as a
// "font" entry with the file's full path; nothing else changes.

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// The number of fonts the file added (1, or the count of a collection); 0 with the last
// error set (2 or 3 missing, 13 not a font file) when none was.
int addFontResource(const std::string& path);
}  // namespace plat
