#include "foundation/Mutex.h"

#include "foundation/DebugLog.h"
#include "foundation/OSInfo.h"
#include "platform/Errors.h"

Mutex::Mutex(const CStdString& name) {
    CStdString fullName = OSInfo().Is2000OrLater() ? "Global\\" + name : name;
    if (!handle_.create(fullName)) {
        getDebugLog() << "Mutex::ctor: Could not get a handle to the mutex." << std::endl;
        getDebugLog() << "\tMutex name: " << fullName << std::endl;
        getDebugLog() << "\tError code: " << plat::lastError() << std::endl;
        return;
    }
    existed_ = handle_.existed();
}

bool Mutex::wait(unsigned int milliseconds) {
    switch (handle_.wait(milliseconds)) {
        case plat::WaitResult::Signaled:
            return true;
        case plat::WaitResult::Abandoned:
            // The previous holder died holding it; the mutex is ours now all the same, and a
            // caller told otherwise would never release it.
            getDebugLog() << "Mutex::wait: the mutex was abandoned by its previous holder." << std::endl;
            return true;
        default:
            return false;
    }
}

bool Mutex::release() { return handle_.release(); }

void Mutex::close() {
    handle_.release();
    handle_.close();
}
