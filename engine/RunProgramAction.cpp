#include "engine/RunProgramAction.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "foundation/BatchLine.h"
#include "foundation/DebugLog.h"
#include "foundation/PathObject.h"
#include "platform/Errors.h"
#include "platform/Process.h"
#include "services/LimitedUserToken.h"
#include "services/UninstallLog.h"

namespace {

constexpr std::uint16_t kShowNoActivate = 8;
constexpr std::uint16_t kShowHide = 0;
constexpr int kRunLaterRecord = 5;

}  // namespace

RunProgramAction::RunProgramAction(std::vector<CStdString> parameters, bool asLimitedUser)
    : asLimitedUser_(asLimitedUser) {
    parameters.resize(4);
    // A quote inside the path would end the quoted program early and make the rest arguments.
    quotedProgram_ = parameters[0].find('"') == std::string::npos;
    program_ = "\"" + parameters[0] + "\"";
    arguments_ = parameters[3];
    programFileName_ = PathObject(program_).getFileName();
    mode_ = wordIndex(parameters[1], {"TRUE", "FALSE", "RunLater"});
    weight_ = std::atoi(parameters[2].c_str());
}

bool RunProgramAction::Perform() {
    if (run()) return true;
    getDebugLog() << "RunProgramAction::Perform: could not run " << programFileName_ << "." << std::endl;
    return false;
}

bool RunProgramAction::isSame(const Action& other) const {
    const auto* o = dynamic_cast<const RunProgramAction*>(&other);
    return o && o->program_.EqualsNoCase(program_) && o->arguments_.EqualsNoCase(arguments_) &&
           o->programFileName_.EqualsNoCase(programFileName_) && o->mode_ == mode_;
}

void RunProgramAction::stepProgress(int units) {
    GuiTransfer* transfer = getGuiTransfer();
    if (!transfer || weight_ <= 0) return;
    const int step = std::min(units, weight_);
    transfer->step(step);
    weight_ -= step;
}

bool RunProgramAction::run() {
    if (!quotedProgram_) {
        getDebugLog() << "RunProgramAction::run: refused a program path holding a double quote: " << program_
                      << std::endl;
        return false;
    }
    // A batch file runs through the command interpreter, which would run what follows an "&"
    // in its parameters (or a redirection) as commands of their own.
    if (batchParametersRunCommands(program_, arguments_)) {
        getDebugLog() << "RunProgramAction::run: refused parameters '" << arguments_ << "' for the batch program "
                      << program_ << std::endl;
        return false;
    }
    const CStdString line = commandLine();
    std::unique_ptr<AccessToken> token;
    if (asLimitedUser_) token = getLimitedUserToken();
    switch (mode_) {
        case kWait: {
            // The program may read or change the log: it gets what was recorded so far (a log
            // that did not come from the file adds its own records to the file as it is now),
            // and what it changed is taken back. Only what was handed over is taken back: a log
            // that could not be saved keeps its own records.
            UninstallLog& log = getUninstallLog();
            const bool handedOver = log.Save();
            RunProgramLauncher launcher(*this);
            std::uint32_t startError = 0, exitCode = 0;
            launcher.LaunchProgram(line.c_str(),
                                   {.wait = true, .pumpMessages = true, .changeFolder = true, .token = token.get(),
                                    .showCommand = kShowNoActivate, .creationFlags = kDetachedNewGroup},
                                   startError, exitCode);
            if (handedOver) log.Load(false, false);
            return startError == 0;
        }
        case kDetached:
            return runProgram(line, true, token.get(), kShowHide, kDetachedNewGroup) == 0;
        case kRunLater:
            if (GuiTransfer* transfer = getGuiTransfer()) {
                transfer->send(kRunLaterRecord, line, -1);
                return true;
            }
            return false;
        default:
            return false;
    }
}
