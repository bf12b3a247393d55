#include "gui/ListProviders.h"

#include <cstdlib>
#include <cstring>

#include "foundation/DebugLog.h"
#include "foundation/FileOp.h"
#include "foundation/IniFile.h"
#include "foundation/LanguageCodes.h"
#include "foundation/NlsFile.h"
#include "foundation/PathObject.h"
#include "foundation/Registry.h"
#include "foundation/Resolver.h"
#include "foundation/SystemPath.h"
#include "gui/GuiNames.h"
#include "gui/MessageDialog.h"
#include "gui/PageScript.h"
#include "platform/Errors.h"
#include "platform/Process.h"
#include "services/DriversIni.h"
#include "services/NetComputer.h"

namespace {

// The text before the first occurrence of the character; empty when there is none.
CStdStr<char> before(const CStdStr<char>& text, char c) {
    const std::size_t at = text.find(c);
    return at == CStdStr<char>::npos ? CStdStr<char>() : CStdStr<char>(text.substr(0, at));
}

// Parts between the delimiters, blanks around each dropped, empty parts dropped too.
std::vector<CStdStr<char>> splitTrimmed(const CStdStr<char>& text, char delimiter) {
    std::vector<CStdStr<char>> parts;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        std::size_t end = text.find(delimiter, begin);
        if (end == CStdStr<char>::npos) end = text.size();
        CStdStr<char> part(text.substr(begin, end - begin));
        part.TrimLeft();
        part.TrimRight();
        if (!part.empty()) parts.push_back(part);
        begin = end + 1;
    }
    return parts;
}

CStdStr<char> resolveScript(const CStdStr<char>& text) {
    CStdStr<char> resolved(text);
    if (PageScript* script = getPageScript()) script->resolveString(text, resolved);
    return resolved;
}

}  // namespace

// ---- the catalogue ----

ManufacturerBoxData::ManufacturerBoxData() { LoadManufacturers(); }

void ManufacturerBoxData::SetItems(const std::vector<CStdStr<char>>&) { LoadManufacturers(); }

void ManufacturerBoxData::LoadManufacturers() {
    std::vector<CStdStr<char>> names;
    DriversIni::getManufacturers(names);
    BoxData::SetItems(names);
}

PrinterBoxData::PrinterBoxData(bool oneItemPerModel) : oneItemPerModel_(oneItemPerModel) {}

void PrinterBoxData::AddItem(const CStdStr<char>& item) { manufacturers_.assign(1, item); }

void PrinterBoxData::Fill() { FillModels(manufacturers_); }

void PrinterBoxData::SetParameters(const std::vector<CStdStr<char>>& parameters) {
    include_.clear();
    exclude_.clear();
    for (const CStdStr<char>& parameter : parameters) {
        if (parameter.empty()) continue;
        if (parameter.front() == '~') {
            if (parameter.size() > 1) exclude_.emplace_back(parameter.substr(1));
        } else {
            include_.push_back(parameter);
        }
    }
}

// A copy on purpose: Fill() passes manufacturers_, which this clears first.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
void PrinterBoxData::FillModels(std::vector<CStdStr<char>> manufacturers) {
    ClearItems();
    manufacturers_.clear();
    std::vector<CStdStr<char>> items;
    if (manufacturers.empty()) {
        GetModelItems(items, CStdStr<char>());
    } else {
        for (const CStdStr<char>& name : manufacturers) {
            manufacturers_.push_back(name);
            GetModelItems(items, name);
        }
    }
    BoxData::SetItems(items);
}

void PrinterBoxData::GetModelItems(std::vector<CStdStr<char>>& out, const CStdStr<char>& manufacturer) const {
    std::vector<CStdStr<char>> models;
    DriversIni::getModels(models, manufacturer);
    for (const CStdStr<char>& model : models) {
        if (!include_.empty()) {
            bool named = false;
            for (const CStdStr<char>& name : include_) named = named || model.EqualsNoCase(name);
            if (!named) continue;
        }
        bool excluded = false;
        for (const CStdStr<char>& text : exclude_) excluded = excluded || model.find(text) != CStdStr<char>::npos;
        if (excluded) continue;

        const CStdStr<char> defaultDriver = DriversIni::getDefaultDriver(model);
        std::vector<CStdStr<char>> streams;
        if (oneItemPerModel_) {
            streams.push_back(defaultDriver);
        } else {
            DriversIni::getSupportedStreams(model, streams);
            for (std::size_t i = 0; i < streams.size(); ++i) {
                if (streams[i].EqualsNoCase(defaultDriver)) {
                    const CStdStr<char> first = streams[i];
                    streams.erase(streams.begin() + static_cast<std::ptrdiff_t>(i));
                    streams.insert(streams.begin(), first);
                    break;
                }
            }
        }
        int counter = 0;
        for (const CStdStr<char>& stream : streams) {
            CStdStr<char> inf;
            if (!DriversIni::getStreamInf(model, stream, inf)) continue;
            CStdStr<char> displayKey;
            displayKey.FormatWithString("%sDisplay", stream);
            CStdStr<char> streamName;
            DriversIni::getStreamDisplayName(model, stream, streamName);
            CStdStr<char> printer;
            printer.Format("%s%d", "Printer", counter++);
            out.push_back(model + "|" + DriversIni::getModelValue(model, displayKey) + "|" + stream + "|" +
                          streamName + "|" + printer);
        }
    }
}

// ---- computers ----

CStdStr<char> ComputerBoxData::addressOf(const CStdStr<char>& item) {
    const CStdStr<char> first = before(item, '.');
    bool letter = false;
    for (char c : first) letter = letter || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!first.empty() && !letter) return before(item, '|');
    CStdStr<char> address;
    if (!NetComputer::RomoteHost(before(item, '|'), address)) address.clear();
    return address;
}

void ComputerBoxData::AddItem(const CStdStr<char>& item) {
    const CStdStr<char> local = NetComputer::GetLocalMachineIP();
    const CStdStr<char> address = addressOf(item);
    // An address that could not be found matches nothing, not even another unknown one.
    if (!address.empty() && address.EqualsNoCase(local)) {
        MessageDialog box(nullptr, resolveText("%AddRemoteError%").ToWxString(),
                          resolveText("%AddRemoteErrorTitle%").ToWxString(), wxOK | wxICON_HAND);
        box.ShowModal();
        return;
    }
    if (!address.empty()) {
        for (const CStdStr<char>& existing : GetItems()) {
            if (addressOf(existing).EqualsNoCase(address)) return;
        }
    }
    BoxData::AddItem(item);
}

// ---- a provider library ----

DllBoxData::DllBoxData(const CStdStr<char>& path, const CStdStr<char>& function, const CStdStr<char>& parameterText) {
    async_ = true;
    caption_ = NlsFile::GetString("ListBoxSearching");
    PathObject full(path);
    if (!full.hasFolder()) full.setFolder(SystemPath(SystemPath::kProgramFolder).getFolder());
    void* library = plat::loadLibrary(full.getFullPath());
    if (!library) {
        getDebugLog() << "DllBoxData::ctor: DLL not loaded: " << full.getFullPath() << " (Error code: "
                      << plat::lastError() << ")" << std::endl;
        return;
    }
    library_.reset(library, plat::freeLibrary);
    if (auto setup = reinterpret_cast<SetupDebugLogFunction>(plat::getProcAddress(library, "SetupDebugLog"))) {
        char* copy = ::strdup(getDebugLog().getFileName().c_str());
        setup(copy);
        std::free(copy);
    }
    list_ = reinterpret_cast<ListFunction>(plat::getProcAddress(library, function.c_str()));
    if (!list_) {
        getDebugLog() << "DllBoxData::ctor: GetProcAddress failed.  Function: " << function << " (Error code: "
                      << plat::lastError() << ")" << std::endl;
        library_.reset();
    }
    if (!parameterText.empty()) {
        std::vector<CStdStr<char>> parts;
        std::size_t begin = 0;
        for (;;) {
            const std::size_t end = parameterText.find('|', begin);
            parts.push_back(resolveScript(parameterText.substr(begin, end == CStdStr<char>::npos ? end : end - begin)));
            if (end == CStdStr<char>::npos) break;
            begin = end + 1;
        }
        SetParameters(parts);
    }
}

void DllBoxData::SetItems(const std::vector<CStdStr<char>>& items) { BoxData::SetItems(items); }

void DllBoxData::SetParameters(const std::vector<CStdStr<char>>& parameters) { parameters_ = parameters; }

void DllBoxData::Fill() {
    if (!library_ || !list_) return;
    ClearItems();
    std::vector<std::string> arguments(parameters_.begin(), parameters_.end());
    const std::vector<std::string>* result = list_(&arguments);
    if (!result) return;
    std::vector<CStdStr<char>> items;
    items.reserve(result->size());
    for (const std::string& item : *result) items.push_back(resolveText(CStdStr<char>(item.c_str())));
    BoxData::SetItems(items);
}

// ---- components and their languages ----

void LanguageBoxData::GetLanguageSupported(std::vector<CStdStr<char>>& out) {
    PathObject path = SystemPath(SystemPath::kProgramFolder).getParent();
    path.appendFolder(kConfigFolderName);
    path.setFileName("install.clm");
    if (!FileOp::FileExists(path)) {
        getDebugLog() << "LanguageBoxData::GetLanguageSupported: CLM file does not exist: File = "
                      << path.getFullPath() << std::endl;
        return;
    }
    IniFile table;
    table.Read(path.getFullPath());
    IniSection* components = table.GetSection("Components");
    if (!components) return;
    Registry registry;
    for (const auto& [name, listed] : IniPairs(components)) {
        getDebugLog() << "LanguageBoxData::GetLanguageSupported: Component name " << name << std::endl;
        const IniSection* section = table.GetSection(name);
        if (!section) continue;
        CStdStr<char> skipFlag;
        section->GetValue("SkipFlag", skipFlag);
        const std::vector<CStdStr<char>> skip = splitTrimmed(skipFlag, ',');
        if (skip.size() == 3 && registry.ValueExists(skip[0], skip[1], skip[2])) {
            getDebugLog() << "LanguageBoxData::GetLanguageSupported: Component will be skipped " << name << std::endl;
            continue;
        }
        CStdStr<char> languages(listed);
        section->GetValue("Languages", languages);
        out.push_back(name + "=" + languages);
    }
}

void LanguageGridData::Fill() {
    rows_.clear();
    std::vector<CStdStr<char>> entries;
    LanguageBoxData::GetLanguageSupported(entries);
    const CStdStr<char> current = NlsFile::GetLanguage();
    for (const CStdStr<char>& entry : entries) {
        const std::size_t equals = entry.find('=');
        if (equals == CStdStr<char>::npos) continue;
        const CStdStr<char> name(entry.substr(0, equals));
        const std::vector<CStdStr<char>> languages = splitTrimmed(entry.substr(equals + 1), ',');
        bool supported = false;
        for (const CStdStr<char>& code : languages) supported = supported || code.EqualsNoCase(current);
        if (supported) continue;
        CStdStr<char> names;
        for (std::size_t i = 0; i < languages.size(); ++i) {
            if (i) names += '|';
            names += GetLanguageInfo(languages[i], 0);
        }
        CStdStr<char> label;
        rows_.push_back(componentLabel(name, label) + ";" + names + ";" + name);
    }
}
