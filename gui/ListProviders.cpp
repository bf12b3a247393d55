/*
 * Computes list entries from the driver catalogue, host lookups, a loaded library or the component
 * table and hands them on as delimited text. The catalogue and library lists collect their entries
 * in a local vector and pass it to BoxData::SetItems in one go, while computers arrive one at a
 * time through AddItem. Manufacturer choice, filters and library parameters are only stored when
 * set and take effect at the next fill, so they have to be set before it. The language rows build
 * on GetLanguageSupported, whose "name=codes" text they split again and compare with the interface
 * language.
 */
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
CStdString before(const CStdString& text, char c) {
    const std::size_t at = text.find(c);
    return at == CStdString::npos ? CStdString() : CStdString(text.substr(0, at));
}

// Parts between the delimiters, blanks around each dropped, empty parts dropped too.
std::vector<CStdString> splitTrimmed(const CStdString& text, char delimiter) {
    std::vector<CStdString> parts;
    std::size_t begin = 0;
    // With no delimiter left, end becomes the text's size and begin one more, which ends the loop.
    // "a, b,," gives "a" and "b"; dropped parts shift the later ones, so a caller relying on
    // positions must check the count.
    while (begin <= text.size()) {
        std::size_t end = text.find(delimiter, begin);
        if (end == CStdString::npos) end = text.size();
        CStdString part(text.substr(begin, end - begin));
        part.TrimLeft();
        part.TrimRight();
        if (!part.empty()) parts.push_back(part);
        begin = end + 1;
    }
    return parts;
}

// Starts from a copy of the text, so without a page script the text comes back unchanged.
CStdString resolveScript(const CStdString& text) {
    CStdString resolved(text);
    if (PageScript* script = getPageScript()) script->resolveString(text, resolved);
    return resolved;
}

}  // namespace

// ---- the catalogue ----

ManufacturerBoxData::ManufacturerBoxData() { LoadManufacturers(); }

void ManufacturerBoxData::SetItems(const std::vector<CStdString>&) { LoadManufacturers(); }

void ManufacturerBoxData::LoadManufacturers() {
    std::vector<CStdString> names;
    DriversIni::getManufacturers(names);
    // The base call is qualified because this class's own SetItems calls LoadManufacturers again
    // and would recurse without end.
    BoxData::SetItems(names);
}

PrinterBoxData::PrinterBoxData(bool oneItemPerModel) : oneItemPerModel_(oneItemPerModel) {}

void PrinterBoxData::AddItem(const CStdString& item) { manufacturers_.assign(1, item); }

void PrinterBoxData::Fill() { FillModels(manufacturers_); }

void PrinterBoxData::SetParameters(const std::vector<CStdString>& parameters) {
    include_.clear();
    exclude_.clear();
    for (const CStdString& parameter : parameters) {
        if (parameter.empty()) continue;
        if (parameter.front() == '~') {
            // A lone "~" is ignored: an empty exclusion text is found in every model name and
            // would empty the list.
            if (parameter.size() > 1) exclude_.emplace_back(parameter.substr(1));
        } else {
            include_.push_back(parameter);
        }
    }
}

// A copy on purpose: Fill() passes manufacturers_, which this clears first.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
void PrinterBoxData::FillModels(std::vector<CStdString> manufacturers) {
    ClearItems();
    manufacturers_.clear();
    std::vector<CStdString> items;
    // No manufacturer chosen means all of them, asked for with an empty name; manufacturers_ then
    // stays empty, so the next Fill() lists all again.
    if (manufacturers.empty()) {
        GetModelItems(items, CStdString());
    } else {
        for (const CStdString& name : manufacturers) {
            manufacturers_.push_back(name);
            GetModelItems(items, name);
        }
    }
    BoxData::SetItems(items);
}

void PrinterBoxData::GetModelItems(std::vector<CStdString>& out, const CStdString& manufacturer) const {
    std::vector<CStdString> models;
    DriversIni::getModels(models, manufacturer);
    for (const CStdString& model : models) {
        // The include list compares whole names without regard to case; an empty list lets every
        // model through to the exclusions.
        if (!include_.empty()) {
            bool named = false;
            for (const CStdString& name : include_) named = named || model.EqualsNoCase(name);
            if (!named) continue;
        }
        // Exclusions match part of a name and win over the include list: with "X" excluded, a
        // model "M1X" is dropped even when it is included by name.
        bool excluded = false;
        for (const CStdString& text : exclude_) excluded = excluded || model.find(text) != CStdString::npos;
        if (excluded) continue;

        const CStdString defaultDriver = DriversIni::getDefaultDriver(model);
        std::vector<CStdString> streams;
        if (oneItemPerModel_) {
            streams.push_back(defaultDriver);
        } else {
            DriversIni::getSupportedStreams(model, streams);
            // Moves the default driver to the front and keeps the order of the rest: A, B, C with
            // default C becomes C, A, B. The text is copied before erase, which would invalidate a
            // reference to it, and the loop stops once the vector has changed.
            for (std::size_t i = 0; i < streams.size(); ++i) {
                if (streams[i].EqualsNoCase(defaultDriver)) {
                    const CStdString first = streams[i];
                    streams.erase(streams.begin() + static_cast<std::ptrdiff_t>(i));
                    streams.insert(streams.begin(), first);
                    break;
                }
            }
        }
        // Numbering restarts for each model and counts only streams that have an INF: if the first
        // of two has none, the second becomes "Printer0". The number is therefore unique only
        // within its model.
        int counter = 0;
        for (const CStdString& stream : streams) {
            CStdString inf;
            if (!DriversIni::getStreamInf(model, stream, inf)) continue;
            CStdString displayKey;
            // The display text is stored per stream: for a stream "PS" the model's value
            // "PSDisplay" is read.
            displayKey.FormatWithString("%sDisplay", stream);
            CStdString streamName;
            DriversIni::getStreamDisplayName(model, stream, streamName);
            CStdString printer;
            printer.Format("%s%d", "Printer", counter++);
            out.push_back(model + "|" + DriversIni::getModelValue(model, displayKey) + "|" + stream + "|" +
                          streamName + "|" + printer);
        }
    }
}

// ---- computers ----

CStdString ComputerBoxData::addressOf(const CStdString& item) {
    const CStdString first = before(item, '.');
    bool letter = false;
    for (char c : first) letter = letter || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!first.empty() && !letter) return before(item, '|');
    CStdString address;
    if (!NetComputer::RomoteHost(before(item, '|'), address)) address.clear();
    return address;
}

void ComputerBoxData::AddItem(const CStdString& item) {
    const CStdString local = NetComputer::GetLocalMachineIP();
    const CStdString address = addressOf(item);
    // An address that could not be found matches nothing, not even another unknown one.
    if (!address.empty() && address.EqualsNoCase(local)) {
        // The local computer is refused with a message, a duplicate further down without one; in
        // both cases the list stays as it was.
        MessageDialog box(nullptr, resolveText("%AddRemoteError%").ToWxString(),
                          resolveText("%AddRemoteErrorTitle%").ToWxString(), wxOK | wxICON_HAND);
        box.ShowModal();
        return;
    }
    if (!address.empty()) {
        // Existing items are resolved afresh on each call, so every one stored by host name costs
        // another lookup. Comparing addresses rather than texts catches a computer entered once by
        // name and once by address.
        for (const CStdString& existing : GetItems()) {
            if (addressOf(existing).EqualsNoCase(address)) return;
        }
    }
    BoxData::AddItem(item);
}

// ---- a provider library ----

DllBoxData::DllBoxData(const CStdString& path, const CStdString& function, const CStdString& parameterText) {
    // Set before anything can fail, so a list whose library does not load still has its flag and
    // caption.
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
    // From here the last copy of this object to go unloads the library. list_ is a bare pointer
    // into it and is valid only as long as library_ is held.
    library_.reset(library, plat::freeLibrary);
    // This export is optional. It takes a writable char*, hence the duplicate, which is freed
    // right after the call; a library that needs the name later has to copy it.
    if (auto setup = reinterpret_cast<SetupDebugLogFunction>(plat::getProcAddress(library, "SetupDebugLog"))) {
        char* copy = ::strdup(getDebugLog().getFileName().c_str());
        setup(copy);
        std::free(copy);
    }
    list_ = reinterpret_cast<ListFunction>(plat::getProcAddress(library, function.c_str()));
    if (!list_) {
        getDebugLog() << "DllBoxData::ctor: GetProcAddress failed.  Function: " << function << " (Error code: "
                      << plat::lastError() << ")" << std::endl;
        // Without the list function the library is of no use and is released at once; Fill() then
        // does nothing.
        library_.reset();
    }
    if (!parameterText.empty()) {
        std::vector<CStdString> parts;
        std::size_t begin = 0;
        // Empty parts are kept here, unlike in splitTrimmed, so each parameter keeps its position:
        // "a||b" gives "a", "" and "b", and "a|" gives "a" and "".
        for (;;) {
            const std::size_t end = parameterText.find('|', begin);
            parts.push_back(resolveScript(parameterText.substr(begin, end == CStdString::npos ? end : end - begin)));
            if (end == CStdString::npos) break;
            begin = end + 1;
        }
        SetParameters(parts);
    }
}

void DllBoxData::SetItems(const std::vector<CStdString>& items) { BoxData::SetItems(items); }

void DllBoxData::SetParameters(const std::vector<CStdString>& parameters) { parameters_ = parameters; }

void DllBoxData::Fill() {
    // Returning before ClearItems leaves the present items alone when there is no function to
    // call; a null result further down leaves the list empty instead.
    if (!library_ || !list_) return;
    ClearItems();
    // The library gets a copy as plain standard strings that lives only until Fill() returns, so
    // it must not keep the address.
    std::vector<std::string> arguments(parameters_.begin(), parameters_.end());
    const std::vector<std::string>* result = list_(&arguments);
    if (!result) return;
    std::vector<CStdString> items;
    items.reserve(result->size());
    for (const std::string& item : *result) items.push_back(resolveText(CStdString(item.c_str())));
    BoxData::SetItems(items);
}

// ---- components and their languages ----

void LanguageBoxData::GetLanguageSupported(std::vector<CStdString>& out) {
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
        // A component's section without values names no languages of its own.
        const IniSection* section = table.GetSection(name);
        if (!section || section->GetValueCount() == 0) continue;
        CStdString skipFlag;
        section->GetValue("SkipFlag", skipFlag);
        const std::vector<CStdString> skip = splitTrimmed(skipFlag, ',');
        // Only a flag of exactly three parts naming an existing registry value passes the
        // component over. "a,,c" splits into two parts, so that component stays listed.
        if (skip.size() == 3 && registry.ValueExists(skip[0], skip[1], skip[2])) {
            getDebugLog() << "LanguageBoxData::GetLanguageSupported: Component will be skipped " << name << std::endl;
            continue;
        }
        // The value beside the name in "Components" is the starting text, which the component's
        // own "Languages" value can replace.
        CStdString languages(listed);
        section->GetValue("Languages", languages);
        out.push_back(name + "=" + languages);
    }
}

void LanguageGridData::Fill() {
    rows_.clear();
    std::vector<CStdString> entries;
    LanguageBoxData::GetLanguageSupported(entries);
    const CStdString current = NlsFile::GetLanguage();
    for (const CStdString& entry : entries) {
        const std::size_t equals = entry.find('=');
        if (equals == CStdString::npos) continue;
        const CStdString name(entry.substr(0, equals));
        const std::vector<CStdString> languages = splitTrimmed(entry.substr(equals + 1), ',');
        // Codes must match as a whole, apart from case. A component with an empty language list
        // matches nothing and so gets a row with an empty middle field.
        bool supported = false;
        for (const CStdString& code : languages) supported = supported || code.EqualsNoCase(current);
        if (supported) continue;
        CStdString names;
        for (std::size_t i = 0; i < languages.size(); ++i) {
            if (i) names += '|';
            names += GetLanguageInfo(languages[i], 0);
        }
        CStdString label;
        rows_.push_back(componentLabel(name, label) + ";" + names + ";" + name);
    }
}
