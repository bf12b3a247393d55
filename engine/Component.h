#pragma once
// Components: installable units of the product (a driver, a tool, the uninstaller itself) as
// CIF files describe them. Installing runs the "_Actions" list; uninstalling runs the
// "_Uninstall" list, then removes what the uninstall log records for the component. A
// component owns its action lists and its subcomponents.

#include <memory>
#include <vector>

#include "engine/Action.h"
#include "foundation/CStdStr.h"
#include "foundation/CStdStringList.h"

class InstallComponent {
public:
    virtual ~InstallComponent() = default;
    InstallComponent() = default;
    InstallComponent(const InstallComponent&) = delete;
    InstallComponent& operator=(const InstallComponent&) = delete;

    virtual void setProgressSink(GuiTransfer* sink) { progress_ = sink; }
    virtual int getInstallWeight() = 0;
    virtual int getUninstallWeight() = 0;
    virtual bool Install() = 0;
    virtual bool Uninstall() = 0;
    virtual bool isReady() = 0;
    // The component becomes owned.
    virtual void addSubComponent(InstallComponent* component) = 0;
    virtual InstallComponent* findSubComponent(const CStdString& name, bool recursive) = 0;
    virtual CStdString getName() const = 0;
    virtual CStdString getSourceLocation() const { return CStdString(); }
    virtual void dump() = 0;

    ActionSet& actions() { return actions_; }
    ActionSet& uninstallActions() { return uninstall_; }
    GuiTransfer* getProgressSink() const { return progress_; }

protected:
    ActionSet actions_;    // "_Actions"
    ActionSet uninstall_;  // "_Uninstall"
    GuiTransfer* progress_ = nullptr;
};

using StringList = std::vector<CStdString>;

// What the factory reads from a component's CIF main section.
struct ComponentSettings {
    CStdString name;
    CStdString version;
    CStdString sourceLocation;
    CStdString installDir;
    bool oemCommon = false;
    StringList requiresList;
    StringList platform;
    StringList subComponentNames;
    StringList groupComponents;
    StringList templates;
};

class GenericComponent : public InstallComponent {
public:
    explicit GenericComponent(ComponentSettings settings);
    ~GenericComponent() override;

    void setProgressSink(GuiTransfer* sink) override;
    int getInstallWeight() override;
    int getUninstallWeight() override;
    bool Install() override;
    bool Uninstall() override;
    bool isReady() override { return true; }
    void addSubComponent(InstallComponent* component) override;
    InstallComponent* findSubComponent(const CStdString& name, bool recursive) override;
    CStdString getName() const override { return settings_.name; }
    CStdString getSourceLocation() const override { return settings_.sourceLocation; }
    void dump() override;
    virtual void collectRequires(CStdStringList& list);

    void setGroupName(const CStdString& request) { requestedName_ = request; }
    const CStdString& getGroupName() const { return requestedName_; }
    CStdString getDisplayName() const;
    bool runActionSet(ActionSet& set, const CStdString& statusWord, bool logIt);

    void setInstallAllowed(bool allowed) { installAllowed_ = allowed; }
    bool isInstallAllowed() const { return installAllowed_; }
    void setLogFlag(bool log) { logFlag_ = log; }
    void setPlaceHolder(bool placeHolder) { placeHolder_ = placeHolder; }
    const ComponentSettings& settings() const { return settings_; }

    ActionSet& cleanupActions() { return cleanup_; }
    ActionSet& preInstallActions() { return preInstall_; }
    ActionSet& postInstallActions() { return postInstall_; }
    ActionSet& finishInstallActions() { return finishInstall_; }

private:
    ActionSet cleanup_;
    ActionSet preInstall_;
    ActionSet postInstall_;
    ActionSet finishInstall_;
    ComponentSettings settings_;
    CStdString requestedName_;
    bool installAllowed_ = true;
    bool logFlag_ = true;
    bool placeHolder_ = false;
    std::vector<std::unique_ptr<InstallComponent>> subComponents_;
};

class PrinterComponent {
public:
    // True when no job waits in the printer's queue, and when the printer cannot be opened.
    static bool IsQueueEmpty(const CStdString& printer);
};
