#include "services/ProductDescription.h"

#include "foundation/NlsFile.h"
#include "foundation/Resolver.h"

namespace {

const char* const kGeneral = "GENERAL";

// Calls `use` with each pair of a section in file order; false when the section is missing.
template <typename Use>
bool eachPair(const char* sectionName, Use use) {
    IniSection* section = productIni().GetSection(sectionName);
    if (!section) return false;
    for (const auto& [name, value] : IniPairs(section)) use(name, value);
    return true;
}

// Text keys between percent signs replaced by their language texts; the text around them kept.
CStdStr<char> expandTextKeys(const CStdStr<char>& value) {
    std::size_t open = value.find('%');
    if (open == std::string::npos) return value;
    CStdStr<char> out = value.substr(0, open);
    for (;;) {
        std::size_t close = value.find('%', open + 1);
        if (close == std::string::npos) {
            out += NlsFile::GetString(value.substr(open + 1));
            break;
        }
        out += NlsFile::GetString(value.substr(open + 1, close - open - 1));
        std::size_t next = value.find('%', close + 1);
        if (next == std::string::npos) {
            out += value.substr(close + 1);
            break;
        }
        out += value.substr(close + 1, next - close - 1);
        open = next;
    }
    return out;
}

}  // namespace

IniFile& productIni() {
    static IniFile description(0);
    return description;
}

bool loadProductIni(const CStdStr<char>& path) { return productIni().Read(path); }

bool getProductValue(const CStdStr<char>& section, const CStdStr<char>& key, CStdStr<char>& value) {
    const IniSection* s = productIni().FindSection(section);
    return s && s->GetValue(key, value);
}

bool getProductKey(CStdStr<char>& value) { return getProductValue(kGeneral, "ProductKey", value); }
bool getOEMDisplay(CStdStr<char>& value) { return getProductValue(kGeneral, "OEMDisplay", value); }
bool getLogName(CStdStr<char>& value) { return getProductValue(kGeneral, "LogName", value); }

bool getDriverDirFor(CStdStr<char>& folder, const OSInfo& os) {
    const IniSection* general = productIni().FindSection(kGeneral);
    if (!general) return false;
    if (os.Is9x()) return general->GetValue("DriverDir9X", folder);
    if (os.Is64Bit()) return general->GetValue("DriverDirX64", folder);
    if (!os.Is2000OrLater()) return general->GetValue("DriverDirNT", folder);
    if (os.GetType() == OSInfo::kWinXP && general->GetValue("DriverDirXP", folder)) return true;
    return general->GetValue("DriverDir2K", folder);
}

bool getDriverDir(CStdStr<char>& folder) { return getDriverDirFor(folder, OSInfo()); }

bool getPlatformList(std::vector<CStdStr<char>>& out) {
    CStdStr<char> platforms;
    if (!getProductValue(kGeneral, "Platform", platforms)) return false;
    out.clear();
    std::size_t start = 0;
    for (std::size_t comma; (comma = platforms.find(',', start)) != std::string::npos; start = comma + 1)
        out.push_back(platforms.substr(start, comma - start));
    out.push_back(platforms.substr(start));
    return true;
}

bool readArpInformation(std::map<CStdStr<char>, CStdStr<char>, NoCaseKeyOrder>& values) {
    std::map<CStdStr<char>, CStdStr<char>, NoCaseKeyOrder> read;
    eachPair("ARP_INFORMATION", [&](const CStdStr<char>& name, CStdStr<char> value) {
        value.TrimLeft();
        value.TrimRight();
        read[name] = expandTextKeys(value);
    });
    if (read.empty()) return false;
    for (auto& [name, value] : read) values[name] = value;
    return true;
}

bool readSystemRequirements(std::map<CStdStr<char>, CStdStr<char>, NoCaseKeyOrder>& values) {
    eachPair("SYSTEM_REQUIREMENT",
             [&](const CStdStr<char>& name, const CStdStr<char>& value) { values[name] = resolveText(value); });
    return true;
}

bool getProductVariables(std::vector<CStdStr<char>>& list) {
    return eachPair("Variables",
                    [&](const CStdStr<char>& name, const CStdStr<char>& value) { list.push_back(name + "=" + value); });
}
