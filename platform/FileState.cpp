/*
 * Keeps the file state the host file system doesn't hold (attribute bits, locks, recorded
 * versions, delayed moves) in tables of the current machine's store, and reads version resources,
 * write times and temporary names. Paths are first turned into a key by filestate::key, and the
 * rows are found by that key. Lookups ask the cache first and mostly fall back to SQL when it
 * can't answer. Writes to file_meta and file_locks are followed by changedBelow or changedAll,
 * without which the cache could go on serving old rows.
 */
#include "platform/FileState.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/FileStateCache.h"
#include "platform/Files.h"
#include "platform/KillPoint.h"
#include "platform/Machine.h"
#include "platform/Paths.h"
#include "platform/System.h"
#include "platform/fixtures/FileState.h"

namespace plat {

namespace fs = std::filesystem;

namespace {

// The bits that go into the attributes column. The mask is applied on writing and again on
// reading, so other bits, such as the directory bit, never come from the store.
constexpr std::uint32_t kStoredBits = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;

// The machine the calls go to, or null.
Machine* machine() { return Machine::current(); }

// Rows whose path is the key or lies below it ("C:\a" covers "C:\a\b", not "C:\ab").
const char* const kBelowClause =
    "(path = ?1 OR substr(path, 1, length(?1) + 1) COLLATE NOCASE = (?1 || '\\'))";

}  // namespace

// --- Hooks ----------------------------------------------------------------------------------

namespace filestate {

// The key is moved out of the resolved path only on success; on failure out keeps its old value. A
// path that resolves without a key counts as a failure.
bool key(const std::string& path, std::string& out) {
    ResolvedPath resolved;
    if (!resolvePath(path, resolved) || resolved.key.empty()) return false;
    out = std::move(resolved.key);
    return true;
}

bool storedAttributes(const std::string& key, std::uint32_t& out) {
    Machine* m = machine();
    if (!m) return false;
    EntryState e;
    // True means the cache answered, even if the answer is that nothing is stored. Only false
    // sends the lookup on to the table.
    if (cachedState(*m, key, e)) {
        out = e.attributes & kStoredBits;
        return e.hasAttributes;
    }
    Statement q(m->store(), "SELECT attributes FROM file_meta WHERE path = ? AND attributes IS NOT NULL");
    q.bind(1, key);
    if (!q.step()) return false;
    out = static_cast<std::uint32_t>(q.getInt(0)) & kStoredBits;
    return true;
}

// Fetches a whole folder in one cache lookup, so listing it needs no query per file. Names without
// stored attributes are left out of the map, which differs from a name stored with 0. There is no
// SQL fallback here: without a cached folder the map is empty.
std::map<std::string, std::uint32_t> storedAttributesIn(const std::string& folderKey) {
    std::map<std::string, std::uint32_t> out;
    Machine* m = machine();
    if (!m || folderKey.empty()) return out;
    FolderState folder;
    if (!cachedFolder(*m, folderKey, folder)) return out;
    for (const auto& [name, e] : folder) {
        if (e.hasAttributes) out[name] = e.attributes & kStoredBits;
    }
    return out;
}

// The upsert touches only the attributes column, so a version recorded for the same path survives.
bool storeAttributes(const std::string& key, std::uint32_t attributes) {
    Machine* m = machine();
    if (!m) return false;
    Statement q(m->store(),
                "INSERT INTO file_meta(path, attributes) VALUES(?, ?) "
                "ON CONFLICT(path) DO UPDATE SET attributes = excluded.attributes");
    q.bind(1, key).bind(2, attributes & kStoredBits);
    const bool ok = q.run();
    // Called whether or not the write succeeded; at worst the cache reads the rows again.
    changedBelow(*m, key);
    return ok;
}

// Without a machine or a row the default Lock comes back. The cached and the SQL answer fill the
// same two fields, so a change to the lock columns has to be made in both branches.
Lock lockOf(const std::string& key) {
    Lock lock;
    Machine* m = machine();
    if (!m) return lock;
    EntryState e;
    if (cachedState(*m, key, e)) {
        lock.error = e.lockError;
        lock.allowRename = e.allowRename;
        return lock;
    }
    Statement q(m->store(), "SELECT error, allow_rename FROM file_locks WHERE path = ?");
    q.bind(1, key);
    if (q.step()) {
        lock.error = static_cast<std::uint32_t>(q.getInt(0));
        lock.allowRename = q.getInt(1) != 0;
    }
    return lock;
}

// Collects attributes, lock and the forgettable flag from a single cache lookup. The fallback runs
// two separate queries and leaves forgettable at its default.
Stored storedOf(const std::string& key) {
    Stored out;
    Machine* m = machine();
    if (!m) return out;
    EntryState e;
    if (cachedState(*m, key, e)) {
        out.hasAttributes = e.hasAttributes;
        out.attributes = e.attributes & kStoredBits;
        out.lock.error = e.lockError;
        out.lock.allowRename = e.allowRename;
        // Set when the path or something below it has a file_meta row, the same condition under
        // which forget() goes on to delete.
        out.forgettable = e.meta || e.metaBelow;
        return out;
    }
    out.hasAttributes = storedAttributes(key, out.attributes);
    out.lock = lockOf(key);
    return out;
}

// Covers the path itself and what lies below it, so a folder counts as locked when a file deep
// inside it is.
bool lockedBelow(const std::string& key) {
    Machine* m = machine();
    if (!m) return false;
    EntryState e;
    if (cachedState(*m, key, e)) return e.lockError != 0 || e.lockBelow;
    std::string sql = std::string("SELECT 1 FROM file_locks WHERE ") + kBelowClause + " LIMIT 1";
    // The clause names ?1 several times, so this one bind fills each use. It compares a prefix
    // with substr and not with LIKE, because "_" is legal in file names and LIKE would take it as
    // a wildcard.
    Statement q(m->store(), sql.c_str());
    q.bind(1, key);
    return q.step();
}

// A recorded version describes the old content, so it is cleared and getFileVersionInfo goes back
// to reading the file's own resource. The attributes in the same row stay.
void contentChanged(const std::string& key) {
    Machine* m = machine();
    if (!m) return;
    EntryState e;
    // Most content changes hit files without a recorded version; when the cache knows that, the
    // write is skipped.
    if (cachedState(*m, key, e) && !e.hasVersion) return;
    {
        Statement q(m->store(), "UPDATE file_meta SET version = NULL, language = NULL, codepage = NULL WHERE path = ?");
        q.bind(1, key).run();
    }
    changedBelow(*m, key);
}

// Drops the metadata of a path and of what lies below it, so a file later made under the same name
// doesn't inherit it. Rows in file_locks are not touched.
void forget(const std::string& key) {
    Machine* m = machine();
    if (!m) return;
    EntryState e;
    if (cachedState(*m, key, e)) {
        // Most files carry nothing: no write at all then.
        if (!e.meta && !e.metaBelow) return;
    } else {
        // Without a cache answer a read looks for a row first, which still spares the delete when
        // there is nothing to remove.
        std::string probe = std::string("SELECT 1 FROM file_meta WHERE ") + kBelowClause + " LIMIT 1";
        Statement q(m->store(), probe.c_str());
        if (!q.bind(1, key).step()) return;
    }
    {
        std::string sql = std::string("DELETE FROM file_meta WHERE ") + kBelowClause;
        Statement q(m->store(), sql.c_str());
        q.bind(1, key).run();
    }
    changedBelow(*m, key);
}

// Makes the target's metadata match the source's: attributes and version come along, locks don't.
// The old target row is deleted first, so when the source has no row the target ends up without
// one too.
void copied(const std::string& fromKey, const std::string& toKey) {
    Machine* m = machine();
    if (!m) return;
    EntryState from, to;
    // Both sides must be known to have no row. If only the source were checked, an old target row
    // would survive the copy.
    if (cachedState(*m, fromKey, from) && cachedState(*m, toKey, to) && !from.meta && !to.meta) return;
    // Delete and insert belong together: a stop between them must not leave the target with its
    // row gone and no new one in place.
    Transaction tx(m->store());
    {
        Statement del(m->store(), "DELETE FROM file_meta WHERE path = ?");
        del.bind(1, toKey).run();
    }
    {
        Statement ins(m->store(),
                      "INSERT INTO file_meta(path, attributes, version, language, codepage) "
                      "SELECT ?, attributes, version, language, codepage FROM file_meta WHERE path = ?");
        ins.bind(1, toKey).bind(2, fromKey).run();
    }
    tx.commit();
    changedBelow(*m, toKey);
}

void moved(const std::string& fromKey, const std::string& toKey) {
    Machine* m = machine();
    if (!m) return;
    Transaction tx(m->store());
    {
        std::string sql = std::string("DELETE FROM file_meta WHERE ") + kBelowClause;
        Statement del(m->store(), sql.c_str());
        del.bind(1, toKey).run();
    }
    // Metadata rows move along with the path. Lock rows move only if their lock allows renaming;
    // the others stay at the old path.
    for (const char* table : {"file_meta", "file_locks"}) {
        // Swaps the leading part of each path and keeps the rest. Moving "C:\a" to "D:\x" turns
        // "C:\a\b" into "D:\x" plus "\b", that is "D:\x\b"; for the moved path itself the rest is
        // empty. OR REPLACE lets the moved row win over one already stored under the new path.
        std::string sql = std::string("UPDATE OR REPLACE ") + table + " SET path = ?2 || substr(path, length(?1) + 1) WHERE " +
                          kBelowClause + (std::string(table) == "file_locks" ? " AND allow_rename <> 0" : "");
        Statement up(m->store(), sql.c_str());
        up.bind(1, fromKey).bind(2, toKey).run();
    }
    tx.commit();
    // Both ends changed: rows left the old path and arrived at the new one, so both have to be
    // dropped from the cache.
    changedBelow(*m, fromKey);
    changedBelow(*m, toKey);
}

}  // namespace filestate

// --- Locks ----------------------------------------------------------------------------------

bool setFileLock(const std::string& path, std::uint32_t error, bool allowRename) {
    // Only the two in-use errors are accepted, because the stored number is later handed to
    // callers as the failure code of the blocked call. It also means a stored lock is never 0, the
    // value that stands for unlocked.
    if (error != kErrorSharingViolation && error != kErrorLockViolation) return fail(kErrorInvalidParameter);
    std::string key;
    if (!filestate::key(path, key)) return false;
    Machine* m = machine();
    if (!m) return fail(kErrorNotReady);
    // A second lock on the same path replaces the first, error and rename flag together; locks
    // don't add up.
    Statement q(m->store(),
                "INSERT INTO file_locks(path, error, allow_rename) VALUES(?, ?, ?) "
                "ON CONFLICT(path) DO UPDATE SET error = excluded.error, allow_rename = excluded.allow_rename");
    q.bind(1, key).bind(2, error).bind(3, allowRename ? 1 : 0);
    const bool ok = q.run();
    filestate::changedBelow(*m, key);
    return ok;
}

bool clearFileLock(const std::string& path) {
    std::string key;
    if (!filestate::key(path, key)) return false;
    Machine* m = machine();
    if (!m) return fail(kErrorNotReady);
    Statement q(m->store(), "DELETE FROM file_locks WHERE path = ?");
    q.bind(1, key);
    const bool ok = q.run();
    filestate::changedBelow(*m, key);
    return ok;
}

void clearAllFileLocks() {
    Machine* m = machine();
    if (!m) return;
    m->store().exec("DELETE FROM file_locks");
    // Rows vanished all over the machine, so no single key would do for the cache.
    filestate::changedAll(*m);
}

// Gives 0 both for an unlocked path and for one that can't be resolved. Only a lock on the path
// itself counts; lockedBelow() covers what lies under it.
std::uint32_t fileLockError(const std::string& path) {
    std::string key;
    if (!filestate::key(path, key)) return 0;
    return filestate::lockOf(key).error;
}

std::vector<FileLock> fileLocks() {
    std::vector<FileLock> out;
    Machine* m = machine();
    if (!m) return out;
    Statement q(m->store(), "SELECT path, error, allow_rename FROM file_locks ORDER BY path");
    while (q.step()) out.push_back({q.getText(0), static_cast<std::uint32_t>(q.getInt(1)), q.getInt(2) != 0});
    return out;
}

// --- Versions -------------------------------------------------------------------------------

namespace {

// Bounds-checked view of a file's bytes. It holds a reference, so the string must outlive it.
struct Reader {
    const std::string& bytes;
    bool has(std::size_t offset, std::size_t size) const {
        // Written as a subtraction after the first test: offset + size could wrap around for huge
        // values read from a file and pass by mistake.
        return offset <= bytes.size() && size <= bytes.size() - offset;
    }
    // Little-endian, and without a bounds check: callers must have the range confirmed by has() or
    // by a node's end first. The casts to unsigned char stop bytes from 0x80 up from being
    // sign-extended.
    std::uint16_t u16(std::size_t o) const {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[o]) |
                                          (static_cast<unsigned char>(bytes[o + 1]) << 8));
    }
    std::uint32_t u32(std::size_t o) const { return u16(o) | (static_cast<std::uint32_t>(u16(o + 2)) << 16); }
};

// Rounds up to a multiple of 4 counted from base, not from the start of the file, since the block
// may begin at an unaligned file offset. With base 0x102 and offset 0x107 the distance 5 becomes
// 8, giving 0x10A.
std::size_t align4(std::size_t base, std::size_t offset) { return base + ((offset - base + 3) & ~std::size_t{3}); }

// One node of a version resource: its key, where its value lies and where its children lie.
struct VersionNode {
    std::u16string key;
    std::size_t valueOffset = 0;
    std::size_t valueLength = 0;  // as recorded (bytes, or characters for text)
    // 1 marks a text value, whose length is counted in 16-bit characters; otherwise it is in
    // bytes.
    std::uint16_t type = 0;
    std::size_t childrenOffset = 0;
    // One past the node's last byte. Nodes nested in it must end at or before it.
    std::size_t end = 0;
};

// Reads the three 16-bit header fields, the zero-terminated key and the aligned positions behind
// it. The node must fit inside limit, the end of its parent, so nested reads stay within the
// block. With base and offset 0, key "A" ends at 6 + 2 + 2 = 10 and its value starts at 12.
bool readNode(const Reader& r, std::size_t base, std::size_t offset, std::size_t limit, VersionNode& node) {
    if (!r.has(offset, 6) || offset + 6 > limit) return false;
    const std::size_t length = r.u16(offset);
    // A length below the 6 header bytes is rejected. This also guarantees that a node's end lies
    // past its start, so the loops that step from node to node move forward.
    if (length < 6 || offset + length > limit) return false;
    node.end = offset + length;
    node.valueLength = r.u16(offset + 2);
    node.type = r.u16(offset + 4);
    std::size_t p = offset + 6;
    node.key.clear();
    while (p + 2 <= node.end && r.u16(p) != 0) {
        node.key.push_back(static_cast<char16_t>(r.u16(p)));
        p += 2;
    }
    p += 2;
    node.valueOffset = align4(base, p);
    std::size_t valueBytes = node.type == 1 ? node.valueLength * 2 : node.valueLength;
    // Padding or an overlong recorded length could point past the node, so both the value's start
    // and its size are cut to the node's end.
    if (node.valueOffset > node.end) node.valueOffset = node.end;
    if (valueBytes > node.end - node.valueOffset) valueBytes = node.end - node.valueOffset;
    // Equal to end when there are no children, which makes a caller's loop finish at once.
    node.childrenOffset = std::min(align4(base, node.valueOffset + valueBytes), node.end);
    return true;
}

// Stops at the first zero character or at the node's end and doesn't use the recorded value
// length, so it doesn't matter whether that was counted in bytes or characters.
std::u16string readText(const Reader& r, std::size_t offset, std::size_t end) {
    std::u16string out;
    for (std::size_t p = offset; p + 2 <= end; p += 2) {
        std::uint16_t c = r.u16(p);
        if (c == 0) break;
        out.push_back(static_cast<char16_t>(c));
    }
    return out;
}

// Walks the version tree: the root with its fixed part, then the string tables and the translation
// list. A root that doesn't fit or has another key fails and leaves out untouched. A damaged node
// further down only ends the loop at its level; what was read so far is kept and the result is
// still true.
bool parseVersionBlock(const std::string& bytes, std::size_t start, std::size_t size, VersionInfo& out) {
    Reader r{bytes};
    if (!r.has(start, size)) return false;
    VersionNode root;
    if (!readNode(r, start, start, start + size, root) || root.key != u"VS_VERSION_INFO") return false;
    out = VersionInfo{};
    // The fixed part counts only if all its 52 bytes are there and start with the signature;
    // otherwise hasFixed stays as the fresh VersionInfo has it.
    if (root.valueLength >= 52 && r.has(root.valueOffset, 52) && r.u32(root.valueOffset) == 0xFEEF04BDu) {
        const std::size_t v = root.valueOffset;
        out.hasFixed = true;
        // Each pair of numbers is a 32-bit value with the major part in its upper half, so the
        // word at the higher offset comes first. Bytes 02 00 05 00 at v + 8 give 5 and 2, version
        // 5.2.
        out.fileVersion[0] = r.u16(v + 10);
        out.fileVersion[1] = r.u16(v + 8);
        out.fileVersion[2] = r.u16(v + 14);
        out.fileVersion[3] = r.u16(v + 12);
        out.productVersion[0] = r.u16(v + 18);
        out.productVersion[1] = r.u16(v + 16);
        out.productVersion[2] = r.u16(v + 22);
        out.productVersion[3] = r.u16(v + 20);
    }
    for (std::size_t p = root.childrenOffset; p < root.end;) {
        VersionNode child;
        if (!readNode(r, start, p, root.end, child)) break;
        if (child.key == u"StringFileInfo") {
            for (std::size_t q = child.childrenOffset; q < child.end;) {
                VersionNode table;
                if (!readNode(r, start, q, child.end, table)) break;
                // Table names are stored in lower case, so "040904E4" becomes "040904e4";
                // queryString lowers its argument the same way before looking it up.
                auto& entries = out.strings[lowerCaseAscii(utf16ToAnsi(table.key))];
                for (std::size_t s = table.childrenOffset; s < table.end;) {
                    VersionNode str;
                    if (!readNode(r, start, s, table.end, str)) break;
                    entries[utf16ToAnsi(str.key)] = utf16ToAnsi(readText(r, str.valueOffset, str.end));
                    // The next sibling starts at the aligned end, not at the end itself. Without
                    // the rounding, the padding would be read as a node header.
                    s = align4(start, str.end);
                }
                q = align4(start, table.end);
            }
        } else if (child.key == u"VarFileInfo") {
            for (std::size_t q = child.childrenOffset; q < child.end;) {
                VersionNode var;
                if (!readNode(r, start, q, child.end, var)) break;
                if (var.key == u"Translation") {
                    // Each translation is a language and a code page, 4 bytes together, so an
                    // 8-byte value gives two. Both limits are needed: the recorded length may
                    // claim more than the node holds. A trailing partial pair is dropped.
                    for (std::size_t t = var.valueOffset; t + 4 <= var.valueOffset + var.valueLength && t + 4 <= var.end;
                         t += 4)
                        out.translations.emplace_back(r.u16(t), r.u16(t + 2));
                }
                q = align4(start, var.end);
            }
        }
        p = align4(start, child.end);
    }
    return true;
}

// Reads the next run of digits and leaves pos behind it, so repeated calls walk through a version
// text. "5.2.3790.0" gives 5, 2, 3790 and 0; with "6.0" the third and fourth call find no digits
// and give 0.
std::uint16_t parseField(const std::string& text, std::size_t& pos) {
    while (pos < text.size() && (text[pos] < '0' || text[pos] > '9')) ++pos;
    unsigned long value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') value = value * 10 + (text[pos++] - '0');
    return static_cast<std::uint16_t>(value);
}

}  // namespace

bool VersionInfo::queryString(const std::string& table, const std::string& name, std::string& value) const {
    auto t = strings.find(lowerCaseAscii(table));
    if (t == strings.end()) return false;
    // Names keep the spelling of the resource, so a direct map lookup would miss "fileversion" for
    // "FileVersion"; the table is searched with a comparison that ignores case. value is written
    // only on a match.
    for (const auto& [k, v] : t->second) {
        if (equalsNoCaseAscii(k, name)) {
            value = v;
            return true;
        }
    }
    return false;
}

// Follows the headers of an executable image to its resource section, then three directory levels
// to the version block. Offsets read from the image are checked with has() before use, so a
// truncated image gives false and not a read past its end.
bool parsePeVersionInfo(const std::string& image, VersionInfo& out) {
    Reader r{image};
    if (!r.has(0, 0x40) || image[0] != 'M' || image[1] != 'Z') return false;
    const std::size_t pe = r.u32(0x3C);
    // The length 4 is given explicitly because the signature holds two zero bytes, at which a
    // plain string literal would end. The 24 bytes are the signature and the 20-byte file header.
    if (!r.has(pe, 24) || image.compare(pe, 4, std::string("PE\0\0", 4)) != 0) return false;
    const std::size_t sections = r.u16(pe + 6);
    const std::size_t optionalSize = r.u16(pe + 20);
    const std::size_t opt = pe + 24;
    if (!r.has(opt, 2)) return false;
    const std::uint16_t magic = r.u16(opt);
    // Magic 0x20B marks a 64-bit image (PE32+), whose optional header has 16 more bytes before the
    // directory count and the table.
    const std::size_t countAt = magic == 0x20B ? opt + 108 : opt + 92;
    const std::size_t dirs = magic == 0x20B ? opt + 112 : opt + 96;
    // Resources are entry 2 of the directory table. With 8 bytes per entry that is offset 16, and
    // the table must have at least 3 entries.
    if (!r.has(countAt, 4) || r.u32(countAt) < 3 || !r.has(dirs + 16, 8)) return false;
    const std::uint32_t rsrcRva = r.u32(dirs + 16);
    if (rsrcRva == 0) return false;
    const std::size_t table = opt + optionalSize;
    // Turns an address in the loaded image into a file offset through the section that contains
    // it. With a section at address 0x3000 stored at 0x1A00, 0x3010 gives 0x1A10. The offset isn't
    // checked against the file size here; each user does that itself.
    auto toOffset = [&](std::uint32_t rva, std::size_t& offset) {
        for (std::size_t i = 0; i < sections; ++i) {
            const std::size_t s = table + i * 40;
            if (!r.has(s, 40)) return false;
            const std::uint32_t va = r.u32(s + 12);
            const std::uint32_t size = std::max(r.u32(s + 8), r.u32(s + 16));
            if (rva >= va && rva - va < size) {
                offset = r.u32(s + 20) + (rva - va);
                return true;
            }
        }
        return false;
    };
    std::size_t rsrc = 0;
    if (!toOffset(rsrcRva, rsrc)) return false;
    // Type 16 (version) -> first name -> first language -> data entry.
    auto entryOf = [&](std::size_t dir, bool wantVersionType, std::uint32_t& target) {
        // A directory has a 16-byte header whose last two words count the named and the numbered
        // entries; 8-byte entries follow, named ones first.
        if (!r.has(dir, 16)) return false;
        const std::size_t count = r.u16(dir + 12) + r.u16(dir + 14);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t e = dir + 16 + i * 8;
            if (!r.has(e, 8)) return false;
            if (wantVersionType && r.u32(e) != 16) continue;
            target = r.u32(e + 4);
            return true;
        }
        return false;
    };
    std::uint32_t level = 0;
    // The top bit of a target says it leads to another directory. The first two levels must have
    // it and the third must not, or the tree doesn't have the expected shape. The remaining bits
    // are an offset from the start of the resource section.
    if (!entryOf(rsrc, true, level) || !(level & 0x80000000u)) return false;
    if (!entryOf(rsrc + (level & 0x7FFFFFFFu), false, level) || !(level & 0x80000000u)) return false;
    if (!entryOf(rsrc + (level & 0x7FFFFFFFu), false, level) || (level & 0x80000000u)) return false;
    const std::size_t dataEntry = rsrc + level;
    if (!r.has(dataEntry, 16)) return false;
    std::size_t data = 0;
    // Unlike the directory offsets, the address in the data entry is relative to the image and not
    // to the resource section, so it goes through toOffset again.
    if (!toOffset(r.u32(dataEntry), data)) return false;
    return parseVersionBlock(image, data, r.u32(dataEntry + 4), out);
}

// A version recorded by setFileVersionEntry wins over the resource inside the file, which is
// parsed only when no recorded version is found.
bool getFileVersionInfo(const std::string& path, VersionInfo& out) {
    std::string key;
    if (!filestate::key(path, key)) return false;
    // The file itself must exist; a leftover row doesn't bring back a version for a missing file.
    if (getFileAttributes(path) == kInvalidAttributes) return false;
    Machine* m = machine();
    filestate::EntryState cached;
    // With the cache certain that no version is recorded, clearing m skips the query and goes
    // straight to the file.
    if (m && filestate::cachedState(*m, key, cached) && !cached.hasVersion) m = nullptr;
    if (m) {
        Statement q(m->store(), "SELECT version, language, codepage FROM file_meta WHERE path = ? AND version IS NOT NULL");
        q.bind(1, key);
        if (q.step()) {
            const std::string version = q.getText(0);
            const auto language = static_cast<std::uint16_t>(q.getInt(1));
            const auto codePage = static_cast<std::uint16_t>(q.getInt(2));
            out = VersionInfo{};
            out.hasFixed = true;
            std::size_t pos = 0;
            for (auto& field : out.fileVersion) field = parseField(version, pos);
            // Only one version text is stored, so the product version is filled with the same four
            // numbers.
            std::copy(std::begin(out.fileVersion), std::end(out.fileVersion), std::begin(out.productVersion));
            out.translations.emplace_back(language, codePage);
            char table[16];
            // Eight lower-case hex digits, the form in which queryString looks tables up. Language
            // 0x0409 and code page 1200 (0x04B0) give "040904b0".
            std::snprintf(table, sizeof table, "%04x%04x", language, codePage);
            out.strings[table]["FileVersion"] = version;
            out.strings[table]["ProductVersion"] = version;
            return true;
        }
    }
    std::string bytes;
    if (!readFile(path, bytes)) return false;
    if (!parsePeVersionInfo(bytes, out)) return fail(kErrorResourceTypeNotFound);
    return true;
}

// Records a version for an existing file without changing its bytes. The text is stored unparsed
// and comes back as FileVersion. The record lasts until contentChanged or forget clears it.
bool setFileVersionEntry(const std::string& path, const std::string& version, std::uint16_t language,
                         std::uint16_t codePage) {
    std::string key;
    if (!filestate::key(path, key)) return false;
    if (getFileAttributes(path) == kInvalidAttributes) return false;
    Machine* m = machine();
    if (!m) return fail(kErrorNotReady);
    // Only the three version columns are replaced on a conflict, so stored attributes in the same
    // row survive.
    Statement q(m->store(),
                "INSERT INTO file_meta(path, version, language, codepage) VALUES(?, ?, ?, ?) "
                "ON CONFLICT(path) DO UPDATE SET version = excluded.version, language = excluded.language, "
                "codepage = excluded.codepage");
    q.bind(1, key).bind(2, version).bind(3, language).bind(4, codePage);
    const bool ok = q.run();
    filestate::changedBelow(*m, key);
    return ok;
}

// --- Times ----------------------------------------------------------------------------------

namespace {

// 100 ns intervals between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kEpochDifference = 116444736000000000LL;

}  // namespace

bool getFileWriteTime(const std::string& path, std::int64_t& fileTime) {
    fs::path host;
    if (!toHost(path, host)) return false;
    if (getFileAttributes(path) == kInvalidAttributes) return false;
    std::error_code ec;
    auto t = fs::last_write_time(host, ec);
    if (ec) return fail(kErrorAccessDenied);
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                  std::chrono::file_clock::to_sys(t).time_since_epoch())
                  .count();
    // From nanoseconds since 1970 to 100 ns steps since 1601. One second after the start of 1970
    // is 116444736000000000 + 10000000.
    fileTime = ns / 100 + kEpochDifference;
    return true;
}

bool setFileWriteTime(const std::string& path, std::int64_t fileTime) {
    ResolvedPath resolved;
    if (!resolvePath(path, resolved)) return false;
    // Times are attributes: a read-only file takes them, a file in use does not.
    if (getFileAttributes(path) == kInvalidAttributes) return false;
    if (std::uint32_t locked = fileLockError(path)) return fail(locked);
    const std::int64_t ns = (fileTime - kEpochDifference) * 100;
    // UTIME_OMIT leaves the access time alone. The nanosecond part must lie between 0 and
    // 999999999, so times before 1970 are rounded down to the earlier second: ns = -1 becomes
    // second -1 with 999999999 nanoseconds.
    const struct timespec times[2] = {{0, UTIME_OMIT},
                                      {static_cast<time_t>(ns / 1000000000 - (ns % 1000000000 < 0 ? 1 : 0)),
                                       static_cast<long>((ns % 1000000000 + 1000000000) % 1000000000)}};
    // Set in the folder found name by name, on the entry itself: a link is never followed.
    killPoint("file-write");
    const EntryFolder folder(resolved);
    if (folder.fd() < 0) return fail(kErrorPathNotFound);
    return ::utimensat(folder.fd(), folder.name(), times, AT_SYMLINK_NOFOLLOW) == 0 ? true : fail(kErrorAccessDenied);
}

// --- Names ----------------------------------------------------------------------------------

bool getTempFileName(const std::string& folder, const std::string& prefix, std::uint32_t unique, std::string& out) {
    // With a nonzero number only a name is built. With 0, numbers from 1 up are tried until a file
    // could be created, and that empty file is left in place so the name stays taken. out is set
    // only on success.
    ResolvedPath resolved;
    if (!resolvePath(folder, resolved)) return false;
    if (!fs::is_directory(resolved.status)) return fail(kErrorDirectoryInvalid);  // a link is not followed either
    std::string base = fullWindowsPath(folder);
    if (base.empty()) return fail(kErrorDirectoryInvalid);
    if (base.back() != '\\') base += '\\';
    // At most three characters of the prefix are used; a shorter one is taken whole.
    const std::string pre = prefix.substr(0, 3);
    auto nameFor = [&](std::uint32_t n) {
        char hex[16];
        // Upper-case hex without leading zeros, from the low 16 bits: prefix "abc" and 0x1A2B give
        // "abc1A2B.tmp".
        std::snprintf(hex, sizeof hex, "%X", n & 0xFFFFu);
        return pre + hex + ".tmp";
    };
    if (unique != 0) {
        // A given number only makes the name; the file is not created.
        out = base + nameFor(unique);
        return true;
    }
    // The file is made in the folder found name by name as the first name is tried; a name
    // taken in any spelling is passed over.
    ResolvedPath first;
    // Resolved only to find the folder, which is then held open for the whole search; each file is
    // created relative to that descriptor.
    if (!resolvePath(base + nameFor(1), first)) return false;
    killPoint("file-write");
    const EntryFolder made(first);
    if (made.fd() < 0) return fail(kErrorDirectoryInvalid);
    for (std::uint32_t n = 1; n <= 0xFFFFu; ++n) {
        const std::string name = nameFor(n);
        ResolvedPath candidate;
        if (!resolvePath(base + name, candidate)) return false;
        if (fs::exists(candidate.status)) continue;
        // O_EXCL makes the check and the creation one step. If another process takes the name
        // after the test above, the call fails with EEXIST and the loop goes on to the next
        // number.
        int fd = ::openat(made.fd(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            std::string key;
            // Metadata left from an earlier file of this name must not attach to the new one.
            if (filestate::key(base + name, key)) filestate::forget(key);
            out = base + name;
            return true;
        }
        // Only a taken name is worth another try; another error would most likely repeat for each
        // of the remaining numbers.
        if (errno != EEXIST) return fail(kErrorAccessDenied);
    }
    return fail(kErrorFileExists);
}

bool getShortPathName(const std::string& path, std::string& out) {
    // The path must exist. The result is the path as given with "/" turned into "\"; no shorter
    // alias is worked out.
    if (getFileAttributes(path) == kInvalidAttributes) return false;
    out = path;
    for (char& c : out) {
        if (c == '/') c = '\\';
    }
    return true;
}

// --- Delayed moves --------------------------------------------------------------------------

bool moveFileDelayed(const std::string& source, const std::string& target, bool replaceExisting) {
    Machine* m = machine();
    if (!m) return fail(kErrorNotReady);
    OsProfile profile;
    // Refused only when the configured system is known and not of the NT family. A setting
    // osProfile doesn't know passes this test.
    if (osProfile(m->setting("os"), profile) && !profile.nt) return fail(kErrorCallNotImplemented);
    if (!isAdministrator()) return fail(kErrorAccessDenied);
    const std::string from = fullWindowsPath(source);
    if (source.empty() || from.empty()) return fail(kErrorInvalidParameter);
    std::string to;
    // An empty target is allowed and stored as an empty string, whereas a target that is given but
    // can't be made into a full path is an error. Whether the source exists isn't checked here.
    if (!target.empty()) {
        to = fullWindowsPath(target);
        if (to.empty()) return fail(kErrorInvalidParameter);
    }
    Statement q(m->store(), "INSERT INTO delayed_moves(source, target, replace_existing) VALUES(?, ?, ?)");
    q.bind(1, from).bind(2, to).bind(3, replaceExisting ? 1 : 0);
    return q.run();
}

std::vector<PendingMove> pendingMoves() {
    std::vector<PendingMove> out;
    Machine* m = machine();
    if (!m) return out;
    // Sorted by id, so the moves come back in the order in which they were queued.
    Statement q(m->store(), "SELECT source, target, replace_existing FROM delayed_moves ORDER BY id");
    while (q.step()) out.push_back({q.getText(0), q.getText(1), q.getInt(2) != 0});
    return out;
}

// Takes back one queued move, the latest if the same pair was queued several times. Both paths are
// compared as given, so they have to be in the full form that moveFileDelayed stored and
// pendingMoves returns.
bool withdrawDelayedMove(const std::string& source, const std::string& target) {
    Machine* m = machine();
    if (!m) return fail(kErrorNotReady);
    if (!isAdministrator()) return fail(kErrorAccessDenied);
    Transaction tx(m->store());
    Statement last(m->store(), "SELECT MAX(id) FROM delayed_moves WHERE source = ? AND target = ?");
    last.bind(1, source).bind(2, target);
    // MAX over no rows still yields one row, holding NULL, so a successful step alone doesn't mean
    // a match was found.
    if (!last.step() || last.isNull(0)) return fail(kErrorFileNotFound);
    const std::int64_t id = last.getInt(0);
    // Ends the read before the row is deleted and the transaction committed; an open SELECT could
    // get in the way of either.
    last.reset();
    Statement drop(m->store(), "DELETE FROM delayed_moves WHERE id = ?");
    drop.bind(1, id);
    return drop.run() && tx.commit();
}

std::vector<PendingMove> takePendingMoves() {
    Machine* m = machine();
    if (!m) return {};
    // Reading and deleting share one transaction, so a move queued by someone else in between
    // can't be deleted without having been returned.
    Transaction tx(m->store());
    auto out = pendingMoves();
    m->store().exec("DELETE FROM delayed_moves");
    tx.commit();
    return out;
}

}  // namespace plat
