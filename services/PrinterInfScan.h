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
    DriverModelRecord(const CStdString& name, const CStdString& manufacturer)
        : name_(name), manufacturer_(manufacturer) {}
    ~DriverModelRecord() = default;

    // "" when missing.
    CStdString get(const CStdString& name) const;
    void set(const CStdString& name, const CStdString& value);
    // The entry name followed by ".PART1" and ".PART2" where given; value and part 1 upper-cased.
    void setDecorated(const CStdString& name, const CStdString& value, const CStdString& part1,
                      const CStdString& part2);
    // Appends the stream to "Streams" unless its text is in there already.
    void addStream(const CStdString& stream);
    // A record with exactly one display name gets that name's stream as "DefaultDriver".
    void deriveDefaultDriver();
    // A new section of that name with every entry, in the record's order.
    IniSection* toSection(const CStdString& sectionName) const;

    const CStdString& getName() const { return name_; }
    const CStdString& getManufacturer() const { return manufacturer_; }

private:
    // Names ignoring case; walked in descending order, which is the order the section gets.
    std::map<CStdString, CStdString, NoCaseKeyOrder> values_;
    CStdString name_;
    CStdString manufacturer_;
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
void readInfDriverInfo(DriverModelRecord& record, IniSection& info, const CStdString& modelName,
                       const CStdString& hardwareId, const PathObject& infPath, const CStdString& osTag);
void recordInfPath(DriverModelRecord& record, const PathObject& infPath, const CStdString& type,
                   const CStdString& osTag);
void sectionInfPath(IniSection& section, const PathObject& infPath, const CStdString& type,
                    const CStdString& osTag);
void matchCatalogueModels(IniFile& catalogue, const InfPathList& paths);
void applyCatalogueModel(IniSection& model, const InfPathList& paths);
// The path among the list's INFs of that name that best fits the language and the OS tag.
bool findInfForModel(const InfPathList& paths, const CStdString& infFileName, const CStdString& osTag,
                     CStdString& found);
void writeModelRecord(IniFile& catalogue, const DriverModelRecord& record, int index, int& manufacturerCounter);
// The model name without its printer-language suffix (" PS", " PCL", " XL", " (GDI)", " V...").
CStdString stripPdlSuffix(const CStdString& modelName);
void unquoteValue(CStdString& text);
DriverModelRecord* findDriverModelRecord(DriverModelRecords& records, const CStdString& name,
                                         const CStdString& manufacturer);
