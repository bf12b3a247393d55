/*
 * Prints the state of a machine as lines of text in a fixed order, so equal states can be compared
 * as text. The drives are walked first, then the registry and the remaining tables are read from
 * the store under its lock and in one transaction. Each part appends to the same output string,
 * and drive and registry lines are collected and sorted before they are appended. Names and texts
 * pass through one escaping function, which keeps every entry on a single line of printable ASCII.
 * A part that fails ends the snapshot with an error text.
 */
#include "platform/Snapshot.h"

#include <sqlite3.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "platform/Files.h"
#include "platform/Paths.h"

namespace plat {

namespace fs = std::filesystem;

namespace {

// Lines of one area, sorted by their text ignoring ASCII case, then exactly.
void appendSorted(std::vector<std::string>& lines, std::string& out) {
    // The exact comparison breaks ties between lines that differ only in case, which std::sort
    // could otherwise leave in either order: "b", "B", "a" becomes "a", "B", "b".
    std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
        const std::string la = lowerCaseAscii(a), lb = lowerCaseAscii(b);
        return la != lb ? la < lb : a < b;
    });
    for (const std::string& line : lines) {
        out += line;
        out += '\n';
    }
}

std::string hex32(std::uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08x", value);
    return buffer;
}

// Two lower-case digits per byte, high half first, so the bytes 0A FF give "0aff". With size 0 the
// pointer is not touched and may be null.
std::string hexBytes(const void* data, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    const auto* p = static_cast<const unsigned char*>(data);
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        text += digits[p[i] >> 4];
        text += digits[p[i] & 15];
    }
    return text;
}

bool crcOfFile(const fs::path& host, std::uint64_t& size, std::uint32_t& crc) {
    std::ifstream in(host, std::ios::binary);
    if (!in) return false;
    std::vector<char> buffer(1 << 16);
    // With a null buffer zlib returns the starting value of the checksum, which is also the result
    // for an empty file.
    uLong value = crc32(0L, Z_NULL, 0);
    size = 0;
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last read usually falls short and puts the stream in a failed state, yet its bytes
        // are in the buffer; going by the count keeps them in the checksum.
        const std::streamsize got = in.gcount();
        if (got <= 0) break;
        value = crc32(value, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(got));
        size += static_cast<std::uint64_t>(got);
    }
    // Reaching the end of the file sets other flags; this one means a real read error, for which
    // no checksum is handed out.
    if (in.bad()) return false;
    crc = static_cast<std::uint32_t>(value);
    return true;
}

std::string attributesText(const std::string& winPath) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%x", getFileAttributes(winPath));
    return buffer;
}

bool snapshotDrives(std::string& out, std::string& error) {
    std::vector<std::string> lines;
    for (const Drive& drive : drives()) {
        const std::string root = std::string(1, drive.letter) + ":";
        std::error_code ec;
        // A drive whose host folder is absent is part of the state to report, not an error, so it
        // gets a line and the walk goes on.
        if (!fs::is_directory(drive.host, ec)) {
            lines.push_back("missing-drive " + root);
            continue;
        }
        // Without the option to follow directory links the walk stays inside the drive, and a link
        // that points back up cannot make it loop.
        fs::recursive_directory_iterator it(drive.host, fs::directory_options::none, ec), end;
        if (ec) {
            error = "cannot walk drive " + root + ": " + ec.message();
            return false;
        }
        for (; it != end; it.increment(ec)) {
            if (ec) {
                error = "cannot walk drive " + root + ": " + ec.message();
                return false;
            }
            // Turns the host path into the machine's own: "docs/a.txt" below the folder of drive C
            // becomes "C:\docs\a.txt", so the location of the host folder does not show in the
            // paths.
            std::string relative = it->path().lexically_relative(drive.host).generic_string();
            std::replace(relative.begin(), relative.end(), '/', '\\');
            const std::string winPath = root + "\\" + relative;
            // This status does not follow links. Links are tested first and printed with their
            // target's text, so what they point to is neither read nor listed as if it were here.
            const fs::file_status status = it->symlink_status(ec);
            if (fs::is_symlink(status)) {
                lines.push_back("link " + snapshotEscape(winPath) + " -> " +
                                snapshotEscape(fs::read_symlink(it->path(), ec).string()));
            } else if (fs::is_directory(status)) {
                lines.push_back("dir " + snapshotEscape(winPath) + " attr=" + attributesText(winPath));
            } else {
                std::uint64_t size = 0;
                std::uint32_t crc = 0;
                // One unreadable file fails the whole snapshot, since leaving it out would look
                // the same as the file not existing.
                if (!crcOfFile(it->path(), size, crc)) {
                    error = "cannot read " + winPath;
                    return false;
                }
                lines.push_back("file " + snapshotEscape(winPath) + " size=" + std::to_string(size) +
                                " crc32=" + hex32(crc) + " attr=" + attributesText(winPath));
            }
        }
    }
    // The walk yields entries in no specified order, so the lines must be sorted before they go
    // out.
    appendSorted(lines, out);
    return true;
}

// A column's value as the snapshot prints it.
std::string columnText(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        return "null";
    case SQLITE_INTEGER:
        return std::to_string(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT: {
        char buffer[32];
        // Seventeen significant digits are enough to tell any two different doubles apart.
        std::snprintf(buffer, sizeof buffer, "%.17g", sqlite3_column_double(stmt, column));
        return buffer;
    }
    case SQLITE_BLOB:
        return "x'" + hexBytes(sqlite3_column_blob(stmt, column), static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))) + "'";
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        // The byte count goes along with the text, so a zero byte inside it is printed escaped
        // instead of ending the value.
        return "\"" + snapshotEscape(std::string_view(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))) + "\"";
    }
    }
}

// Owns a prepared statement for the length of a scope. If preparing fails the statement is null
// and step returns false, just as with no rows, so callers that must tell the two apart test stmt
// first. Finalizing a null statement does nothing.
struct Query {
    sqlite3_stmt* stmt = nullptr;
    Query(sqlite3* db, const std::string& sql) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) stmt = nullptr;
    }
    ~Query() { sqlite3_finalize(stmt); }
    bool step() { return stmt && sqlite3_step(stmt) == SQLITE_ROW; }
};

// Doubles each quote inside the name, so a"b becomes "a""b" and any table or column name can stand
// in the SQL built here.
std::string quoteIdentifier(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

bool snapshotRegistry(sqlite3* db, std::string& out) {
    Query exists(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'reg_values'");
    // A store without a table of registry values has no registry to print, which counts as success
    // with no lines.
    if (!exists.step()) return true;
    // Every key with its full path, a remote computer's keys under "\\NAME\".
    const char* const keys =
        "WITH RECURSIVE k(id, path) AS ("
        " SELECT id, CASE computer WHEN '' THEN name ELSE '\\\\' || computer || '\\' || name END"
        " FROM reg_keys WHERE parent IS NULL"
        " UNION ALL SELECT c.id, k.path || '\\' || c.name FROM reg_keys c JOIN k ON c.parent = k.id) ";
    // Key and value lines share this list and are sorted as whole lines at the end, so key lines
    // come before value lines and the ORDER BY of the queries does not decide the final order.
    std::vector<std::string> lines;
    Query q(db, std::string(keys) +
                    "SELECT k.path, r.security FROM k JOIN reg_keys r ON r.id = k.id ORDER BY lower(k.path), k.path");
    if (!q.stmt) return false;
    while (q.step()) {
        lines.push_back("key " + snapshotEscape(reinterpret_cast<const char*>(sqlite3_column_text(q.stmt, 0))) +
                        " security=" + snapshotEscape(reinterpret_cast<const char*>(sqlite3_column_text(q.stmt, 1))));
    }
    // Uses the same recursive path expression as the key query, so a value is printed under
    // exactly the path its key line shows.
    Query v(db, std::string(keys) +
                    "SELECT k.path, v.name, v.type, v.data FROM k JOIN reg_values v ON v.key = k.id "
                    "ORDER BY lower(k.path), k.path, lower(v.name), v.name");
    if (!v.stmt) return false;
    while (v.step()) {
        const auto type = static_cast<std::uint32_t>(sqlite3_column_int64(v.stmt, 2));
        const void* data = sqlite3_column_blob(v.stmt, 3);
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(v.stmt, 3));
        std::string line = "value " + snapshotEscape(reinterpret_cast<const char*>(sqlite3_column_text(v.stmt, 0))) +
                           " [" + snapshotEscape(reinterpret_cast<const char*>(sqlite3_column_text(v.stmt, 1))) +
                           "] type=" + std::to_string(type) + " data=";
        // Types 1, 2 and 7 print as escaped text and the others as hex digits. The bytes 41 00
        // give "A\x00" for type 1 but 4100 for type 3, so a stored terminator stays visible either
        // way.
        if (type == 1 || type == 2 || type == 7)
            line += "\"" + snapshotEscape(std::string_view(static_cast<const char*>(data), size)) + "\"";
        else
            line += hexBytes(data, size);
        lines.push_back(line);
    }
    appendSorted(lines, out);
    return true;
}

bool snapshotTables(sqlite3* db, std::string& out) {
    std::vector<std::string> tables;
    {
        // The escape makes the underscore literal; unescaped it would match any character and also
        // drop a table named "sqliteX". The two registry tables are left out because they have
        // been printed already.
        Query q(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                    "AND name NOT IN ('reg_keys', 'reg_values') ORDER BY name");
        if (!q.stmt) return false;
        while (q.step()) tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q.stmt, 0)));
    }
    for (const std::string& table : tables) {
        std::vector<std::string> columns;
        bool runningId = false;
        {
            Query info(db, "PRAGMA table_info(" + quoteIdentifier(table) + ")");
            while (info.step()) {
                const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(info.stmt, 1));
                const auto* typeText = reinterpret_cast<const char*>(sqlite3_column_text(info.stmt, 2));
                const bool primary = sqlite3_column_int(info.stmt, 5) == 1;
                // An integer primary key named "id" is not printed, so rows that differ only in
                // their numbering give the same lines. It still serves to order the rows.
                if (name == "id" && primary && typeText && lowerCaseAscii(typeText) == "integer") {
                    runningId = true;
                    continue;
                }
                columns.push_back(name);
            }
        }
        // With no columns left the SELECT below would have an empty list, so a table made up of
        // the running id alone is skipped.
        if (columns.empty()) continue;
        std::string select, order;
        for (const std::string& column : columns) {
            if (!select.empty()) {
                select += ", ";
                order += ", ";
            }
            select += quoteIdentifier(column);
            // Binary collation overrides whatever the column declares. Under a case-ignoring one,
            // "a" and "A" would tie and their rows could come out in either order.
            order += quoteIdentifier(column) + " COLLATE BINARY";
        }
        Query rows(db, "SELECT " + select + " FROM " + quoteIdentifier(table) + " ORDER BY " +
                           (runningId ? std::string("id") : order));
        if (!rows.stmt) return false;
        // What the store keeps of a file or folder that is gone is no part of the machine: no
        // call sees it, and a new entry of that name starts afresh. A process ended between
        // a deletion and the store's update leaves such a row.
        const bool ofFiles = table == "file_meta" && columns.front() == "path";
        // The path can be read from column 0 because the SELECT keeps the order of the columns
        // list, whose first entry was just checked.
        while (rows.step()) {
            if (ofFiles && getFileAttributes(reinterpret_cast<const char*>(sqlite3_column_text(rows.stmt, 0))) ==
                               kInvalidAttributes)
                continue;
            std::string line = table;
            for (std::size_t i = 0; i < columns.size(); ++i)
                line += " " + columns[i] + "=" + columnText(rows.stmt, static_cast<int>(i));
            // Appended directly instead of going through appendSorted, which would destroy the
            // order by id.
            out += line;
            out += '\n';
        }
    }
    return true;
}

}  // namespace

std::string snapshotEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A backslash is escaped only before an "x", where it could be mistaken for an escape: the
        // four characters \x41 become \x5Cx41, while the backslash in C:\docs stays readable.
        const bool escapedSlash = c == '\\' && i + 1 < text.size() && text[i + 1] == 'x';
        // Works on bytes, not characters, so a letter of two UTF-8 bytes such as C3 A9 prints as
        // \xC3\xA9.
        if (c < 0x20 || c >= 0x7F || c == '"' || escapedSlash) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool snapshotMachine(Machine& machine, std::string& out, std::string& error) {
    if (!machine.store().ok()) {
        error = "the machine's store cannot be opened";
        return false;
    }
    if (!snapshotDrives(out, error)) return false;
    // One read transaction: the store's areas as of one moment.
    std::lock_guard<std::recursive_mutex> guard(machine.store().lock());
    sqlite3* db = machine.store().handle();
    // SQLite refuses a BEGIN inside an open transaction. Autocommit being off means the caller
    // already has one, so the reads join it and its end is left to the caller.
    const bool own = sqlite3_get_autocommit(db) != 0;
    if (own && !machine.store().exec("BEGIN")) {
        error = "cannot read the machine's store";
        return false;
    }
    const bool ok = snapshotRegistry(db, out) && snapshotTables(db, out);
    // Only a transaction begun here is ended here, on failure as well, so the connection is not
    // left inside it.
    if (own) machine.store().exec(ok ? "COMMIT" : "ROLLBACK");
    if (!ok) error = std::string("cannot read the machine's store: ") + sqlite3_errmsg(db);
    return ok;
}

// Returns 2 for surplus arguments, 1 for a failed snapshot or write, and 0 otherwise. The text is
// built completely before any of it is printed, so a failed snapshot leaves standard output empty.
int snapshotVerb(Machine& machine, const std::vector<std::string>& args) {
    if (!args.empty()) {
        std::fprintf(stderr, "usage: machine snapshot DIR\n");
        return 2;
    }
    std::string text, error;
    if (!snapshotMachine(machine, text, error)) {
        std::fprintf(stderr, "machine snapshot: %s\n", error.c_str());
        return 1;
    }
    // Output is buffered, so a full disk may show only at the flush; both results must be good for
    // a 0.
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace plat
