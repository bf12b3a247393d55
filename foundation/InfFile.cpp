#include "foundation/InfFile.h"

#include <vector>

#include "foundation/OSInfo.h"
#include "foundation/PathObject.h"
#include "foundation/StringTokenizer.h"
#include "foundation/SystemPath.h"
#include "platform/System.h"

namespace {

constexpr int kProgramFolder = 10;

// The machine's own processor architecture. A 32-bit program under WOW64 is told "x86" by
// the plain system information call, which would pick x86 models sections on 64-bit
// Windows; the devices there are installed from the native ones.
CStdString architecture() {
    switch (plat::nativeProcessorArchitecture()) {
        case plat::kProcessorArchitectureIa64: return "IA64";
        case plat::kProcessorArchitectureAmd64: return "amd64";
        default: return "x86";
    }
}

std::vector<CStdString> commaItems(const CStdString& value) {
    std::vector<CStdString> items;
    StringTokenizer tokenizer(value, ',', StringTokenizer::kQuotes | StringTokenizer::kTrim);
    tokenizer.getAllTokens(items);
    return items;
}

CStdString decorated(const CStdString& name, const CStdString& decoration) {
    CStdString result;
    result.Format("%s.%s", name.c_str(), decoration.c_str());
    return result;
}

// The hardware ID a models line names, as compared: the text after its last "\" (when one
// stands after the first character), upper case.
CStdString comparedId(const CStdString& item) {
    CStdString id = item;
    const std::size_t slash = id.rfind('\\');
    if (slash != std::string::npos && slash > 0) id = id.Mid(static_cast<int>(slash) + 1);
    id.MakeUpper();
    return id;
}

}  // namespace

InfFile::InfFile(const CStdString& fileName) : IniFile(0), path_(resolvePath(fileName)) {
    Read(path_);
}

CStdString InfFile::resolvePath(const CStdString& name) {
    if (name.find("..") == std::string::npos) return name;
    PathObject folder = SystemPath(kProgramFolder, false);
    CStdString rest = name;
    while (rest.Left(2) == "..") {
        rest = rest.Mid(3);
        folder = folder.getParent();
    }
    CStdString full = folder.getFullPath();
    if (full.empty() || full.back() != '\\') full += '\\';
    return full + rest;
}

std::vector<CStdString> InfFile::modelsDecorations(const OSInfo& os) {
    const CStdString arch = architecture();
    const int major = static_cast<int>(os.GetMajorVersion());
    const int minor = static_cast<int>(os.GetMinorVersion());
    std::vector<CStdString> decorations(6);
    decorations[0].Format("NT%s.%d.%d", arch.c_str(), major, minor);
    decorations[1].Format("NT%s.%d", arch.c_str(), major);
    decorations[2].Format("NT%s", arch.c_str());
    decorations[3].Format("NT.%d.%d", major, minor);
    decorations[4].Format("NT.%d", major);
    decorations[5] = "NT";
    return decorations;
}

CStdString InfFile::FindInstallSection(const CStdString& deviceId) {
    CStdString id = deviceId;
    id.MakeUpper();
    const CStdString arch = architecture();
    OSInfo os;
    const std::vector<CStdString> decorations = modelsDecorations(os);

    IniSection* manufacturer = GetSection("Manufacturer");
    if (!manufacturer || !manufacturer->First()) return CStdString();
    CStdString name, value;
    for (; manufacturer->GetCurrentValue(name, value); manufacturer->Next()) {
        const std::vector<CStdString> items = commaItems(value);
        const CStdString base = items.empty() ? CStdString() : items[0];
        CStdString models = base;
        if (os.IsXPOrLater()) {
            bool chosen = false;
            for (const auto& decoration : decorations) {
                for (std::size_t i = 1; i < items.size() && !chosen; ++i) {
                    if (items[i].EqualsNoCase(decoration)) {
                        models = decorated(base, decoration);
                        chosen = true;
                    }
                }
                if (chosen) break;
            }
        }
        CStdString install = searchModels(models, id, arch);
        if (!install.empty()) return install;
    }
    return CStdString();
}

CStdString InfFile::searchModels(const CStdString& modelsSection, const CStdString& deviceId,
                                    const CStdString& arch) {
    IniSection* models = GetSection(modelsSection);
    if (!models || !models->First()) return CStdString();
    CStdString name, value;
    // The repeated-names walk is not rewound: a second search of this section goes on from
    // where the first one stopped.
    for (; models->GetCurrentValueWithDups(name, value); models->Next()) {
        const std::vector<CStdString> items = commaItems(value);
        if (items.empty()) continue;
        bool matches = false;
        for (std::size_t i = 1; i < items.size() && !matches; ++i) {
            const CStdString id = comparedId(items[i]);
            // An empty ID (two commas in a row) would be found in every device ID.
            if (id.empty()) continue;
            matches = id.EqualsNoCase(deviceId) || deviceId.find(id) != std::string::npos;
        }
        if (!matches) continue;
        const CStdString& install = items[0];
        CStdString archDecoration;
        archDecoration.Format("NT%s", arch.c_str());
        for (const CStdString& decoration : {archDecoration, CStdString("NT")}) {
            CStdString candidate = decorated(install, decoration);
            if (GetSection(candidate)) return candidate;
        }
        return install;
    }
    return CStdString();
}
