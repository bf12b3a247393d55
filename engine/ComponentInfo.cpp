/*
 * Works out whether the product and its components can be used on this machine. ComponentInfoMap
 * reads the map file when it is constructed and makes an entry for each component, with its
 * subcomponents and CIF file. checkSystemRequirements then starts readAllInfo, which has the
 * entries examine themselves through the virtual SetComponentInfo: a component reads its CIF file,
 * the language file and the uninstall log, while the product compares memory, processor and disk
 * with its requirements. Finally the components' flags are folded into the product entry, whose
 * evaluateStatus gives the result.
 */
#include "engine/ComponentInfo.h"

#include <algorithm>
#include <cstdlib>

#include "engine/CifFile.h"
#include "foundation/DebugLog.h"
#include "foundation/FileOp.h"
#include "foundation/NlsFile.h"
#include "foundation/OSInfo.h"
#include "foundation/Resolver.h"
#include "foundation/StringTokenizer.h"
#include "foundation/SystemPath.h"
#include "foundation/SystemUtils.h"
#include "services/ProductDescription.h"
#include "services/UninstallLog.h"

namespace {

// Shared by all ComponentInfo objects, so the uninstall log is loaded by the first one that needs
// it and not again until resetLogLoaded is called.
bool logLoaded = false;

// A file of the folder "Config" below the program folder.
CStdString configFile(const CStdString& name) {
    SystemPath folder(SystemPath::kProgramFolder);
    folder.appendFolder("Config");
    folder.setFileName(name);
    return folder.getFullPath();
}

// "SUITE.DRIVER.TOOL" gives "TOOL", the short name under which a component is kept in the map and
// found in its CIF file.
CStdString afterLastDot(const CStdString& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : CStdString(name.substr(dot + 1));
}

std::vector<CStdString> splitTrimmed(const CStdString& text, char delimiter) {
    std::vector<CStdString> parts;
    StringTokenizer(text, delimiter, StringTokenizer::kTrim).getAllTokens(parts);
    return parts;
}

// The leading decimal digits as an unsigned number; none gives 0.
unsigned leadingNumber(const CStdString& text) {
    unsigned long value = 0;
    for (char c : text) {
        // Reading stops at the first other character: "120MB" gives 120, and a text that starts
        // with a blank gives 0.
        if (c < '0' || c > '9') break;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 0xFFFFFFFFul) return 0xFFFFFFFFu;
    }
    return static_cast<unsigned>(value);
}

PathObject folderPath(const CStdString& folder) {
    PathObject path;
    path.setFolder(folder);
    return path;
}

bool sameNoCase(const CStdString& a, const CStdString& b) { return a.EqualsNoCase(b); }

}  // namespace

// ---- ComponentInfo ----

void ComponentInfo::resetLogLoaded() { logLoaded = false; }

void ComponentInfo::addSubComponent(const CStdString& shortName) {
    // A name already present in any case is not added again, since several lines of the map file
    // can mention the same parent and child.
    if (std::none_of(subComponents_.begin(), subComponents_.end(),
                     [&](const CStdString& s) { return sameNoCase(s, shortName); }))
        subComponents_.push_back(shortName);
}

void ComponentInfo::getSubComponents(std::vector<CStdString>& list) const {
    // Appends without emptying the list; readAllInfo relies on this to gather names from several
    // components.
    list.insert(list.end(), subComponents_.begin(), subComponents_.end());
}

void ComponentInfo::SetComponentInfo() {
    // This entry has no CIF file. It is usable exactly when the driver folder exists, and if no
    // driver folder is known the flag stays as it was.
    if (name_.EqualsNoCase("DRIVERS")) {
        CStdString driverDir;
        if (getDriverDir(driverDir)) {
            SystemPath folder(SystemPath::kProgramFolder);
            // Goes up two levels from the program folder before appending the driver folder, whose
            // text may hold names that still need resolving.
            folder.setFolder(folder.getParent().getFolder());
            folder.setFolder(folder.getParent().getFolder());
            folder.appendFolder(resolveText(driverDir));
            usable_ = FileOp::DirExists(folder, false);
        }
        return;
    }
    const CStdString cifPath = configFile(cifFile_);
    if (!cifFile_.empty() && !FileOp::FileExists(PathObject(cifPath))) {
        getDebugLog() << "ComponentInfo::SetComponentInfo: CIF file < " << cifPath << " > does not exist for <" << name_
                      << "> component." << std::endl;
        return;
    }
    // The languages and the base folder are read even when this call finds the component unusable.
    readCompStatus(cifPath);
    readLangSupported();
    readBaseDir();
}

// Every check that fails returns early, so usable_ is set just at the end, when all have passed. A
// failure leaves the flag as it was rather than clearing it.
void ComponentInfo::readCompStatus(const CStdString& cifPath) {
    CifFile cif(1);
    cif.SetFileName(cifPath);
    cif.Read(cifPath);
    // Must come before any value is read, as the section would otherwise return $NAME$ texts
    // unreplaced. No answers file takes part here.
    cif.loadDefines(nullptr);
    const CStdString shortName = afterLastDot(name_);
    CifSection* section = cif.getSection(shortName);
    if (!section) {
        getDebugLog() << "ComponentInfo::readCompStatus: Could not find main section for component " << name_
                      << ", CIF=" << cif.GetFileName() << std::endl;
        return;
    }
    CStdString value;
    // A missing or empty source location passes; one that is given must exist as a folder.
    if (section->GetValue("SourceLocation", value) && !value.empty() &&
        !FileOp::DirExists(folderPath(value), false)) {
        getDebugLog() << "ComponentInfo::readCompStatus: Could not find SOURCE_LOCATION = " << value
                      << " for component " << name_ << ", CIF=" << cif.GetFileName() << std::endl;
        return;
    }
    value.clear();
    if (section->GetValue("AdminRights", value) && !value.empty()) rights_ = !value.EqualsNoCase("true");
    value.clear();
    if (section->GetValue("DiskSpace", value) && !value.empty()) {
        // "120,45" sets the two figures to 120 and 45. With "120" the second figure is left
        // unchanged.
        const std::size_t comma = value.rfind(',');
        if (comma == std::string::npos) {
            diskSpace_ = leadingNumber(value);
        } else {
            diskSpace_ = leadingNumber(value.substr(0, comma));
            diskSpace2_ = leadingNumber(value.substr(comma + 1));
        }
    }
    value.clear();
    if (section->GetValue("Platform", value)) {
        const auto platforms = splitTrimmed(value, ',');
        std::vector<CStdString> tags;
        OSInfo().GetOsTags(tags);
        // One matching platform is enough, and the tags are compared with their case. A component
        // that lists none fits every system.
        const bool fits = std::any_of(platforms.begin(), platforms.end(), [&](const CStdString& p) {
            return std::find(tags.begin(), tags.end(), p) != tags.end();
        });
        if (!platforms.empty() && !fits) {
            message_ = NlsFile::GetString("MSG_INVALID_OS");
            return;
        }
    }
    // No requirement section means nothing to check. Otherwise the syntax is tested first, so that
    // malformed statements are not evaluated.
    if (CifExtReq* requirements = cif.getExtReq(shortName, "_ExtReq")) {
        if (!requirements->isValid()) {
            getDebugLog() << "ComponentInfo::readCompStatus: External requirements invalid for component " << name_
                          << std::endl;
            return;
        }
        const int satisfied = requirements->IsExtReqSatisfied();
        if (satisfied != 0) {
            // Just a result of -2 carries a message over to the component; with -1 the failure is
            // merely logged.
            if (satisfied == -2) requirements->getErrorMessage(message_);
            getDebugLog() << "ComponentInfo::readCompStatus: External requirements not satisfied for component "
                          << name_ << std::endl;
            return;
        }
    }
    usable_ = true;
}

void ComponentInfo::readLangSupported() {
    const CStdString path = configFile("install.clm");
    if (!FileOp::FileExists(PathObject(path))) {
        getDebugLog() << "ComponentInfo::readLangSupported: CLM file does not exist: File = " << path << std::endl;
        return;
    }
    IniFile clm(0);
    clm.Read(path);
    const CStdString languages = clm.GetValue("Components", afterLastDot(name_));
    if (languages.empty()) return;
    std::vector<CStdString> parts;
    StringTokenizer(languages, ',', 0).getAllTokens(parts);
    // Appended, so running this twice on one object would list its languages twice.
    languages_.insert(languages_.end(), parts.begin(), parts.end());
}

void ComponentInfo::readBaseDir() {
    CStdString key = afterLastDot(name_);
    key.MakeUpper();
    UninstallLog& log = getUninstallLog();
    if (!logLoaded) {
        // Set before loading, so a load that fails is not repeated for every following component.
        logLoaded = true;
        CStdString productKey;
        getProductKey(productKey);
        log.SetProductKey(productKey);
        log.Load(true, false);
    }
    // A component the log does not know keeps the base folder it had.
    if (log.isLogged(key, true)) baseDir_ = log.getSpecial(key, "BaseDir");
}

// ---- ProductStatus ----

namespace {

// The fields of a requirement value: "min,accept,recommended" or "min,recommended".
std::vector<CStdString> requirementFields(const std::map<CStdString, CStdString, NoCaseKeyOrder>& values,
                                             const CStdString& name) {
    const auto found = values.find(name);
    // A value without a comma does not count as a requirement and is treated like a missing name.
    if (found == values.end() || found->second.find(',') == std::string::npos) return {};
    std::vector<CStdString> fields;
    StringTokenizer(found->second, ',', 0).getAllTokens(fields);
    return fields;
}

// Requirements are written in hexadecimal: "200" becomes "512". Text without hexadecimal digits
// becomes "0".
CStdString asDecimal(const CStdString& hex) {
    CStdString text = hex;
    text.TrimLeft().TrimRight();
    CStdString out;
    out.Format("%d", static_cast<int>(std::strtoul(text.c_str(), nullptr, 16)));
    return out;
}

}  // namespace

// The requirements are read here so that the getters already work before SetComponentInfo has run.
ProductStatus::ProductStatus() { readSystemRequirements(requirements_); }

CStdString ProductStatus::getMinRequirement(const CStdString& name) const {
    const auto fields = requirementFields(requirements_, name);
    return fields.empty() ? CStdString() : asDecimal(fields.front());
}

CStdString ProductStatus::getAcceptRequirement(const CStdString& name) const {
    const auto fields = requirementFields(requirements_, name);
    // The middle field exists just in the form with three fields. "200,400,800" gives "1024",
    // while "200,800" gives an empty text.
    return fields.size() == 3 ? asDecimal(fields[1]) : CStdString();
}

CStdString ProductStatus::getRequirement(const CStdString& name) const {
    const auto fields = requirementFields(requirements_, name);
    // The last field is the recommended figure in both forms, whether or not there is an
    // acceptable one in between.
    return fields.empty() ? CStdString() : asDecimal(fields.back());
}

void ProductStatus::SetComponentInfo() {
    usable_ = true;
    for (const auto& entry : requirements_) {
        const CStdString& name = entry.first;
        std::uint32_t figure = 0;
        if (name.EqualsNoCase("Memory")) {
            figure = getPhysicalMemoryMB();
        } else if (name.EqualsNoCase("ProcessorSpeed")) {
            figure = static_cast<std::uint32_t>(getCpuSpeedMHz());
        } else if (name.EqualsNoCase("DiskSpace")) {
            figure = getFreeDiskSpaceMB(SystemPath(SystemPath::kWindowsDrive).getFolder());
        } else {
            continue;  // no figure of the machine to compare with
        }
        // The allowance applies to all three figures. Against a minimum of hexadecimal 200, which
        // is 512, a machine with 480 passes and one with 479 does not.
        figure += 32;
        const std::uint32_t minimum = leadingNumber(getMinRequirement(name));
        const std::uint32_t recommended = leadingNumber(getRequirement(name));
        const CStdString acceptText = getAcceptRequirement(name);
        // Each name lands in one list at most, the worst that applies. With "200,400,800" a figure
        // of 1000 becomes 1032, which is above 512 and 1024 but below 2048, so it goes to
        // belowRecommended_. Just the minimum makes the product unusable; a requirement without
        // fields counts as 0 and is never missed.
        if (figure < minimum) {
            usable_ = false;
            belowMinimum_.push_back(name);
        } else if (!acceptText.empty() && figure < leadingNumber(acceptText)) {
            belowAcceptable_.push_back(name);
        } else if (figure < recommended) {
            belowRecommended_.push_back(name);
        }
    }
}

// The worst finding wins: -1 for an unusable product, 2 for a figure below the acceptable one, 1
// for a figure below the recommended one, and 0 when nothing is lacking. It reads the lists filled
// by SetComponentInfo, which therefore has to run first.
int ProductStatus::evaluateStatus() {
    if (rights_ && !isAdmin()) {
        belowMinimum_.push_back("AdminRights");
        status_ = -1;
    } else if (!usable_) {
        status_ = -1;
    } else if (!belowAcceptable_.empty()) {
        status_ = 2;
    } else if (!belowRecommended_.empty()) {
        status_ = 1;
    } else {
        status_ = 0;
    }
    return status_;
}

// ---- ComponentInfoMap ----

ComponentInfoMap::ComponentInfoMap() { CreatingMap(); }

bool ComponentInfoMap::CreatingMap() {
    const CStdString path = configFile("install.map");
    if (!FileOp::FileExists(PathObject(path))) {
        getDebugLog() << "ComponentInfoMap::CreatingMap: Map file does not exist: File = " << path << std::endl;
        return false;
    }
    IniFile map(0);
    map.Read(path);
    IniSection* section = map.GetSection("Components");
    if (!section || section->GetValueCount() == 0) {
        getDebugLog() << "ComponentInfoMap::CreatingMap: Missing 'Components' section in map file : File = " << path
                      << std::endl;
        return false;
    }
    for (auto& [name, value] : IniPairs(section)) {
        // Upper case gives keys and subcomponent names one form whatever the file uses, in line
        // with fixed keys such as PRODUCT.
        name.MakeUpper();
        if (name.empty()) continue;
        addComponent(name);
        const auto parts = splitTrimmed(name, '.');
        // "Suite.Driver.Tool=tool.cif" makes the entries SUITE, DRIVER and TOOL, enters DRIVER
        // below SUITE and TOOL below DRIVER, and gives the CIF file to TOOL alone. The parents get
        // theirs from lines of their own.
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            if (ComponentInfo* parent = find(parts[i])) parent->addSubComponent(parts[i + 1]);
        }
        if (!parts.empty()) {
            if (ComponentInfo* last = find(parts.back())) last->setCifFileName(value);
        }
    }
    return true;
}

void ComponentInfoMap::addComponent(const CStdString& fullName) {
    const std::size_t dot = fullName.rfind('.');
    // Calls itself for the shortened name, so that all parents exist before the component and the
    // caller can link them.
    if (dot != std::string::npos) addComponent(fullName.substr(0, dot));
    const CStdString key = afterLastDot(fullName);
    // The first full name wins: after "A.C", a line "B.C" uses the same entry C, which keeps the
    // name "A.C".
    if (entries_.count(key)) return;
    auto info = std::make_unique<ComponentInfo>();
    info->setName(fullName);
    entries_[key] = std::move(info);
}

void ComponentInfoMap::readAllInfo() {
    // Both special entries are made anew on each call and replace any of the same name, so the
    // product's lists of shortfalls start empty.
    auto product = std::make_unique<ProductStatus>();
    product->setName("PRODUCT");
    entries_["PRODUCT"] = std::move(product);
    auto drivers = std::make_unique<ComponentInfo>();
    drivers->setName("DRIVERS");
    entries_["DRIVERS"] = std::move(drivers);

    std::vector<CStdString> skip;
    for (auto& entry : entries_) {
        const auto skipped = std::find_if(skip.begin(), skip.end(),
                                          [&](const CStdString& s) { return sameNoCase(s, entry.first); });
        if (skipped != skip.end()) {
            skip.erase(skipped);
            continue;
        }
        entry.second->SetComponentInfo();
        // The subcomponents of an unusable component are put on the skip list; an entry found
        // there is not examined and keeps the flags it had.
        if (!entry.second->isUsable()) entry.second->getSubComponents(skip);
    }
}

ComponentInfo* ComponentInfoMap::find(const CStdString& key) const {
    const auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : found->second.get();
}

// Null until readAllInfo has put the product entry in place; a plain component of that name does
// not pass the cast.
ProductStatus* ComponentInfoMap::product() const { return dynamic_cast<ProductStatus*>(find("PRODUCT")); }

int checkSystemRequirements(ComponentInfoMap& map) {
    // Has to come first, as it creates the product entry that is used below without a null check.
    map.readAllInfo();
    ProductStatus* product = map.product();
    bool rights = true;
    bool usable = true;
    for (const auto& [key, info] : map.entries()) {
        // The product is left out because its own flags are combined with the components' result
        // after the loop.
        if (info.get() == product) continue;
        rights = rights && info->getRightsFlag();
        usable = usable && info->isUsable();
    }
    product->setRightsFlag(rights);
    // A machine below one of the product's minimums stays unusable whatever the components say.
    product->setUsable(product->isUsable() && usable);
    // Evaluated last, since it depends on the flags just set. A single unusable component is
    // enough for a result of -1.
    return product->evaluateStatus();
}
