/*
 * Runs a component's actions in order and keeps how far the run came. Thaw first names the
 * component in the uninstall log, so that what its actions record is filed under it, then performs
 * them one by one, reports each weight to the connected GuiTransfer and asks whether to freeze.
 * The set owns its actions through raw pointers and deletes them in destroy, so an action must not
 * be added to two sets.
 */
#include "engine/Action.h"

#include <atomic>
#include <utility>

#include "foundation/DebugLog.h"
#include "services/UninstallLog.h"

namespace {

std::atomic<GuiTransfer*>& guiTransfer() {
    // A local static is built at first use, so static initializers elsewhere may call this. The
    // atomic covers the pointer alone; whoever sets it keeps the GuiTransfer alive.
    static std::atomic<GuiTransfer*> transfer{nullptr};
    return transfer;
}

}  // namespace

GuiTransfer* getGuiTransfer() { return guiTransfer().load(); }
void setGuiTransfer(GuiTransfer* transfer) { guiTransfer() = transfer; }

int Action::wordIndex(const CStdString& word, std::initializer_list<const char*> words) {
    int index = 0;
    for (const char* candidate : words) {
        if (word.EqualsNoCase(candidate)) return index;
        ++index;
    }
    return -1;
}

void Action::writeToLog(int itemType, const CStdString& component, const CStdString& item) {
    if (!logFlag_) return;
    getUninstallLog().addItem(static_cast<unsigned>(itemType), component, item);
}

ActionSet::~ActionSet() { destroy(); }

ActionSet::ActionSet(ActionSet&& other) noexcept
    : actions_(std::move(other.actions_)), resumeIndex_(other.resumeIndex_), state_(other.state_) {
    // Both sets must not keep the same pointers, or each destructor would delete them.
    other.actions_.clear();
}

ActionSet& ActionSet::operator=(ActionSet&& other) noexcept {
    if (this != &other) {
        destroy();
        actions_ = std::move(other.actions_);
        other.actions_.clear();
        resumeIndex_ = other.resumeIndex_;
        state_ = other.state_;
    }
    return *this;
}

void ActionSet::add(Action* action) {
    if (action) actions_.push_back(action);
}

int ActionSet::getWeight() const {
    int total = 0;
    for (const Action* a : actions_) total += a->getWeight();
    return total;
}

void ActionSet::forEach(ActionOperator& op) {
    for (Action* a : actions_) {
        if (!op.apply(*a)) break;
    }
}

void ActionSet::destroy() {
    for (Action* a : actions_) delete a;
    actions_.clear();
}

int ActionSet::Thaw(const CStdString& componentName, bool thawing) {
    state_ = kDone;
    getUninstallLog().setCurrentComponent(componentName);
    const std::size_t start = thawing ? resumeIndex_ : 0;
    for (std::size_t i = start; i < actions_.size(); ++i) {
        Action* action = actions_[i];
        // A failure that is not fatal falls through: the weight still counts as a step, and the
        // action may still freeze the set.
        if (!action->Perform() && action->failureIsFatal()) {
            state_ = kFailed;
            break;
        }
        if (GuiTransfer* transfer = getGuiTransfer()) transfer->step(action->getWeight());
        if (action->freezeAfter()) {
            if (!thawing) {
                // This is the index of the freezing action itself: frozen at 2, a thawing run
                // performs action 2 again before action 3.
                resumeIndex_ = static_cast<unsigned>(i);
                state_ = kFrozen;
                break;
            }
            getDebugLog() << "ActionSet::Thaw: Cannot freeze an action while it is thawing." << std::endl;
            getDebugLog() << "\tComponent name: " << componentName << std::endl;
            getDebugLog() << "\tAction number: " << i << std::endl;
            state_ = kFailed;
        }
    }
    return state_;
}
