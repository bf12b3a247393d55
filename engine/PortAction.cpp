/*
 * Creates or deletes printer ports by sending binary records to a port monitor, or opens the
 * system's dialog for adding one. The constructor turns the fields of the action line into
 * members, and Perform picks one of three paths by the operation. Creating first looks whether the
 * port is already listed, then builds the record and sends it; deleting builds its record first
 * and has the name in it judged before anything is sent. Both share one exchange that hands back
 * the call's result and the monitor's status separately, and each caller weighs the two.
 */
#include "engine/PortAction.h"

#include <cstdlib>
#include <string>

#include "engine/OwnFiles.h"
#include "foundation/DebugLog.h"
#include "foundation/KeptFolders.h"
#include "foundation/NlsFile.h"
#include "foundation/Resolver.h"
#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/PortMonitor.h"
#include "platform/SystemLibrary.h"

namespace {

// Where the fields of the records lie; texts as (offset, characters with the NUL).
constexpr std::size_t kPortNameAt = 0, kPortNameChars = 64;
// Text fields take two bytes a character: the name's 64 characters end at 128, where the version
// lies, and the host address, 49 characters from 144, ends at 242, where the community begins.
constexpr std::size_t kVersionAt = 128, kProtocolAt = 132, kSizeAt = 136;
constexpr std::size_t kHostAddressAt = 144, kHostAddressChars = 49;
constexpr std::size_t kSnmpCommunityAt = 242, kSnmpCommunityChars = 33;
constexpr std::size_t kPortNumberAt = 952, kSnmpEnabledAt = 956, kSnmpDevIndexAt = 960;
constexpr std::size_t kPortData1Size = 964;
// The delete record begins with the same name field as the other, so both share its offset and
// length.
constexpr std::size_t kDeleteVersionAt = 228, kDeletePortData1Size = 236;
constexpr std::uint32_t kRawTcp = 1;

// Writes the text as UTF-16, cut to leave room for its NUL in the field.
void putText(std::vector<std::uint8_t>& record, std::size_t at, std::size_t chars, const CStdString& text) {
    // Only the characters are written. The NUL comes from the zeros already in the record, so the
    // caller must pass one that is zero-filled and long enough. A name of 70 characters in a field
    // of 64 keeps its first 63.
    std::u16string wide = plat::ansiToUtf16(text);
    if (wide.size() > chars - 1) wide.resize(chars - 1);
    for (std::size_t i = 0; i < wide.size(); ++i) {
        record[at + 2 * i] = static_cast<std::uint8_t>(wide[i] & 0xFF);
        record[at + 2 * i + 1] = static_cast<std::uint8_t>(wide[i] >> 8);
    }
}

// The text of a field as the monitor reads it back: UTF-16 up to its NUL.
CStdString getText(const std::vector<std::uint8_t>& record, std::size_t at, std::size_t chars) {
    std::u16string wide;
    // The count bounds the loop, so a field without a NUL is not read past its end.
    for (std::size_t i = 0; i < chars; ++i) {
        const auto c = static_cast<char16_t>(record[at + 2 * i] | record[at + 2 * i + 1] << 8);
        if (c == 0) break;
        wide += c;
    }
    return plat::utf16ToAnsi(wide);
}

void putDword(std::vector<std::uint8_t>& record, std::size_t at, std::uint32_t value) {
    // The lowest byte goes first whatever the machine's own order: 9100, or 0x238C, becomes 8C 23
    // 00 00.
    for (int i = 0; i < 4; ++i) record[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A field that reads as a decimal number; 0 when it does not.
long decimal(const CStdString& text) { return std::strtol(text.c_str(), nullptr, 10); }

// The spooler's data call, looked up at run time as on a system that may lack it.
class SpoolerLibrary {
public:
    SpoolerLibrary() : module_(plat::loadSystemLibrary("WINSPOOL.DRV")) {
        // The pointer stays null when the library or the function is not there, so it must be
        // tested before a call.
        if (module_) xcvData_ = reinterpret_cast<plat::XcvDataFunction>(plat::getSystemProcAddress(module_, "XcvDataW"));
    }
    plat::XcvDataFunction xcvData() const { return xcvData_; }

private:
    void* module_ = nullptr;
    plat::XcvDataFunction xcvData_ = nullptr;
};

}  // namespace

const char* const PortAction::kDefaultSnmpCommunity = "public";

PortAction::PortAction(std::vector<CStdString> parameters) {
    // Missing fields become empty texts and surplus ones are dropped, which keeps the fixed
    // indexes below valid for a line of any length.
    parameters.resize(8);
    // The words must stand in the order of the Operation enumerators, since the index found is
    // stored as the operation.
    const int operation = wordIndex(parameters[0], {"Create", "Delete", "CreateWithAddPort"});
    if (operation < 0) {
        getDebugLog() << "PortAction::ctor: Invalid action type: " << parameters[0] << std::endl;
        operation_ = kInvalid;
    } else {
        operation_ = operation;
    }
    portName_ = parameters[1];
    monitorName_ = parameters[2];
    sameText_ = parameters[3];
    hostAddress_ = parameters[4];
    noAddPort_ = decimal(parameters[5]) > 0;
    snmpCommunity_ = parameters[6].empty() ? CStdString(kDefaultSnmpCommunity) : parameters[6];
    // An empty field leaves the default of 9100; a text that does not begin with a number gives 0.
    if (!parameters[7].empty()) portNumber_ = static_cast<std::uint32_t>(std::strtoul(parameters[7].c_str(), nullptr, 10));
}

bool PortAction::Perform() {
    switch (operation_) {
        case kCreate: return addPort();
        case kDelete: return deletePort();
        case kCreateWithAddPort: return useAddPortApi();
        // An operation the constructor did not recognise fails here, when the action is run.
        default: return false;
    }
}

// Texts are compared without regard to case. The no-AddPort flag takes no part, so lines that
// differ only in it count as the same.
bool PortAction::isSame(const Action& other) const {
    const auto* o = dynamic_cast<const PortAction*>(&other);
    return o && o->operation_ == operation_ && o->portName_.EqualsNoCase(portName_) &&
           o->sameText_.EqualsNoCase(sameText_) && o->monitorName_.EqualsNoCase(monitorName_) &&
           o->hostAddress_.EqualsNoCase(hostAddress_) && o->snmpCommunity_.EqualsNoCase(snmpCommunity_) &&
           o->portNumber_ == portNumber_;
}

std::vector<std::uint8_t> PortAction::addPortRecord() const {
    // Bytes that no call below writes stay zero, among them the NULs of the texts.
    std::vector<std::uint8_t> record(kPortData1Size, 0);
    putText(record, kPortNameAt, kPortNameChars, portName_);
    putDword(record, kVersionAt, 1);
    putDword(record, kProtocolAt, kRawTcp);
    putDword(record, kSizeAt, static_cast<std::uint32_t>(kPortData1Size));
    putText(record, kHostAddressAt, kHostAddressChars, hostAddress_);
    putText(record, kSnmpCommunityAt, kSnmpCommunityChars, snmpCommunity_);
    putDword(record, kPortNumberAt, portNumber_);
    putDword(record, kSnmpEnabledAt, 1);
    putDword(record, kSnmpDevIndexAt, 1);
    return record;
}

std::vector<std::uint8_t> PortAction::deletePortRecord() const {
    std::vector<std::uint8_t> record(kDeletePortData1Size, 0);
    putText(record, kPortNameAt, kPortNameChars, portName_);
    putDword(record, kDeleteVersionAt, 1);
    return record;
}

std::vector<std::uint8_t> PortAction::localPortName() const {
    const std::u16string wide = plat::ansiToUtf16(portName_);
    // There is room for one character more than the name, so putText cuts nothing and the last two
    // bytes stay zero: a name of 5 characters gives 12 bytes.
    std::vector<std::uint8_t> text((wide.size() + 1) * 2, 0);
    putText(text, 0, wide.size() + 1, portName_);
    return text;
}

std::uint32_t PortAction::OurEnumPorts(std::uint32_t& count, std::vector<plat::PortInfo>& ports) {
    count = 0;
    ports.clear();
    // The first call offers no room and learns the size from the spooler. Each retry uses the size
    // last asked for, as the list can grow between two calls.
    std::size_t size = 0;
    for (int call = 1; call <= 5; ++call) {
        std::size_t needed = 0;
        if (plat::enumPorts(size, ports, needed)) {
            count = static_cast<std::uint32_t>(ports.size());
            return 0;
        }
        const std::uint32_t code = plat::lastError();
        if (code != plat::kErrorInsufficientBuffer) {
            getDebugLog() << "PortAction::OurEnumPorts: EnumPorts returned error code " << code << std::endl;
            ports.clear();
            return code;
        }
        getDebugLog() << "PortAction::OurEnumPorts: Buffer is too small - trying again... " << code << std::endl;
        size = needed;
    }
    getDebugLog() << "PortAction::OurEnumPorts: We are trying too hard, giving up." << std::endl;
    ports.clear();
    return plat::kErrorInsufficientBuffer;
}

bool PortAction::listPorts(const CStdString& description, std::vector<CStdString>& names) {
    std::uint32_t count = 0;
    std::vector<plat::PortInfo> ports;
    // A list that cannot be read adds no names and still gives true; portExists then answers
    // false.
    if (OurEnumPorts(count, ports) != 0) return true;
    for (const auto& port : ports) {
        // An empty description asks for every port. A port that has no description itself is
        // listed only then.
        const CStdString portDescription(port.description);
        const bool listed = portDescription.empty() ? description.empty()
                                                    : description.empty() || description.EqualsNoCase(portDescription);
        if (listed) names.emplace_back(port.name);
    }
    return true;
}

bool PortAction::portExists(const CStdString& description, const CStdString& portName) {
    std::vector<CStdString> names;
    listPorts(description, names);
    for (const auto& name : names) {
        if (name.EqualsNoCase(portName)) return true;
    }
    return false;
}

void PortAction::reportError(std::uint32_t errorCode, const CStdString& portName) {
    GuiTransfer* transfer = getGuiTransfer();
    if (!transfer) return;
    // The language text is filled literally: it is never a format.
    CStdString message = resolveText("%Errors.PortFailed%");
    message.Replace("%s", portName.c_str());
    message += "\n" + getSystemErrorMessage(errorCode) + " (" + std::to_string(errorCode) + ")";
    transfer->showMessage(NlsFile::GetString("ERROR_TITLE"), message);
}

// A true result means only that the call went through; the monitor's own refusal is in the status,
// so callers must look at both. On a false result the status holds the system's error, or 0 with
// called still false when the spooler library lacks the function.
bool PortAction::sendToMonitor(const char* logPrefix, const char16_t* command, const std::vector<std::uint8_t>& input,
                               bool& called, std::uint32_t& status) {
    called = false;
    status = 0;
    plat::PrinterHandle channel = plat::openPrinter(",XcvMonitor " + monitorName_, plat::kServerAccessAdminister);
    if (!channel) {
        const std::uint32_t code = plat::lastError();
        getDebugLog() << logPrefix << portName_ << ": OpenPrinter returned code " << code << std::endl;
        status = code;
        return false;
    }
    SpoolerLibrary library;
    bool result = false;
    if (library.xcvData()) {
        called = true;
        std::uint32_t needed = 0;
        result = library.xcvData()(channel, command, input.data(), static_cast<std::uint32_t>(input.size()), nullptr, 0,
                                   &needed, &status);
        if (!result) {
            status = plat::lastError();
            getDebugLog() << logPrefix << portName_ << ": XcvData returned code " << status << std::endl;
        } else if (status != 0) {
            getDebugLog() << logPrefix << portName_ << " : XcvData succeeded, but status was " << status << std::endl;
        }
    }
    plat::closePrinter(channel);
    return result;
}

bool PortAction::addPort() {
    if (portExists(monitorName_, portName_)) {
        getDebugLog() << "PortAction::addPort: " << portName_ << " already exists." << std::endl;
        return true;
    }
    // The Local Port monitor takes the bare name; any other monitor is sent the TCP/IP record.
    const std::vector<std::uint8_t> input =
        monitorName_.EqualsNoCase("Local Port") ? localPortName() : addPortRecord();
    bool called = false;
    std::uint32_t status = 0;
    const bool result = sendToMonitor("PortAction::add(): Port ", u"AddPort", input, called, status);
    // A status of 0 here means the call could not be found, which leaves no error code to show.
    if (!result && status != 0) reportError(status, portName_);
    if (!result) return false;
    // The port may exist although the list did not show it under this monitor's name; the
    // monitor's answer to that counts as success.
    if (status == 0 || status == plat::kErrorAlreadyExists) return true;
    reportError(status, portName_);
    return false;
}

bool PortAction::deletePort() {
    const std::vector<std::uint8_t> record = deletePortRecord();
    // Windows' ports and other products' stay: judged by the name the monitor reads (a long
    // name is cut in the record).
    const CStdString port = getText(record, kPortNameAt, kPortNameChars);
    CStdString why;
    if (OwnFiles().judgePort(port, why) != OwnFiles::kMayGo) {
        getDebugLog() << "PortAction::deletePort: refusing to delete port " << printablePath(port) << " (" << why << ")"
                      << std::endl;
        return false;
    }
    bool called = false;
    std::uint32_t status = 0;
    const bool result = sendToMonitor("PortAction::delete(): Port ", u"DeletePort", record, called, status);
    // A channel that did not open, or a status the monitor returned from a completed call, is only
    // logged and shows no message.
    if (called && !result) reportError(status, portName_);
    // A port the monitor no longer has is gone as wished; any other refusal leaves it there.
    return result && (status == 0 || status == plat::kErrorUnknownPort);
}

bool PortAction::useAddPortApi() {
    // The empty description makes a port of this name count whichever monitor it belongs to.
    if (portExists("", portName_)) {
        getDebugLog() << "PortAction::usePortApi: " << portName_ << " exists." << std::endl;
        return true;
    }
    // With the flag set the user is not asked, and the action counts as done without the port.
    if (noAddPort_) return true;
    if (plat::addPortDialog(monitorName_)) {
        getDebugLog() << "PortAction::useAddPortApi: AddPort successfully called.  (Port: " << portName_ << ")"
                      << std::endl;
        return true;
    }
    // The code is kept at once, because the port listing below makes system calls that can replace
    // the last error.
    const std::uint32_t code = plat::lastError();
    getDebugLog() << "PortAction::useAddPortApi: AddPort failed with code " << code << std::endl;
    // The dialog's failure does not settle the matter: if the port is listed under this monitor
    // now, the action has succeeded.
    if (portExists(monitorName_, portName_)) {
        getDebugLog() << "\tIn spite of that, " << portName_ << " exists anyway!!" << std::endl;
        return true;
    }
    getDebugLog() << "\t" << portName_ << " definitely does not exist." << std::endl;
    reportError(code, portName_);
    return false;
}
