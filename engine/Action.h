#pragma once
// Actions: one step of installing or removing a component. A set runs its actions in order;
// an action may ask the set to stop after it ("freeze") so that a later run resumes there,
// and may declare its failure fatal, which stops the set as failed.

#include <initializer_list>
#include <vector>

#include "foundation/CStdStr.h"

class Action {
public:
    Action() = default;
    virtual ~Action() = default;
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    virtual bool Perform() = 0;
    // Asked after the action was performed: true stops the set after it as frozen.
    virtual bool freezeAfter() { return false; }
    // Asked after Perform returned false: true stops the set as failed.
    virtual bool failureIsFatal() { return false; }
    virtual bool isSame(const Action& other) const = 0;
    // Records an installed item in the process-wide uninstall log, under the log's current
    // component when the component is empty; nothing while the log flag is clear.
    virtual void writeToLog(int itemType, const CStdString& component, const CStdString& item);

    int getWeight() const { return weight_; }
    bool getLogFlag() const { return logFlag_; }

protected:
    // The index of an action line's operation word among the words (ignoring case), or -1.
    static int wordIndex(const CStdString& word, std::initializer_list<const char*> words);

    int weight_ = 0;
    bool logFlag_ = true;
};

// A visitor over the actions of a set; false from apply stops the walk.
class ActionOperator {
public:
    virtual ~ActionOperator() = default;
    virtual bool apply(Action& action) = 0;
};

// Where the engine reports progress, status texts and messages to a user interface.
class GuiTransfer {
public:
    virtual ~GuiTransfer() = default;
    virtual void reserved() {}
    virtual void setRange(int total) = 0;
    virtual void step(int amount) = 0;
    virtual void setStatus(const CStdString& text, int value) = 0;
    virtual void showMessage(const CStdString& caption, const CStdString& text) = 0;
    virtual void send(int kind, const CStdString& text, int value) = 0;
};

// The process-wide sink; null unless a user interface connects one.
GuiTransfer* getGuiTransfer();
void setGuiTransfer(GuiTransfer* transfer);

class ActionSet {
public:
    enum State { kNotRun = 0, kDone = 1, kFailed = 2, kFrozen = 3 };

    ActionSet() = default;
    ~ActionSet();
    ActionSet(const ActionSet&) = delete;
    ActionSet& operator=(const ActionSet&) = delete;
    ActionSet(ActionSet&& other) noexcept;
    ActionSet& operator=(ActionSet&& other) noexcept;

    // The set takes ownership; null is ignored.
    void add(Action* action);
    int getWeight() const;
    void forEach(ActionOperator& op);
    void destroy();
    int Thaw(const CStdString& componentName, bool thawing);

    int getState() const { return state_; }
    unsigned getResumeIndex() const { return resumeIndex_; }
    std::size_t size() const { return actions_.size(); }

private:
    std::vector<Action*> actions_;
    unsigned resumeIndex_ = 0;
    int state_ = kNotRun;
};
