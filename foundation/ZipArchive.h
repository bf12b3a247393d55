#pragma once
// Listing and extracting zip archives. Entry names are given with "\" for "/". Nothing may
// land outside the target folder: an entry whose name is absolute, carries a drive or
// climbs with "..", or is longer than the name buffer, is neither listed nor extracted.

#include <minizip/unzip.h>

#include <functional>
#include <vector>

#include "foundation/CStdStr.h"
#include "foundation/PathObject.h"

enum ZipMode { kZipList = 1, kZipExtract = 2, kZipExtractAndList = 3 };

// Asked with each entry's name (with "\") before it is listed or extracted; an entry it turns
// down is passed over, neither listed nor written, and the walk goes on with the next.
using ZipEntryJudge = std::function<bool(const CStdString& name)>;

// Lists (modes 1 and 3, when a list is given) and extracts (modes 2 and 3) the entries of
// the archive, into the folder when one is given. False when the archive cannot be opened
// or an entry could not be extracted (see zip_extract_file; the others are still extracted).
// When given, written receives the names of the entries whose file was written or whose
// folder was made, in order; when given, judge decides which entries are taken at all.
bool ZipListContents(const char* archive, int mode, const char* folder, std::vector<CStdString>* list,
                     std::vector<CStdString>* written = nullptr, const ZipEntryJudge& judge = {});
// Extracts the archive's current entry to the target with the entry's stored time. An entry
// packed with a method other than stored or deflate is refused before anything is written,
// and one that cannot be read whole is removed again: both false. A target that cannot be
// opened for writing is passed over: true, with *wrote false.
bool zip_extract_file(unzFile archive, const tm_unz& date, const CStdString& target, std::vector<char>& buffer,
                      bool* wrote = nullptr);

// Mode 2 into the folder part of the target; written as for ZipListContents.
bool ZipExtractAll(const PathObject& archive, const PathObject& target, std::vector<CStdString>* written = nullptr);
// Mode 1.
bool ZipGetContents(const PathObject& archive, std::vector<CStdString>& list);
// Mode 3 into the folder part of the target; written and judge as for ZipListContents.
bool ZipExtractAllListed(const PathObject& archive, const PathObject& target, std::vector<CStdString>& list,
                         std::vector<CStdString>* written = nullptr, const ZipEntryJudge& judge = {});

// An archive held in memory: lists its entries as mode 1 does and decodes each one's data
// without writing anything; false when the archive or an entry's data cannot be read.
bool ZipCheckBytes(const std::string& bytes, std::vector<CStdString>& list);
// Whether an entry name (with "\") may be extracted below a folder.
bool isSafeZipEntryName(const CStdString& name);
