#include "platform/tool/DeviceVerbs.h"

#include <cstdio>

#include "platform/Devices.h"
#include "platform/Errors.h"
#include "platform/InfStore.h"

namespace plat {

namespace {

int deviceUsage() {
    std::fprintf(stderr,
                 "usage: machine device DIR add INSTANCE-ID --hardware-id ID [--hardware-id ID...] [--class C]\n"
                 "         [--class-guid G] [--enumerator E] [--description D] [--absent] [--no-status]\n"
                 "         [--value NAME=VALUE...]\n");
    return 2;
}

}  // namespace

int deviceVerb(Machine&, const std::vector<std::string>& args) {
    if (args.size() < 2 || args[0] != "add") return deviceUsage();
    DeviceNode node;
    node.instanceId = args[1];
    node.enumerator = node.instanceId.substr(0, node.instanceId.find('\\'));
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& option = args[i];
        const bool hasValue = i + 1 < args.size();
        if (option == "--absent") {
            node.present = false;
        } else if (option == "--no-status") {
            node.statusReadable = false;
        } else if (!hasValue) {
            return deviceUsage();
        } else if (option == "--hardware-id") {
            node.hardwareIds.push_back(args[++i]);
        } else if (option == "--class") {
            node.className = args[++i];
        } else if (option == "--class-guid") {
            node.classGuid = args[++i];
        } else if (option == "--enumerator") {
            node.enumerator = args[++i];
        } else if (option == "--description") {
            node.description = args[++i];
        } else if (option == "--value") {
            const std::string pair = args[++i];
            const std::size_t equals = pair.find('=');
            if (equals == std::string::npos) return deviceUsage();
            node.values.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
        } else {
            return deviceUsage();
        }
    }
    if (node.classGuid.empty()) node.classGuid = knownClassGuid(node.className);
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
