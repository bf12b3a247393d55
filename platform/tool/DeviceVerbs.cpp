/*
 * Adds, removes and lists a machine's simulated devices and lists its INF store, all from the
 * command line. For an add, the options are parsed into a DeviceNode, missing fields are derived
 * from the given ones, and the node reaches addDevice() only after its class GUID has parsed. The
 * exit code is 2 for a bad command line, 1 when the operation itself fails, with lastError() in
 * the message, and 0 otherwise.
 */
#include "platform/tool/DeviceVerbs.h"

#include <cstdio>

#include "platform/Devices.h"
#include "platform/Errors.h"
#include "platform/InfStore.h"
#include "platform/fixtures/Devices.h"
#include "platform/fixtures/InfStore.h"
#include "platform/tool/Options.h"

namespace plat {

namespace {

int deviceUsage() {
    std::fprintf(stderr,
                 "usage: machine device DIR add INSTANCE-ID --hardware-id ID [--hardware-id ID...] [--class C]\n"
                 "         [--class-guid G] [--enumerator E] [--description D] [--absent] [--no-status]\n"
                 "         [--value NAME=VALUE...]\n"
                 "       machine device DIR remove INSTANCE-ID\n");
    return 2;
}

}  // namespace

int deviceVerb(Machine&, const std::vector<std::string>& args) {
    // Handled before the option parser, so the instance ID is taken exactly as given, even if it
    // begins with "-".
    if (args.size() == 2 && args[0] == "remove") {
        if (removeDeviceNode(args[1])) return 0;
        std::fprintf(stderr, "machine device: could not remove %s (error 0x%X)\n", args[1].c_str(), lastError());
        return 1;
    }
    VerbOptions a;
    if (!a.parse("device", args,
                 {{"hardware-id", true}, {"class", true}, {"class-guid", true}, {"enumerator", true},
                  {"description", true}, {"absent", false}, {"no-status", false}, {"value", true}}) ||
        a.words().size() != 2 || a.words()[0] != "add")
        return deviceUsage();
    DeviceNode node;
    node.instanceId = a.words()[1];
    node.hardwareIds = a.all("hardware-id");
    node.className = a.text("class");
    // className has to be set first, because without --class-guid the GUID is looked up from it.
    node.classGuid = a.text("class-guid", knownClassGuid(node.className));
    // The default is the part before the first backslash: "USB\X\1" gives "USB". An ID without a
    // backslash is used whole, as find() then returns npos.
    node.enumerator = a.text("enumerator", node.instanceId.substr(0, node.instanceId.find('\\')));
    node.description = a.text("description");
    node.present = !a.has("absent");
    node.statusReadable = !a.has("no-status");
    for (const auto& pair : a.all("value")) {
        // Splits at the first "=", so "A=b=c" becomes the name "A" with the value "b=c". A pair
        // without "=" ends the verb before anything is added.
        const std::size_t equals = pair.find('=');
        if (equals == std::string::npos) return deviceUsage();
        node.values.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
    }
    // Only tests the text: the node keeps the GUID as a string and the parsed one is dropped. An
    // empty class GUID passes.
    Guid guid;
    if (!node.classGuid.empty() && !parseGuid(node.classGuid, guid)) {
        std::fprintf(stderr, "machine device: not a class GUID: %s\n", node.classGuid.c_str());
        return 2;
    }
    if (!addDevice(node)) {
        std::fprintf(stderr, "machine device: could not add %s (error 0x%X)\n", node.instanceId.c_str(), lastError());
        return 1;
    }
    return 0;
}
int showDevices(Machine&) {
    for (const auto& node : listDevices()) {
        std::string ids;
        // Joins the hardware IDs with commas, so the device stays on one line; its values follow
        // on lines that start with a tab.
        for (const auto& id : node.hardwareIds) ids += (ids.empty() ? "" : ",") + id;
        std::printf("%s class=%s %s enumerator=%s ids=%s%s%s driver=%s \"%s\"\n", node.instanceId.c_str(),
                    node.className.c_str(), node.classGuid.c_str(), node.enumerator.c_str(), ids.c_str(),
                    node.present ? "" : " absent", node.statusReadable ? "" : " no-status", node.driverInf.c_str(),
                    node.description.c_str());
        for (const auto& [name, value] : node.values) std::printf("\t%s=%s\n", name.c_str(), value.c_str());
    }
    return 0;
}

int showInfStore(Machine&) {
    for (const auto& inf : listInfStore())
        std::printf("%s%s from %s\n", inf.name.c_str(), inf.precompiled ? "" : " (no .pnf)", inf.source.c_str());
    return 0;
}

}  // namespace plat
