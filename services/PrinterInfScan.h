#pragma once
// Builds a driver catalogue (the format of Drivers.ini) from the printer INF files of the
// package's driver folders instead of a prepared file: one record per printer model from the
// package's own driver-information entries in the INFs ("QN_DRV_..."), the INF entries of
// models an existing catalogue file already describes brought up to date, and every record
// written into the catalogue as a model section. Nothing is logged: what cannot be read is
// passed over.

#include <map>
#include <memory>
#include <vector>

#include "foundation/CStdStr.h"
#include "foundation/IniFile.h"
#include "foundation/PathObject.h"
#include "foundation/SortedList.h"

// One printer model as the scan gathers it.
class DriverModelRecord {
public:
    DriverModelRecord() = default;
    DriverModelRecord(const CStdStr<char>& name, const CStdStr<char>& manufacturer)
        : name_(name), manufacturer_(manufacturer) {}
    ~DriverModelRecord() = default;

    // "" when missing.
    CStdStr<char> get(const CStdStr<char>& name) const;
    void set(const CStdStr<char>& name, const CStdStr<char>& value);
    // The entry name followed by ".PART1" and ".PART2" where given; value and part 1 upper-cased.
    void setDecorated(const CStdStr<char>& name, const CStdStr<char>& value, const CStdStr<char>& part1,
                      const CStdStr<char>& part2);
    // Appends the stream to "Streams" unless its text is in there already.
    void addStream(const CStdStr<char>& stream);
    // A record with exactly one display name gets that name's stream as "DefaultDriver".
    void deriveDefaultDriver();
    // A new section of that name with every entry, in the record's order.
    IniSection* toSection(const CStdStr<char>& sectionName) const;

    const CStdStr<char>& getName() const { return name_; }
    const CStdStr<char>& getManufacturer() const { return manufacturer_; }

private:
    // Names ignoring case; walked in descending order, which is the order the section gets.
    std::map<CStdStr<char>, CStdStr<char>, NoCaseKeyOrder> values_;
    CStdStr<char> name_;
    CStdStr<char> manufacturer_;
};

using DriverModelRecords = std::vector<std::unique_ptr<DriverModelRecord>>;
using InfPathList = std::vector<PathObject>;

// The whole scan: the INF files of each folder, in order, merged into the catalogue.
void scanDriverInfFolders(const SortedList<PathObject>& folders, const PathObject& cataloguePath, IniFile& catalogue);
// Appends every "*.inf" file of the folder, in the order found.
void collectInfFiles(const PathObject& folder, InfPathList& paths);
void mergeInfModels(const InfPathList& paths, const PathObject& cataloguePath, IniFile& catalogue);
// The records of one INF file, added to (or merged into) the sequence.
void readInfModels(const PathObject& infPath, DriverModelRecords& records);
void readInfDriverInfo(DriverModelRecord& record, IniSection& info, const CStdStr<char>& modelName,
                       const CStdStr<char>& hardwareId, const PathObject& infPath, const CStdStr<char>& osTag);
void recordInfPath(DriverModelRecord& record, const PathObject& infPath, const CStdStr<char>& type,
                   const CStdStr<char>& osTag);
void sectionInfPath(IniSection& section, const PathObject& infPath, const CStdStr<char>& type,
                    const CStdStr<char>& osTag);
void matchCatalogueModels(IniFile& catalogue, const InfPathList& paths);
void applyCatalogueModel(IniSection& model, const InfPathList& paths);
// The path among the list's INFs of that name that best fits the language and the OS tag.
bool findInfForModel(const InfPathList& paths, const CStdStr<char>& infFileName, const CStdStr<char>& osTag,
                     CStdStr<char>& found);
void writeModelRecord(IniFile& catalogue, const DriverModelRecord& record, int index, int& manufacturerCounter);
// The model name without its printer-language suffix (" PS", " PCL", " XL", " (GDI)", " V...").
CStdStr<char> stripPdlSuffix(const CStdStr<char>& modelName);
void unquoteValue(CStdStr<char>& text);
DriverModelRecord* findDriverModelRecord(DriverModelRecords& records, const CStdStr<char>& name,
                                         const CStdStr<char>& manufacturer);
