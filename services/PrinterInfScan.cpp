/*
 * Scans driver folders for INF files, gathers the printer models they describe and merges them
 * into a catalogue in INI form. scanDriverInfFolders collects the paths and mergeInfModels runs
 * the rest: the INFs are read into shared model records, the catalogue is loaded and its existing
 * models are matched against the same paths, and the records are then written over it. Several
 * INFs can feed one record, so the default driver is derived after the last of them. The running
 * system and the current language influence which sections and paths are taken. The merged
 * catalogue stays in memory.
 */
#include "services/PrinterInfScan.h"

#include <cstdlib>

#include "foundation/FileFinder.h"
#include "foundation/InfFile.h"
#include "foundation/OSInfo.h"
#include "foundation/Resolver.h"
#include "foundation/StringTokenizer.h"
#include "platform/Files.h"

namespace {

// The two keywords have the same length, 14 characters; readInfDriverInfo measures just the first
// and uses that length to cut and compare both.
const char* const kDefaultKey = "QN_DRV_DEFAULT";
const char* const kInstallKey = "QN_DRV_INSTALL";
// A keyword followed by a dot-less five characters whose last four are a suffix ("_0409").
constexpr std::size_t kSuffixedExtra = 5;

CStdString upper(CStdString text) {
    text.MakeUpper();
    return text;
}

CStdString format2(const char* pattern, const CStdString& a, const CStdString& b) {
    CStdString out;
    out.Format(pattern, a.c_str(), b.c_str());
    return out;
}

std::vector<CStdString> commaItems(const CStdString& value, std::uint32_t flags) {
    std::vector<CStdString> items;
    StringTokenizer(value, ',', flags).getAllTokens(items);
    return items;
}

// The current language's text, as INF paths of a language's folder hold it.
CStdString languageText() { return upper(resolveText("%LANG%")); }

// The INF's OS tag as the catalogue writes it, or "" for an INF of no system this scan serves.
CStdString infOsTag(IniFile& inf, const OSInfo& os) {
    // A merged INF serves several systems, so the tag is chosen for the running one: the list
    // "2000, X64" on a 32-bit system before Vista gives "2000", which is then written as "2K".
    // When the list lacks the wanted tag, "MERGED" itself stays, fails the accepted tags below and
    // the INF is skipped.
    CStdString tag = inf.GetValue("VERSION", "QN_DRV_OS");
    if (tag.EqualsNoCase("MERGED")) {
        const char* wanted = os.Is64Bit() ? (os.IsVista() ? "V64" : "X64") : (os.IsVista() ? "V32" : "2000");
        const CStdString merged = inf.GetValue("VERSION", "QN_DRV_MERGED_OS");
        if (merged.empty()) {
            tag = isWow64Process() ? "X64" : "2000";
        } else {
            for (const auto& item : commaItems(merged, StringTokenizer::kTrim)) {
                if (item.EqualsNoCase(wanted)) {
                    tag = item;
                    break;
                }
            }
        }
    }
    tag.MakeUpper();
    if (tag == "2000") tag = "2K";
    if (tag == "9X") tag = "95";
    for (const char* accepted : {"2K", "NT", "95", "X64", "V64", "V32"})
        if (tag == accepted) return tag;
    return CStdString();
}

// The models section a manufacturer line names: its base name, decorated on XP and later
// with the first of the system's decorations that the line lists.
void modelsSection(const CStdString& name, const CStdString& value, const OSInfo& os,
                   const std::vector<CStdString>& decorations, CStdString& base, CStdString& section) {
    if (value.empty()) {
        base = section = name;
    } else {
        const auto items = commaItems(value, StringTokenizer::kQuotes | StringTokenizer::kTrim);
        base = items.empty() ? CStdString() : items[0];
        section = base;
        if (os.IsXPOrLater() && items.size() > 1) {
            bool chosen = false;
            // The order of decorations ranks the choices, not the order in the line: with NTamd64
            // ahead of NT, the line "Acme,NT,NTamd64" gives "Acme.NTamd64". If none is listed, the
            // undecorated section stays.
            for (const auto& decoration : decorations) {
                for (std::size_t i = 1; i < items.size() && !chosen; ++i) {
                    if (items[i].EqualsNoCase(decoration)) {
                        section = format2("%s.%s", base, decoration);
                        chosen = true;
                    }
                }
                if (chosen) break;
            }
        }
    }
    unquoteValue(base);
    unquoteValue(section);
}

void removeAll(CStdString& text, const char* part) {
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, std::char_traits<char>::length(part));
}

// The INF entry of a catalogue section ("PSInf.2K") and the OS tag it is for.
bool infEntryTag(const CStdString& name, CStdString& tag) {
    // In "PSInf.2K" the text "INF." is found at 2, so the tag starts at 6 and is "2K". An entry
    // such as "PSInfPath.2K" does not match, because the dot must follow at once; a match at 0 has
    // no stream in front and is refused.
    const std::size_t at = upper(name).find("INF.");
    if (at == std::string::npos || at == 0) return false;
    tag = name.Mid(static_cast<int>(at + 4));
    return !tag.empty();
}

}  // namespace

// ---- DriverModelRecord ----

CStdString DriverModelRecord::get(const CStdString& name) const {
    const auto it = values_.find(name);
    return it == values_.end() ? CStdString() : it->second;
}

void DriverModelRecord::set(const CStdString& name, const CStdString& value) {
    const auto it = values_.find(name);
    if (it == values_.end())
        values_.emplace(name, value);
    else
        it->second = value;
}

// Empty parts add no dot: "DefaultDriver" with the parts "0409" and "2K" becomes
// "DefaultDriver.0409.2K", and without a suffix "DefaultDriver.2K". The value is stored in upper
// case.
void DriverModelRecord::setDecorated(const CStdString& name, const CStdString& value,
                                     const CStdString& part1, const CStdString& part2) {
    CStdString entry = name;
    if (!part1.empty()) entry += "." + upper(part1);
    if (!part2.empty()) entry += "." + part2;
    set(entry, upper(value));
}

void DriverModelRecord::addStream(const CStdString& stream) {
    const CStdString streams = get("Streams");
    if (streams.empty())
        set("Streams", stream);
    else if (streams.find(stream) == std::string::npos)
        set("Streams", streams + "," + stream);
}

// Sets a default when exactly one entry has "Name" after a stream: a lone "PCL6Name" yields
// "PCL6", shortened to "PCL". With "PSName" beside it, or a variant such as "PCL6Name.X64", the
// count is 2 and no default is set. It has to run after the INFs are read, since a later one can
// add a stream.
void DriverModelRecord::deriveDefaultDriver() {
    int count = 0;
    CStdString stream;
    for (const auto& [name, value] : values_) {
        const std::size_t at = name.find("Name");
        if (at == std::string::npos || at == 0) continue;
        ++count;
        stream = name.Left(static_cast<int>(at));
    }
    if (count != 1 || stream.empty()) return;
    stream.MakeUpper();
    if (stream.Left(3) == "PCL") stream = "PCL";
    set("DefaultDriver", stream);
}

IniSection* DriverModelRecord::toSection(const CStdString& sectionName) const {
    auto* section = new IniSection(sectionName);
    for (const auto& [name, value] : values_) section->AddValue(name, value);
    return section;
}

// An empty manufacturer matches any. The pointer stays good when the list grows, because the list
// holds smart pointers and the records themselves do not move.
DriverModelRecord* findDriverModelRecord(DriverModelRecords& records, const CStdString& name,
                                         const CStdString& manufacturer) {
    for (auto& record : records) {
        if (!record->getName().EqualsNoCase(name)) continue;
        if (!manufacturer.empty() && !record->getManufacturer().EqualsNoCase(manufacturer)) continue;
        return record.get();
    }
    return nullptr;
}

// ---- The scan ----

void scanDriverInfFolders(const SortedList<PathObject>& folders, const PathObject& cataloguePath, IniFile& catalogue) {
    InfPathList paths;
    for (const auto& folder : folders) collectInfFiles(folder, paths);
    mergeInfModels(paths, cataloguePath, catalogue);
}

void collectInfFiles(const PathObject& folder, InfPathList& paths) {
    PathObject pattern = folder;
    pattern.setFileName("*.inf");
    for (FileFinder finder(pattern); finder.hasEntry; finder.next()) {
        if (finder.isDots() || (finder.findData.attributes & plat::kAttrDirectory)) continue;
        paths.push_back(finder.getPath());
    }
}

void mergeInfModels(const InfPathList& paths, const PathObject& cataloguePath, IniFile& catalogue) {
    DriverModelRecords records;
    for (const auto& path : paths) readInfModels(path, records);
    for (auto& record : records) record->deriveDefaultDriver();
    catalogue.Read(cataloguePath.getFullPath());
    // Existing models are matched before the records are written, so the matching blanks entries
    // of the old catalogue and not those just taken from INFs.
    matchCatalogueModels(catalogue, paths);
    int manufacturerCounter = 1;
    for (std::size_t i = 0; i < records.size(); ++i)
        writeModelRecord(catalogue, *records[i], static_cast<int>(i), manufacturerCounter);
}

void readInfModels(const PathObject& infPath, DriverModelRecords& records) {
    IniFile inf(0);
    if (!inf.Read(infPath.getFullPath())) return;
    const OSInfo os;
    const CStdString tag = infOsTag(inf, os);
    if (tag.empty()) return;
    IniSection* manufacturers = inf.GetSection("MANUFACTURER");
    if (!manufacturers) return;

    const std::vector<CStdString> decorations = InfFile::modelsDecorations(os);

    struct Line {
        CStdString base, section;
    };
    // Gathered before use, because the number of lines with an existing section decides the
    // manufacturer: a single one is filed as "PRINTER" whatever its name.
    std::vector<Line> lines;
    for (const auto& [name, value] : IniPairs(manufacturers)) {
        Line line;
        modelsSection(name, value, os, decorations, line.base, line.section);
        if (inf.GetSection(line.section)) lines.push_back(line);
    }
    for (const auto& line : lines) {
        CStdString manufacturer = line.base;
        // Dropping these marks files "Acme (PS)" and "Acme (PCL)" both under "Acme", so that their
        // models can share records.
        removeAll(manufacturer, " (PS)");
        removeAll(manufacturer, " (PCL)");
        if (lines.size() == 1) manufacturer = "PRINTER";
        manufacturer.TrimLeft();
        manufacturer.TrimRight();
        for (const auto& [name, value] : IniPairs(inf.GetSection(line.section))) {
            CStdString modelName = name;
            unquoteValue(modelName);
            const auto items = commaItems(value, StringTokenizer::kQuotes | StringTokenizer::kTrim);
            const CStdString install = items.empty() ? CStdString() : items[0];
            // For "INST,BUS_ID,ACME100" the install section is "INST" and the hardware id is
            // "ACME100", the last item; a line with just the install section has no id.
            const CStdString hardwareId = items.size() > 1 ? items.back() : CStdString();
            const CStdString infoName = inf.GetValue(install, "QN_DRV_INFO");
            IniSection* info = infoName.empty() ? nullptr : inf.GetSection(infoName);
            if (!info) continue;
            // The stripped name joins the variants: "Acme 100 PS" and "Acme 100 PCL" both go to
            // the record "Acme 100".
            const CStdString recordName = stripPdlSuffix(modelName);
            DriverModelRecord* record = findDriverModelRecord(records, recordName, manufacturer);
            if (!record) {
                records.push_back(std::make_unique<DriverModelRecord>(recordName, manufacturer));
                record = records.back().get();
            }
            const CStdString netSupport = inf.GetValue(install, "QN_DRV_NETSUPPORT");
            if (std::atoi(netSupport.c_str()) >= 1) record->set("NWLevel", netSupport);
            readInfDriverInfo(*record, *info, modelName, hardwareId, infPath, tag);
        }
    }
}

// The driver type, in upper case, heads the entry names: type "ps" with the tag "2K" fills
// PSInf.2K, PSInfPath.2K, PSName and PSDisplay.2K. Without a type the record is left as it is.
void readInfDriverInfo(DriverModelRecord& record, IniSection& info, const CStdString& modelName,
                       const CStdString& hardwareId, const PathObject& infPath, const CStdString& osTag) {
    CStdString type, display;
    if (!info.GetValue("QN_DRV_TYPE", type) || type.empty()) return;
    if (!info.GetValue("QN_DRV_TYPE_DISPLAYSTR", display)) display = type;
    type.MakeUpper();
    display.MakeUpper();
    if (!hardwareId.empty()) record.set(type + "PNPId", hardwareId);

    const std::size_t keywordLength = std::char_traits<char>::length(kDefaultKey);
    for (const auto& [name, value] : IniPairs(info)) {
        const CStdString entry = upper(name);
        const bool isDefault = entry.Left(static_cast<int>(keywordLength)) == kDefaultKey;
        const bool isInstall = entry.Left(static_cast<int>(keywordLength)) == kInstallKey;
        if (!isDefault && !isInstall) continue;
        // A plain keyword is for every language; only a suffixed one carries the suffix.
        CStdString suffix;
        // "QN_DRV_DEFAULT_0409" has 14 + 5 characters and gives the suffix "0409"; an entry of any
        // length other than 14 or 19 is a different key and is skipped.
        if (entry.size() == keywordLength + kSuffixedExtra)
            suffix = entry.Right(4);
        else if (entry.size() != keywordLength)
            continue;
        const int number = std::atoi(value.c_str());
        if (isDefault && number >= 1) record.setDecorated("DefaultDriver", type, suffix, osTag);
        // An install value of 0 marks the driver as unsupported, for example
        // PS.NOT.Supported.0409.2K=1. atoi also returns 0 for text that does not start with a
        // number.
        if (isInstall && number == 0) record.setDecorated(type + ".NOT.Supported", "1", suffix, osTag);
    }

    record.set(format2("%sInf.%s", type, osTag), infPath.getFileName());
    recordInfPath(record, infPath, type, osTag);
    CStdString nameEntry = type + "Name";
    // The first name read takes "PSName"; a later INF that calls the model differently gets an
    // entry of its own, such as "PSName.X64", so the first is not overwritten.
    const CStdString known = record.get(nameEntry);
    if (!known.empty() && !known.EqualsNoCase(modelName)) nameEntry = format2("%sName.%s", type, osTag);
    record.set(nameEntry, modelName);
    const CStdString displayEntry = format2("%sDisplay.%s", type, osTag);
    if (record.get(displayEntry).empty()) record.set(displayEntry, display);
    record.addStream(type);
}

// While the stored path lacks the current language's text, each further INF replaces it, so
// without a match the last one read remains. The text may stand anywhere in the path.
void recordInfPath(DriverModelRecord& record, const PathObject& infPath, const CStdString& type,
                   const CStdString& osTag) {
    const CStdString entry = format2("%sInfPath.%s", type, osTag);
    // A path in the current language's folder, once found, is kept.
    if (upper(record.get(entry)).find(languageText()) == std::string::npos) record.set(entry, infPath.getFullPath());
}

void sectionInfPath(IniSection& section, const PathObject& infPath, const CStdString& type,
                    const CStdString& osTag) {
    const CStdString entry = format2("%sInfPath.%s", type, osTag);
    CStdString current;
    section.GetValue(entry, current);
    if (upper(current).find(languageText()) == std::string::npos) section.AddValue(entry, infPath.getFullPath());
}

// Follows two levels of names: the values of "manufacturer" name sections, and the values in those
// name the model sections. Without a "manufacturer" section, "Printer" is the one tried. Names
// that have no section are passed over.
void matchCatalogueModels(IniFile& catalogue, const InfPathList& paths) {
    std::vector<CStdString> manufacturers;
    if (IniSection* section = catalogue.GetSection("manufacturer")) {
        for (const auto& pair : IniPairs(section))
            if (!pair.value.empty()) manufacturers.push_back(pair.value);
    } else {
        manufacturers.push_back("Printer");
    }
    for (const auto& manufacturer : manufacturers) {
        IniSection* models = catalogue.GetSection(manufacturer);
        if (!models) continue;
        std::vector<CStdString> modelNames;
        for (const auto& pair : IniPairs(models)) modelNames.push_back(pair.value);
        for (const auto& model : modelNames)
            if (IniSection* section = catalogue.GetSection(model)) applyCatalogueModel(*section, paths);
    }
}

void applyCatalogueModel(IniSection& model, const InfPathList& paths) {
    std::vector<std::pair<CStdString, CStdString>> entries;
    for (const auto& [name, value] : IniPairs(model)) entries.emplace_back(name, value);
    bool keepPs = false, keepPcl = false;
    for (const auto& [entry, infName] : entries) {
        CStdString tag, found;
        if (infName.empty() || !infEntryTag(entry, tag)) continue;
        if (!findInfForModel(paths, infName, tag, found)) {
            model.AddValue(entry, "");
            continue;
        }
        // The family is the start of the entry's name, so "PCL6Inf.2K" and "PCL5Inf.2K" both lead
        // to the entry "PCLInfPath.2K".
        const CStdString family = upper(entry);
        if (family.Left(2) == "PS") {
            sectionInfPath(model, found, "PS", tag);
            keepPs = true;
        } else if (family.Left(3) == "PCL") {
            sectionInfPath(model, found, "PCL", tag);
            keepPcl = true;
        }
    }
    // A stream family whose INF is on the media keeps its display names; the others' go, so
    // that no printer is taken for one of the package's without a driver to back it.
    if (!keepPcl)
        for (const char* entry : {"PCL6Name", "PCL5Name", "PCLName"}) model.AddValue(entry, "");
    if (!keepPs) model.AddValue("PSName", "");
}

bool findInfForModel(const InfPathList& paths, const CStdString& infFileName, const CStdString& osTag,
                     CStdString& found) {
    std::vector<CStdString> candidates;
    for (const auto& path : paths)
        if (path.getFileName().EqualsNoCase(infFileName)) candidates.push_back(path.getFullPath());
    if (candidates.empty()) return false;
    const CStdString language = languageText();
    const CStdString osName = osTag == "NT" ? CStdString("WIN_NT.40")
                                 : osTag == "95" ? CStdString("WIN_9X")
                                 : osTag == "2K" ? CStdString("WIN_2000")
                                                 : osTag;
    // Any INF of the right name beats none, so the first candidate is the fallback. The loop
    // trades it for one whose path holds the language or, failing that, the system's folder name:
    // with the language text "DE" and the tag "2K", a path in EN\WIN_2000 gives way to one in
    // DE\WIN_2000, which has both and is kept.
    CStdString best = candidates.front();
    for (const auto& candidate : candidates) {
        const CStdString bestUpper = upper(best), candidateUpper = upper(candidate);
        const bool bestHasLanguage = bestUpper.find(language) != std::string::npos;
        const bool bestHasOs = bestUpper.find(osName) != std::string::npos;
        if (bestHasLanguage && bestHasOs) break;
        if (!bestHasLanguage && candidateUpper.find(language) != std::string::npos)
            best = candidate;  // NOLINT(bugprone-branch-clone): two rules, one outcome
        else if (!bestHasOs && candidateUpper.find(osName) != std::string::npos)
            best = candidate;
    }
    found = best;
    return true;
}

void writeModelRecord(IniFile& catalogue, const DriverModelRecord& record, int index, int& manufacturerCounter) {
    IniSection* manufacturer = catalogue.GetSection(record.getManufacturer());
    if (!manufacturer) {
        manufacturer = new IniSection(record.getManufacturer());
        catalogue.AddSection(manufacturer);
        CStdString entry;
        entry.Format("NewM%d", manufacturerCounter++);
        // Lists the new manufacturer by value, which is how matchCatalogueModels gets from this
        // section to the manufacturer's own.
        catalogue.GetOrAddSection("manufacturer")->AddValue(entry, record.getManufacturer());
    }
    bool listed = false;
    for (const auto& pair : IniPairs(manufacturer)) {
        listed = pair.value.EqualsNoCase(record.getName());
        if (listed) break;
    }
    if (!listed) {
        CStdString entry;
        entry.Format("NewPrinter%d", index);
        manufacturer->AddValue(entry, record.getName());
    }
    while (catalogue.GetSection(record.getName())) catalogue.RemoveSection(record.getName(), false);
    // The loop above has removed every section of this name, so the record replaces the old model
    // entries entirely rather than mixing with them.
    catalogue.AddSection(record.toSection(record.getName()));
}

// Tries the patterns in the order of this list, not by their position in the name, and cuts at the
// first that occurs, with all that follows it: "Acme 100 PCL 6" becomes "Acme 100". A name that
// begins with the pattern is returned whole, since cutting it would leave an empty record name.
CStdString stripPdlSuffix(const CStdString& modelName) {
    for (const char* pattern : {" PS", " PCL", " XL", " (GDI)", " V"}) {
        const std::size_t at = modelName.find(pattern);
        if (at == std::string::npos) continue;
        return at == 0 ? modelName : modelName.Left(static_cast<int>(at));
    }
    return modelName;
}

// Removes one pair of quotes: blanks outside them go, blanks inside stay. The length test keeps a
// lone quote, which is first and last character at once, from being taken as a pair.
void unquoteValue(CStdString& text) {
    text.TrimLeft();
    text.TrimRight();
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
}
