/*
 * Text with names between dollar signs is expanded here from a fixed table that pairs each name
 * with a function. replaceVariables finds the pairs from left to right and hands each name to
 * getVariableValue, which searches the table and calls the matching function. The small functions
 * above the table turn system facts into text, so a new variable needs one such function and one
 * table row.
 */
#include "foundation/BuiltinVariables.h"

#include <string>

#include "foundation/DebugLog.h"
#include "foundation/DriverSource.h"
#include "foundation/LanguageCodes.h"
#include "foundation/NlsFile.h"
#include "foundation/OSInfo.h"
#include "foundation/SystemPath.h"
#include "foundation/SystemUtils.h"
#include "platform/Environment.h"

namespace {

// A folder of the system, without a trailing backslash.
template <int Code, bool AllUsers>
CStdString folder() {
    // Code and AllUsers are template arguments so that each instance is a plain function without
    // parameters, as the table's pointer type demands.
    return SystemPath(Code, AllUsers).getFolder();
}

// The parameter is a long long so that it matches "%lld" whatever integer type the caller has.
CStdString decimal(long long number) {
    CStdString result;
    result.Format("%lld", number);
    return result;
}

CStdString language() {
    return NlsFile::GetLanguage();
}

// This follows the language NlsFile reports, while osCodePage follows the user's locale; the two
// can differ.
CStdString codePage() {
    return GetLanguageInfo(NlsFile::GetLanguage(), kLangInfoCodePage);
}

CStdString osLanguage() {
    return GetUserLocaleName();
}

CStdString osCodePage() {
    return GetLanguageInfo(GetUserLocaleName(), kLangInfoCodePage);
}

CStdString computerName() {
    std::string name;
    // A failed query gives an empty text, which replaceVariables inserts like any other value, so
    // the name disappears from the text.
    if (!plat::getComputerName(name, 16)) return CStdString();
    CStdString result = name;
    result.MakeLower();
    return result;
}

CStdString hexLanguage() {
    CStdString result;
    // There is no padding to a fixed width: a language id of 1033 gives "0x409".
    result.Format("0x%x", static_cast<unsigned>(GetUserLangId()));
    return result;
}

CStdString languageNumber() {
    return decimal(GetUserLanguageNumber());
}

CStdString isNt4() {
    // The test is for one exact system type, so any other type, later ones included, gives
    // "FALSE".
    return OSInfo().GetType() == OSInfo::kWinNT4 ? "TRUE" : "FALSE";
}

CStdString osArchitecture() {
    // The answer rests on whether this process runs under WOW64, not on a query of the processor.
    return isWow64Process() ? "x64" : "x86";
}

CStdString cpuSpeed() {
    return decimal(getCpuSpeedMHz());
}

CStdString physicalMemory() {
    return decimal(getPhysicalMemoryMB());
}

CStdString freeSpace() {
    // The space is measured on the Windows drive, whichever drive the caller means to write to.
    return decimal(getFreeDiskSpaceMB(SystemPath(SystemPath::kWindowsDrive, true).getFolder()));
}

CStdString driverCab() {
    // Unlike the folder variables, this one gives the full path.
    return SystemPath(SystemPath::kDriverCab, true).getFullPath();
}

CStdString guessedRoot() {
    return guessSourceFolder("", "");
}

CStdString userName() {
    std::string name;
    // The case of the name is kept, whereas computerName folds its result to lower case.
    return plat::getUserName(name, 514) ? CStdString(name) : CStdString();
}

CStdString currentDate() {
    // Month, day and year follow each other without separators: 5 March 2024 gives "03052024".
    return formatCurrentTime("%m%d%Y");
}

// The row holds a function, not a value, so nothing is asked of the system until a text names the
// variable.
struct Variable {
    const char* name;
    CStdString (*value)();
};

// Looked up in this order; the first name equal ignoring case wins.
const Variable kVariables[] = {
    {"WINDOWS_DRIVE", folder<SystemPath::kWindowsDrive, true>},
    {"WINDOWS_DIR", folder<SystemPath::kWindows, true>},
    {"SYSTEM_DIR", folder<SystemPath::kSystem, true>},
    {"PROGRAMFILES_DIR", folder<SystemPath::kProgramFiles, true>},
    {"CURRENTUSER_DOCUMENTS_DIR", folder<SystemPath::kPersonal, true>},
    {"SYSTEMFONTS_DIR", folder<SystemPath::kFonts, true>},
    {"TEMP_DIR", folder<SystemPath::kTemp, true>},
    {"CD_ROOT_DIR", folder<SystemPath::kProgramParent, true>},
    {"SENDTO_DIR", folder<SystemPath::kSendTo, true>},
    {"CURRENTUSER_DESKTOP_DIR", folder<SystemPath::kDesktop, false>},
    {"ALLUSERS_DESKTOP_DIR", folder<SystemPath::kDesktop, true>},
    {"DRIVER_DIR", folder<SystemPath::kPrinterDriver, true>},
    {"DRIVER_MULTI_OS_DIR", folder<SystemPath::kPrinterDriverVersion, true>},
    {"COMMONFILES_DIR", folder<SystemPath::kCommonFiles, true>},
    {"LANGUAGE", language},
    {"CODEPAGE", codePage},
    {"OS_LANG", osLanguage},
    {"IS_OS_NT", isNt4},
    {"OS_CODEPAGE", osCodePage},
    {"OS_ISOLANG", osLanguage},
    {"OS_ARCH", osArchitecture},
    {"COMPUTER_NAME", computerName},
    {"HEX_LANG", hexLanguage},
    {"QEN_LANG_CODE", languageNumber},
    {"COMMONAPPDATA_DIR", folder<SystemPath::kCommonAppData, true>},
    {"USERNAME", userName},
    {"SYSTEM_CPU", cpuSpeed},
    {"SYSTEM_MEMORY", physicalMemory},
    {"SYSTEM_SPACE", freeSpace},
    {"DRIVER_CAB", driverCab},
    {"CURRENT_DATE", currentDate},
    {"GUESSED_ROOT_DIR", guessedRoot},
};

// Both sides are folded because names are looked up ignoring case: a value with "$temp_dir$" in it
// refers to TEMP_DIR as well. The answer decides about a log line and does not change the
// expansion.
bool holdsOwnReference(const CStdString& value, const CStdString& name) {
    CStdString folded = value;
    CStdString reference = "$" + name + "$";
    folded.MakeLower();
    reference.MakeLower();
    return folded.find(reference) != std::string::npos;
}

}  // namespace

CStdString getVariableValue(const CStdString& name) {
    // CompareNoCaseChars returns 0 for equal texts. The search stops at the match, so just that
    // row's function runs.
    for (const auto& variable : kVariables)
        if (CompareNoCaseChars(name.c_str(), variable.name) == 0) return variable.value();
    return CStdString();
}

CStdString replaceVariables(const CStdString& text) {
    CStdString result = text;
    std::size_t open = result.find('$');
    // Dollar signs pair strictly from left to right. In "costs $5 and $TEMP_DIR$" the first pair
    // encloses "5 and ", which is no variable and vanishes; the last "$" then has no partner, and
    // "costs TEMP_DIR$" remains.
    while (open != std::string::npos) {
        const std::size_t close = result.find('$', open + 1);
        if (close == std::string::npos) break;
        // For "$$" the name is empty, matches no row, and both signs are dropped.
        const CStdString name = result.substr(open + 1, close - open - 1);
        const CStdString value = getVariableValue(name);
        // Scanning on after the inserted value keeps a value that names itself (or holds
        // any "$") from being expanded again and again.
        if (holdsOwnReference(value, name))
            getDebugLog() << "replaceVariables: the value of $" << name << "$ holds its own name; not expanded again"
                          << std::endl;
        // The two parts are copied out before `result` is overwritten. Format cuts its output at
        // 43,008 characters, so that is also the limit for an expanded text.
        const CStdString before = result.substr(0, open);
        const CStdString after = result.substr(close + 1);
        result.Format("%s%s%s", before.c_str(), value.c_str(), after.c_str());
        open = result.find('$', before.size() + value.size());
    }
    return result;
}
