/*
 * Turns the loaded product description into answers: single values, a driver folder chosen by
 * Windows version, a platform list, and whole sections as maps or lists. Readers of one value look
 * the section up in the shared model and copy the key out, while readers of a section walk its
 * pairs with eachPair and convert each value on the way. Loading has to come first, because until
 * then the lookups find no section.
 */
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
CStdString expandTextKeys(const CStdString& value) {
    // For "By %VENDOR% Inc", open is 3 and close is 10, so the key is VENDOR, and " Inc" is copied
    // because no further percent sign follows. A percent sign without a partner makes the whole
    // rest of the text its key.
    std::size_t open = value.find('%');
    if (open == std::string::npos) return value;
    CStdString out = value.substr(0, open);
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

bool loadProductIni(const CStdString& path) { return productIni().Read(path); }

bool getProductValue(const CStdString& section, const CStdString& key, CStdString& value) {
    const IniSection* s = productIni().FindSection(section);
    return s && s->GetValue(key, value);
}

bool getProductKey(CStdString& value) { return getProductValue(kGeneral, "ProductKey", value); }
bool getOEMDisplay(CStdString& value) { return getProductValue(kGeneral, "OEMDisplay", value); }
bool getLogName(CStdString& value) { return getProductValue(kGeneral, "LogName", value); }

bool getDriverDirFor(CStdString& folder, const OSInfo& os) {
    const IniSection* general = productIni().FindSection(kGeneral);
    if (!general) return false;
    if (os.Is9x()) return general->GetValue("DriverDir9X", folder);
    if (os.Is64Bit()) return general->GetValue("DriverDirX64", folder);
    if (!os.Is2000OrLater()) return general->GetValue("DriverDirNT", folder);
    // The 64-bit test above comes first, so a 64-bit XP gets DriverDirX64. A 32-bit XP without a
    // DriverDirXP entry falls through to DriverDir2K.
    if (os.GetType() == OSInfo::kWinXP && general->GetValue("DriverDirXP", folder)) return true;
    return general->GetValue("DriverDir2K", folder);
}

bool getDriverDir(CStdString& folder) { return getDriverDirFor(folder, OSInfo()); }

bool getPlatformList(std::vector<CStdString>& out) {
    CStdString platforms;
    if (!getProductValue(kGeneral, "Platform", platforms)) return false;
    out.clear();
    // Empty parts are kept: "A,,B" gives three entries with an empty one in the middle, and an
    // empty value gives one empty entry.
    std::size_t start = 0;
    for (std::size_t comma; (comma = platforms.find(',', start)) != std::string::npos; start = comma + 1)
        out.push_back(platforms.substr(start, comma - start));
    out.push_back(platforms.substr(start));
    return true;
}

bool readArpInformation(std::map<CStdString, CStdString, NoCaseKeyOrder>& values) {
    // Collected apart from the caller's map, so that an empty section is noticed even when that
    // map already holds entries. Entries the section does not name survive the merge.
    std::map<CStdString, CStdString, NoCaseKeyOrder> read;
    eachPair("ARP_INFORMATION", [&](const CStdString& name, CStdString value) {
        // Trimming comes before the expansion, so blanks that belong to a language text are kept.
        value.TrimLeft();
        value.TrimRight();
        read[name] = expandTextKeys(value);
    });
    if (read.empty()) return false;
    for (auto& [name, value] : read) values[name] = value;
    return true;
}

bool readSystemRequirements(std::map<CStdString, CStdString, NoCaseKeyOrder>& values) {
    // The result is ignored on purpose: a missing section just adds no requirements.
    eachPair("SYSTEM_REQUIREMENT",
             [&](const CStdString& name, const CStdString& value) { values[name] = resolveText(value); });
    return true;
}

bool getProductVariables(std::vector<CStdString>& list) {
    return eachPair("Variables",
                    [&](const CStdString& name, const CStdString& value) { list.push_back(name + "=" + value); });
}
