#include "services/DriversIni.h"

#include <cstdlib>

#include "foundation/DebugLog.h"
#include "foundation/NlsFile.h"
#include "foundation/StringTokenizer.h"
#include "services/UninstallLog.h"

namespace {

IniFile& fileOrGlobal(IniFile* file) { return file ? *file : DriversIni::globalFile(); }

// The section's values in file order.
void sectionValues(const IniSection* section, std::vector<CStdStr<char>>& out) {
    for (const auto& pair : IniPairs(section)) out.push_back(pair.value);
}

// The streams a model lists, blanks around each removed.
std::vector<CStdStr<char>> listedStreams(const IniSection& section, bool& hasStreams) {
    std::vector<CStdStr<char>> streams;
    CStdStr<char> text;
    hasStreams = section.GetValue("Streams", text);
    if (!hasStreams) return streams;
    StringTokenizer tokens(text, ',', StringTokenizer::kTrim);
    CStdStr<char> token;
    while (tokens.nextToken(token)) {
        token.TrimLeft();
        token.TrimRight();
        streams.push_back(token);
    }
    return streams;
}

// The decorated look-up: key.lang.tag, key.tag, key.lang, key.
CStdStr<char> decoratedValue(const IniSection& section, const CStdStr<char>& key, const CStdStr<char>& tag) {
    const CStdStr<char> lang = NlsFile::GetLanguageCode();
    const CStdStr<char> names[] = {key + "." + lang + "." + tag, key + "." + tag, key + "." + lang, key};
    CStdStr<char> value;
    for (const auto& name : names) {
        if (section.GetValue(name, value)) return value;
    }
    return CStdStr<char>();
}

CStdStr<char> runningTag() {
    CStdStr<char> tag;
    DriversIni::getOsTag(OSInfo(), tag);
    return tag;
}

// The first of the model's streams shown under the printer name, now or formerly.
bool namedStream(const IniSection* section, const CStdStr<char>& printer, CStdStr<char>& stream) {
    if (!section) return false;
    bool hasStreams = false;
    for (const auto& s : listedStreams(*section, hasStreams)) {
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
    std::vector<CStdStr<char>> models;
    DriversIni::getModels(models, "", file);
    for (const auto& model : models) {
        if (visit(model, fileOrGlobal(file).FindSection(model))) return true;
    }
    return false;
}

}  // namespace

DriversIni::DriversIni(const CStdStr<char>& path)
    : file_(std::make_unique<IniFile>(0)), cache_(std::make_unique<CStdStringList>(CStdStringList::kRejectDuplicates)) {
    load(path);
}

DriversIni::~DriversIni() = default;

bool DriversIni::load(const CStdStr<char>& path) { return Initialize(path, file_.get()); }

bool DriversIni::hasPrinterName(const CStdStr<char>& printer) {
    return isKnownPrinterName(printer, file_.get(), cache_.get());
}

int DriversIni::printerNetworkLevel(const CStdStr<char>& printer) { return getNetworkLevel(printer, file_.get()); }

IniFile& DriversIni::globalFile() {
    static IniFile catalogue(0);
    return catalogue;
}

CStdStringList& DriversIni::globalNameCache() {
    static CStdStringList cache(CStdStringList::kRejectDuplicates);
    return cache;
}

bool DriversIni::Initialize(const CStdStr<char>& path, IniFile* file) {
    IniFile& target = fileOrGlobal(file);
    if (!target.Read(path)) {
        getDebugLog() << "DriversIni::Initialize: could not read file " << path << std::endl;
        return false;
    }
    target.SetFileName(path);
    return true;
}

void DriversIni::getOsTag(const OSInfo& os, CStdStr<char>& tag) {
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

void DriversIni::getManufacturers(std::vector<CStdStr<char>>& list, IniFile* file) {
    list.clear();
    const IniSection* section = fileOrGlobal(file).FindSection("Manufacturer");
    if (!section) {
        list.push_back("Printer");
        return;
    }
    sectionValues(section, list);
}

void DriversIni::getModels(std::vector<CStdStr<char>>& list, const CStdStr<char>& manufacturer, IniFile* file) {
    list.clear();
    std::vector<CStdStr<char>> manufacturers;
    getManufacturers(manufacturers, file);
    for (const auto& m : manufacturers) {
        if (!manufacturer.empty() && !m.EqualsNoCase(manufacturer)) continue;
        sectionValues(fileOrGlobal(file).FindSection(m), list);
    }
}

bool DriversIni::getStreams(const CStdStr<char>& model, std::vector<CStdStr<char>>& list, const OSInfo& os) {
    list.clear();
    const IniSection* section = globalFile().FindSection(model);
    if (!section) return false;
    bool hasStreams = false;
    for (const auto& stream : listedStreams(*section, hasStreams)) {
        if (isStreamSupported(model, stream, os)) list.push_back(stream);
    }
    return hasStreams;
}

bool DriversIni::getSupportedStreams(const CStdStr<char>& model, std::vector<CStdStr<char>>& list) {
    return getStreams(model, list, OSInfo());
}

CStdStr<char> DriversIni::getModelValueForOs(const CStdStr<char>& model, const CStdStr<char>& key, const OSInfo& os,
                                             IniFile* file) {
    const IniSection* section = fileOrGlobal(file).FindSection(model);
    if (!section) return CStdStr<char>();
    CStdStr<char> tag;
    getOsTag(os, tag);
    return decoratedValue(*section, key, tag);
}

CStdStr<char> DriversIni::getModelValue(const CStdStr<char>& model, const CStdStr<char>& key, IniFile* file) {
    return getModelValueForOs(model, key, OSInfo(), file);
}

CStdStr<char> DriversIni::getDefaultDriver(const CStdStr<char>& model) { return getModelValue(model, "DefaultDriver"); }

bool DriversIni::isStreamSupported(const CStdStr<char>& model, const CStdStr<char>& stream, const OSInfo& os) {
    return std::atoi(getModelValueForOs(model, stream + ".NOT.Supported", os).c_str()) != 1;
}

CStdStr<char> DriversIni::getStreamName(const IniSection& modelSection, const CStdStr<char>& stream) {
    CStdStr<char> value;
    if (modelSection.GetValue(stream + "Name." + runningTag(), value)) return value;
    if (modelSection.GetValue(stream + "Name", value)) return value;
    return CStdStr<char>();
}

CStdStr<char> DriversIni::getStreamOldName(const IniSection& modelSection, const CStdStr<char>& stream) {
    CStdStr<char> value;
    modelSection.GetValue("OldName." + stream + "Name." + runningTag(), value);
    return value;
}

CStdStr<char> DriversIni::getStreamValue(const IniSection& modelSection, const CStdStr<char>& stream,
                                         const CStdStr<char>& osTag, const CStdStr<char>& setting) {
    CStdStr<char> value;
    if (modelSection.GetValue(stream + setting + "." + osTag, value)) return value;
    if (modelSection.GetValue(stream + "." + setting, value)) return value;
    return CStdStr<char>();
}

bool DriversIni::getStreamSetting(const CStdStr<char>& model, CStdStr<char> stream, CStdStr<char>& out,
                                  const OSInfo& os, const CStdStr<char>& setting) {
    if (stream.empty()) stream = getDefaultDriver(model);
    if (!isStreamSupported(model, stream, os)) return false;
    const IniSection* section = globalFile().FindSection(model);
    if (!section) return false;
    CStdStr<char> tag;
    getOsTag(os, tag);
    out = getStreamValue(*section, stream, tag, setting);
    return !out.empty();
}

bool DriversIni::getStreamInf(const CStdStr<char>& model, const CStdStr<char>& stream, CStdStr<char>& out) {
    return getStreamSetting(model, stream, out, OSInfo(), "INF");
}

bool DriversIni::getStreamDisplayName(const CStdStr<char>& model, CStdStr<char> stream, CStdStr<char>& out) {
    if (stream.empty()) stream = getDefaultDriver(model);
    const IniSection* section = globalFile().FindSection(model);
    if (!section) return false;
    out = getStreamName(*section, stream);
    return !out.empty();
}

bool DriversIni::isScanner(const CStdStr<char>& identifier) {
    std::vector<CStdStr<char>> scanners;
    sectionValues(globalFile().FindSection("Scanners"), scanners);
    for (auto& id : scanners) {
        id.TrimLeft();
        id.TrimRight();
        if (id.EqualsNoCase(identifier)) return true;
    }
    return false;
}

bool DriversIni::isKnownPrinterName(const CStdStr<char>& printer, IniFile* file, CStdStringList* cache) {
    CStdStringList& names = cache ? *cache : globalNameCache();
    if (names.empty()) {
        eachModel(file, [&](const CStdStr<char>&, const IniSection* section) {
            bool hasStreams = false;
            if (!section) return false;
            for (const auto& stream : listedStreams(*section, hasStreams)) {
                CStdStr<char> name = getStreamName(*section, stream);
                if (!name.empty()) names.insert(name);
                CStdStr<char> oldName = getStreamOldName(*section, stream);
                if (!oldName.empty()) names.insert(oldName);
            }
            return false;
        });
    }
    return names.contains(printer);
}

int DriversIni::getNetworkLevel(const CStdStr<char>& printer, IniFile* file) {
    int level = -1;
    eachModel(file, [&](const CStdStr<char>& model, const IniSection* section) {
        CStdStr<char> stream;
        if (!model.EqualsNoCase(printer) && !namedStream(section, printer, stream)) return false;
        CStdStr<char> value = getModelValue(model, "NWLevel", file);
        if (!value.empty()) level = std::atoi(value.c_str());
        return true;
    });
    return level;
}

bool DriversIni::findPrinterInf(const CStdStr<char>& printer, const OSInfo& os, IniFile* file) {
    return eachModel(file, [&](const CStdStr<char>& model, const IniSection* section) {
        CStdStr<char> stream, inf;
        return namedStream(section, printer, stream) && getStreamSetting(model, stream, inf, os, "INF");
    });
}

bool DriversIni::hasInfForPrinter(const CStdStr<char>& printer, IniFile* file) {
    return findPrinterInf(printer, OSInfo(), file);
}

bool hasDriverList(const CStdStr<char>& driver, const UninstallLog& log, int kind) {
    auto listed = [&](const char* list) { return std::atoi(log.getSpecial(list, driver).c_str()) > 0; };
    switch (kind) {
        case 1: return listed("DriverListNew");
        case 0: return listed("DriverList");
        case -1: return listed("DriverListNew") || listed("DriverList");
        default: return false;
    }
}
