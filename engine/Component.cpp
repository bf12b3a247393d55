/*
 * Installs and removes a component together with the subcomponents below it. Install runs the
 * component's own actions first and then its subcomponents; Uninstall goes the other way, so that
 * a parent is removed after its children. Both send their action list through runActionSet, which
 * looks at the state of the set, reports progress and runs it. The uninstall log is shared by all
 * components: Install takes entries out that are not to be kept, and Uninstall lets Killer work
 * from the log before deleting the component's entry. PrinterComponent stands apart and just
 * inspects a printer queue.
 */
#include "engine/Component.h"

#include <vector>

#include "engine/Killer.h"
#include "foundation/DebugLog.h"
#include "foundation/NlsFile.h"
#include "foundation/Resolver.h"
#include "platform/Errors.h"
#include "platform/Spooler.h"
#include "services/UninstallLog.h"

GenericComponent::GenericComponent(ComponentSettings settings) : settings_(std::move(settings)) {}

GenericComponent::~GenericComponent() = default;

// Passes the sink to the subcomponents present now. One added afterwards does not receive it, so
// set the sink once the tree is complete.
void GenericComponent::setProgressSink(GuiTransfer* sink) {
    InstallComponent::setProgressSink(sink);
    for (auto& sub : subComponents_) sub->setProgressSink(sink);
}

int GenericComponent::getInstallWeight() {
    int weight = actions_.getWeight() + preInstall_.getWeight() + postInstall_.getWeight() + cleanup_.getWeight() +
                 finishInstall_.getWeight();
    for (auto& sub : subComponents_) weight += sub->getInstallWeight();
    return weight;
}

int GenericComponent::getUninstallWeight() {
    // This Killer is built without a progress sink and serves just to count the items that the
    // real one in Uninstall will work through.
    int weight = uninstall_.getWeight() + preInstall_.getWeight() + postInstall_.getWeight() +
                 Killer(&getUninstallLog(), getName(), nullptr).countItems();
    for (auto& sub : subComponents_) weight += sub->getUninstallWeight();
    return weight;
}

void GenericComponent::addSubComponent(InstallComponent* component) {
    // A null pointer is ignored. The component must come from new and have no other owner, since
    // it is deleted together with this one.
    if (component) subComponents_.emplace_back(component);
}

// Searches depth first: a subcomponent's name is tested before its own children, and those before
// its next sibling. This component itself is not compared.
InstallComponent* GenericComponent::findSubComponent(const CStdString& name, bool recursive) {
    for (auto& sub : subComponents_) {
        if (sub->getName().EqualsNoCase(name)) return sub.get();
        if (recursive) {
            if (InstallComponent* found = sub->findSubComponent(name, true)) return found;
        }
    }
    return nullptr;
}

void GenericComponent::dump() { getDebugLog() << "\n-Component: " << getName() << std::endl; }

void GenericComponent::collectRequires(CStdStringList& list) {
    for (const auto& name : settings_.requiresList) list.insert(name);
    for (auto& sub : subComponents_) {
        // Subcomponents of another class are passed over, along with whatever lies below them.
        if (auto* generic = dynamic_cast<GenericComponent*>(sub.get())) generic->collectRequires(list);
    }
}

CStdString GenericComponent::getDisplayName() const {
    if (!requestedName_.empty()) return getName();
    // A component named Tool looks up "%Components.Tool%". With a requested name set, the plain
    // name is used instead.
    return resolveText("%Components." + getName() + "%");
}

// A finished set is not run twice and a failed one is not retried; both return at once without
// touching the progress display. A frozen set is continued, which Thaw learns through its second
// argument. Any result other than kFailed counts as success.
bool GenericComponent::runActionSet(ActionSet& set, const CStdString& statusWord, bool logIt) {
    bool thawing = false;
    switch (set.getState()) {
        case ActionSet::kDone:
            return true;
        case ActionSet::kFailed:
            return false;
        case ActionSet::kFrozen:
            thawing = true;
            if (logIt)
                getDebugLog() << "\n[--Un-freezing " << getName() << " : " << formatCurrentTime("%X") << " --]"
                              << std::endl;
            break;
        default:
            if (logIt)
                getDebugLog() << "\n[--Installing " << getName() << " : " << formatCurrentTime("%X") << " --]"
                              << std::endl;
            break;
    }
    if (!statusWord.empty() && progress_) {
        CStdString text = NlsFile::GetString(statusWord);
        text.Replace("%s", getDisplayName().c_str());
        progress_->setStatus(text, 0);
        // The weights include the subcomponents, so the range covers the whole tree below this
        // component.
        progress_->setRange(statusWord.EqualsNoCase("UNINSTALLING") ? getUninstallWeight() : getInstallWeight());
    }
    return set.Thaw(getName(), thawing) != ActionSet::kFailed;
}

bool GenericComponent::Install() {
    if (installAllowed_) {
        runActionSet(actions_, "INSTALLING", true);
    } else {
        getDebugLog() << getName() << "Install: An newer version of the component already exists on the disk."
                      << std::endl;
    }
    for (auto& sub : subComponents_) sub->Install();
    UninstallLog& log = getUninstallLog();
    if (!logFlag_) {
        getDebugLog() << "GenericComponent::Install: not logging component " << getName() << std::endl;
        // Comes after the actions and subcomponents have run, so that entries made on the way can
        // be removed too.
        log.RemoveComponent(getName(), false);
    }
    if (placeHolder_ && subComponents_.empty()) {
        getDebugLog() << "GenericComponent::Install: Not logging component " << getName()
                      << ". It has no subcomponents." << std::endl;
        std::vector<CStdString> children;
        // A placeholder without subcomponents in this run may still have children in the log from
        // before; its entry is dropped when there are none.
        log.getChildren(getName(), children, false);
        if (children.empty()) log.RemoveComponent(getName(), false);
    }
    return true;
}

bool GenericComponent::Uninstall() {
    bool subsOk = true;
    // Every subcomponent gets its turn even after one has failed, but a single failure keeps this
    // component installed.
    for (auto& sub : subComponents_) {
        if (!sub->Uninstall()) subsOk = false;
    }
    if (!subsOk) return false;
    getDebugLog() << "\n[--Uninstalling: " << getName() << "--]" << std::endl;
    UninstallLog& log = getUninstallLog();
    if (log.isShared(getName())) {
        // While others still use a shared component, its log entry goes but its uninstall actions
        // and Killer do not run, and that counts as success.
        if (log.isInstalledByOthers(getName())) {
            getDebugLog() << "GenericComponent::Uninstall: Not removing shared component " << getName() << std::endl;
            log.RemoveComponent(getName(), true);
            return true;
        }
        getDebugLog() << "GenericComponent::Uninstall: Removing shared component " << getName() << std::endl;
    }
    if (!runActionSet(uninstall_, "UNINSTALLING", false)) {
        getDebugLog() << getName() << ": Failed to uninstall component!" << std::endl;
        return false;
    }
    // Killer needs the log entry to know what to remove, so the entry is deleted last. When the
    // action list fails, this point is not reached and the entry stays.
    Killer(&log, getName(), progress_).run();
    log.RemoveComponent(getName(), false);
    return true;
}

bool PrinterComponent::IsQueueEmpty(const CStdString& printer) {
    plat::PrinterHandle handle = plat::openPrinter(printer, plat::kPrinterAllAccess);
    if (!handle) {
        getDebugLog() << "PrinterComponent::IsQueueEmpty: OpenPrinter returned " << plat::lastError() << std::endl;
        return true;
    }
    std::vector<plat::JobInfo> jobs;
    std::size_t needed = 0;
    // The first call passes no buffer and learns the size needed; the second fetches the data with
    // it. One job is requested, as a single one already proves that the queue is not empty.
    if (!plat::enumJobs(handle, 0, 1, 0, jobs, needed) && needed > 0) {
        if (!plat::enumJobs(handle, 0, 1, needed, jobs, needed)) {
            getDebugLog() << "PrinterComponent::IsQueueEmpty: EnumJobs returned " << plat::lastError() << std::endl;
            // A failed listing is treated like an empty queue, just as a printer that cannot be
            // opened.
            jobs.clear();
        }
    }
    if (!plat::closePrinter(handle))
        getDebugLog() << "PrinterComponent::IsQueueEmpty: ClosePrinter returned " << plat::lastError() << std::endl;
    return jobs.empty();
}
