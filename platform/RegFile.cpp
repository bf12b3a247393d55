/*
 * Turns REGEDIT4 text into registry writes and registry keys back into such text. An import splits
 * the text into lines, then each key line replaces the current key and each value line is parsed
 * to a type and bytes and stored under it, so a value depends on the key line before it. An export
 * opens a key, walks its subtree depth first and prints it in the form the import parser reads.
 * Both directions set a machine scope first, because the registry functions take their machine
 * from the thread and not from an argument.
 */
#include "platform/RegFile.h"

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/Errors.h"
#include "platform/Registry.h"
#include "platform/fixtures/Registry.h"

namespace plat {

namespace {

// The import compares the first non-blank line with this after trimming, and the export writes it
// as its first line.
const char* const kHeader = "REGEDIT4";

// Strips spaces and tabs at both ends. Carriage returns stay, so importRegText has to remove them
// itself when it splits the lines.
std::string trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

// Gives 0 to 15, or -1 for a character that is no hex digit; callers test for the negative value
// before they trust the number.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "\\PC1\HKEY_LOCAL_MACHINE\SOFTWARE\X" -> computer "PC1", the root, path "SOFTWARE\X".
bool parseKeyName(const std::string& keyName, std::string& computer, RegRoot& root, std::string& path) {
    std::string rest = keyName;
    computer.clear();
    // Only a name that starts with two backslashes carries a computer. An empty computer name, or
    // one with no backslash after it, is refused; without the prefix the computer stays empty,
    // which means the machine's own registry.
    if (rest.rfind("\\\\", 0) == 0) {
        std::size_t end = rest.find('\\', 2);
        if (end == std::string::npos || end == 2) return false;
        computer = rest.substr(2, end - 2);
        rest = rest.substr(end + 1);
    }
    // The root ends at the first backslash. For a bare root such as "HKLM" there is none: substr
    // takes the whole text and the path comes out empty.
    std::size_t cut = rest.find('\\');
    if (!regRootFromName(rest.substr(0, cut), root)) return false;
    path = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
    return true;
}

// A quoted text with \\ and \" escapes starting at s[pos] == '"'; pos ends after the closing quote.
bool parseQuoted(const std::string& s, std::size_t& pos, std::string& out) {
    out.clear();
    for (++pos; pos < s.size(); ++pos) {
        char c = s[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '\\' && pos + 1 < s.size() && (s[pos + 1] == '\\' || s[pos + 1] == '"')) c = s[++pos];
        out += c;
    }
    return false;
}

// Reads comma-separated bytes of one or two hex digits: "1,ff" gives 01 and ff. An empty item
// between commas or one of three digits fails the whole list.
bool parseHexBytes(const std::string& text, std::vector<unsigned char>& out) {
    out.clear();
    std::string item;
    std::stringstream in(text);
    bool first = true;
    while (std::getline(in, item, ',')) {
        item = trim(item);
        if (item.empty() && first && in.eof()) break;  // "hex:" alone: no bytes
        first = false;
        if (item.empty() || item.size() > 2) return false;
        int value = 0;
        for (char c : item) {
            int d = hexDigit(c);
            if (d < 0) return false;
            value = value * 16 + d;
        }
        out.push_back(static_cast<unsigned char>(value));
    }
    return true;
}

// The data part of a value line: its type and bytes, or a deletion.
bool parseData(const std::string& data, std::uint32_t& type, std::vector<unsigned char>& bytes, bool& remove,
               std::string& why) {
    remove = false;
    bytes.clear();
    if (data == "-") {
        remove = true;
        return true;
    }
    if (!data.empty() && data[0] == '"') {
        std::size_t pos = 0;
        std::string text;
        // After the closing quote only blanks may follow; other trailing text makes the value bad
        // instead of being dropped silently.
        if (!parseQuoted(data, pos, text) || !trim(data.substr(pos)).empty()) {
            why = "bad string value";
            return false;
        }
        type = kRegSz;
        bytes.assign(text.begin(), text.end());
        // Stored strings include their terminating NUL, so "" becomes one zero byte. The export
        // counts on it: plainText rejects data without that byte.
        bytes.push_back(0);
        return true;
    }
    if (data.rfind("dword:", 0) == 0) {
        std::string digits = trim(data.substr(6));
        // At most eight digits, so the 32-bit sum below cannot overflow. Shorter numbers are
        // allowed: "2a" is 42.
        if (digits.empty() || digits.size() > 8) {
            why = "bad dword value";
            return false;
        }
        std::uint32_t v = 0;
        for (char c : digits) {
            int d = hexDigit(c);
            if (d < 0) {
                why = "bad dword value";
                return false;
            }
            v = v * 16 + static_cast<std::uint32_t>(d);
        }
        type = kRegDword;
        // Lowest byte first, whatever the host's own byte order: dword:0000002a is stored as 2a 00
        // 00 00.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
        return true;
    }
    if (data.rfind("hex", 0) == 0) {
        std::size_t colon = data.find(':');
        // What stands between "hex" and the colon: empty for plain binary, "(2)" for hex(2).
        // Without a colon it is the whole rest, and the value is refused further down if not
        // already here.
        std::string kind = data.substr(3, colon == std::string::npos ? std::string::npos : colon - 3);
        type = kRegBinary;
        if (!kind.empty()) {
            std::uint32_t t = 0;
            // Both brackets and one to eight hex digits between them, so the type fits in 32 bits.
            // A bad digit clears ok, and the value of t computed from it is then discarded.
            bool ok = kind.size() > 2 && kind.size() <= 10 && kind.front() == '(' && kind.back() == ')';
            for (std::size_t i = 1; ok && i + 1 < kind.size(); ++i) {
                int d = hexDigit(kind[i]);
                ok = d >= 0;
                t = t * 16 + static_cast<std::uint32_t>(d);
            }
            if (!ok) {
                why = "bad hex type";
                return false;
            }
            type = t;
        }
        if (colon == std::string::npos || !parseHexBytes(data.substr(colon + 1), bytes)) {
            why = "bad hex data";
            return false;
        }
        return true;
    }
    why = "unknown value data";
    return false;
}

// Adds exactly the two escapes that parseQuoted removes, so a name or text on one line reads back
// unchanged.
std::string quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Text values that a quoted string can carry exactly: one terminating NUL, no line breaks.
bool plainText(const std::vector<unsigned char>& data) {
    // Data without a final NUL, or with another NUL before it, would read back as different bytes.
    // A line break would also split the value over two lines, since the import cuts at line ends
    // before it parses quotes.
    if (data.empty() || data.back() != 0) return false;
    for (std::size_t i = 0; i + 1 < data.size(); ++i) {
        if (data[i] == 0 || data[i] == '\r' || data[i] == '\n') return false;
    }
    return true;
}

// Picks the readable form only when it gives back the same bytes. A string that fails plainText or
// a dword that is not four bytes long falls through to hex(N), which keeps both type and data.
void emitValue(const RegValueEntry& v, std::string& out) {
    std::string line = v.name.empty() ? "@" : quote(v.name);
    line += '=';
    if (v.type == kRegSz && plainText(v.data)) {
        out += line + quote(std::string(v.data.begin(), v.data.end() - 1)) + "\r\n";
        return;
    }
    if (v.type == kRegDword && v.data.size() == 4) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x",
                      static_cast<unsigned>(v.data[0] | v.data[1] << 8 | v.data[2] << 16 | v.data[3] << 24));
        out += line + buf + "\r\n";
        return;
    }
    if (v.type == kRegBinary) {
        line += "hex:";
    } else {
        char buf[24];
        std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
        line += buf;
    }
    for (std::size_t i = 0; i < v.data.size(); ++i) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02x", v.data[i]);
        line += buf;
        if (i + 1 < v.data.size()) {
            line += ',';
            // Breaks come only after a comma, since the import joins the pieces without adding
            // one. A value named "a" starts with 8 characters; at three per byte the line reaches
            // 77 after 23 bytes and breaks. Continuation lines start with two blanks, which the
            // import trims, and hold 25 bytes.
            if (line.size() >= 76) {
                out += line + "\\\r\n";
                line = "  ";
            }
        }
    }
    out += line + "\r\n";
}

// Writes a key's section, then its subkeys by recursion, with parents before children. Here name
// is the full printed path, computer prefix included. It returns false when a key disappears
// between being listed and being read, and out then holds a partial text.
bool emitTree(const std::string& name, const RegKey& key, std::string& out) {
    out += "\r\n[" + name + "]\r\n";
    std::vector<RegValueEntry> values;
    std::vector<std::string> subkeys;
    if (!regListValues(key, values) || !regListSubkeys(key, subkeys)) return false;
    for (const auto& v : values) emitValue(v, out);
    for (const auto& sub : subkeys) {
        RegKey child;
        if (!regOpenKey(key, sub, kRegRead, child) || !emitTree(name + "\\" + sub, child, out)) return false;
    }
    return true;
}

std::string computerPrefix(const std::string& computer) { return computer.empty() ? "" : "\\\\" + computer + "\\"; }

}  // namespace

// Parses and writes line by line, so a mistake on a late line is found after earlier lines have
// been written. That is why the transaction is opened before the loop and committed only after the
// last line.
bool importRegText(Machine& machine, const std::string& text, std::string& error) {
    RegistryMachineScope scope(machine);
    std::vector<std::string> lines;
    {
        std::stringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
    }
    // Takes a zero-based index and reports it counted from one. It returns false so that each
    // failure can leave the function in one statement.
    auto lineError = [&](std::size_t index, const std::string& why) {
        error = "line " + std::to_string(index + 1) + ": " + why;
        return false;
    };
    std::size_t i = 0;
    while (i < lines.size() && trim(lines[i]).empty()) ++i;
    if (i == lines.size() || trim(lines[i]) != kHeader) return lineError(i, "not a REGEDIT4 file");
    ++i;

    // All or nothing: a transaction of its own, or a part of the caller's.
    std::unique_lock<std::recursive_mutex> guard(machine.store().lock());
    std::optional<Transaction> tx;
    // Autocommit is on only while no transaction is open. Inside a caller's transaction tx stays
    // empty, because SQLite does not nest BEGIN, and nothing is committed here.
    if (sqlite3_get_autocommit(machine.store().handle())) tx.emplace(machine.store());
    RegKey current;
    bool inDeletedKey = false;
    for (; i < lines.size(); ++i) {
        std::string line = trim(lines[i]);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            // The last bracket closes the key, so a key name may itself contain ']': [HKLM\A]B]
            // names A]B. Text after that bracket is ignored.
            std::size_t close = line.rfind(']');
            if (close == std::string::npos) return lineError(i, "key line without ']'");
            std::string keyName = line.substr(1, close - 1);
            bool remove = !keyName.empty() && keyName[0] == '-';
            if (remove) keyName.erase(0, 1);
            std::string computer, path;
            RegRoot root;
            if (!parseKeyName(keyName, computer, root, path)) return lineError(i, "unknown root in " + keyName);
            RegKey base;
            // The root is created when absent, so an import also works on a machine, or for a
            // network computer, that has no registry rows yet.
            if (!regOpenComputerRoot(computer, root, true, base))
                return lineError(i, "cannot open the root of " + keyName + " (error " + std::to_string(lastError()) + ")");
            current = {};
            inDeletedKey = remove;
            if (remove) {
                // An empty path would mean the base key itself. For HKCR that is the ordinary key
                // SOFTWARE\Classes, which the registry's own refusal to delete roots does not
                // cover.
                if (path.empty()) return lineError(i, "refusing to delete a whole root");
                // A key that is already gone is the wanted result, so "not found" is no error; the
                // same holds for deleted values below.
                if (!regDeleteTree(base, path) && lastError() != kErrorFileNotFound)
                    return lineError(i, "cannot delete " + keyName + " (error " + std::to_string(lastError()) + ")");
            } else if (!regCreateKey(base, path, current)) {
                return lineError(i, "cannot create " + keyName + " (error " + std::to_string(lastError()) + ")");
            }
            continue;
        }
        if (line[0] != '"' && line[0] != '@') return lineError(i, "unexpected text");
        if (inDeletedKey) return lineError(i, "value under a deleted key");
        if (!current.valid()) return lineError(i, "value outside a key");
        std::string name;
        // For "@" the name stays empty, which is the unnamed value, and parsing goes on after that
        // one character.
        std::size_t pos = 1;
        if (line[0] == '"') {
            pos = 0;
            if (!parseQuoted(line, pos, name)) return lineError(i, "unterminated value name");
        }
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        if (pos >= line.size() || line[pos] != '=') return lineError(i, "'=' expected");
        std::string data = trim(line.substr(pos + 1));
        // Continuation lines move i forward, so errors in the value are reported at the line where
        // it began.
        std::size_t first = i;
        if (data.rfind("hex", 0) == 0) {
            // Each round drops the trailing backslash and appends the next line. Only hex data
            // continues like this; a string that ends in a backslash is left alone.
            while (!data.empty() && data.back() == '\\') {
                if (++i >= lines.size()) return lineError(first, "hex data continues past the end");
                data.pop_back();
                data += trim(lines[i]);
            }
        }
        std::uint32_t type = kRegNone;
        std::vector<unsigned char> bytes;
        bool remove = false;
        std::string why;
        if (!parseData(data, type, bytes, remove, why)) return lineError(first, why);
        if (remove) {
            if (!regDeleteValue(current, name) && lastError() != kErrorFileNotFound)
                return lineError(first, "cannot delete value " + name + " (error " + std::to_string(lastError()) + ")");
        } else if (!regSetValue(current, name, type, bytes.data(), bytes.size())) {
            return lineError(first, "cannot write value " + name + " (error " + std::to_string(lastError()) + ")");
        }
    }
    if (tx && !tx->commit()) {
        error = "cannot write the machine store";
        return false;
    }
    return true;
}

// Binary mode passes the bytes on unchanged; importRegText accepts both LF and CR LF line ends.
bool importRegFile(Machine& machine, const std::filesystem::path& hostFile, std::string& error) {
    std::ifstream in(hostFile, std::ios::binary);
    if (!in) {
        error = "cannot read " + hostFile.string();
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return importRegText(machine, ss.str(), error);
}

bool exportRegText(Machine& machine, const std::string& key, std::string& out, std::string& error) {
    RegistryMachineScope scope(machine);
    out = std::string(kHeader) + "\r\n";
    if (key.empty()) {
        // HKEY_CLASSES_ROOT is left out because it lies inside HKEY_LOCAL_MACHINE and would be
        // written twice.
        const RegRoot order[] = {RegRoot::LocalMachine, RegRoot::CurrentUser, RegRoot::Users, RegRoot::CurrentConfig};
        for (const auto& computer : regStoredComputers()) {
            for (RegRoot root : order) {
                RegKey k;
                // A root that is not stored is skipped. It is opened without creating it, so
                // exporting adds no rows.
                if (!regOpenComputerRoot(computer, root, false, k)) continue;
                if (!emitTree(computerPrefix(computer) + regRootName(root), k, out)) {
                    error = "the registry changed while it was exported";
                    return false;
                }
            }
        }
        out += "\r\n";
        return true;
    }
    std::string computer, path, stored;
    RegRoot root;
    RegKey base, k;
    if (!parseKeyName(key, computer, root, path)) {
        error = "unknown root in " + key;
        return false;
    }
    // The path is read back from the store, so the text has full root names and stored spelling: a
    // key given as HKCR\X is written as HKEY_LOCAL_MACHINE\SOFTWARE\Classes\X.
    if (!regOpenComputerRoot(computer, root, false, base) || !regOpenKey(base, path, kRegRead, k) ||
        !regKeyPath(k, stored)) {
        error = "no such key: " + key;
        return false;
    }
    if (!emitTree(computerPrefix(computer) + stored, k, out)) {
        error = "the registry changed while it was exported";
        return false;
    }
    out += "\r\n";
    return true;
}

}  // namespace plat
