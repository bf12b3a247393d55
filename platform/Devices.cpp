/*
 * Keeps a machine's devices in the store's devices table, with their extra values under the
 * registry's Enum key, and offers the Windows setup calls over them. A device information set
 * holds the row ids found when it was made, plus devices created in memory that get a row only
 * when they are registered. A device entry's devInst is either a row id or, with the top bit set,
 * an index into the created list; nodeOf and storedIdOf resolve both. Results are reported through
 * succeed and fail together with the last error.
 */
#include "platform/Devices.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/InfStore.h"
#include "platform/InfVersion.h"
#include "platform/Machine.h"
#include "platform/Paths.h"
#include "platform/fixtures/Devices.h"
#include "platform/fixtures/InfStore.h"
#include "platform/fixtures/Registry.h"

namespace plat {

namespace {

// Ends in a backslash so that an instance ID can be appended directly. It is relative to the local
// machine root.
const char* const kEnumKey = "SYSTEM\\CurrentControlSet\\Enum\\";

// Devices created in a set and not registered yet carry this bit in their node number.
constexpr std::uint32_t kPendingBit = 0x80000000u;

// Null when there is no current machine, so callers test it before building a statement.
Store* store() {
    Machine* m = Machine::current();
    if (!m) return nullptr;
    return &m->store();
}

// Hardware IDs are kept one a line.
std::string joinIds(const std::vector<std::string>& ids) {
    std::string text;
    for (const auto& id : ids) {
        if (!text.empty()) text += '\n';
        text += id;
    }
    return text;
}

// For "A\nB" the loop takes "A" from 0 to 1, then "B" from 2 to 3, and stops with start at 4.
// Empty text gives an empty list, not one empty ID.
std::vector<std::string> splitIds(const std::string& text) {
    std::vector<std::string> ids;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        ids.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return ids;
}

// readNode fetches these by position, so a column added or moved here needs the same change in its
// indexes.
const char* const kColumns =
    "id, instance_id, class, class_guid, hardware_ids, enumerator, description, present, status_readable, "
    "config_flags, driver_inf";

// Expects a row selected with kColumns. The node's values are not filled in, since they live in
// the registry; listDevices adds them.
DeviceNode readNode(Statement& q, std::uint32_t* id = nullptr) {
    DeviceNode n;
    if (id) *id = static_cast<std::uint32_t>(q.getInt(0));
    n.instanceId = q.getText(1);
    n.className = q.getText(2);
    n.classGuid = q.getText(3);
    n.hardwareIds = splitIds(q.getText(4));
    n.enumerator = q.getText(5);
    n.description = q.getText(6);
    n.present = q.getInt(7) != 0;
    n.statusReadable = q.getInt(8) != 0;
    n.configFlags = static_cast<std::uint32_t>(q.getInt(9));
    n.driverInf = q.getText(10);
    return n;
}

// Leaves out untouched when there is no machine or no such row. It sets no error itself, so
// callers choose the one to report.
bool loadNode(std::uint32_t id, DeviceNode& out) {
    Store* st = store();
    if (!st) return false;
    Statement q(*st, (std::string("SELECT ") + kColumns + " FROM devices WHERE id = ?").c_str());
    q.bind(1, id);
    if (!q.step()) return false;
    out = readNode(q);
    return true;
}

bool carries(const DeviceNode& node, const std::string& hardwareId) {
    for (const auto& id : node.hardwareIds)
        if (equalsNoCaseAscii(id, hardwareId)) return true;
    return false;
}

bool enumRoot(RegKey& root) { return regOpenComputerRoot("", RegRoot::LocalMachine, true, root); }

// The well-known setup classes, for an INF that names only one half of its class.
struct KnownClass {
    // The GUID is kept as text because INF data and the table hold it as text too; guidOf converts
    // it where a real comparison is needed.
    const char* name;
    const char* guid;
};
const KnownClass kKnownClasses[] = {
    {"Printer", "{4D36E979-E325-11CE-BFC1-08002BE10318}"}, {"Image", "{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}"},
    {"Ports", "{4D36E978-E325-11CE-BFC1-08002BE10318}"},   {"USB", "{36FC9E60-C465-11CF-8056-444553540000}"},
    {"Unknown", "{4D36E97E-E325-11CE-BFC1-08002BE10318}"},
};

}  // namespace

// ---- GUIDs ----

bool Guid::operator==(const Guid& other) const {
    return data1 == other.data1 && data2 == other.data2 && data3 == other.data3 &&
           std::memcmp(data4, other.data4, sizeof data4) == 0;
}

// Checks the whole text before converting anything, and leaves out unchanged when it returns
// false.
bool parseGuid(const std::string& text, Guid& out) {
    // {8-4-4-4-12} hexadecimal digits.
    static const char kShape[] = "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
    // The array size counts the closing zero, so the expected length is 39 - 1 = 38 characters.
    if (text.size() != sizeof kShape - 1) return false;
    std::string digits;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (kShape[i] != 'x') {
            if (c != kShape[i]) return false;
            continue;
        }
        // The cast is needed because isxdigit is undefined for negative values, which a plain char
        // above 0x7F may have.
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        digits += c;
    }
    // Cannot throw: the loop has left exactly 32 hexadecimal digits, and the longest piece taken
    // is 8 digits, which fits 32 bits.
    auto hex = [&](std::size_t at, std::size_t count) {
        return static_cast<std::uint32_t>(std::stoul(digits.substr(at, count), nullptr, 16));
    };
    Guid g;
    g.data1 = hex(0, 8);
    g.data2 = static_cast<std::uint16_t>(hex(8, 4));
    g.data3 = static_cast<std::uint16_t>(hex(12, 4));
    // The last 16 digits give one byte for each pair: i = 0 reads digits 16 and 17, i = 7 reads 30
    // and 31.
    for (int i = 0; i < 8; ++i) g.data4[i] = static_cast<std::uint8_t>(hex(16 + 2 * i, 2));
    out = g;
    return true;
}

std::string guidText(const Guid& g) {
    // The text takes 38 characters and a closing zero, 39 in all. Letters come out in upper case,
    // so stored GUID text should be compared without regard to case or after parsing.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.data1, g.data2,
                  g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6],
                  g.data4[7]);
    return buffer;
}

std::string knownClassGuid(const std::string& className) {
    for (const auto& known : kKnownClasses)
        if (equalsNoCaseAscii(known.name, className)) return known.guid;
    return {};
}

// ---- Fixtures and inspection ----

std::string deviceKeyPath(const std::string& instanceId) {
    // For "ROOT\SCANNER\0000" this gives the path
    // "SYSTEM\CurrentControlSet\Enum\ROOT\SCANNER\0000\Device Parameters".
    return std::string(kEnumKey) + instanceId + "\\Device Parameters";
}

namespace {

// Adds the row and then the registry values, and commits last, so a return on any failure leaves
// the transaction uncommitted. The new row id is passed back when id is given.
bool insertNode(const DeviceNode& node, std::uint32_t* id) {
    Store* st = store();
    if (!st) return fail(kErrorInvalidHandle);
    Transaction t(*st);
    {
        // An inner block, so that this query is finished and destroyed before the insert is
        // prepared.
        Statement q(*st, "SELECT 1 FROM devices WHERE instance_id = ?");
        q.bind(1, node.instanceId);
        if (q.step()) return fail(kErrorDevinstAlreadyExists);
    }
    Statement q(*st,
                "INSERT INTO devices(instance_id, class, class_guid, hardware_ids, enumerator, description, present, "
                "status_readable, config_flags, driver_inf) VALUES(?,?,?,?,?,?,?,?,?,?)");
    q.bind(1, node.instanceId).bind(2, node.className).bind(3, node.classGuid).bind(4, joinIds(node.hardwareIds));
    q.bind(5, node.enumerator).bind(6, node.description).bind(7, node.present ? 1 : 0);
    q.bind(8, node.statusReadable ? 1 : 0).bind(9, node.configFlags).bind(10, node.driverInf);
    if (!q.run()) return fail(kErrorInvalidHandle);
    // Must be read straight after the insert: SQLite reports the latest insert on the connection,
    // and the registry writes below could add rows of their own.
    if (id) *id = static_cast<std::uint32_t>(sqlite3_last_insert_rowid(st->handle()));
    for (const auto& [name, value] : node.values) {
        if (!regPutString(RegRoot::LocalMachine, deviceKeyPath(node.instanceId), name, value)) return false;
    }
    return t.commit() ? succeed() : fail(kErrorInvalidHandle);
}

}  // namespace

bool addDevice(const DeviceNode& node) {
    if (node.instanceId.empty()) return fail(kErrorInvalidDeviceId);
    return insertNode(node, nullptr);
}

std::vector<DeviceNode> listDevices() {
    std::vector<DeviceNode> nodes;
    Store* st = store();
    if (!st) return nodes;
    Statement q(*st, (std::string("SELECT ") + kColumns + " FROM devices ORDER BY id").c_str());
    while (q.step()) nodes.push_back(readNode(q));
    for (auto& node : nodes) {
        RegKey root, key;
        std::vector<RegValueEntry> values;
        // A device without a Device Parameters key is normal; it stays in the list with no values.
        if (!enumRoot(root) || !regOpenKey(root, deviceKeyPath(node.instanceId), kRegRead, key) ||
            !regListValues(key, values))
            continue;
        for (const auto& v : values) {
            // The raw bytes are taken as text whatever the value's type, and closing zeros are cut
            // off: "COM3" stored with its terminator comes back as four characters.
            std::string text(v.data.begin(), v.data.end());
            while (!text.empty() && text.back() == '\0') text.pop_back();
            node.values.emplace_back(v.name, text);
        }
    }
    return nodes;
}

// Searches the full listing, so the node returned also carries its registry values. The ID is
// compared without regard to letter case, and out is left alone when nothing matches.
bool findDevice(const std::string& instanceId, DeviceNode& out) {
    for (auto& node : listDevices()) {
        if (equalsNoCaseAscii(node.instanceId, instanceId)) {
            out = std::move(node);
            return true;
        }
    }
    return false;
}

// ---- Device information sets ----

struct DeviceInfoSet {
    // When false, the set accepts devices of any class and classGuid has no meaning.
    bool hasClass = false;
    Guid classGuid;
    // Ids are collected once, so a device removed later stays listed here and fails when it is
    // loaded.
    std::vector<std::uint32_t> stored;  // node ids, in the store's order
    struct Created {
        DeviceNode node;
        // 0 means the node exists only in this set; afterwards it is the row to use instead of the
        // copy in node.
        std::uint32_t storedId = 0;  // once registered
    };
    // An entry's index is part of the devInst given to callers, so entries may be appended but not
    // removed or reordered.
    std::vector<Created> created;
};

namespace {

// Returns null for a plain row id, which tells callers to go to the store. For 0x80000002 the
// index is 2. The pointer goes into the vector and is good only until another device is created in
// the set.
DeviceInfoSet::Created* createdDevice(DevInfo set, std::uint32_t devInst) {
    if (!set || !(devInst & kPendingBit)) return nullptr;
    const std::uint32_t index = devInst & ~kPendingBit;
    return index < set->created.size() ? &set->created[index] : nullptr;
}

// The node a device entry stands for: a created one not registered yet, or a stored one.
bool nodeOf(DevInfo set, const DeviceInfoData& device, DeviceNode& out) {
    if (auto* created = createdDevice(set, device.devInst)) {
        // A device keeps its pending number after it is registered, so the stored row has to be
        // followed from here; the copy in memory may be out of date by then.
        if (created->storedId == 0) {
            out = created->node;
            return true;
        }
        return loadNode(created->storedId, out);
    }
    return loadNode(device.devInst, out);
}

// Gives 0 for a created device that is not registered yet; removeStoredNode and
// setupDiOpenDevRegKey refuse that value.
std::uint32_t storedIdOf(DevInfo set, const DeviceInfoData& device) {
    if (auto* created = createdDevice(set, device.devInst)) return created->storedId;
    return device.devInst;
}

// Text that is not a GUID, such as an empty class, gives a default Guid instead of an error.
Guid guidOf(const std::string& text) {
    Guid g;
    parseGuid(text, g);
    return g;
}

}  // namespace

// Takes a snapshot of the matching row ids. A class GUID is required unless the all-classes flag
// is given, and with that flag a GUID passed along is ignored. The caller owns the set and frees
// it with setupDiDestroyDeviceInfoList.
DevInfo setupDiGetClassDevs(const Guid* classGuid, const char* enumerator, void*, std::uint32_t flags) {
    const bool allClasses = (flags & kDigcfAllClasses) != 0;
    if (!allClasses && !classGuid) {
        setLastError(kErrorInvalidParameter);
        return nullptr;
    }
    Store* st = store();
    if (!st) {
        setLastError(kErrorInvalidHandle);
        return nullptr;
    }
    auto set = std::make_unique<DeviceInfoSet>();
    if (!allClasses) {
        set->hasClass = true;
        set->classGuid = *classGuid;
    }
    Statement q(*st, "SELECT id, class_guid, enumerator, present FROM devices ORDER BY id");
    while (q.step()) {
        // Compared as parsed GUIDs, so the letter case of the stored text makes no difference.
        if (set->hasClass && !(guidOf(q.getText(1)) == set->classGuid)) continue;
        // A null or empty enumerator name means no filter.
        if (enumerator && *enumerator && !equalsNoCaseAscii(q.getText(2), enumerator)) continue;
        if ((flags & kDigcfPresent) && q.getInt(3) == 0) continue;
        set->stored.push_back(static_cast<std::uint32_t>(q.getInt(0)));
    }
    succeed();
    return set.release();
}

// Numbers the stored devices first and the created ones after them. With 3 stored and 2 created,
// index 4 is created entry 1 with devInst 0x80000001, and index 5 ends the enumeration with the
// no-more-items error.
bool setupDiEnumDeviceInfo(DevInfo set, std::uint32_t index, DeviceInfoData& out) {
    if (!set) return fail(kErrorInvalidHandle);
    if (index < set->stored.size()) {
        DeviceNode node;
        out.devInst = set->stored[index];
        // A row deleted since the set was made still yields its entry, with an empty class GUID,
        // so the indexes of the others do not shift.
        out.classGuid = loadNode(out.devInst, node) ? guidOf(node.classGuid) : Guid{};
        return succeed();
    }
    // Cannot wrap below zero, because a smaller index has already returned above.
    const std::size_t createdIndex = index - set->stored.size();
    if (createdIndex < set->created.size()) {
        out.devInst = kPendingBit | static_cast<std::uint32_t>(createdIndex);
        out.classGuid = guidOf(set->created[createdIndex].node.classGuid);
        return succeed();
    }
    return fail(kErrorNoMoreItems);
}

bool setupDiDestroyDeviceInfoList(DevInfo set) {
    if (!set) return fail(kErrorInvalidHandle);
    delete set;
    return succeed();
}

// Builds the property as raw registry bytes, then copies them out if they fit. An unknown property
// and one with nothing in it fail in the same way, with the invalid-data error.
bool setupDiGetDeviceRegistryProperty(DevInfo set, const DeviceInfoData& device, std::uint32_t property,
                                      std::uint32_t* regType, unsigned char* buffer, std::uint32_t bufferSize,
                                      std::uint32_t* requiredSize) {
    if (!set) return fail(kErrorInvalidHandle);
    DeviceNode node;
    if (!nodeOf(set, device, node)) return fail(kErrorNoSuchDevinst);
    std::string bytes;
    std::uint32_t type = kRegSz;
    auto text = [&](const std::string& value) {
        if (value.empty()) return false;
        // The closing zero belongs to the value and is counted: "USB" takes 4 bytes.
        bytes = value + '\0';
        return true;
    };
    bool has = false;
    switch (property) {
    case kSpdrpDeviceDesc:
        has = text(node.description);
        break;
    case kSpdrpHardwareId:
        type = kRegMultiSz;
        // Each ID is closed by a zero and the list by one more, so "A" and "BC" give 2 + 3 + 1 = 6
        // bytes.
        for (const auto& id : node.hardwareIds) bytes += id + '\0';
        bytes += '\0';
        // Needed because an empty list has still produced one zero byte, which must not be
        // returned as a value.
        has = !node.hardwareIds.empty();
        break;
    case kSpdrpClass:
        has = text(node.className);
        break;
    case kSpdrpClassGuid:
        has = text(node.classGuid);
        break;
    case kSpdrpEnumeratorName:
        has = text(node.enumerator);
        break;
    case kSpdrpConfigFlags:
        type = kRegDword;
        // Lowest byte first, as a registry DWORD is laid out: flags of 0x20 become 20 00 00 00. A
        // value of 0 counts as present, unlike an empty text.
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((node.configFlags >> (8 * i)) & 0xFF);
        has = true;
        break;
    default:
        break;
    }
    if (!has) return fail(kErrorInvalidData);
    const auto size = static_cast<std::uint32_t>(bytes.size());
    // Size and type are reported before the buffer is checked, so a caller can pass no buffer,
    // read the size from the insufficient-buffer failure and call again.
    if (requiredSize) *requiredSize = size;
    if (regType) *regType = type;
    if (!buffer || bufferSize < size) return fail(kErrorInsufficientBuffer);
    std::memcpy(buffer, bytes.data(), size);
    return succeed();
}

bool setupDiSetDeviceRegistryProperty(DevInfo set, DeviceInfoData& device, std::uint32_t property,
                                      const unsigned char* buffer, std::uint32_t size) {
    if (!set) return fail(kErrorInvalidHandle);
    DeviceNode node;
    if (!nodeOf(set, device, node)) return fail(kErrorNoSuchDevinst);
    // A null buffer counts as no bytes, which both properties below refuse because of their
    // length.
    const std::string bytes(reinterpret_cast<const char*>(buffer), buffer ? size : 0);
    if (property == kSpdrpHardwareId) {
        // A list of texts ended by an empty one.
        if (bytes.size() < 2 || bytes[bytes.size() - 1] != '\0' || bytes[bytes.size() - 2] != '\0')
            return fail(kErrorInvalidParameter);
        node.hardwareIds.clear();
        // For "A", zero, "B", zero, zero, the loop takes "A" at 0 and "B" at 2, then stops at the
        // zero at 4. The check above guarantees a final zero, so find always succeeds. Two zeros
        // alone clear the list.
        for (std::size_t at = 0; at < bytes.size() && bytes[at] != '\0';) {
            const std::size_t end = bytes.find('\0', at);
            node.hardwareIds.push_back(bytes.substr(at, end - at));
            at = end + 1;
        }
    } else if (property == kSpdrpConfigFlags) {
        if (bytes.size() != 4) return fail(kErrorInvalidParameter);
        node.configFlags = 0;
        // Goes from the highest byte down to undo the layout used when reading the property: 20 00
        // 00 00 gives 0x20 again.
        for (int i = 3; i >= 0; --i) node.configFlags = node.configFlags << 8 | static_cast<unsigned char>(bytes[i]);
    } else {
        return fail(kErrorInvalidParameter);
    }
    // Before registration the change stays in the set's own copy, and registerDevice writes it to
    // the store later.
    if (auto* created = createdDevice(set, device.devInst); created && created->storedId == 0) {
        created->node = node;
        return succeed();
    }
    Store* st = store();
    if (!st) return fail(kErrorInvalidHandle);
    // Both columns are written whichever property was set; the other one gets back the value just
    // loaded by nodeOf.
    Statement q(*st, "UPDATE devices SET hardware_ids = ?, config_flags = ? WHERE id = ?");
    q.bind(1, joinIds(node.hardwareIds)).bind(2, node.configFlags).bind(3, storedIdOf(set, device));
    return q.run() ? succeed() : fail(kErrorInvalidHandle);
}

namespace {

// Deletes a stored node with its Enum key, as the device manager's removal does.
bool removeStoredNode(std::uint32_t id) {
    DeviceNode node;
    // An id of 0 comes from a created device that was never registered. A successful load also
    // shows that a machine is current, so the store is used below without another test.
    if (id == 0 || !loadNode(id, node)) return fail(kErrorNoSuchDevinst);
    Store* st = store();
    Transaction t(*st);
    Statement q(*st, "DELETE FROM devices WHERE id = ?");
    if (!q.bind(1, id).run()) return fail(kErrorInvalidHandle);
    RegKey root;
    const std::string key = std::string(kEnumKey) + node.instanceId;
    RegKey existing;
    // The key is opened only to see whether it exists: a device without one is still removed, but
    // a key that cannot be deleted stops the removal before the commit.
    if (enumRoot(root) && regOpenKey(root, key, kRegRead, existing) && !regDeleteTree(root, key)) return false;
    if (!t.commit()) return fail(kErrorInvalidHandle);
    // Written after the commit, so the journal does not record a removal that failed.
    Machine::current()->journal("device", "removed " + node.instanceId);
    return succeed();
}

bool removeDevice(DevInfo set, DeviceInfoData& device) { return removeStoredNode(storedIdOf(set, device)); }

bool registerDevice(DevInfo set, DeviceInfoData& device) {
    auto* created = createdDevice(set, device.devInst);
    // An entry that came from the store is registered already; the load only confirms that its row
    // is still there.
    if (!created) {
        DeviceNode stored;
        return loadNode(device.devInst, stored) ? succeed() : fail(kErrorNoSuchDevinst);
    }
    // Registering a second time succeeds without adding another row.
    if (created->storedId != 0) return succeed();
    // Works on a copy, so a failed insert leaves the set's own node as the caller created it.
    DeviceNode node = created->node;
    node.enumerator = "ROOT";
    node.present = true;
    std::uint32_t id = 0;
    if (!insertNode(node, &id)) return false;
    // From here on nodeOf and storedIdOf use the row instead of the copy in the set.
    created->storedId = id;
    Machine::current()->journal("device", "registered " + node.instanceId);
    return succeed();
}

}  // namespace

bool removeDeviceNode(const std::string& instanceId) {
    Store* st = store();
    if (!st) return fail(kErrorInvalidHandle);
    std::uint32_t found = 0;
    {
        // The IDs are compared here rather than in SQL, to ignore letter case. The block ends the
        // query before the row is deleted, and found stays 0 when nothing matches.
        Statement q(*st, "SELECT id, instance_id FROM devices ORDER BY id");
        while (!found && q.step())
            if (equalsNoCaseAscii(q.getText(1), instanceId)) found = static_cast<std::uint32_t>(q.getInt(0));
    }
    return found ? removeStoredNode(found) : fail(kErrorNoSuchDevinst);
}

// Handles removal and registration only; any other function code fails as an invalid parameter.
// Both handled functions need a set and a device entry.
bool setupDiCallClassInstaller(std::uint32_t function, DevInfo set, DeviceInfoData* device) {
    if (!set || !device) return fail(kErrorInvalidParameter);
    if (function == kDifRemove) return removeDevice(set, *device);
    if (function == kDifRegisterDevice) return registerDevice(set, *device);
    return fail(kErrorInvalidParameter);
}

// Starts an empty set. A class given here later limits setupDiCreateDeviceInfo to that same class.
// The caller frees the set with setupDiDestroyDeviceInfoList.
DevInfo setupDiCreateDeviceInfoList(const Guid* classGuid, void*) {
    auto* set = new DeviceInfoSet;
    if (classGuid) {
        set->hasClass = true;
        set->classGuid = *classGuid;
    }
    succeed();
    return set;
}

// Adds a device to the set in memory only; nothing reaches the store until kDifRegisterDevice is
// called. With the generate flag, name is a device name that gets a number, otherwise it is the
// complete instance ID.
bool setupDiCreateDeviceInfo(DevInfo set, const char* name, const Guid& classGuid, const char* description, void*,
                             std::uint32_t flags, DeviceInfoData* out) {
    if (!set || !name || !*name) return fail(kErrorInvalidParameter);
    if (set->hasClass && !(set->classGuid == classGuid)) return fail(kErrorInvalidClass);
    DeviceNode node;
    node.classGuid = guidText(classGuid);
    node.description = description ? description : "";
    for (const auto& known : kKnownClasses)
        if (guidOf(known.guid) == classGuid) node.className = known.name;
    if (flags & kDicdGenerateId) {
        // The name becomes the middle part of a three-part ID, so it must not bring separators of
        // its own.
        if (std::strchr(name, '\\')) return fail(kErrorInvalidDeviceId);
        std::string base = std::string("ROOT\\") + name;
        for (auto& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (node.className.empty()) node.className = name;
        // Tries 0000 to 9999 and takes the first free number. If ROOT\SCANNER\0000 is stored and
        // 0001 was created in this set, the name "scanner" gets ROOT\SCANNER\0002.
        for (unsigned number = 0; number < 10000; ++number) {
            char suffix[8];
            std::snprintf(suffix, sizeof suffix, "\\%04u", number);
            const std::string candidate = base + suffix;
            DeviceNode existing;
            bool taken = findDevice(candidate, existing);
            // Devices created in this set are not in the store yet, so findDevice alone would hand
            // out the same number twice.
            for (const auto& c : set->created) taken = taken || equalsNoCaseAscii(c.node.instanceId, candidate);
            if (!taken) {
                node.instanceId = candidate;
                break;
            }
        }
        // Still empty only when all ten thousand numbers are taken.
        if (node.instanceId.empty()) return fail(kErrorDevinstAlreadyExists);
    } else {
        node.instanceId = name;
        DeviceNode existing;
        if (findDevice(name, existing)) return fail(kErrorDevinstAlreadyExists);
    }
    set->created.push_back({node, 0});
    if (out) {
        out->devInst = kPendingBit | static_cast<std::uint32_t>(set->created.size() - 1);
        out->classGuid = classGuid;
    }
    return succeed();
}

// Reads the class name and GUID from an INF and fills in a missing half from kKnownClasses, so
// "Printer" alone also gets its GUID. The name is returned with its closing zero.
bool setupDiGetINFClass(const char* infPath, Guid& classGuid, char* className, std::uint32_t classNameSize,
                        std::uint32_t* requiredSize) {
    if (!infPath) return fail(kErrorInvalidParameter);
    std::string bytes, name, guid;
    if (!readFile(infPath, bytes)) return false;
    if (!readInfClass(bytes, name, guid)) return fail(kErrorInvalidClass);
    for (const auto& known : kKnownClasses) {
        if (guid.empty() && equalsNoCaseAscii(name, known.name)) guid = known.guid;
        if (name.empty() && equalsNoCaseAscii(guid, known.guid)) name = known.name;
    }
    Guid parsed;
    // A class that names no GUID and is not a known one passes, with a default Guid; text that is
    // present but malformed does not.
    if (!guid.empty() && !parseGuid(guid, parsed)) return fail(kErrorInvalidClass);
    const auto size = static_cast<std::uint32_t>(name.size() + 1);
    // Size and GUID are set before the buffer is checked, so a first call without a buffer learns
    // both. "Printer" needs 8 characters.
    if (requiredSize) *requiredSize = size;
    classGuid = parsed;
    if (!className || classNameSize < size) return fail(kErrorInsufficientBuffer);
    std::memcpy(className, name.c_str(), size);
    return succeed();
}

bool setupDiOpenDevRegKey(DevInfo set, const DeviceInfoData& device, std::uint32_t scope, std::uint32_t,
                          std::uint32_t keyType, std::uint32_t access, RegKey& out) {
    if (!set) return fail(kErrorInvalidHandle);
    if (scope != kDicsFlagGlobal || keyType != kDiregDev) return fail(kErrorInvalidParameter);
    DeviceNode node;
    // A device that is not registered has no registry key of its own yet, even though nodeOf can
    // describe it.
    if (!nodeOf(set, device, node) || storedIdOf(set, device) == 0) return fail(kErrorNoSuchDevinst);
    RegKey root;
    if (!enumRoot(root)) return false;
    return regOpenKey(root, deviceKeyPath(node.instanceId), access, out);
}

// Checks only that the file exists and does not read it, so errorLine is always 0. The handle is a
// heap copy of the path and must be released with setupCloseInfFile.
void* setupOpenInfFile(const char* path, const char*, std::uint32_t, std::uint32_t* errorLine) {
    if (errorLine) *errorLine = 0;
    if (!path || getFileAttributes(path) == kInvalidAttributes) {
        setLastError(kErrorFileNotFound);
        return nullptr;
    }
    succeed();
    return new std::string(path);
}

// The cast back to the real type is needed for the string's destructor to run, so only handles
// from setupOpenInfFile may be passed. Null is accepted and does nothing.
void setupCloseInfFile(void* inf) { delete static_cast<std::string*>(inf); }

// Has no set to look in, so it understands row ids only and does not translate a pending number. A
// device that is absent or marked as unreadable is reported as missing, with both outputs
// untouched.
std::uint32_t cmGetDevNodeStatus(std::uint32_t* status, std::uint32_t* problem, std::uint32_t devInst,
                                 std::uint32_t) {
    DeviceNode node;
    if (!loadNode(devInst, node) || !node.present || !node.statusReadable) return kCrNoSuchDevnode;
    // Started, with a driver, no problem.
    if (status) *status = 0x0180200A;
    if (problem) *problem = 0;
    return kCrSuccess;
}

// Installs an INF into the driver store and points every present device with the hardware ID at
// it. The INF is installed only after a matching device has been found, so a call without one
// changes nothing.
bool updateDriverForPlugAndPlayDevices(void*, const char* hardwareId, const char* infPath, std::uint32_t,
                                       bool* rebootRequired) {
    if (rebootRequired) *rebootRequired = false;
    if (!hardwareId || !*hardwareId || !infPath) return fail(kErrorInvalidParameter);
    if (getFileAttributes(infPath) == kInvalidAttributes) return fail(kErrorFileNotFound);
    Machine* m = Machine::current();
    if (!m) return fail(kErrorInvalidHandle);
    // A nonzero machine setting makes the call fail with that error number before anything is
    // changed.
    if (const std::int64_t error = m->settingInt("update_driver_error", 0)) return fail(static_cast<std::uint32_t>(error));
    std::vector<DeviceNode> carriers;
    for (auto& node : listDevices())
        if (node.present && carries(node, hardwareId)) carriers.push_back(std::move(node));
    if (carriers.empty()) return fail(kErrorNoSuchDevinst);
    std::string stored;
    bool copied = false;
    std::string folder = infPath;
    // The INF's own folder is passed as the source: "C:\drv\a.inf" gives "C:\drv", and a path
    // without a backslash gives an empty folder.
    folder.resize(folder.find_last_of('\\') == std::string::npos ? 0 : folder.find_last_of('\\'));
    if (!installOemInf(infPath, folder, stored, copied)) return false;
    // Devices keep the bare file name. Without a backslash the search gives npos, and npos + 1 is
    // 0, so the whole name is kept.
    const std::string storedName = stored.substr(stored.find_last_of('\\') + 1);
    std::string bytes, className, classGuid;
    readFile(infPath, bytes);
    readInfClass(bytes, className, classGuid);
    Store* st = store();
    for (const auto& node : carriers) {
        // A class or GUID that the INF does not name leaves the device's old one in place. Each
        // question mark is a separate parameter, so both values are bound twice, once for the test
        // and once for the result.
        Statement q(*st,
                    "UPDATE devices SET driver_inf = ?, class = CASE WHEN ? = '' THEN class ELSE ? END, "
                    "class_guid = CASE WHEN ? = '' THEN class_guid ELSE ? END WHERE instance_id = ?");
        q.bind(1, storedName).bind(2, className).bind(3, className).bind(4, classGuid).bind(5, classGuid);
        q.bind(6, node.instanceId);
        if (!q.run()) return fail(kErrorInvalidHandle);
        m->journal("device", "driver of " + node.instanceId + " updated from " + std::string(infPath));
    }
    // Reported only after every matching device has been updated; any earlier failure leaves the
    // flag false.
    if (rebootRequired) *rebootRequired = m->setting("update_driver_reboot") == "1";
    return succeed();
}

}  // namespace plat
