/*
 * Answers questions about printer models from an INI catalogue. The look-ups form a chain of
 * sections: the manufacturer list names sections that list models, and each model names a section
 * with its streams and their settings. Functions that take a file use the process-wide catalogue
 * when it is null, so that one must have been read with Initialize before they are asked. Searches
 * by printer name go through eachModel, whose visitor decides when to stop, and known names are
 * kept in a cache after the first question.
 */
#include "services/DriversIni.h"

#include <cstdlib>

#include "foundation/DebugLog.h"
#include "foundation/NlsFile.h"
#include "foundation/StringTokenizer.h"
#include "services/UninstallLog.h"

namespace {

IniFile& fileOrGlobal(IniFile* file) { return file ? *file : DriversIni::globalFile(); }

// The section's values in file order.
void sectionValues(const IniSection* section, std::vector<CStdString>& out) {
    for (const auto& pair : IniPairs(section)) out.push_back(pair.value);
}

// The streams a model lists, blanks around each removed.
std::vector<CStdString> listedStreams(const IniSection& section, bool& hasStreams) {
    // The text "PS , PCL" gives "PS" and "PCL". The flag tells a missing key from one that lists
    // nothing, as both give an empty list.
    std::vector<CStdString> streams;
    CStdString text;
    hasStreams = section.GetValue("Streams", text);
    if (!hasStreams) return streams;
    StringTokenizer tokens(text, ',', StringTokenizer::kTrim);
    CStdString token;
    while (tokens.nextToken(token)) {
        token.TrimLeft();
        token.TrimRight();
        streams.push_back(token);
    }
    return streams;
}

// The decorated look-up: key.lang.tag, key.tag, key.lang, key.
CStdString decoratedValue(const IniSection& section, const CStdString& key, const CStdString& tag) {
    // The system counts for more than the language: with tag "2K", "INF.2K" is tried before INF
    // with only the language code. The search ends at the first key that is present.
    const CStdString lang = NlsFile::GetLanguageCode();
    const CStdString names[] = {key + "." + lang + "." + tag, key + "." + tag, key + "." + lang, key};
    CStdString value;
    for (const auto& name : names) {
        if (section.GetValue(name, value)) return value;
    }
    return CStdString();
}

CStdString runningTag() {
    // Display names are looked up with this tag, so they follow the running system even where a
    // caller asks about another one.
    CStdString tag;
    DriversIni::getOsTag(OSInfo(), tag);
    return tag;
}

// The first of the model's streams shown under the printer name, now or formerly.
bool namedStream(const IniSection* section, const CStdString& printer, CStdString& stream) {
    if (!section) return false;
    bool hasStreams = false;
    for (const auto& s : listedStreams(*section, hasStreams)) {
        // The comparison ignores case, and the current name is tried before the old one. The
        // stream is set only on a match.
        if (DriversIni::getStreamName(*section, s).EqualsNoCase(printer) ||
            DriversIni::getStreamOldName(*section, s).EqualsNoCase(printer)) {
            stream = s;
            return true;
        }
    }
    return false;
}

// Calls `visit` with every model of every manufacturer in order, and its section (null
// when it has none), until it returns true; true when one did.
template <typename Visit>
bool eachModel(IniFile* file, Visit visit) {
    // The empty manufacturer asks for all of them. Models are not made unique, so one listed under
    // two manufacturers is visited twice.
    std::vector<CStdString> models;
    DriversIni::getModels(models, "", file);
    for (const auto& model : models) {
        if (visit(model, fileOrGlobal(file).FindSection(model))) return true;
    }
    return false;
}

}  // namespace

DriversIni::DriversIni(const CStdString& path)
    : file_(std::make_unique<IniFile>(0)), cache_(std::make_unique<CStdStringList>(CStdStringList::kRejectDuplicates)) {
    // The result is dropped: a file that cannot be read shows only in the log.
    load(path);
}

DriversIni::~DriversIni() = default;

bool DriversIni::load(const CStdString& path) { return Initialize(path, file_.get()); }

bool DriversIni::hasPrinterName(const CStdString& printer) {
    // The object's own cache goes with its own file; with the shared cache, names from one
    // catalogue would answer for the other.
    return isKnownPrinterName(printer, file_.get(), cache_.get());
}

int DriversIni::printerNetworkLevel(const CStdString& printer) { return getNetworkLevel(printer, file_.get()); }

IniFile& DriversIni::globalFile() {
    // Created at the first call, so it can be used whatever the order in which other static
    // objects are set up.
    static IniFile catalogue(0);
    return catalogue;
}

CStdStringList& DriversIni::globalNameCache() {
    static CStdStringList cache(CStdStringList::kRejectDuplicates);
    return cache;
}

bool DriversIni::Initialize(const CStdString& path, IniFile* file) {
    IniFile& target = fileOrGlobal(file);
    if (!target.Read(path)) {
        getDebugLog() << "DriversIni::Initialize: could not read file " << path << std::endl;
        return false;
    }
    target.SetFileName(path);
    return true;
}

void DriversIni::getOsTag(const OSInfo& os, CStdString& tag) {
    // The order of the tests decides: Windows 9x and NT 4 are settled before the width is looked
    // at, and Vista only chooses within a width. A 64-bit system that is not Vista gets "X64", a
    // 32-bit one "2K".
    if (os.Is9x()) {
        tag = "95";
    } else if (os.GetType() == OSInfo::kWinNT4) {
        tag = "NT";
    } else if (os.Is64Bit()) {
        tag = os.IsVista() ? "V64" : "X64";
    } else if (os.IsVista()) {
        tag = "V32";
    } else {
        tag = "2K";
    }
}

void DriversIni::getManufacturers(std::vector<CStdString>& list, IniFile* file) {
    list.clear();
    const IniSection* section = fileOrGlobal(file).FindSection("Manufacturer");
    if (!section) {
        // Without a manufacturer section the models are expected in a section named "Printer". A
        // section that is there but empty gives an empty list, without this fallback.
        list.push_back("Printer");
        return;
    }
    sectionValues(section, list);
}

void DriversIni::getModels(std::vector<CStdString>& list, const CStdString& manufacturer, IniFile* file) {
    list.clear();
    std::vector<CStdString> manufacturers;
    getManufacturers(manufacturers, file);
    for (const auto& m : manufacturers) {
        if (!manufacturer.empty() && !m.EqualsNoCase(manufacturer)) continue;
        // Appends, so the models stand in manufacturer order and duplicates stay.
        sectionValues(fileOrGlobal(file).FindSection(m), list);
    }
}

bool DriversIni::getStreams(const CStdString& model, std::vector<CStdString>& list, const OSInfo& os) {
    list.clear();
    const IniSection* section = globalFile().FindSection(model);
    if (!section) return false;
    bool hasStreams = false;
    for (const auto& stream : listedStreams(*section, hasStreams)) {
        if (isStreamSupported(model, stream, os)) list.push_back(stream);
    }
    // Tells whether the model lists streams at all, so true with an empty list means that none of
    // them is supported on this system.
    return hasStreams;
}

bool DriversIni::getSupportedStreams(const CStdString& model, std::vector<CStdString>& list) {
    return getStreams(model, list, OSInfo());
}

CStdString DriversIni::getModelValueForOs(const CStdString& model, const CStdString& key, const OSInfo& os,
                                             IniFile* file) {
    const IniSection* section = fileOrGlobal(file).FindSection(model);
    if (!section) return CStdString();
    CStdString tag;
    getOsTag(os, tag);
    return decoratedValue(*section, key, tag);
}

CStdString DriversIni::getModelValue(const CStdString& model, const CStdString& key, IniFile* file) {
    return getModelValueForOs(model, key, OSInfo(), file);
}

CStdString DriversIni::getDefaultDriver(const CStdString& model) { return getModelValue(model, "DefaultDriver"); }

bool DriversIni::isStreamSupported(const CStdString& model, const CStdString& stream, const OSInfo& os) {
    // Only the number 1 excludes a stream: "PS.NOT.Supported.X64=1" rules PS out on that system. A
    // missing key gives an empty text, which atoi reads as 0, so streams count as supported by
    // default, as they do for an unknown model.
    return std::atoi(getModelValueForOs(model, stream + ".NOT.Supported", os).c_str()) != 1;
}

CStdString DriversIni::getStreamName(const IniSection& modelSection, const CStdString& stream) {
    CStdString value;
    // For PS on "V64" this tries "PSName.V64", then "PSName"; the language plays no part here.
    if (modelSection.GetValue(stream + "Name." + runningTag(), value)) return value;
    if (modelSection.GetValue(stream + "Name", value)) return value;
    return CStdString();
}

CStdString DriversIni::getStreamOldName(const IniSection& modelSection, const CStdString& stream) {
    CStdString value;
    // Old names exist only with a system tag, as in "OldName.PSName.V64"; there is no plain key to
    // fall back on.
    modelSection.GetValue("OldName." + stream + "Name." + runningTag(), value);
    return value;
}

CStdString DriversIni::getStreamValue(const IniSection& modelSection, const CStdString& stream,
                                         const CStdString& osTag, const CStdString& setting) {
    CStdString value;
    // The two keys are spelled differently: for PS, "INF" and "X64" the first is "PSINF.X64",
    // without a dot after the stream, and the second is "PS.INF".
    if (modelSection.GetValue(stream + setting + "." + osTag, value)) return value;
    if (modelSection.GetValue(stream + "." + setting, value)) return value;
    return CStdString();
}

bool DriversIni::getStreamSetting(const CStdString& model, CStdString stream, CStdString& out,
                                  const OSInfo& os, const CStdString& setting) {
    // An empty stream stands for the model's default driver. The output stays untouched when the
    // stream is unsupported or the model has no section, but is emptied when the setting is
    // missing.
    if (stream.empty()) stream = getDefaultDriver(model);
    if (!isStreamSupported(model, stream, os)) return false;
    const IniSection* section = globalFile().FindSection(model);
    if (!section) return false;
    CStdString tag;
    getOsTag(os, tag);
    out = getStreamValue(*section, stream, tag, setting);
    return !out.empty();
}

bool DriversIni::getStreamInf(const CStdString& model, const CStdString& stream, CStdString& out) {
    return getStreamSetting(model, stream, out, OSInfo(), "INF");
}

bool DriversIni::getStreamDisplayName(const CStdString& model, CStdString stream, CStdString& out) {
    // Unlike getStreamSetting, this does not ask whether the stream is supported, so a name can
    // come back for a stream that cannot be installed here.
    if (stream.empty()) stream = getDefaultDriver(model);
    const IniSection* section = globalFile().FindSection(model);
    if (!section) return false;
    out = getStreamName(*section, stream);
    return !out.empty();
}

bool DriversIni::isScanner(const CStdString& identifier) {
    std::vector<CStdString> scanners;
    sectionValues(globalFile().FindSection("Scanners"), scanners);
    for (auto& id : scanners) {
        // Only the catalogue's entries are trimmed; the identifier must come without blanks around
        // it.
        id.TrimLeft();
        id.TrimRight();
        if (id.EqualsNoCase(identifier)) return true;
    }
    return false;
}

bool DriversIni::isKnownPrinterName(const CStdString& printer, IniFile* file, CStdStringList* cache) {
    CStdStringList& names = cache ? *cache : globalNameCache();
    // Filled once, from the file given with the first question; later calls use the names as they
    // stand, even if the file has since been read again. A cache that stays empty is filled anew
    // at each call.
    if (names.empty()) {
        eachModel(file, [&](const CStdString&, const IniSection* section) {
            bool hasStreams = false;
            if (!section) return false;
            for (const auto& stream : listedStreams(*section, hasStreams)) {
                CStdString name = getStreamName(*section, stream);
                // Models without a name for a stream are common enough to test for: an empty entry
                // would make the empty printer name a known one.
                if (!name.empty()) names.insert(name);
                CStdString oldName = getStreamOldName(*section, stream);
                if (!oldName.empty()) names.insert(oldName);
            }
            // Never true, so that the walk covers all models.
            return false;
        });
    }
    return names.contains(printer);
}

int DriversIni::getNetworkLevel(const CStdString& printer, IniFile* file) {
    int level = -1;
    eachModel(file, [&](const CStdString& model, const IniSection* section) {
        CStdString stream;
        // The model's own name is tried first, then the names of its streams.
        if (!model.EqualsNoCase(printer) && !namedStream(section, printer, stream)) return false;
        CStdString value = getModelValue(model, "NWLevel", file);
        // The first model that matches ends the search, even without a level, and the result then
        // stays -1. Text that is not a number counts as 0.
        if (!value.empty()) level = std::atoi(value.c_str());
        return true;
    });
    return level;
}

bool DriversIni::findPrinterInf(const CStdString& printer, const OSInfo& os, IniFile* file) {
    return eachModel(file, [&](const CStdString& model, const IniSection* section) {
        CStdString stream, inf;
        // A matching name alone does not end the walk: if that model has no INF for the system, a
        // later model with the same printer name can still answer.
        return namedStream(section, printer, stream) && getStreamSetting(model, stream, inf, os, "INF");
    });
}

bool DriversIni::hasInfForPrinter(const CStdString& printer, IniFile* file) {
    return findPrinterInf(printer, OSInfo(), file);
}

bool hasDriverList(const CStdString& driver, const UninstallLog& log, int kind) {
    // The log keeps a number as text for each driver; an entry counts only when that number is
    // above 0.
    auto listed = [&](const char* list) { return std::atoi(log.getSpecial(list, driver).c_str()) > 0; };
    switch (kind) {
        case 1: return listed("DriverListNew");
        case 0: return listed("DriverList");
        case -1: return listed("DriverListNew") || listed("DriverList");
        default: return false;
    }
}

bool isProductDriver(const CStdString& driver, const UninstallLog& log) {
    // A name the catalogue knows but has no INF for on this system is not enough; the log then
    // decides.
    return (DriversIni::isKnownPrinterName(driver) && DriversIni::hasInfForPrinter(driver)) ||
           hasDriverList(driver, log, -1);
}
