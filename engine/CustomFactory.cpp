/*
 * Turns a component request and its CIF model into a component with six filled action lists.
 * doMake splits the request, brings the model to the right language, lets createObject check the
 * section and build the component, then has getActionList read one list after another. Action
 * lines become objects through the keyword table, except GoToSection, which splices in another
 * section, and Service Create, whose fields come from a section of their own. A failure on the way
 * is logged and ends in a null result. The answer file set through setFactoryAnswers is shared by
 * the whole process and supplies the language and the defines.
 */
#include "engine/CustomFactory.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "engine/BidiUnstAction.h"
#include "engine/CabFileAction.h"
#include "engine/CifFile.h"
#include "engine/Component.h"
#include "engine/CopyInfAction.h"
#include "engine/FileAction.h"
#include "engine/IniFileAction.h"
#include "engine/MessageActions.h"
#include "engine/MonitorAction.h"
#include "engine/MsiPackageInstallAction.h"
#include "engine/MutexAction.h"
#include "engine/PortAction.h"
#include "engine/RebootAlertAction.h"
#include "engine/RegisterFontsAction.h"
#include "engine/RegistryAction.h"
#include "engine/RunLibAction.h"
#include "engine/RunProgramAction.h"
#include "engine/ScanAction.h"
#include "engine/ServiceAction.h"
#include "engine/ShortcutAction.h"
#include "engine/TextFileAction.h"
#include "engine/UninstallerComponent.h"
#include "engine/UnzipAction.h"
#include "foundation/DebugLog.h"
#include "foundation/FileOp.h"
#include "foundation/OSInfo.h"
#include "foundation/StringTokenizer.h"
#include "services/ProductDescription.h"
#include "services/UninstallLog.h"

namespace {

// Held but not owned: nothing here deletes it, so whoever sets it must keep it alive while
// components are made. Null means there are no answers, and the language is then empty.
IniFile* factoryAnswers = nullptr;

using Fields = std::vector<CStdString>;
using Maker = Action* (*)(const Fields&);

// The makers are lambdas without captures, which convert to plain function pointers. A new keyword
// therefore needs one row in the table and no change in makeAction.
struct KeywordRow {
    const char* keyword;
    Maker make;
};

// The keywords in the order they are tried.
const KeywordRow kKeywords[] = {
    {"File", [](const Fields& p) -> Action* { return new FileAction(p); }},
    {"EnvVariable", [](const Fields& p) -> Action* { return new EnvVariableAction(p); }},
    {"IniFile", [](const Fields& p) -> Action* { return new IniFileAction(p); }},
    {"Monitor", [](const Fields& p) -> Action* { return new MonitorAction(p); }},
    {"MsiPackage", [](const Fields& p) -> Action* { return new MsiPackageInstallAction(p); }},
    {"Mutex", [](const Fields& p) -> Action* { return new MutexAction(p); }},
    {"Reboot", [](const Fields&) -> Action* { return new RebootAlertAction(); }},
    {"RegisterFont", [](const Fields& p) -> Action* { return new RegisterFontsAction(p); }},
    {"RegistryEntry", [](const Fields& p) -> Action* { return new RegistryAction(p); }},
    {"RunProgram", [](const Fields& p) -> Action* { return new RunProgramAction(p, false); }},
    {"RunProgramAsUser", [](const Fields& p) -> Action* { return new RunProgramAction(p, true); }},
    {"RunLibFunction", [](const Fields& p) -> Action* { return new RunLibAction(p); }},
    {"Scan", [](const Fields& p) -> Action* { return new ScanAction(p); }},
    {"Shortcut", [](const Fields& p) -> Action* { return new ShortcutAction(p); }},
    {"Service", [](const Fields& p) -> Action* { return new ServiceAction(p); }},
    {"TextFile", [](const Fields& p) -> Action* { return new TextFileAction(p); }},
    {"Unzip", [](const Fields& p) -> Action* { return new UnzipAction(p); }},
    {"CopyInf", [](const Fields& p) -> Action* { return new CopyInfAction(p); }},
    {"Port", [](const Fields& p) -> Action* { return new PortAction(p); }},
    {"PostMessage", [](const Fields& p) -> Action* { return new PostMessageAction(p); }},
    {"BidiUnst", [](const Fields& p) -> Action* { return new BidiUnstAction(p); }},
    {"Wait", [](const Fields& p) -> Action* { return new WaitAction(p); }},
    {"WindowsMessage", [](const Fields& p) -> Action* { return new WindowsMessageAction(p); }},
    {"CabFile", [](const Fields& p) -> Action* { return new CabFileAction(p); }},
};

// The six action lists of a component, in the order they are filled.
const char* const kListSuffixes[] = {"_Actions", "_Cleanup", "_PreInstall", "_PostInstall", "_FinishInstall",
                                     "_Uninstall"};

// Used for the comma-separated values of a CIF section; blanks around a part are trimmed, so "A,
// B" gives "A" and "B".
Fields splitList(const CStdString& text) {
    Fields parts;
    StringTokenizer tokens(text, ',', StringTokenizer::kTrim);
    for (CStdString part; tokens.nextToken(part);) parts.push_back(part);
    return parts;
}

// Drops the result of GetValue, so callers cannot tell a missing key from an empty one. Where that
// difference matters, as for Log and PlaceHolder, createObject calls GetValue itself.
CStdString valueOf(CifSection& section, const char* key) {
    CStdString value;
    section.GetValue(key, value);
    return value;
}

// The leading decimal digits of a version part; 0 when there are none.
long versionPart(const CStdString& part) {
    // Reading stops at the first character that is no digit: "12b" gives 12, "b2" gives 0, and
    // "07" equals "7".
    long value = 0;
    for (char c : part) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > 1000000000L) break;  // a part this long compares as "very large"
    }
    return value;
}

PathObject folderPath(const CStdString& folder) {
    PathObject path;
    path.setFolder(folder);
    return path;
}

}  // namespace

IniFile* getFactoryAnswers() { return factoryAnswers; }
void setFactoryAnswers(IniFile* answers) { factoryAnswers = answers; }

// Makes one action outside any component, runs it at once and deletes it. An unknown keyword and
// an action that failed both give false.
bool performAction(const CStdString& keyword, const std::vector<CStdString>& parameters) {
    CustomFactory factory;
    std::unique_ptr<Action> action(factory.makeAction(keyword, parameters));
    return action && action->Perform();
}

// The whole keyword must match, ignoring case, so RunProgram does not catch RunProgramAsUser. The
// caller owns the new action; null means that no row fits. GoToSection has no row, because
// getActionList handles it before coming here.
Action* CustomFactory::makeAction(const CStdString& keyword, const std::vector<CStdString>& parameters) {
    for (const auto& row : kKeywords) {
        if (keyword.EqualsNoCase(row.keyword)) return row.make(parameters);
    }
    return nullptr;
}

// The name follows the last '#', and the section is what follows the last dot before it:
// "Pack.Driver#Tool" gives section "Driver" and name "Tool". Without a '#' both are the same, so
// "Pack.Driver" gives "Driver" twice. Dots after the '#' stay in the name.
void CustomFactory::splitRequest(const CStdString& request, CStdString& section, CStdString& name) {
    const std::size_t hash = request.rfind('#');
    CStdString head = request;
    if (hash != std::string::npos) {
        name = request.substr(hash + 1);
        head = request.substr(0, hash);
    }
    const std::size_t dot = head.rfind('.');
    section = dot == std::string::npos ? head : CStdString(head.substr(dot + 1));
    if (hash == std::string::npos) name = section;
}

// True when the CIF version is at least the installed one, or when either is unknown. Parts
// compare as numbers, so 1.10 beats 1.9.
bool CustomFactory::versionAllowed(const CStdString& cifVersion, const CStdString& installedVersion) {
    if (cifVersion.empty() || installedVersion.empty()) return true;
    Fields cif, installed;
    StringTokenizer(cifVersion, '.', 0).getAllTokens(cif);
    StringTokenizer(installedVersion, '.', 0).getAllTokens(installed);
    // Every pass either returns or has found equal parts, so the loop ends with the shorter
    // version at the latest. The installed list is tested first, which makes equal versions pass.
    // Extra parts count even when zero: CIF 1.2 against installed 1.2.0 gives false, the reverse
    // gives true.
    for (std::size_t i = 0;; ++i) {
        if (i >= installed.size()) return true;
        if (i >= cif.size()) return false;
        const long ours = versionPart(cif[i]);
        const long theirs = versionPart(installed[i]);
        if (ours != theirs) return ours > theirs;
    }
}

// Entry point for a whole list: starts with an empty chain of open sections, which the overload
// below extends as it follows GoToSection lines.
bool CustomFactory::getActionList(ActionSet& set, const CStdString& componentSection, const CStdString& suffix,
                                  CifFile& cif, bool composed) {
    std::vector<CStdString> splicing;
    return getActionList(set, componentSection, suffix, cif, composed, splicing);
}

// With composed set, the section read is the component's name plus the suffix, such as
// "Driver_Actions"; a GoToSection target is a complete name already and is passed with composed
// off. The chain in splicing holds only the sections now open, so one section may be spliced twice
// in a row but not into itself.
bool CustomFactory::getActionList(ActionSet& set, const CStdString& componentSection, const CStdString& suffix,
                                  CifFile& cif, bool composed, std::vector<CStdString>& splicing) {
    std::vector<CStdString> lines;
    if (!cif.GetActions(componentSection, suffix, lines, composed)) return false;
    const CStdString sectionName = composed ? componentSection + suffix : suffix;
    splicing.push_back(sectionName);
    bool ok = true;
    for (const auto& line : lines) {
        Fields parameters;
        StringTokenizer(line, ',', StringTokenizer::kQuotes | StringTokenizer::kTrim).getAllTokens(parameters);
        CStdString keyword;
        // The keyword is taken off the front, so an action's constructor sees only the fields
        // after it. An empty line leaves the keyword empty, which matches no row and fails the
        // list further down.
        if (!parameters.empty()) {
            keyword = parameters.front();
            parameters.erase(parameters.begin());
        }
        const CStdString first = parameters.empty() ? CStdString() : parameters[0];
        const CStdString second = parameters.size() < 2 ? CStdString() : parameters[1];
        if (keyword.EqualsNoCase("GoToSection")) {
            // A section that is being spliced already would splice itself without end.
            const bool cycle = std::any_of(splicing.begin(), splicing.end(),
                                           [&](const CStdString& s) { return s.EqualsNoCase(first); });
            if (cycle) {
                getDebugLog() << "CustomFactory::getActionList: GoToSection " << first
                              << " leads back to a section being read; not following it, Component="
                              << componentSection << ", CIF=" << cif.GetFileName() << std::endl;
            } else {
                // The target's actions go into the same set at this point, between those of the
                // lines before and after. The result is not passed on, so ok still speaks only of
                // this section's own lines.
                getActionList(set, componentSection, first, cif, false, splicing);
            }
            continue;
        }
        Action* action = nullptr;
        // Only the Create form takes its fields from a CIF section, named by the second field.
        // Other Service lines carry their fields themselves and go through the table.
        if (keyword.EqualsNoCase("Service") && first.EqualsNoCase("Create")) {
            action = makeServiceAction(second, cif);
            if (!action)
                getDebugLog() << "CustomFactory::getActionList: Create service failed for " << second
                              << ", Component=" << componentSection << ", Section=" << suffix
                              << ", CIF=" << cif.GetFileName() << std::endl;
        } else {
            action = makeAction(keyword, parameters);
        }
        if (!action) {
            getDebugLog() << "CustomFactory::getActionList: Invalid action name " << keyword
                          << ", Component=" << componentSection << ", Section=" << suffix
                          << ", CIF=" << cif.GetFileName() << std::endl;
            ok = false;
            // Leaves the loop instead of returning, so that the pop below still matches the push
            // above. Actions added before the bad line stay in the set.
            break;
        }
        set.add(action);
    }
    splicing.pop_back();
    return ok;
}

// Rewrites a service's CIF section as the field list of an ordinary Service Create line. Fields
// are known by position, so a missing key still adds an empty field and the order of the keys must
// not change.
ServiceAction* CustomFactory::makeServiceAction(const CStdString& sectionName, CifFile& cif) {
    if (sectionName.empty()) return nullptr;
    CifSection* section = cif.getSection(sectionName);
    if (!section) {
        getDebugLog() << "CustomFactory::makeServiceAction: Service section does not exist, Section=" << sectionName
                      << std::endl;
        return nullptr;
    }
    Fields parameters{"Create"};
    for (const char* key : {"DisplayName", "DesiredAccess", "ServiceType", "StartType", "BinaryPath", "Description",
                            "Dependencies", "ServiceArgs"})
        parameters.push_back(valueOf(*section, key));
    return new ServiceAction(parameters);
}

// Runs the checks that can rule a component out (section, external requirements, source folder,
// platform) before anything is allocated, so the early returns have nothing to free. The caller
// owns the result, whose action lists are still empty.
GenericComponent* CustomFactory::createObject(const CStdString& request, const CStdString& sectionName,
                                              CifFile& cif, const CStdString& componentName) {
    CifSection* section = cif.getSection(sectionName);
    if (!section) {
        getDebugLog() << "CustomFactory::createObject: Could not find main section for component " << sectionName
                      << ", CIF=" << cif.GetFileName() << std::endl;
        return nullptr;
    }
    // A null pointer means there are no requirements to meet. For IsExtReqSatisfied, zero is the
    // good result.
    if (CifExtReq* requirements = cif.getExtReq(sectionName, "_ExtReq")) {
        if (!requirements->isValid()) {
            getDebugLog() << "CustomFactory::createObject: External requirements are invalid for component "
                          << sectionName << std::endl;
            return nullptr;
        }
        if (requirements->IsExtReqSatisfied() != 0) {
            getDebugLog() << "CustomFactory::createObject: External requirements not satisfied for component "
                          << sectionName << std::endl;
            return nullptr;
        }
    }
    ComponentSettings settings;
    settings.name = componentName;
    settings.sourceLocation = valueOf(*section, "SourceLocation");
    if (!settings.sourceLocation.empty() && !FileOp::DirExists(folderPath(settings.sourceLocation), false)) {
        getDebugLog() << "CustomFactory::createObject: Component " << sectionName
                      << " source location does not exist: " << settings.sourceLocation << std::endl;
        return nullptr;
    }
    settings.version = valueOf(*section, "Version");
    const CStdString oem = valueOf(*section, "OEMCommon");
    settings.oemCommon = oem.EqualsNoCase("TRUE") || oem == "1";
    CStdString log;
    // Logging is on unless the key says FALSE, in any case; a missing key leaves it on.
    // PlaceHolder below works the other way round and is off unless it says TRUE.
    const bool logFlag = !(section->GetValue("Log", log) && log.EqualsNoCase("FALSE"));
    CStdString placeHolder;
    const bool isPlaceHolder = section->GetValue("PlaceHolder", placeHolder) && placeHolder.EqualsNoCase("TRUE");
    CStdString requiresText;
    section->getConditionalValue("Requires", requiresText);
    settings.requiresList = splitList(requiresText);
    settings.platform = splitList(valueOf(*section, "Platform"));
    // An empty list means no restriction. Otherwise one listed platform among the tags of the
    // running system is enough.
    if (!settings.platform.empty()) {
        std::vector<CStdString> tags;
        OSInfo().GetOsTags(tags);
        const bool fits = std::any_of(settings.platform.begin(), settings.platform.end(), [&](const CStdString& p) {
            return std::find(tags.begin(), tags.end(), p) != tags.end();
        });
        if (!fits) {
            getDebugLog() << "CustomFactory::createObject: Component " << sectionName
                          << " cannot run on this platform." << std::endl;
            return nullptr;
        }
    }
    settings.subComponentNames = splitList(valueOf(*section, "SubComponents"));
    settings.groupComponents = splitList(valueOf(*section, "GroupComponents"));
    settings.templates = splitList(valueOf(*section, "Templates"));
    settings.installDir = cif.getInstallDir(request);

    // The settings are moved into the component, so from here on they must be read through
    // component->settings(), as the version check below does.
    GenericComponent* component = sectionName.EqualsNoCase("Uninstaller")
                                      ? new UninstallerComponent(std::move(settings))
                                      : new GenericComponent(std::move(settings));
    // The two differ only when the request carried a '#' with a name other than its section; the
    // full request then becomes the group name.
    if (!componentName.EqualsNoCase(sectionName)) component->setGroupName(request);
    component->setLogFlag(logFlag);
    component->setPlaceHolder(isPlaceHolder);

    CStdString productKey;
    getProductKey(productKey);
    CStdString installed;
    {
        UninstallLog logged(0);
        logged.SetProductKey(productKey);
        // Looked up by section, not by component name, so requests that name one section
        // differently share an installed version.
        installed = logged.getSpecial(sectionName, "Version");
    }
    // An older CIF version does not stop the component from being made; it only clears this flag.
    // With nothing recorded as installed, the flag is set.
    component->setInstallAllowed(versionAllowed(component->settings().version, installed));
    return component;
}

InstallComponent* CustomFactory::doMake(const CStdString& request, CifFile& cif) {
    if (!cif.isUsable()) return nullptr;
    CStdString sectionName, componentName;
    splitRequest(request, sectionName, componentName);
    CStdString language;
    if (IniFile* answers = getFactoryAnswers()) language = answers->GetValue(sectionName, "Language");
    // The model is reused from one request to the next, but what it holds belongs to one language.
    // A change resets it before the new language is set, and the isLoaded test then decides
    // whether the file is read again.
    if (!cif.getLanguage().EqualsNoCase(language)) cif.reset();
    cif.setLanguage(language);
    if (!cif.isLoaded()) {
        // Read afresh: read on top of what the model holds, list sections would hold their
        // action lines twice.
        const CStdString file = cif.GetFileName();
        // Clearing waits until the file is known to exist, so a model with no file on disk keeps
        // its contents.
        if (!file.empty() && FileOp::FileExists(PathObject(file))) {
            cif.Clear();
            cif.Read(file);
        }
        cif.loadDefines(getFactoryAnswers());
    }
    // Comes before createObject and the action lists, so that both read the model with this
    // request as its current component.
    cif.setComponent(request);
    std::unique_ptr<GenericComponent> component(createObject(request, sectionName, cif, componentName));
    if (!component) {
        getDebugLog() << "CustomFactory::doMake: Could not create object for component " << request << std::endl;
        return nullptr;
    }
    // Runs parallel to kListSuffixes: the third entry, for example, takes the actions of
    // "_PreInstall". A change to the order or number of one needs the same change in the other and
    // in the loop's bound.
    ActionSet* lists[] = {&component->actions(),          &component->cleanupActions(),
                          &component->preInstallActions(),  &component->postInstallActions(),
                          &component->finishInstallActions(), &component->uninstallActions()};
    bool ok = true;
    // Goes on after a list that failed, so one run logs the bad lines of all six lists. One
    // failure is still enough to drop the whole component, which the unique_ptr then deletes.
    for (std::size_t i = 0; i < 6; ++i) {
        if (!getActionList(*lists[i], sectionName, kListSuffixes[i], cif, true)) ok = false;
    }
    if (!ok) {
        getDebugLog() << "CustomFactory::doMake: Fatal error making action lists for component " << request
                      << std::endl;
        return nullptr;
    }
    // Hands ownership to the caller.
    return component.release();
}
