/*
 * Builds compressed files, archives and a small executable image in memory, byte by byte: SZDD,
 * MSZIP cabinets, ZIP and a PE file with a version resource. Each maker appends its fields in file
 * order through the little-endian helpers and returns the finished bytes as a string. Sizes and
 * offsets are worked out beforehand, noted while writing or patched in at the end, so adding or
 * removing a field means adjusting the numbers that depend on it. Dates are fixed, so they do not
 * vary from run to run.
 */
#include "platform/TestArchives.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>

namespace plat {

namespace {

// Low byte first: 0x1234 is written as 34 12. Bits above the lowest 16 are dropped.
void put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Overwrites four bytes that are already there, so the length and the offsets noted earlier stay
// right.
void set32(std::string& out, std::size_t at, std::uint32_t v) {
    std::string bytes;
    put32(bytes, v);
    out.replace(at, 4, bytes);
}

}  // namespace

std::string makeSzdd(const std::string& data, char missingChar) {
    // Window of 4096 bytes, filled with blanks, the first byte written at 4096 - 16; a match
    // names its absolute window position (12 bits) and its length - 3 (4 bits).
    constexpr std::size_t kWindow = 4096, kStart = kWindow - 16, kMinMatch = 3, kMaxMatch = 18;
    // The header is 14 bytes: this signature of 8, the mode "A", the missing last character of the
    // file name and the unpacked size.
    std::string out("SZDD\x88\xF0\x27\x33", 8);
    out += 'A';
    out += missingChar;
    put32(out, static_cast<std::uint32_t>(data.size()));
    std::size_t i = 0;
    while (i < data.size()) {
        // Each group of up to eight items follows a control byte whose bits are known only after
        // the items. Its place is kept as an index, because appending may move the string's
        // memory.
        const std::size_t control = out.size();
        out += '\0';
        unsigned char bits = 0;
        for (int item = 0; item < 8 && i < data.size(); ++item) {
            // Greedy longest match among the bytes still in the window.
            std::size_t bestLength = 0, bestFrom = 0;
            // Looks back at most 4096 - 18 = 4078 bytes, so the source of a match is still in the
            // reader's window. At i = 5000 the search begins at 922.
            const std::size_t earliest = i > kWindow - kMaxMatch ? i - (kWindow - kMaxMatch) : 0;
            const std::size_t limit = std::min(kMaxMatch, data.size() - i);
            for (std::size_t from = earliest; from < i && bestLength < limit; ++from) {
                // The match may run past i into the bytes it is producing. In "aaaaaa" the first
                // "a" is stored plainly and the other five are a match from position 0, which
                // works because the reader copies byte by byte.
                std::size_t length = 0;
                while (length < limit && data[from + length] == data[i + length]) ++length;
                // Only a longer match replaces the best one, so the earliest of equal length is
                // kept.
                if (length > bestLength) {
                    bestLength = length;
                    bestFrom = from;
                }
            }
            // A match takes two bytes, so shorter ones gain nothing. Four bits for length - 3
            // reach from 3 to 18.
            if (bestLength >= kMinMatch) {
                // Data byte 0 lies at window position 4080 (0xFF0). A match of 5 from there is
                // written as F0 F2: the low 8 bits of the position, then its high 4 bits beside 5
                // - 3 = 2.
                const std::size_t position = (kStart + bestFrom) % kWindow;
                out += static_cast<char>(position & 0xFF);
                out += static_cast<char>(((position >> 4) & 0xF0) | (bestLength - kMinMatch));
                i += bestLength;
            } else {
                // A set bit marks a plain byte, a clear one a match; the first item has the lowest
                // bit.
                bits |= static_cast<unsigned char>(1u << item);
                out += data[i++];
            }
        }
        out[control] = static_cast<char>(bits);
    }
    return out;
}

std::string makeMszipCabinet(const std::string& fileName, const std::string& data) {
    return makeMszipCabinet(std::vector<std::pair<std::string, std::string>>{{fileName, data}});
}

std::string makeMszipCabinet(const std::vector<std::pair<std::string, std::string>>& files) {
    constexpr std::size_t kFrame = 32768;
    // The files' bytes follow each other in the one folder.
    std::string data;
    for (const auto& file : files) data += file.second;
    // Data blocks: each frame of up to 32 KiB deflated on its own, behind the "CK" signature.
    std::string blocks;
    std::uint32_t blockCount = 0;
    // 70000 bytes give blocks of 32768, 32768 and 4464. The test on blockCount lets empty data
    // still produce one block.
    for (std::size_t at = 0; at < data.size() || blockCount == 0; at += kFrame) {
        const std::size_t size = std::min(kFrame, data.size() - at);
        z_stream z{};
        // A negative window size asks zlib for raw deflate data without its own header and
        // checksum, as MSZIP expects. A new stream for each frame means no block refers back to an
        // earlier one.
        deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        // With at least deflateBound bytes of room, the single deflate call with Z_FINISH can
        // complete; the surplus is cut off afterwards.
        std::string packed(deflateBound(&z, size) + 16, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + at));
        z.avail_in = static_cast<uInt>(size);
        z.next_out = reinterpret_cast<Bytef*>(packed.data());
        z.avail_out = static_cast<uInt>(packed.size());
        deflate(&z, Z_FINISH);
        packed.resize(z.total_out);
        deflateEnd(&z);
        put32(blocks, 0);  // no checksum
        // The packed size counts the two signature bytes as well.
        put16(blocks, static_cast<std::uint32_t>(packed.size() + 2));
        put16(blocks, static_cast<std::uint32_t>(size));
        blocks += "CK";
        blocks += packed;
        ++blockCount;
        if (size == 0) break;
    }
    // These sizes must match the fields written below, since the data offset is computed from
    // them. One file "a.txt" has an entry of 16 + 5 + 1 = 22 bytes, so its data begins at 36 + 8 +
    // 22 = 66.
    const std::size_t headerSize = 36, folderSize = 8;
    std::size_t fileEntriesSize = 0;
    for (const auto& file : files) fileEntriesSize += 16 + file.first.size() + 1;
    std::string out("MSCF", 4);
    put32(out, 0);
    put32(out, 0);  // cabinet size, set below
    put32(out, 0);
    put32(out, static_cast<std::uint32_t>(headerSize + folderSize));  // first file entry
    put32(out, 0);
    out += '\x03';  // version 1.3
    out += '\x01';
    put16(out, 1);  // folders
    put16(out, static_cast<std::uint32_t>(files.size()));
    put16(out, 0);  // flags
    put16(out, 0x1234);
    put16(out, 0);
    // The folder: where its data begins, its block count, MSZIP.
    put32(out, static_cast<std::uint32_t>(headerSize + folderSize + fileEntriesSize));
    put16(out, blockCount);
    put16(out, 1);
    // Each file: size, offset in the folder, folder 0, date 2004-06-15, time 12:30:00, archive.
    std::size_t offset = 0;
    for (const auto& [fileName, bytes] : files) {
        put32(out, static_cast<std::uint32_t>(bytes.size()));
        // Offsets count unpacked bytes across the whole folder: files of 100 and 50 bytes begin at
        // 0 and 100, whatever blocks they fall into.
        put32(out, static_cast<std::uint32_t>(offset));
        put16(out, 0);
        // Packed DOS date: years since 1980, month and day share 16 bits, here 0x30CF. The time
        // below comes to 0x63C0.
        put16(out, ((2004 - 1980) << 9) | (6 << 5) | 15);
        put16(out, (12 << 11) | (30 << 5));
        put16(out, 0x20);
        out += fileName;
        out += '\0';
        offset += bytes.size();
    }
    out += blocks;
    // The total is known only now; its field follows the signature and one reserved number, at
    // offset 8.
    set32(out, 8, static_cast<std::uint32_t>(out.size()));
    return out;
}

// Writes the entries one after another while collecting the central directory in a second string,
// which is appended once the local entries are complete.
std::string makeZip(const std::vector<ZipEntry>& entries, bool zip64End) {
    constexpr std::uint32_t kDosTime = (12 << 11) | (30 << 5), kDosDate = ((2004 - 1980) << 9) | (6 << 5) | 15;
    std::string out, central;
    for (const ZipEntry& entry : entries) {
        std::string stored = entry.data;
        if (entry.deflate) {
            z_stream z{};
            // ZIP's method 8 is raw deflate too, hence the negative window size again.
            deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
            stored.assign(deflateBound(&z, entry.data.size()) + 16, '\0');
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(entry.data.data()));
            z.avail_in = static_cast<uInt>(entry.data.size());
            z.next_out = reinterpret_cast<Bytef*>(stored.data());
            z.avail_out = static_cast<uInt>(stored.size());
            deflate(&z, Z_FINISH);
            stored.resize(z.total_out);
            deflateEnd(&z);
        }
        // The checksum covers the unpacked bytes, whether or not the entry is compressed.
        std::uint32_t crc = static_cast<std::uint32_t>(
            crc32(0L, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size())));
        // Exclusive or with a number other than zero always changes the checksum, so the entry is
        // sure to fail the test while its sizes and data stay right. Both headers get the same
        // wrong value.
        if (entry.badCrc) crc ^= 0x5A5A5A5Au;
        // Taken before the local header is appended, because the central directory points to where
        // that header starts.
        const auto offset = static_cast<std::uint32_t>(out.size());
        // Fields shared by the local header and the central directory entry.
        std::string common;
        // These 26 bytes are the same in both places; a change here alters the local header and
        // the directory entry together.
        put16(common, 20);  // version needed
        put16(common, 0);   // flags
        put16(common, entry.deflate ? 8 : 0);
        put16(common, kDosTime);
        put16(common, kDosDate);
        put32(common, crc);
        put32(common, static_cast<std::uint32_t>(stored.size()));
        put32(common, static_cast<std::uint32_t>(entry.data.size()));
        put16(common, static_cast<std::uint32_t>(entry.name.size()));
        put16(common, 0);  // extra field
        out += std::string("PK\3\4", 4) + common + entry.name + stored;
        central += std::string("PK\1\2", 4);
        put16(central, 20);  // made by
        central += common;
        put16(central, 0);  // comment
        put16(central, 0);  // disk
        put16(central, 0);  // internal attributes
        // A name ending in a slash is a folder and gets the DOS directory attribute; others get
        // the archive one. The size test keeps back() off an empty name.
        put32(central, entry.name.size() && entry.name.back() == '/' ? 0x10 : 0x20);
        put32(central, offset);
        central += entry.name;
    }
    const auto centralOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    if (zip64End) {
        // The ZIP64 record and its locator stand between the directory and the ordinary end
        // record. The ordinary record below keeps its real counts and offsets too.
        const auto recordOffset = static_cast<std::uint32_t>(out.size());
        out += std::string("PK\6\6", 4);
        // The record has 56 bytes, less 12 for the signature and this size field. The 64-bit
        // numbers are written as a low half and a zero high half.
        put32(out, 44);  // the record's size after this field, 64 bits
        put32(out, 0);
        put16(out, 45);  // made by
        put16(out, 45);  // version needed
        put32(out, 0);   // disk
        put32(out, 0);   // disk of the directory
        for (int i = 0; i < 2; ++i) {  // entries on this disk, entries in all
            put32(out, static_cast<std::uint32_t>(entries.size()));
            put32(out, 0);
        }
        put32(out, static_cast<std::uint32_t>(central.size()));
        put32(out, 0);
        put32(out, centralOffset);
        put32(out, 0);
        out += std::string("PK\6\7", 4);
        put32(out, 0);  // disk of the record
        put32(out, recordOffset);
        put32(out, 0);
        put32(out, 1);  // disks
    }
    out += std::string("PK\5\6", 4);
    put16(out, 0);
    put16(out, 0);
    // The count is written for this disk and for all disks; with 16 bits it holds at most 65535
    // entries.
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

namespace {

// Fills up to the next multiple of four: 30 bytes become 32, while 32 stay as they are.
void pad4(std::string& b) {
    while (b.size() % 4) b.push_back('\0');
}

std::string wide(const std::string& s) {
    std::string out;
    // Each byte becomes one 16-bit character. The cast keeps bytes from 0x80 up from being widened
    // with their sign.
    for (char c : s) put16(out, static_cast<unsigned char>(c));
    put16(out, 0);
    return out;
}

// One node of a version resource, laid out as the resource compiler does.
std::string versionNode(const std::string& key, const std::string& value, std::uint16_t valueLength,
                        std::uint16_t type, const std::vector<std::string>& children) {
    // Six bytes stand in for the header, so that pad4 counts from the start of the node; the real
    // header replaces them at the end. For "Translation" 6 + 24 bytes are padded to 32 before the
    // value.
    std::string b(6, '\0');
    b += wide(key);
    pad4(b);
    b += value;
    for (const auto& c : children) {
        // Padding goes before a child, not after the last one, so the node's length leaves out
        // trailing fill.
        pad4(b);
        b += c;
    }
    std::string head;
    put16(head, static_cast<std::uint16_t>(b.size()));
    put16(head, valueLength);
    put16(head, type);
    return head + b.substr(6);
}

std::string versionResource(const std::string& versionText) {
    // The fixed numbers are the text's leading numbers, separated by "." or ",".
    std::uint32_t numbers[4] = {0, 0, 0, 0};
    std::size_t at = 0;
    // Reading stops at the first part that is not a number and leaves the rest 0: "4, 0, 950.7"
    // gives 4, 0, 950, 7, and "5.1 beta" gives 5, 1, 0, 0.
    for (std::uint32_t& number : numbers) {
        while (at < versionText.size() && (versionText[at] == ' ' || versionText[at] == ',' || versionText[at] == '.'))
            ++at;
        if (at >= versionText.size() || versionText[at] < '0' || versionText[at] > '9') break;
        for (; at < versionText.size() && versionText[at] >= '0' && versionText[at] <= '9'; ++at)
            number = number * 10 + static_cast<std::uint32_t>(versionText[at] - '0');
    }
    std::string fixed;
    put32(fixed, 0xFEEF04BD);
    put32(fixed, 0x00010000);
    for (int twice = 0; twice < 2; ++twice) {  // file version, then product version
        // Two numbers share one field: 4 and 0 give 0x00040000, 950 and 7 give 0x03B60007.
        put32(fixed, (numbers[0] << 16) | (numbers[1] & 0xFFFF));
        put32(fixed, (numbers[2] << 16) | (numbers[3] & 0xFFFF));
    }
    // Seven more zero fields bring the block to 13 fields of 4 bytes, the 52 passed as its length
    // below.
    for (int i = 0; i < 7; ++i) put32(fixed, 0);
    // For text the value length counts characters with the closing zero, not bytes: "6.0" gives 4.
    // The binary Translation value below is counted in bytes.
    std::string str =
        versionNode("FileVersion", wide(versionText), static_cast<std::uint16_t>(versionText.size() + 1), 1, {});
    // The key spells the language and code page in hex and must agree with the pair 0x0407, 0x04B0
    // in Translation, by which readers find this table.
    std::string table = versionNode("040704b0", "", 0, 1, {str});
    std::string sfi = versionNode("StringFileInfo", "", 0, 1, {table});
    std::string translation;
    put16(translation, 0x0407);
    put16(translation, 0x04B0);
    std::string var = versionNode("Translation", translation, 4, 0, {});
    std::string vfi = versionNode("VarFileInfo", "", 0, 1, {var});
    return versionNode("VS_VERSION_INFO", fixed, 52, 0, {sfi, vfi});
}

}  // namespace

std::string makeVersionedImage(const std::string& versionText) {
    std::string b(0x40, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    // The field at 0x3C tells where the PE header starts, here directly after the 64-byte DOS
    // header.
    b[0x3C] = 0x40;
    b += std::string("PE\0\0", 4);
    put16(b, 0x14C);
    put16(b, 1);  // one section
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    // Size of the optional header, which must equal the length of opt: 96 bytes of fields and 16
    // directories of 8 bytes make 224.
    put16(b, 0xE0);
    put16(b, 0x2102);
    std::string opt(0xE0, '\0');
    opt[0] = 0x0B;
    opt[1] = 0x01;
    opt[92] = 16;  // data directories
    const std::string res = versionResource(versionText);
    std::string rsrc;
    // type 16 -> name 1 -> language 0x409 -> data entry
    auto dir = [&](std::uint32_t id, std::uint32_t offset) {
        put32(rsrc, 0);
        put32(rsrc, 0);
        put32(rsrc, 0);
        put16(rsrc, 0);
        put16(rsrc, 1);
        put32(rsrc, id);
        put32(rsrc, offset);
    };
    // Each level takes 16 + 8 = 24 bytes, so the levels lie at 0, 0x18 and 0x30 and the data entry
    // at 0x48. The high bit marks an offset that leads to another level instead of to data.
    dir(16, 0x80000018);
    dir(1, 0x80000030);
    dir(0x409, 0x48);
    // The data entry needs an address in the loaded image, not an offset in the section: section
    // start 0x1000 plus 0x58, which is 0x48 and the entry's own 16 bytes.
    put32(rsrc, 0x1000 + 0x58);
    put32(rsrc, static_cast<std::uint32_t>(res.size()));
    put32(rsrc, 0);
    put32(rsrc, 0);
    rsrc += res;
    const auto size = static_cast<std::uint32_t>(rsrc.size());
    // The resource directory is number 2 in the list that begins at 96, hence 16 bytes further on.
    opt[96 + 16] = 0x00;
    opt[96 + 17] = 0x10;  // resource directory RVA 0x1000
    opt[96 + 20] = static_cast<char>(size & 0xFF);
    // Only the low two bytes of the size are written, so the section must stay below 65536 bytes.
    opt[96 + 21] = static_cast<char>(size >> 8);
    b += opt;
    std::string section(".rsrc\0\0\0", 8);
    // In order: size in memory, address in memory, size in the file and position in the file.
    put32(section, size);
    put32(section, 0x1000);
    put32(section, size);
    put32(section, 0x200);
    section += std::string(16, '\0');
    b += section;
    // The headers end at 0x160, so this only adds fill up to 0x200, the file position the section
    // header names.
    b.resize(0x200, '\0');
    return b + rsrc;
}

}  // namespace plat
