/*
 * Calls a named library function with one text argument. Perform loads the library on its first
 * run and looks the functions up by name on each run, while the destructor releases the handle.
 */
#include "engine/RunLibAction.h"

#include "foundation/DebugLog.h"
#include "foundation/PathObject.h"
#include "platform/Errors.h"
#include "platform/Process.h"

RunLibAction::RunLibAction(std::vector<CStdString> parameters) {
    parameters.resize(3);
    library_ = parameters[0];
    function_ = parameters[1];
    argument_ = parameters[2];
    libraryFileName_ = PathObject(library_).getFileName();
}

RunLibAction::~RunLibAction() { plat::freeLibrary(handle_); }

bool RunLibAction::isSame(const Action& other) const {
    const auto* o = dynamic_cast<const RunLibAction*>(&other);
    return o && o->library_.EqualsNoCase(library_) && o->argument_.EqualsNoCase(argument_) &&
           o->function_.EqualsNoCase(function_) && o->libraryFileName_.EqualsNoCase(libraryFileName_);
}

bool RunLibAction::Perform() {
    using TextFunction = int (*)(const char*);
    // A handle from an earlier run is reused, so the single free in the destructor matches a
    // single load.
    if (!handle_) handle_ = plat::loadLibrary(library_);
    if (!handle_) {
        getDebugLog() << "RunLibAction::Perform: could not load the DLL" << libraryFileName_ << "."
                      << " (error code: " << plat::lastError() << ")" << std::endl;
        return false;
    }
    // This export is optional: when it is missing the run goes on, whereas a missing action
    // function fails it.
    if (auto setupDebugLog = reinterpret_cast<TextFunction>(plat::getProcAddress(handle_, "SetupDebugLog")))
        setupDebugLog(getDebugLog().getFileName().c_str());
    // The cast is unchecked: the export must really take one narrow string and return an int.
    auto function = reinterpret_cast<TextFunction>(plat::getProcAddress(handle_, function_.c_str()));
    if (!function) {
        getDebugLog() << "RunLibAction::Perform: Call to the function " << function_ << " failed." << std::endl;
        return false;
    }
    if (function(argument_.c_str()) != 0) return true;
    getDebugLog() << "RunLibAction::Perform: The function " << function_ << " failed." << std::endl;
    return false;
}
