// The define functions: definitions of the form <Name, parameter, ...>.
#include <cstdlib>
#include <memory>

#include "engine/CifDefine.h"
#include "engine/CifExtReq.h"
#include "foundation/CStdStringList.h"
#include "foundation/DebugLog.h"
#include "foundation/FileFinder.h"
#include "foundation/FileOp.h"
#include "foundation/IniFile.h"
#include "foundation/LanguageCodes.h"
#include "foundation/NlsFile.h"
#include "foundation/OSInfo.h"
#include "foundation/Registry.h"
#include "foundation/StringTokenizer.h"
#include "foundation/SystemPath.h"
#include "platform/Environment.h"
#include "platform/Errors.h"
#include "platform/FileState.h"
#include "platform/Process.h"
#include "services/DriversIni.h"

namespace {

// A mode word in any other spelling counts as no mode at all, so the function then falls back to
// an empty value instead of failing.
bool isStopOnFail(const CStdString& mode) { return mode.EqualsNoCase("StopOnFail"); }

// Trims the tokens but does not pass kEscape, unlike the split in CifExtReq.cpp, so the two are
// not interchangeable.
std::vector<CStdString> split(const CStdString& text, char delimiter) {
    std::vector<CStdString> tokens;
    StringTokenizer(text, delimiter, StringTokenizer::kTrim).getAllTokens(tokens);
    return tokens;
}

// "Wrong number of parms for <Name> define function." when the count is outside [low, high].
bool countFits(std::size_t count, std::size_t low, std::size_t high, const char* name) {
    if (count >= low && count <= high) return true;
    getDebugLog() << "CifDefine::getDefine: Wrong number of parms for <" << name << "> define function." << std::endl;
    return false;
}

// The failure of a function run with StopOnFail: its message and the named parameters.
bool stopOnFail(const char* message, std::initializer_list<const CStdString*> parameters) {
    // The result is false whatever happens, so a caller can return this call directly and the
    // evaluation of the definition fails with it.
    DebugLog& log = getDebugLog();
    log << "CifDefine::getDefine: " << message << "(";
    const char* separator = "";
    for (const CStdString* p : parameters) {
        log << separator << *p;
        separator = ", ";
    }
    log << ")" << std::endl;
    return false;
}

// Conditions become text because a define's value is a string; definitions compare against these
// two words.
CStdString truth(bool value) { return value ? "TRUE" : "FALSE"; }

// The signature of the host-name library's export.
using ResolveHostNameFn = int (*)(const char* name, char* buffer, int size, int* needed);
constexpr int kErrorInsufficientBuffer = 122;

// Owns one loaded library for the length of a scope. The handle is null when loading failed, so
// callers test handle() before using it. Copying is forbidden because two owners would free the
// same handle twice. Function pointers taken from the library must not be used after this object
// is gone.
class Library {
public:
    explicit Library(const std::string& path) : handle_(plat::loadLibrary(path)) {}
    ~Library() {
        if (handle_) plat::freeLibrary(handle_);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    void* handle() const { return handle_; }

private:
    void* handle_;
};

}  // namespace

// Resolves the parameter in place. An unchecked parameter that comes out as MUTABLE_DEF is passed
// on as ordinary text. The flag is set here but not reset, so the caller has to start it at false,
// as the macro below does.
bool CifDefine::resolveParameter(CStdString& parameter, const CStdString& component, bool checked,
                                 bool& isMutable) {
    if (!resolveStrDefine(parameter, component)) return false;
    if (checked && parameter.EqualsNoCase(kMutable)) isMutable = true;
    return true;
}

// Each function resolves its parameters in order; a checked one that is MUTABLE_DEF ends
// the function with that value.
#define RESOLVE(p, checked)                                                   \
    do {                                                                      \
        bool isMutable = false;                                               \
        if (!resolveParameter((p), component, (checked), isMutable)) return false; \
        if (isMutable) {                                                      \
            value = kMutable;                                                 \
            return true;                                                      \
        }                                                                     \
    } while (false)

// Takes the definition from `value` and writes the result back to it. Returning false means the
// definition failed; returning true with MUTABLE_DEF means that it cannot be settled without a
// component. The function name ignores case, and each function checks or pads its own parameters
// before it indexes them.
bool CifDefine::callFunction(CStdString& value, const CStdString& component) {
    std::size_t first = 0;
    std::size_t last = value.size();
    while (first < last && (value[first] == '<' || value[first] == ' ' || value[first] == '\t')) ++first;
    while (last > first && (value[last - 1] == '>' || value[last - 1] == ' ' || value[last - 1] == '\t')) --last;
    // The copy is needed because `value` is overwritten later while the text may still have to be
    // returned. Runs of brackets and blanks are stripped from both ends: " <ReadEnv, x> " becomes
    // "ReadEnv, x".
    const CStdString call = value.substr(first, last - first);

    // The split comes before the parameters are resolved, so a comma inside a define's value does
    // not create further parameters.
    std::vector<CStdString> p = split(call, ',');
    if (p.empty()) {
        value = call;
        return true;
    }
    const CStdString function = p.front();
    p.erase(p.begin());
    // The number of parameters as written, taken before any padding. readReg and existReg need it
    // to tell a parameter left out from one that is empty.
    const std::size_t count = p.size();
    // Grows the list with empty texts so that the fixed positions can be read; it leaves a longer
    // list alone.
    auto padTo = [&p](std::size_t n) {
        if (p.size() < n) p.resize(n);
    };

    if (function.EqualsNoCase("ReadReg")) return readReg(p, count, value, component);
    if (function.EqualsNoCase("ReadIni")) return readIni(p, value, component);
    if (function.EqualsNoCase("ReadIsf")) return readIsf(p, value, component);
    if (function.EqualsNoCase("ReadFileVer")) {
        if (!countFits(count, 1, 1, "ReadFileVer")) return false;
        // A path that depends on the component must yield MUTABLE_DEF here; otherwise the version
        // of a file with that literal name would be read and stored.
        RESOLVE(p[0], true);
        value = FileOp::GetFileVersion(PathObject(p[0]));
        return true;
    }
    if (function.EqualsNoCase("ReadEnv")) {
        if (!countFits(count, 1, 1, "ReadFileEnv")) return false;
        constexpr std::uint32_t kRoom = 32767;
        auto buffer = std::make_unique<char[]>(kRoom);
        const std::uint32_t needed = plat::expandEnvironmentStrings(p[0], buffer.get(), kRoom);
        // A count of 0 means the expansion failed, and one above the room means it did not fit.
        // Both keep the text as it was written, so this function does not fail for a bad variable.
        value = (needed == 0 || needed > kRoom) ? p[0] : CStdString(buffer.get());
        return true;
    }
    if (function.EqualsNoCase("ExistFile")) {
        if (!countFits(count, 1, 1, "ExistFile")) return false;
        RESOLVE(p[0], true);
        value = truth(FileOp::FileExists(PathObject(p[0])));
        return true;
    }
    if (function.EqualsNoCase("GetPrinterInfo")) return getPrinterInfo(p, count, value, component);
    if (function.EqualsNoCase("ExistReg")) return existReg(p, count, value, component);
    if (function.EqualsNoCase("SetLabel")) {
        // The parameters are the left value, the operator with an optional type such as "GTE:VER",
        // and the right value. Padding makes missing ones empty, and an empty operator is no known
        // operator, for which compareValues gives true.
        padTo(3);
        RESOLVE(p[0], true);
        // The right value is not checked, so MUTABLE_DEF on this side is compared as a plain text;
        // a mutable left value already ends the function above.
        RESOLVE(p[2], false);
        value = truth(CifExtReq::compareValues(p[0], p[1], p[2]));
        return true;
    }
    if (function.EqualsNoCase("GetToken")) {
        padTo(3);
        RESOLVE(p[0], true);
        value.clear();
        if (p[0].empty()) return true;
        // The first character of the third parameter is the delimiter, and a comma stands in when
        // it is empty. Since the split happens after resolving, the list may come from a define
        // whose value holds commas.
        const auto tokens = split(p[0], p[2].empty() ? ',' : p[2][0]);
        const long index = std::strtol(p[1].c_str(), nullptr, 10);
        // The index counts from 0: for "a|b|c", index 1 and delimiter "|" the value is "b". Text
        // that is no number reads as 0 and gives the first token. A negative index or one past the
        // end leaves the value empty without failing.
        if (index >= 0 && static_cast<unsigned long>(index) < tokens.size()) value = tokens[index];
        return true;
    }
    if (function.EqualsNoCase("ShortName")) {
        if (!countFits(count, 1, 1, "ShortName")) return false;
        RESOLVE(p[0], false);
        std::string shortPath;
        if (!plat::getShortPathName(p[0], shortPath)) {
            getDebugLog() << "CifDefine::getDefine: GetShortPathName failed with code " << plat::lastError()
                          << std::endl;
            value = p[0];
        } else {
            // A short path of 260 characters or more is dropped in favour of the long one.
            // Together with the branch above this means the caller gets a path even where no short
            // name can be had.
            value = shortPath.size() < 260 ? CStdString(shortPath) : p[0];
        }
        return true;
    }
    if (function.EqualsNoCase("VerifyHostName")) {
        if (!countFits(count, 2, 2, "VerifyHostName")) return false;
        // Neither parameter is checked, so verifyHostName can receive MUTABLE_DEF as a text.
        RESOLVE(p[0], false);
        RESOLVE(p[1], false);
        verifyHostName(p[0], p[1], value);
        return true;
    }
    if (function.EqualsNoCase("GetLanguageDir")) {
        if (!countFits(count, 1, 1, "GetLanguageDir")) return false;
        RESOLVE(p[0], false);
        getLanguageDir(p[0], value);
        return true;
    }
    value = call;  // not a function: the text between the brackets
    return true;
}

// Parameters are the three that locate the registry value, then a mode and the text for SetOnFail.
// Without a mode, a value that cannot be read gives an empty text and success. The list is padded
// to five so that the mode and the fallback can be tested when they were not written.
bool CifDefine::readReg(std::vector<CStdString>& p, std::size_t count, CStdString& value,
                        const CStdString& component) {
    if (p.size() < 5) p.resize(5);
    RESOLVE(p[0], true);
    RESOLVE(p[1], true);
    RESOLVE(p[2], true);
    Registry registry;
    RegistryValue read;
    // ReadValue decides whether the value exists; its content is then fetched as text by
    // ReadString, so an existing but empty value is a success and does not trigger the failure
    // mode.
    if (registry.ReadValue(p[0], p[1], p[2], read)) {
        value = registry.ReadString(p[0], p[1], p[2]);
        return true;
    }
    if (isStopOnFail(p[3])) return stopOnFail("<ReadReg> define function failed for", {&p[0], &p[1], &p[2]});
    if (p[3].EqualsNoCase("SetOnFail")) {
        if (count > 5) {
            value = p[4];
            return false;
        }
        // The fallback is resolved only when it is needed, so a define in it that cannot be
        // resolved does no harm while the registry value is there.
        RESOLVE(p[4], false);
        value = p[4];
        return true;
    }
    value.clear();
    return true;
}

// Parameters are the file, the section, the key and an optional mode. The count is checked before
// the resize, which would otherwise hide a missing or surplus parameter.
bool CifDefine::readIni(std::vector<CStdString>& p, CStdString& value, const CStdString& component) {
    if (!countFits(p.size(), 3, 4, "ReadIni")) return false;
    p.resize(4);
    RESOLVE(p[0], true);
    RESOLVE(p[1], true);
    RESOLVE(p[2], true);
    IniFile file(1);
    file.Read(p[0]);
    const IniSection* section = file.FindSection(p[1]);
    CStdString found;
    // A missing section and a missing key are treated alike. A key that is present but empty
    // counts as found, so StopOnFail does not apply to it.
    if (section && section->GetValue(p[2], found)) {
        value = found;
        return true;
    }
    if (isStopOnFail(p[3])) return stopOnFail("<ReadIni> define function failed for ", {&p[0], &p[1], &p[2]});
    value.clear();
    return true;
}

// Reads the answers file. Several sections can be named with "|" between them, and their results
// are joined with "|" in the order named. The key "AllKeyNames" gathers names of keys and
// "AllKeys" gathers their values; any other word is looked up as a key.
bool CifDefine::readIsf(std::vector<CStdString>& p, CStdString& value, const CStdString& component) {
    // Comes first because answers_ may be null. Without answers the value is empty and the call
    // succeeds, even with StopOnFail.
    if (noAnswers_) {
        value.clear();
        return true;
    }
    if (!countFits(p.size(), 2, 3, "ReadIsf")) return false;
    p.resize(3);
    RESOLVE(p[0], true);
    RESOLVE(p[1], true);
    const bool stop = isStopOnFail(p[2]);
    const bool allKeyNames = p[1].EqualsNoCase("AllKeyNames");
    const bool allKeys = p[1].EqualsNoCase("AllKeys");

    value.clear();
    for (const auto& name : split(p[0], '|')) {
        IniSection* section = answers_->GetSection(name);
        CStdString gathered;
        if (section && (allKeyNames || allKeys)) {
            for (auto& [key, item] : IniPairs(section)) {
                // A key is listed by name when its value is neither blank nor "0". With x=1, y=0
                // and z=2, AllKeyNames gives "x|z", while AllKeys gives "1|0|2".
                if (allKeyNames) {
                    CStdString trimmed = item;
                    trimmed.TrimLeft();
                    trimmed.TrimRight();
                    if (trimmed.empty() || trimmed == "0") continue;
                    item = key;
                }
                if (item.empty()) continue;
                if (!gathered.empty()) gathered += '|';
                gathered += item;
            }
        } else if (section) {
            section->GetValue(p[1], gathered);
        }
        if (gathered.empty()) {
            // A section that is missing or gives nothing empties what earlier ones gave.
            value.clear();
            if (stop) return stopOnFail("<ReadIsf> define function failed for ", {&p[0], &p[1]});
            continue;
        }
        if (!value.empty()) value += '|';
        value += gathered;
    }
    return true;
}

// The third parameter is the mode and the fourth an optional extra for the driver lookup, so
// giving the extra means writing the mode's place too.
bool CifDefine::getPrinterInfo(std::vector<CStdString>& p, std::size_t count, CStdString& value,
                               const CStdString& component) {
    if (!countFits(count, 2, 4, "GetPrinterInfo")) return false;
    p.resize(4);
    RESOLVE(p[0], true);
    RESOLVE(p[1], true);
    // The macro is a single statement thanks to its do-while form, which is what allows it under
    // an if without braces.
    if (!p[3].empty()) RESOLVE(p[3], true);
    CStdString inf;
    // "InfFile" is the one kind of information known here; another word takes the same path as a
    // lookup that found nothing.
    if (p[1].EqualsNoCase("InfFile") && DriversIni::getStreamInf(p[0], p[3], inf)) {
        value = inf;
        return true;
    }
    value.clear();
    if (isStopOnFail(p[2])) return stopOnFail("<GetPrinterInfo> define function failed for", {&p[0], &p[1]});
    return true;
}

// Two parameters ask whether a key exists, three whether a value exists in it. The count decides,
// not the text, so an empty third parameter still asks for a value.
bool CifDefine::existReg(std::vector<CStdString>& p, std::size_t count, CStdString& value,
                         const CStdString& component) {
    if (!countFits(count, 2, 3, "ExistReg")) return false;
    p.resize(3);
    RESOLVE(p[0], true);
    RESOLVE(p[1], true);
    if (count == 3) RESOLVE(p[2], false);
    Registry registry;
    value = truth(count == 3 ? registry.ValueExists(p[0], p[1], p[2]) : registry.KeyExists(p[0], p[1]));
    return true;
}

#undef RESOLVE

// Replaces the address by the host name when the name resolves to that address. The address is
// stored first, so each early return below leaves it as the result; a failed check is logged but
// does not fail the define.
void CifDefine::verifyHostName(const CStdString& address, const CStdString& host, CStdString& value) {
    value = address;
    if (host.empty()) return;

    SystemPath folder(SystemPath::kProgramParent, true);
    folder.appendFolder("Common");
    folder.appendFolder(isWow64Process() ? "x64" : "x86");
    CStdString library;
    PathObject pattern(folder);
    pattern.setFileName("*hcp.dll");
    for (FileFinder finder(pattern); finder.hasEntry; finder.next()) {
        if (finder.isDots() || (finder.findData.attributes & plat::kAttrDirectory)) continue;
        library = finder.getPath().getFullPath();
        // The first matching file that is not a directory is taken; further matches are not tried.
        break;
    }
    if (library.empty()) {
        getDebugLog() << "Can't locate *hcp.dll in : " << folder.getFolder() << std::endl;
        return;
    }

    // Declared before the function pointer and kept to the end of the method, so the library stays
    // loaded during both possible calls.
    Library loaded(library);
    auto resolve = loaded.handle()
                       ? reinterpret_cast<ResolveHostNameFn>(plat::getProcAddress(loaded.handle(), "ResolveHostName"))
                       : nullptr;
    if (!resolve) {
        getDebugLog() << "CifDefine::getDefine: could not find ResolveHostName in " << library << " (error "
                      << plat::lastError() << ")" << std::endl;
        return;
    }
    int needed = 0;
    std::vector<char> buffer(32, '\0');
    int result = resolve(host.c_str(), buffer.data(), static_cast<int>(buffer.size()), &needed);
    // A result that does not fit is asked for once more with the size the library reported. For a
    // needed size of 40 the buffer gets 41 bytes but the library is told 40, which leaves one byte
    // for the terminator.
    if (result == kErrorInsufficientBuffer && needed > 0) {
        buffer.assign(static_cast<std::size_t>(needed) + 1, '\0');
        result = resolve(host.c_str(), buffer.data(), needed, &needed);
    }
    if (result != 0) {
        getDebugLog() << "ResolveHostName failed with error code : " << result << std::endl;
        return;
    }
    buffer.back() = '\0';  // whatever the library wrote, the text ends inside the buffer
    const CStdString resolved(buffer.data());
    // The name replaces the address only when the two texts agree, so a different spelling of the
    // same address keeps the address.
    if (needed > 0 && !resolved.empty() && resolved.EqualsNoCase(address)) value = host;
}

// Picks, among the folder's direct subdirectories, the one whose name suits the current language.
// The names are gathered first because SelectLanguage chooses from the whole list.
void CifDefine::getLanguageDir(const CStdString& folder, CStdString& value) {
    CStdStringList names(0);
    PathObject pattern;
    pattern.setFolder(folder);
    pattern.setFileName("*");
    for (FileFinder finder(pattern); finder.hasEntry; finder.next())
        if (!finder.isDots() && (finder.findData.attributes & plat::kAttrDirectory)) names.insert(finder.getFileName());
    // The user's locale is the wish when MatchLanguage gives nothing for the language list;
    // otherwise it is the language that NlsFile has in use.
    const CStdString wanted =
        MatchLanguage(NlsFile::GetLanguageList(), CStdString()).empty() ? GetUserLocaleName() : NlsFile::GetLanguage();
    value = SelectLanguage(names, wanted);
}
