#pragma once
// Writers of compressed files for tests, fixtures and benchmarks (the program only ever reads
// them): an SZDD file, a cabinet of one MSZIP folder, and a zip archive; and a program image
// with a version resource, to compress or to compare.

#include <string>
#include <utility>
#include <vector>

namespace plat {

// SZDD ("LZ") with LZSS back-references; missingChar (0: none) is the expanded name's last
// character, which the compressed name replaces with "_".
std::string makeSzdd(const std::string& data, char missingChar);
// A cabinet of one folder compressed with MSZIP, holding one file of that name.
std::string makeMszipCabinet(const std::string& fileName, const std::string& data);
// A cabinet of one MSZIP folder holding the files (name, bytes) in order.
std::string makeMszipCabinet(const std::vector<std::pair<std::string, std::string>>& files);

struct ZipEntry {
    std::string name;  // as stored: any bytes, "/" between folders
    std::string data;
    bool deflate = true;
    bool badCrc = false;  // store a CRC that does not match the data
};
// A minimal PE32 image whose only section holds a version resource: fixed file and product
// versions from the text's leading numbers ("6.0.6000.16386 (vista_rtm)"), and the text as
// "FileVersion" of the string table 040704b0.
std::string makeVersionedImage(const std::string& versionText);

// A zip archive of the entries in order, each dated 2004-06-15 12:30:00. With zip64End the
// directory's end is written in its 64-bit form as well, as writers do for archives of many
// or large entries. Offsets count from the archive's first byte, so bytes put before it (an
// executable stub) shift the archive as self-extracting programs do.
std::string makeZip(const std::vector<ZipEntry>& entries, bool zip64End = false);

}  // namespace plat
