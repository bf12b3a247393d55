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
CStdStr<char> architecture() {
    switch (plat::nativeProcessorArchitecture()) {
        case plat::kProcessorArchitectureIa64: return "IA64";
        case plat::kProcessorArchitectureAmd64: return "amd64";
        default: return "x86";
    }
}

std::vector<CStdStr<char>> commaItems(const CStdStr<char>& value) {
    std::vector<CStdStr<char>> items;
    StringTokenizer tokenizer(value, ',', StringTokenizer::kQuotes | StringTokenizer::kTrim);
    tokenizer.getAllTokens(items);
    return items;
}

CStdStr<char> decorated(const CStdStr<char>& name, const CStdStr<char>& decoration) {
    CStdStr<char> result;
    result.Format("%s.%s", name.c_str(), decoration.c_str());
    return result;
}

// The hardware ID a models line names, as compared: the text after its last "\" (when one
// stands after the first character), upper case.
CStdStr<char> comparedId(const CStdStr<char>& item) {
    CStdStr<char> id = item;
    const std::size_t slash = id.rfind('\\');
    if (slash != std::string::npos && slash > 0) id = id.Mid(static_cast<int>(slash) + 1);
    id.MakeUpper();
    return id;
}

}  // namespace

InfFile::InfFile(const CStdStr<char>& fileName) : IniFile(0), path_(resolvePath(fileName)) {
    Read(path_);
}

CStdStr<char> InfFile::resolvePath(const CStdStr<char>& name) {
    if (name.find("..") == std::string::npos) return name;
    PathObject folder = SystemPath(kProgramFolder, false);
    CStdStr<char> rest = name;
    while (rest.Left(2) == "..") {
        rest = rest.Mid(3);
        folder = folder.getParent();
    }
    CStdStr<char> full = folder.getFullPath();
    if (full.empty() || full.back() != '\\') full += '\\';
    return full + rest;
}

std::vector<CStdStr<char>> InfFile::modelsDecorations(const OSInfo& os) {
    const CStdStr<char> arch = architecture();
    const int major = static_cast<int>(os.GetMajorVersion());
    const int minor = static_cast<int>(os.GetMinorVersion());
    std::vector<CStdStr<char>> decorations(6);
    decorations[0].Format("NT%s.%d.%d", arch.c_str(), major, minor);
    decorations[1].Format("NT%s.%d", arch.c_str(), major);
    decorations[2].Format("NT%s", arch.c_str());
    decorations[3].Format("NT.%d.%d", major, minor);
    decorations[4].Format("NT.%d", major);
    decorations[5] = "NT";
    return decorations;
}

CStdStr<char> InfFile::FindInstallSection(const CStdStr<char>& deviceId) {
    CStdStr<char> id = deviceId;
    id.MakeUpper();
    const CStdStr<char> arch = architecture();
    OSInfo os;
    const std::vector<CStdStr<char>> decorations = modelsDecorations(os);

    IniSection* manufacturer = GetSection("Manufacturer");
    if (!manufacturer || !manufacturer->First()) return CStdStr<char>();
    CStdStr<char> name, value;
    for (; manufacturer->GetCurrentValue(name, value); manufacturer->Next()) {
        const std::vector<CStdStr<char>> items = commaItems(value);
        const CStdStr<char> base = items.empty() ? CStdStr<char>() : items[0];
        CStdStr<char> models = base;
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
        CStdStr<char> install = searchModels(models, id, arch);
        if (!install.empty()) return install;
    }
    return CStdStr<char>();
}

CStdStr<char> InfFile::searchModels(const CStdStr<char>& modelsSection, const CStdStr<char>& deviceId,
                                    const CStdStr<char>& arch) {
    IniSection* models = GetSection(modelsSection);
    if (!models || !models->First()) return CStdStr<char>();
    CStdStr<char> name, value;
    // The repeated-names walk is not rewound: a second search of this section goes on from
    // where the first one stopped.
    for (; models->GetCurrentValueWithDups(name, value); models->Next()) {
        const std::vector<CStdStr<char>> items = commaItems(value);
        if (items.empty()) continue;
        bool matches = false;
        for (std::size_t i = 1; i < items.size() && !matches; ++i) {
            const CStdStr<char> id = comparedId(items[i]);
            // An empty ID (two commas in a row) would be found in every device ID.
            if (id.empty()) continue;
            matches = id.EqualsNoCase(deviceId) || deviceId.find(id) != std::string::npos;
        }
        if (!matches) continue;
        const CStdStr<char>& install = items[0];
        CStdStr<char> archDecoration;
        archDecoration.Format("NT%s", arch.c_str());
        for (const CStdStr<char>& decoration : {archDecoration, CStdStr<char>("NT")}) {
            CStdStr<char> candidate = decorated(install, decoration);
            if (GetSection(candidate)) return candidate;
        }
        return install;
    }
    return CStdStr<char>();
}
