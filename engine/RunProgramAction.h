#pragma once
// The "RunProgram" and "RunProgramAsUser" actions run a program for a component: waited for
// (its progress reported once a second meanwhile), started detached, or handed to the user
// interface to be started at the end of the run ("RunLater"); the second keyword starts it
// as the limited user. It records nothing in the uninstall log.

#include <vector>

#include "engine/Action.h"
#include "foundation/CStdStr.h"
#include "foundation/Launcher.h"

class RunProgramAction : public Action {
public:
    enum Mode { kNone = -1, kWait = 0, kDetached = 1, kRunLater = 2 };

    // Fields after the keyword: program path, mode ("TRUE", "FALSE", "RunLater"), weight,
    // arguments.
    RunProgramAction(std::vector<CStdString> parameters, bool asLimitedUser);
    bool Perform() override;
    bool isSame(const Action& other) const override;

    bool run();
    // Reports progress units while the program runs, at most what is left of the weight.
    void stepProgress(int units);

    // The command line the action starts: the program in double quotes, a blank, the arguments.
    CStdString commandLine() const { return program_ + " " + arguments_; }

private:
    CStdString program_;
    CStdString arguments_;
    CStdString programFileName_;
    int mode_ = kNone;
    bool asLimitedUser_ = false;
    bool quotedProgram_ = false;  // false: the path held a double quote of its own
};

class RunProgramLauncher : public Launcher {
public:
    explicit RunProgramLauncher(RunProgramAction& action) : action_(action) {}
    void onWait() override { action_.stepProgress(1); }

private:
    RunProgramAction& action_;
};
