#pragma once
// Makes the engine's objects from text: an action from its keyword line, the actions of one
// CIF action section, and a whole component (with its six action lists) from a CIF file.

#include <vector>

#include "engine/Action.h"
#include "foundation/CStdStr.h"

class CifFile;
class GenericComponent;
class IniFile;
class InstallComponent;
class ServiceAction;

class InstallFactory {
public:
    virtual ~InstallFactory() = default;
    virtual InstallComponent* doMake(const CStdString& request, CifFile& cif) = 0;
    virtual Action* makeAction(const CStdString& keyword, const std::vector<CStdString>& parameters) = 0;
};

class CustomFactory : public InstallFactory {
public:
    // The caller owns the component; null when it cannot be made (logged).
    InstallComponent* doMake(const CStdString& request, CifFile& cif) override;
    // The action of a keyword (ignoring case); null, without a log line, for an unknown one.
    Action* makeAction(const CStdString& keyword, const std::vector<CStdString>& parameters) override;

    // Appends the actions of one section: componentSection + suffix when `composed`, else the
    // section named by `suffix`. False at the first line that made no action.
    bool getActionList(ActionSet& set, const CStdString& componentSection, const CStdString& suffix,
                       CifFile& cif, bool composed);
    ServiceAction* makeServiceAction(const CStdString& section, CifFile& cif);
    GenericComponent* createObject(const CStdString& request, const CStdString& section, CifFile& cif,
                                   const CStdString& componentName);

    // "Prefix.Section#Name" -> section "Section", name "Name"; without "#" both the section.
    static void splitRequest(const CStdString& request, CStdString& section, CStdString& name);
    // Whether a component of version `cifVersion` may replace `installedVersion` ("2.1" over
    // "2.0.9" yes, over "2.1.1" no; parts compare as numbers; empty versions always may).
    static bool versionAllowed(const CStdString& cifVersion, const CStdString& installedVersion);

private:
    bool getActionList(ActionSet& set, const CStdString& componentSection, const CStdString& suffix,
                       CifFile& cif, bool composed, std::vector<CStdString>& splicing);
};

// The answers file the factory reads a component's language from; none by default.
IniFile* getFactoryAnswers();
void setFactoryAnswers(IniFile* answers);

// Makes the action of one keyword line and performs it: true when it succeeded, false when it
// failed or the keyword names no action. (What a script's single action comes down to.)
bool performAction(const CStdString& keyword, const std::vector<CStdString>& parameters);
