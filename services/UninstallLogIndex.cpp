#include "services/UninstallLogIndex.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <map>
#include <sstream>
#include <string_view>

#include "foundation/AsciiBlock.h"
#include "foundation/DebugLog.h"
#include "foundation/KeptKeys.h"
#include "foundation/StringTokenizer.h"

namespace {

// What a byte is in a plain path: 0 part of a name, 1 a separator, 2 a dot or blank (no name
// ends with one), 3 one no name may hold.
constexpr std::array<unsigned char, 256> kPlainByte = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 0x20; ++c) table[c] = 3;
    for (char c : {'\x7F', '/', '<', '>', ':', '"', '|'}) table[static_cast<unsigned char>(c)] = 3;
    table['.'] = table[' '] = 2;
    table['\\'] = 1;
    return table;
}();

// Whether the names after a plain path's drive ("C:\\") are as a plain path has them: no byte
// of kind 3, none empty, none ending in a dot or a blank. `before` says whether the byte before
// the first one ends no name (a separator, a dot or a blank: kind 1 or 2); on return it says
// that of the last byte.
bool plainBytes(const char* bytes, std::size_t size, bool& before) {
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char kind = kPlainByte[static_cast<unsigned char>(bytes[i])];
        if (kind == 3 || (kind == 1 && before)) return false;
        before = kind != 0;
    }
    return true;
}

#ifdef __SSE2__
// The bytes of a 16-byte block equal to c, one bit each.
inline unsigned equalBits(__m128i block, char c) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(c))));
}

// plainBytes of 16 bytes. A byte's verdict depends on itself and on the byte before it only
// (carried in `before`), so a block read again over bytes already checked, with `before` taken
// from the byte in front of it, judges them as the first time: what lets plainTail end on a
// block that overlaps the one before instead of reading past the path.
inline bool plainBlock(__m128i block, bool& before) {
    // Below 0x20, compared without sign: the bytes of other code pages are names' bytes.
    const unsigned control = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(block, _mm_set1_epi8(0x1F)), block)));
    const unsigned refused = control | equalBits(block, '\x7F') | equalBits(block, '/') | equalBits(block, '<') |
                             equalBits(block, '>') | equalBits(block, ':') | equalBits(block, '"') |
                             equalBits(block, '|');
    const unsigned separators = equalBits(block, '\\');
    const unsigned nameEnds = separators | equalBits(block, '.') | equalBits(block, ' ');
    if (refused || (separators & ((nameEnds << 1) | (before ? 1u : 0u)))) return false;
    before = (nameEnds >> 15) & 1;
    return true;
}

// A plain path's names as its place key has them, of 16 bytes.
inline __m128i placeBlock(__m128i block) {
    // A separator becomes "/": the bits where the two differ are flipped.
    const __m128i separator = _mm_cmpeq_epi8(block, _mm_set1_epi8('\\'));
    return _mm_xor_si128(lowerBlock(block), _mm_and_si128(separator, _mm_set1_epi8('\\' ^ '/')));
}
#endif

// Whether the names behind a plain path's "X:\\" are plain. It reads tail[0, size) and nothing
// else: a path may be a view into a larger text (a record of the log), with no NUL and perhaps
// no readable byte behind it. So every block lies inside the path: the full blocks from
// its start, then, for a rest, the last sixteen bytes (size >= 16), with `before` read from
// tail[size - 17], which exists because a rest means size > 16.
bool plainTail(const char* tail, std::size_t size) {
    if (size == 0) return false;
    bool before = true;  // the drive's separator
#ifdef __SSE2__
    // Sixteen bytes at a time: a path of a large product's log is checked once per record and
    // again when the record goes.
    if (size >= 16) {
        std::size_t i = 0;
        for (; i + 16 <= size; i += 16)
            if (!plainBlock(loadBlock(tail + i), before)) return false;
        if (i < size) {
            before = kPlainByte[static_cast<unsigned char>(tail[size - 17])] != 0;
            if (!plainBlock(loadBlock(tail + size - 16), before)) return false;
        }
        return !before;
    }
#endif
    return plainBytes(tail, size, before) && !before;
}

// Copies a plain path's names as its place key has them: folded to ASCII lower case, with "/"
// for each separator. Reads names[0, size) and writes out[0, size) only, as plainTail reads:
// the last block is made again from its own source bytes, so writing it over bytes already
// written changes none of them.
void placeOfNames(char* out, const char* names, std::size_t size) {
#ifdef __SSE2__
    if (size >= 16) {
        std::size_t i = 0;
        for (; i + 16 <= size; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), placeBlock(loadBlock(names + i)));
        // The last sixteen whole, over bytes already written: each is made from its source again.
        if (i < size)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size - 16), placeBlock(loadBlock(names + size - 16)));
        return;
    }
#endif
    for (std::size_t i = 0; i < size; ++i) out[i] = names[i] == '\\' ? '/' : toCLower(names[i]);
}

}  // namespace

namespace unstlog {

std::int64_t addSaturated(std::int64_t a, std::int64_t b) { return a > INT64_MAX - b ? INT64_MAX : a + b; }

void SectionIds::add(std::uint32_t id) {
    if (count_ < kInline) {
        inline_[count_] = id;
    } else {
        if (!more_) more_ = std::make_unique<std::vector<std::uint32_t>>();
        more_->push_back(id);
    }
    ++count_;
}

void SectionIds::remove(std::uint32_t id) {
    for (std::uint32_t i = 0; i < count_; ++i) {
        if (at(i) != id) continue;
        const std::uint32_t last = at(count_ - 1);
        if (i < kInline) {
            inline_[i] = last;
        } else {
            (*more_)[i - kInline] = last;
        }
        if (count_ > kInline) more_->pop_back();
        --count_;
        return;
    }
}

std::uint32_t PlaceHolders::hashOf(std::string_view key) {
    return static_cast<std::uint32_t>(hashNoCase(key.data(), key.size()));
}

SectionIds& PlaceHolders::at(std::string_view key) {
    if (4 * (live_ + 1) > 3 * slots_.size()) rebuild(2 * (live_ + 1));
    const std::uint32_t hash = hashOf(key);
    Slot& slot = slots_[slotOf(key, hash)];
    if (slot.entry != 0) return entries_[slot.entry - 1].ids;
    Entry entry;
    entry.at = texts_.size();
    entry.size = static_cast<std::uint32_t>(key.size());
    texts_.append(key);
    entries_.push_back(std::move(entry));
    slot = Slot{hash, static_cast<std::uint32_t>(entries_.size())};
    ++live_;
    return entries_.back().ids;
}

const SectionIds* PlaceHolders::find(std::string_view key) const {
    if (live_ == 0) return nullptr;
    const Slot& slot = slots_[slotOf(key, hashOf(key))];
    return slot.entry == 0 ? nullptr : &entries_[slot.entry - 1].ids;
}

SectionIds* PlaceHolders::find(std::string_view key) {
    return const_cast<SectionIds*>(static_cast<const PlaceHolders&>(*this).find(key));
}

void PlaceHolders::erase(std::string_view key) {
    const std::size_t slot = locate(key);
    if (slot != std::string::npos) eraseAt(slot);
}

std::size_t PlaceHolders::locate(std::string_view key) const {
    if (live_ == 0) return std::string::npos;
    const std::size_t slot = slotOf(key, hashOf(key));
    return slots_[slot].entry == 0 ? std::string::npos : slot;
}

void PlaceHolders::eraseAt(std::size_t gap) {
    Entry& entry = entries_[slots_[gap].entry - 1];
    entry.live = false;
    entry.ids = SectionIds();
    --live_;
    // The keys after it in its run move back into the gap where their searches would pass it.
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t next = (gap + 1) & mask; slots_[next].entry != 0; next = (next + 1) & mask) {
        const std::size_t home = slots_[next].hash & mask;
        const bool stays = gap <= next ? (gap < home && home <= next) : (gap < home || home <= next);
        if (stays) continue;
        slots_[gap] = slots_[next];
        gap = next;
    }
    slots_[gap] = Slot();
}

void PlaceHolders::clear() { *this = PlaceHolders(); }

void PlaceHolders::reserve(std::size_t keys, std::size_t characters) {
    texts_.reserve(characters);
    entries_.reserve(keys);
    if (4 * keys > 3 * slots_.size()) rebuild(keys);
}

std::size_t PlaceHolders::slotOf(std::string_view key, std::uint32_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.entry == 0) return i;
        if (slot.hash != hash) continue;
        const Entry& entry = entries_[slot.entry - 1];
        if (equalNoCase(texts_.data() + entry.at, entry.size, key.data(), key.size())) return i;
    }
}

void PlaceHolders::rebuild(std::size_t keys) {
    std::size_t size = 16;
    while (4 * keys > 3 * size) size *= 2;
    std::string texts;
    std::vector<Entry> entries;
    texts.reserve(texts_.capacity());
    entries.reserve(std::max(entries_.capacity(), keys));
    std::vector<std::uint32_t> hashes;
    hashes.reserve(live_);
    for (Entry& entry : entries_) {
        if (!entry.live) continue;
        const std::string_view text = textOf(entry);
        hashes.push_back(hashOf(text));
        entry.at = texts.size();
        texts.append(text);
        entries.push_back(std::move(entry));
    }
    texts_ = std::move(texts);
    entries_ = std::move(entries);
    slots_.assign(size, Slot());
    const std::size_t mask = size - 1;
    for (std::size_t e = 0; e < entries_.size(); ++e) {
        std::size_t i = hashes[e] & mask;
        while (slots_[i].entry != 0) i = (i + 1) & mask;
        slots_[i] = Slot{hashes[e], static_cast<std::uint32_t>(e + 1)};
    }
    live_ = entries_.size();
}

void PathCounter::cycleAt(const char* who, const CStdString& child) {
    getDebugLog() << who << ": component links form a cycle at " << child << std::endl;
}

Places placesOf(std::string_view section) {
    // The family's suffix ends the name before the owner's tag.
    const std::string_view first = section.substr(0, section.find(','));
    const auto endsWith = [&](std::size_t family) {
        const std::string_view suffix = kFamilySuffix[family];
        if (first.size() < suffix.size()) return false;
        const char* tail = first.data() + first.size() - suffix.size();
        for (std::size_t i = 0; i < suffix.size(); ++i)
            if (toCLower(tail[i]) != toCLower(suffix[i])) return false;
        return true;
    };
    if (endsWith(kFamily[kUnstFile]) || endsWith(kFamily[kUnstStartLink])) return Places::kPaths;
    return endsWith(kFamily[kUnstRegValue]) ? Places::kRegistry : Places::kTexts;
}

Places placesOf(unsigned type) {
    if (type >= kUnstItemTypeCount) return Places::kTexts;
    const std::size_t family = kFamily[type];
    if (family == kFamily[kUnstFile] || family == kFamily[kUnstStartLink]) return Places::kPaths;
    return family == kFamily[kUnstRegValue] ? Places::kRegistry : Places::kTexts;
}

namespace {

// The place key of a plain full path into `key`, the same text as PlaceKeys gives, checked and
// folded in one pass; false (key unspecified) for any other path.
bool plainPathKey(PathPlaces& paths, std::string_view path, std::string& key) {
    if (path.size() < 4 || path[1] != ':' || path[2] != '\\') return false;
    const char drive = toCLower(path[0]);
    if (drive < 'a' || drive > 'z') return false;
    const auto letter = static_cast<std::size_t>(drive - 'a');
    if (!paths.asked[letter]) {
        paths.roots[letter] = paths.keys.key(CStdString(path.substr(0, 3)));
        paths.asked[letter] = true;
    }
    const std::string& root = paths.roots[letter];
    if (root.empty()) return false;
    const char* tail = path.data() + 3;
    const std::size_t size = path.size() - 3;
    if (!plainTail(tail, size)) return false;
    key.resize(root.size() + 1 + size);
    std::memcpy(key.data(), root.data(), root.size());
    key[root.size()] = '/';
    placeOfNames(key.data() + root.size() + 1, tail, size);
    return true;
}

}  // namespace

void recordKey(PathPlaces& paths, Places places, std::string_view entry, bool keyRecord, std::string& key) {
    if (places == Places::kPaths && plainPathKey(paths, entry, key)) return;
    std::string made;
    if (places == Places::kPaths) made = paths.keys.key(CStdString(entry));
    if (places == Places::kRegistry) made = registryRecordPlace(CStdString(entry), keyRecord);
    if (made.empty()) {
        key.assign(entry);
    } else {
        key = std::move(made);
    }
}

std::string recordKey(PathPlaces& paths, Places places, std::string_view entry, bool keyRecord) {
    std::string key;
    recordKey(paths, places, entry, keyRecord, key);
    return key;
}

long decimalOf(std::string_view text) {
    // Nearly every record's value is one digit.
    if (text.size() == 1) return text[0] >= '0' && text[0] <= '9' ? text[0] - '0' : 0;
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // Past the range strtol gives its limit.
    const unsigned long limit = negative ? static_cast<unsigned long>(LONG_MAX) + 1 : LONG_MAX;
    unsigned long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const auto digit = static_cast<unsigned long>(text[i] - '0');
        if (value > (limit - digit) / 10) return negative ? LONG_MIN : LONG_MAX;
        value = value * 10 + digit;
    }
    if (!negative) return static_cast<long>(value);
    return value == limit ? LONG_MIN : -static_cast<long>(value);
}

std::string containerKey(Places places, const std::string& key) {
    if (places == Places::kPaths) return PlaceKeys::parentKey(key);
    return places == Places::kRegistry ? registryParentPlace(key) : std::string();
}

}  // namespace unstlog

bool isPlainPath(std::string_view path) {
    if (path.size() < 4 || path[1] != ':' || path[2] != '\\') return false;
    const char drive = toCLower(path[0]);
    if (drive < 'a' || drive > 'z') return false;
    return plainTail(path.data() + 3, path.size() - 3);
}

using namespace unstlog;

namespace {

bool endsWithNoCase(const CStdString& text, const CStdString& suffix) {
    return text.size() >= suffix.size() &&
           equalNoCase(text.data() + text.size() - suffix.size(), suffix.size(), suffix.data(), suffix.size());
}

// A component's section for a family suffix as `owner` writes it: shared components' sections
// carry no owner tag.
CStdString ownerSection(const UninstallLog& log, const CStdString& component, const char* suffix,
                           const CStdString& owner) {
    CStdString name = component + suffix;
    if (!owner.empty() && !log.isShared(component)) name += "," + owner;
    return name;
}

std::string lowered(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = toCLower(c);
    return out;
}

}  // namespace

// ---- the reference index ----------------------------------------------------------------

void UninstallLog::ReferenceIndex::reset() {
    places_ = PathPlaces();
    last_ = LastPlace();
    left_ = Left();
    built = false;
    weightsValid = false;
    ids.clear();
    names.clear();
    lastId_.reset();
    holders.clear();
    dependsOn.clear();
    for (auto& family : weights) family.clear();
}

const std::string& UninstallLog::ReferenceIndex::holderKey(Places places, const std::string& entry,
                                                           const std::string& value) const {
    return placeKey(places, entry, isKeyRecord(value));
}

const std::string& UninstallLog::ReferenceIndex::itemKey(unsigned type, const std::string& item) const {
    return placeKey(placesOf(type), item, type == kUnstRegKey);
}

const std::string& UninstallLog::ReferenceIndex::placeKey(Places places, const std::string& text,
                                                          bool keyRecord) const {
    if (places == Places::kTexts) return text;
    // A path's place is the same for a file and a folder record.
    if (places == Places::kPaths) keyRecord = false;
    if (!last_.known || last_.places != places || last_.keyRecord != keyRecord || last_.text != text) {
        left_ = Left();
        recordKey(places_, places, text, keyRecord, last_.key);
        last_.places = places;
        last_.keyRecord = keyRecord;
        last_.text = text;
        last_.known = true;
    }
    return last_.key;
}

void UninstallLog::ReferenceIndex::indexEntries(const UninstallLog& log) {
    reset();
    std::size_t entries = 0, characters = 0;
    for (std::size_t i = 0; i < log.GetSectionCount(); ++i) {
        log.GetSectionAt(i)->forEachPair([&](std::string_view entry, std::string_view) {
            ++entries;
            characters += entry.size() + 2;  // a path's key is its text, or a little more (its root's)
        });
    }
    holders.reserve(entries, characters);
    for (std::size_t i = 0; i < log.GetSectionCount(); ++i) {
        const IniSection* section = log.GetSectionAt(i);
        if (log.GetSection(section->GetName()) != section) continue;  // hidden behind an earlier one
        const std::string& name = section->GetName();
        const std::uint32_t sid = id(name);
        const Places places = placesOf(name);
        std::string key;
        // Read in place and keyed at once: a log of a large product holds a record per file.
        section->forEachPair([&](std::string_view entry, std::string_view value) {
            recordKey(places_, places, entry, isKeyRecord(value), key);
            holders.at(key).add(sid);
        });
    }
    built = true;
}

void UninstallLog::ReferenceIndex::computeWeights(const UninstallLog& log) {
    for (auto& family : weights) family.clear();
    dependsOn.clear();
    CStdStringList owners(CStdStringList::kRejectDuplicates);
    log.getOwners(owners);
    dependsOn.insert(id(kRoot));
    OwnersChildren children;
    children.owners.insert(owners.begin(), owners.end());
    for (const auto& owner : owners) addOwnerWalk(log, owner, children);
    addLinkWalk(log);
    weightsValid = true;
}

// One owner's walk from "Install": each component lists the children this owner has (shared
// ones it installed, others with its tag); every section reached weighs the number of paths.
// A section every owner walks ("Install", a shared component's) is read once for all of them:
// its entries are parted by the owners they belong to the first time one owner reaches it, so
// a log of many products costs its entries, not owners times entries.
void UninstallLog::ReferenceIndex::addOwnerWalk(const UninstallLog& log, const CStdString& owner,
                                                OwnersChildren& children) {
    auto depend = [&](const CStdString& sectionName) { dependsOn.insert(id(sectionName)); };
    // The children of the section's entries, by the owner who has each.
    auto partedBy = [&](const CStdString& section) {
        OwnersChildren::ByOwner parted;
        CStdString name, tag;
        std::vector<CStdString> installedBy;
        NameSet once;
        forEachEntry(log.GetSection(section), [&](const CStdString& entry, const CStdString&) {
            depend(entry + kSpecialSuffix);
            if (log.isShared(entry)) {
                // Every owner its list names (as isInList reads it), each once.
                installedBy.clear();
                once.clear();
                StringTokenizer(log.getSpecial(entry, kInstalledBy), ',', StringTokenizer::kTrim)
                    .getAllTokens(installedBy);
                for (const auto& by : installedBy)
                    if (children.owners.count(by) && once.insert(by).second) parted[by].push_back(entry);
            } else {
                UninstallLog::splitSectionName(entry, name, tag);
                if (children.owners.count(tag)) parted[tag].push_back(name);
            }
        });
        return parted;
    };
    PathCounter walk;
    walk.run(kRoot,
             [&](const CStdString& component, PathCounter::Children& out) {
                 const CStdString own = ownerSection(log, component, "", owner);
                 depend(own);
                 depend(component + kSpecialSuffix);
                 auto parted = children.bySection.find(own);
                 if (parted == children.bySection.end()) parted = children.bySection.emplace(own, partedBy(own)).first;
                 const auto mine = parted->second.find(owner);
                 if (mine != parted->second.end()) out.insert(out.end(), mine->second.begin(), mine->second.end());
             },
             "UninstallLog::countItemReferences");
    walk.forEachReached([&](const CStdString& component, std::int64_t paths) {
        for (std::size_t family = 0; family < kFamilyCount; ++family) {
            auto& weight = weights[family][id(ownerSection(log, component, kFamilySuffix[family], owner))];
            weight.tree = addSaturated(weight.tree, paths);
        }
    });
}

// Every link, whoever made it: a link "C,tag" names the sections "C,tag", "C_Files,tag" and
// so on; a shared component's sections carry no tag. Components the owners' walks miss (a
// shared one whose owners have no link of their own in "Install", a link one owner made
// below another's component) are still seen here.
void UninstallLog::ReferenceIndex::addLinkWalk(const UninstallLog& log) {
    auto depend = [&](const CStdString& sectionName) { dependsOn.insert(id(sectionName)); };
    auto linkSection = [&](const CStdString& link, std::size_t family) {
        const std::size_t comma = link.find(',');
        const CStdString base = comma == std::string::npos ? link : CStdString(link.substr(0, comma));
        depend(base + kSpecialSuffix);
        if (log.isShared(base)) return base + kFamilySuffix[family];
        const CStdString tag = comma == std::string::npos ? CStdString() : CStdString(link.substr(comma));
        return base + kFamilySuffix[family] + tag;
    };
    PathCounter links;
    links.run(kRoot,
              [&](const CStdString& link, PathCounter::Children& out) {
                  const CStdString section = linkSection(link, 0);
                  depend(section);
                  forEachEntry(log.GetSection(section),
                               [&](const CStdString& entry, const CStdString&) { out.push_back(entry); });
              },
              "UninstallLog::countItemReferences");
    links.forEachReached([&](const CStdString& link, std::int64_t paths) {
        for (std::size_t family = 0; family < kFamilyCount; ++family) {
            auto& weight = weights[family][id(linkSection(link, family))];
            weight.links = addSaturated(weight.links, paths);
        }
    });
}

std::int64_t UninstallLog::ReferenceIndex::count(unsigned type, const CStdString& item) const {
    std::int64_t tree = 0, links = 0;
    const std::string& key = itemKey(type, item);
    const SectionIds* found = left_.known && &key == &last_.key ? left_.holders : holders.find(key);
    if (!found) return 0;
    const auto& familyWeights = weights[kFamily[type]];
    for (std::uint32_t i = 0; i < found->size(); ++i) {
        auto weight = familyWeights.find(found->at(i));
        if (weight == familyWeights.end()) continue;
        tree = addSaturated(tree, weight->second.tree);
        links = addSaturated(links, weight->second.links);
    }
    return tree > links ? tree : links;
}

std::string UninstallLog::ReferenceIndex::differences(const UninstallLog& log) const {
    if (!built) return std::string();
    ReferenceIndex fresh;
    fresh.indexEntries(log);
    if (weightsValid) fresh.computeWeights(log);

    // Ids are given in the order names were first met: compare by name.
    auto namesById = [](const ReferenceIndex& index) {
        std::vector<std::string> names(index.ids.size());
        for (const auto& [name, sid] : index.ids) names[sid] = name;
        return names;
    };
    const std::vector<std::string> keptNames = namesById(*this), freshNames = namesById(fresh);
    auto sectionsOf = [](const SectionIds& sections, const std::vector<std::string>& names) {
        std::vector<std::string> out;
        for (std::uint32_t i = 0; i < sections.size(); ++i) out.push_back(lowered(names[sections.at(i)]));
        std::sort(out.begin(), out.end());
        return out;
    };
    auto join = [](const std::vector<std::string>& names) {
        std::string out;
        for (const auto& name : names) out += (out.empty() ? "" : ", ") + name;
        return "[" + out + "]";
    };

    std::ostringstream found;
    if (holders.size() != fresh.holders.size())
        found << "reference index: " << holders.size() << " entries, the log " << fresh.holders.size() << "; ";
    fresh.holders.forEach([&](std::string_view entry, const SectionIds& sections) {
        const SectionIds* kept = holders.find(entry);
        const std::vector<std::string> want = sectionsOf(sections, freshNames);
        const std::vector<std::string> have = kept ? sectionsOf(*kept, keptNames) : std::vector<std::string>();
        if (have != want)
            found << "reference index: \"" << entry << "\" held by " << join(have) << ", the log has it in "
                  << join(want) << "; ";
    });
    if (!weightsValid) return found.str();

    auto nameSet = [](const std::unordered_set<std::uint32_t>& ids, const std::vector<std::string>& names) {
        std::vector<std::string> out;
        for (std::uint32_t sid : ids) out.push_back(lowered(names[sid]));
        std::sort(out.begin(), out.end());
        return out;
    };
    if (nameSet(dependsOn, keptNames) != nameSet(fresh.dependsOn, freshNames))
        found << "reference weights depend on " << join(nameSet(dependsOn, keptNames)) << ", afresh on "
              << join(nameSet(fresh.dependsOn, freshNames)) << "; ";
    for (std::size_t family = 0; family < kFamilyCount; ++family) {
        auto byName = [&](const ReferenceIndex& index, const std::vector<std::string>& names) {
            std::map<std::string, std::pair<std::int64_t, std::int64_t>> out;
            for (const auto& [sid, weight] : index.weights[family])
                out[lowered(names[sid])] = {weight.tree, weight.links};
            return out;
        };
        const auto have = byName(*this, keptNames), want = byName(fresh, freshNames);
        if (have == want) continue;
        for (const auto& [section, weight] : want) {
            const auto kept = have.find(section);
            if (kept == have.end() || kept->second != weight)
                found << "reference weight of [" << section << "] is stale; ";
        }
        for (const auto& [section, weight] : have) {
            if (!want.count(section)) found << "reference weight of [" << section << "] is left over; ";
        }
    }
    return found.str();
}

// ---- the settings index -----------------------------------------------------------------

void UninstallLog::SettingsIndex::build(const UninstallLog& log, const CStdString& forOwner) {
    byComponent.clear();
    owner = forOwner;
    const CStdString plainSuffix = kSpecialSuffix;
    const CStdString ownedSuffix = plainSuffix + "," + owner;
    for (std::size_t i = 0; i < log.GetSectionCount(); ++i) {
        const IniSection* section = log.GetSectionAt(i);
        const CStdString& name = section->GetName();
        // One name can end in both ways (an owner whose own name ends in "_Special").
        if (endsWithNoCase(name, plainSuffix)) {
            Sections& sections = byComponent[name.substr(0, name.size() - plainSuffix.size())];
            if (!sections.plain) sections.plain = section;
        }
        if (!owner.empty() && endsWithNoCase(name, ownedSuffix)) {
            Sections& sections = byComponent[name.substr(0, name.size() - ownedSuffix.size())];
            if (!sections.owned) sections.owned = section;
        }
    }
    built = true;
}

std::string UninstallLog::SettingsIndex::differences(const UninstallLog& log) const {
    if (!built) return std::string();
    SettingsIndex fresh;
    fresh.build(log, owner);
    std::ostringstream found;
    for (const auto& [component, sections] : fresh.byComponent) {
        const auto kept = byComponent.find(component);
        if (kept == byComponent.end() || kept->second.plain != sections.plain || kept->second.owned != sections.owned)
            found << "settings index: the sections of \"" << component << "\" are not those of the log; ";
    }
    for (const auto& [component, sections] : byComponent) {
        if (!fresh.byComponent.count(component))
            found << "settings index: \"" << component << "\" has no settings section in the log; ";
    }
    return found.str();
}

// ---- other products' records ----------------------------------------------------------------

void UninstallLog::OthersIndex::build(const UninstallLog& log) {
    places_ = PathPlaces();
    named.clear();
    within.clear();
    folders.clear();
    lastAbove_ = LastAbove();
    sides_.clear();
    lastSide_ = nullptr;
    owner = log.getOwner();
    for (std::size_t i = 0; i < log.GetSectionCount(); ++i) {
        const IniSection* section = log.GetSectionAt(i);
        if (log.GetSection(section->GetName()) != section) continue;  // hidden behind an earlier one
        if (placesOf(section->GetName()) != Places::kTexts && othersSide(log, section->GetName()))
            countSection(log, section->GetName(), 1);
    }
    built = true;
}

void UninstallLog::OthersIndex::entry(const UninstallLog& log, const std::string& section, const std::string& name,
                                      const std::string& value, int sign) {
    entry(log, placesOf(section), section, name, value, sign);
}

void UninstallLog::OthersIndex::entry(const UninstallLog& log, Places places, const std::string& section,
                                      const std::string& name, const std::string& value, int sign) {
    if (places != Places::kTexts && othersSide(log, section)) count(places, name, value, sign);
}

void UninstallLog::OthersIndex::sectionGone(const UninstallLog& log, const std::string& section) {
    sides_.erase(section);
    lastSide_ = nullptr;
    textsChanged(log, section);
}

void UninstallLog::OthersIndex::textsChanged(const UninstallLog& log, const std::string& section) {
    // "<component>_Special" without a tag says whether the component is shared, and by whom.
    const std::size_t suffix = std::char_traits<char>::length(kSpecialSuffix);
    if (section.find(',') == std::string::npos && section.size() > suffix &&
        equalNoCase(section.data() + section.size() - suffix, suffix, kSpecialSuffix, suffix))
        settingsChanged(log, section.substr(0, section.size() - suffix));
}

bool UninstallLog::OthersIndex::othersSide(const UninstallLog& log, const std::string& section) {
    if (lastSide_ && lastSideName_ == section) return *lastSide_;
    lastSideName_ = section;
    const auto known = sides_.find(section);
    if (known != sides_.end()) {
        lastSide_ = &known->second;
        return known->second;
    }
    const bool others = classify(log, section);
    lastSide_ = &sides_.emplace(section, others).first->second;
    return others;
}

bool UninstallLog::OthersIndex::classify(const UninstallLog& log, const std::string& section) const {
    return log.isOthersSection(section);
}

void UninstallLog::OthersIndex::countSection(const UninstallLog& log, const std::string& section, int sign) {
    const Places places = placesOf(section);
    forEachEntry(log.GetSection(section),
                 [&](const CStdString& name, const CStdString& value) { count(places, name, value, sign); });
}

void UninstallLog::OthersIndex::count(Places places, const std::string& name, const std::string& value, int sign) {
    const std::string key = recordKey(places_, places, name, isKeyRecord(value));
    const auto add = [sign](std::unordered_map<std::string, std::int64_t>& counts, const std::string& place) {
        const auto it = counts.try_emplace(place, 0).first;
        it->second += sign;
        if (it->second == 0) counts.erase(it);
    };
    add(named, key);
    if (isKeyRecord(value)) {
        add(folders, key);
        lastAbove_ = LastAbove();
    }
    for (std::string folder = containerKey(places, key); !folder.empty(); folder = containerKey(places, folder))
        add(within, folder);
}

bool UninstallLog::OthersIndex::above(Places places, const std::string& place) {
    if (folders.empty() || places == Places::kTexts) return false;
    std::string folder = containerKey(places, place);
    if (lastAbove_.known && lastAbove_.places == places && lastAbove_.folder == folder) return lastAbove_.answer;
    bool answer = false;
    for (std::string at = folder; !at.empty() && !answer; at = containerKey(places, at))
        answer = folders.count(at) != 0;
    lastAbove_ = LastAbove{true, places, std::move(folder), answer};
    return answer;
}

void UninstallLog::OthersIndex::settingsChanged(const UninstallLog& log, const std::string& component) {
    for (const std::size_t family : {kFamily[kUnstFile], kFamily[kUnstRegValue], kFamily[kUnstStartLink]}) {
        const std::string section = component + kFamilySuffix[family];
        const auto known = sides_.find(section);
        if (known == sides_.end()) continue;  // no entry counted yet: judged when one comes
        const bool others = classify(log, section);
        if (others == known->second) continue;
        known->second = others;
        if (log.GetSection(section)) countSection(log, section, others ? 1 : -1);
    }
}

std::string UninstallLog::OthersIndex::differences(const UninstallLog& log) const {
    // Built for another owner, it is built again before it is read.
    if (!built || owner != log.getOwner()) return std::string();
    OthersIndex fresh;
    fresh.build(log);
    std::ostringstream found;
    for (const auto* counts : {&named, &within, &folders}) {
        const auto& want = counts == &named ? fresh.named : counts == &within ? fresh.within : fresh.folders;
        const char* what = counts == &named ? "named" : counts == &within ? "held" : "named as a folder or key";
        for (const auto& [place, n] : want) {
            const auto kept = counts->find(place);
            if (kept == counts->end() || kept->second != n)
                found << "others index: \"" << place << "\" " << what << " "
                      << (kept == counts->end() ? 0 : kept->second) << " times, the log " << n << "; ";
        }
        for (const auto& [place, n] : *counts)
            if (!want.count(place)) found << "others index: \"" << place << "\" is left over; ";
    }
    return found.str();
}

// ---- the components the owner's walk reaches ----------------------------------------------------

void UninstallLog::LoggedIndex::build(const UninstallLog& log) {
    reached.clear();
    dependsOn.clear();
    owner = log.getOwner();
    log.walkChildren(kRoot, false, [&](const CStdString& component, const std::vector<CStdString>& children) {
        // What getChildren read: whether the component is shared (its settings), its section, and
        // of each entry whether it is shared and by whom (the entry's settings).
        dependsOn.insert(component + kSpecialSuffix);
        const CStdString section = log.getSection(kUnstComponent, component);
        dependsOn.insert(section);
        forEachEntry(log.GetSection(section),
                     [&](const CStdString& entry, const CStdString&) { dependsOn.insert(entry + kSpecialSuffix); });
        reached.insert(children.begin(), children.end());
        return false;
    });
    built = true;
}

std::string UninstallLog::LoggedIndex::differences(const UninstallLog& log) const {
    // Built for another owner, it is built again before it is read.
    if (!built || owner != log.getOwner()) return std::string();
    LoggedIndex fresh;
    fresh.build(log);
    std::ostringstream found;
    for (const auto& component : fresh.reached)
        if (!reached.count(component)) found << "logged index: \"" << component << "\" is logged, the index misses it; ";
    for (const auto& component : reached)
        if (!fresh.reached.count(component)) found << "logged index: \"" << component << "\" is no longer logged; ";
    return found.str();
}
