#include "foundation/IniFile.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <typeinfo>

#include "foundation/DebugLog.h"
#include "foundation/TextFile.h"

namespace {

// A control character (a byte below 0x20 but the tab). LF ends a line; any other one may stand
// where a damaged write or another writer's line break was, before a header.
bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; }

// Whether the text holds one. Every line read is looked at: sixteen bytes at a time where the
// processor has SSE2 (the last block overlapping the one before), one by one elsewhere and
// where a block holds a byte below 0x20.
bool hasControl(std::string_view text) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
#if defined(__SSE2__)
    if (text.size() >= 16) {
        const __m128i space = _mm_set1_epi8(0x20);
        for (const char* at = begin;; at += 16) {
            if (end - at < 16) at = end - 16;
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            // Unsigned: a byte is at least a blank when the larger of it and a blank is itself.
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(block, space), block)) != 0xFFFF &&
                std::any_of(at, at + 16, isControl))
                return true;
            if (at + 16 == end) return false;
        }
    }
#endif
    return std::any_of(begin, end, isControl);
}

std::uint32_t hashOf(std::string_view name) { return static_cast<std::uint32_t>(hashNoCase(name.data(), name.size())); }

// Bytes that show nothing: blanks, DEL, the no-break space and the byte-order marks (UTF-8,
// UTF-16 either way round).
constexpr std::string_view kInvisible[] = {" ", "\t", "\x7F", "\xA0", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};

// The text without what shows nothing at its ends.
std::string_view visiblePart(std::string_view text) {
    // Most lines begin and end with printable ASCII.
    const auto plain = [](char c) { return c > ' ' && c < 0x7F; };
    if (text.empty() || (plain(text.front()) && plain(text.back()))) return text;
    for (bool more = true; more;) {
        more = false;
        for (const std::string_view mark : kInvisible) {
            if (text.starts_with(mark)) {
                text.remove_prefix(mark.size());
                more = true;
            }
            if (text.ends_with(mark)) {
                text.remove_suffix(mark.size());
                more = true;
            }
        }
    }
    return text;
}

bool bracketed(std::string_view text) { return text.size() >= 2 && text.front() == '[' && text.back() == ']'; }

// Whether a line, trimmed of white space, is a header: "[name]", or that with bytes that show
// nothing around it and no "=" (such a line with one is a pair).
bool isHeader(std::string_view trimmed) {
    const std::string_view visible = visiblePart(trimmed);
    return bracketed(visible) && (visible.size() == trimmed.size() || visible.find('=') == std::string_view::npos);
}

// Whether a line that is no header ends like one behind visible text, without a "=" that would
// make it a pair: a header that something in front of it hid, or a damaged line.
bool endsLikeHeader(std::string_view trimmed) {
    const std::string_view visible = visiblePart(trimmed);
    return !visible.empty() && visible.back() == ']' && visible.find('[') != std::string_view::npos &&
           visible.find('=') == std::string_view::npos;
}

std::string_view trimmedView(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// What a line's pieces between its control characters are: a header among them (then the line
// is read as those pieces, each a line), one that ends like a header, or neither. Any line
// without a header piece keeps its control characters (a path that holds one is refused where
// it is used).
enum class Pieces { kPlain, kHeader, kEndsLikeHeader };

// Calls fn with each piece of the line between its control characters, in order, while it
// returns true.
template <typename Fn>
void forEachPiece(std::string_view line, Fn fn) {
    for (std::size_t from = 0, i = 0; i <= line.size(); ++i) {
        if (i < line.size() && !isControl(line[i])) continue;
        if (!fn(line.substr(from, i - from))) return;
        from = i + 1;
    }
}

Pieces piecesOf(std::string_view line) {
    if (!hasControl(line)) return Pieces::kPlain;
    Pieces found = Pieces::kPlain;
    forEachPiece(line, [&](std::string_view piece) {
        piece = trimmedView(piece);
        if (isHeader(piece)) {
            found = Pieces::kHeader;
            return false;
        }
        if (endsLikeHeader(piece)) found = Pieces::kEndsLikeHeader;
        return true;
    });
    return found;
}

// A line of the file being written, made to read back as the one line it is: a line break
// inside a name or a value is written as a blank, and so is every control character of a line
// whose pieces between them would read as (or like) a header.
void asOneLine(CStdString& line) {
    for (char& c : line) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    if (piecesOf(line) == Pieces::kPlain) return;
    for (char& c : line) {
        if (isControl(c)) c = ' ';
    }
}

}  // namespace

// ---- free functions -------------------------------------------------------------------

void trimAndUnquote(CStdString& text) {
    text.TrimLeft();
    text.TrimRight();
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        text.pop_back();
        text.erase(0, 1);
    }
}

bool splitNameValue(const CStdString& line, CStdString& name, CStdString& value) {
    const std::size_t equals = line.find('=');
    bool ok = true;
    if (equals == std::string::npos) {
        name = line;
        value.clear();
    } else if (equals == 0) {
        name.clear();
        value.clear();
        ok = false;
    } else {
        name.assign(line, 0, equals);
        value.assign(line, equals + 1, std::string::npos);
    }
    name.TrimRight();
    value.TrimLeft();
    trimAndUnquote(value);
    return ok;
}

// ---- IniSection -----------------------------------------------------------------------

std::size_t IniSection::slotOf(const CStdString& name, std::uint32_t hash) const {
    const std::size_t mask = index_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = index_[i];
        if (slot.place == 0) return i;
        if (slot.place == kVacated || slot.hash != hash) continue;
        const std::string_view known = nameOf(order_[slot.place - 1]);
        if (equalNoCase(known.data(), known.size(), name.data(), name.size())) return i;
    }
}

const IniSection::Entry* IniSection::find(const CStdString& name) const {
    if (index_.empty()) return nullptr;
    const Slot& slot = index_[slotOf(name, hashOf(name))];
    return slot.place == 0 ? nullptr : &order_[slot.place - 1];
}

void IniSection::rebuildIndex(std::size_t room) const {
    // The places of the entries left once the removed ones are out of the order.
    std::vector<std::uint32_t> moved;
    if (removed_) {
        moved.assign(order_.size() + 1, 0);
        std::uint32_t kept = 0;
        for (std::size_t i = 0; i < order_.size(); ++i) {
            if (order_[i].first == kRemoved) continue;
            order_[kept] = order_[i];
            moved[i + 1] = ++kept;
        }
        order_.resize(kept);
        removed_ = 0;
    }
    std::size_t size = 16;
    while (4 * (order_.size() + room) > 3 * size) size *= 2;
    std::vector<Slot> old(size, Slot{0, 0});
    old.swap(index_);
    // The names are known to differ, so each goes to the first free slot from its hash.
    const std::size_t mask = size - 1;
    for (const Slot& slot : old) {
        if (slot.place == 0 || slot.place == kVacated) continue;
        std::size_t i = slot.hash & mask;
        while (index_[i].place != 0) i = (i + 1) & mask;
        index_[i] = Slot{slot.hash, moved.empty() ? slot.place : moved[slot.place]};
    }
}

void IniSection::reserve(std::size_t pairs, std::size_t characters) {
    text_.reserve(text_.size() + characters);
    dups_.reserve(dups_.size() + pairs);
    order_.reserve(order_.size() + pairs);
    // Removed entries keep their slots until the index is made anew: they count as taken.
    if (4 * (order_.size() + pairs) > 3 * index_.size()) rebuildIndex(pairs);
}

bool IniSection::GetValue(const CStdString& name, CStdString& value) const {
    const Entry* entry = find(name);
    if (!entry) return false;
    value.assign(valueOf(*entry));
    return true;
}

bool IniSection::First() {
    compact();
    cursor_ = 0;
    return !order_.empty();
}

void IniSection::Next() {
    ++cursor_;
    ++dupCursor_;
}

bool IniSection::GetCurrentValue(CStdString& name, CStdString& value) {
    compact();
    if (cursor_ >= order_.size()) return false;
    const Entry& entry = order_[cursor_];
    name.assign(nameOf(entry));
    value.assign(valueOf(entry));
    return true;
}

bool IniSection::GetCurrentValueWithDups(CStdString& name, CStdString& value) {
    if (dupCursor_ >= dups_.size()) return false;
    name.assign(nameOf(dups_[dupCursor_]));
    value.assign(valueOf(dups_[dupCursor_]));
    return true;
}

void IniSection::AddValue(const CStdString& name, const CStdString& value) {
    const auto id = static_cast<std::uint32_t>(dups_.size());
    if (4 * (order_.size() + 1) > 3 * index_.size()) {
        // Room for a typical section's pairs at once.
        if (order_.empty()) {
            text_.reserve(128);
            dups_.reserve(8);
            order_.reserve(8);
        }
        rebuildIndex();
    }
    const std::uint32_t hash = hashOf(name);
    Slot& slot = index_[slotOf(name, hash)];
    const auto at = static_cast<std::uint32_t>(text_.size());
    text_.append(name).append(value);
    dups_.push_back(Pair{at, static_cast<std::uint32_t>(name.size()), static_cast<std::uint32_t>(at + name.size()),
                         static_cast<std::uint32_t>(value.size())});
    if (slot.place != 0) {
        order_[slot.place - 1].latest = id;
        return;
    }
    order_.push_back(Entry{id, id});
    slot = Slot{hash, static_cast<std::uint32_t>(order_.size())};
}

void IniSection::RemoveValue(const CStdString& name) {
    if (index_.empty()) return;
    Slot& slot = index_[slotOf(name, hashOf(name))];
    if (slot.place == 0) return;
    // Closing the gap in the order here would cost the section's size for each name removed.
    order_[slot.place - 1].first = kRemoved;
    slot.place = kVacated;
    ++removed_;
}

void IniSection::Merge(const IniSection& other, bool overwrite) {
    std::vector<const Entry*> sorted;
    sorted.reserve(other.order_.size());
    for (const Entry& entry : other.order_) {
        if (entry.first != kRemoved) sorted.push_back(&entry);
    }
    std::sort(sorted.begin(), sorted.end(), [&other](const Entry* x, const Entry* y) {
        const std::string_view a = other.nameOf(*x), b = other.nameOf(*y);
        return CollateNoCaseChars(a.data(), a.size(), b.data(), b.size()) < 0;
    });
    // Copies: merging a section into itself grows the texts read from.
    std::vector<std::pair<CStdString, CStdString>> pairs;
    pairs.reserve(sorted.size());
    for (const Entry* entry : sorted)
        pairs.emplace_back(CStdString(other.nameOf(*entry)), CStdString(other.valueOf(*entry)));
    CStdString existing;
    for (const auto& [name, value] : pairs)
        if (overwrite || !GetValue(name, existing)) AddValue(name, value);
}

bool IniSection::Write(TextFile& file, bool listMode) const {
    CStdString line, name, value;
    line = "[" + name_ + "]";
    asOneLine(line);
    line += '\n';
    bool ok = file.WriteString(line);
    // A derived section decides through GetValue what is written; a plain one holds the
    // value at hand.
    const bool plain = typeid(*this) == typeid(IniSection);
    for (const Entry& entry : order_) {
        if (entry.first == kRemoved) continue;
        const std::string_view key = nameOf(entry);
        std::string_view text = valueOf(entry);
        if (!plain) {
            name.assign(key);
            if (!GetValue(name, value)) continue;
            text = value;
        }
        if (listMode && key.find('#') != std::string_view::npos) {
            line.assign(text);
        } else {
            line.assign(key);
            line += '=';
            line.append(text);
        }
        asOneLine(line);
        line += '\n';
        ok = file.WriteString(line) && ok;
    }
    return file.WriteString("\n") && ok;
}

// ---- IniFile --------------------------------------------------------------------------

std::size_t IniFile::NoCaseHash::operator()(const CStdString& text) const {
    return hashNoCase(text.data(), text.size());
}

bool IniFile::NoCaseEqual::operator()(const CStdString& x, const CStdString& y) const {
    return equalNoCase(x.data(), x.size(), y.data(), y.size());
}

IniFile::IniFile(int listMode) : listMode_(listMode != 0) {}

IniFile::IniFile(const CStdString& fileName, int listMode) : fileName_(fileName), listMode_(listMode != 0) {
    Read(fileName_);
}

IniFile::~IniFile() { Clear(); }

void IniFile::MakeListKeyName(int number, CStdString& name) {
    CStdString digits;
    digits.Format("%d", number);
    name = "KEY#";
    if (number < 10) {
        name += "00";
    } else if (number < 100) {
        name += "0";
    }
    name += digits;
}

bool IniFile::Read(const CStdString& path) {
    TextFile file;
    if (!file.Open(path, TextFile::kRead, TextFile::kDetect)) return false;
    IniSection* current = nullptr;
    // A section's pairs are gathered and added at its end, with room made for all of them at
    // once. Grown pair by pair, a section's buffers double several times and leave the smaller
    // ones behind: on a large log, a first read then touches half as much fresh memory again,
    // and in a fresh process each new page costs more than the reading of its text.
    std::vector<std::pair<CStdString, CStdString>> pending;
    std::size_t count = 0;
    const auto addPending = [&] {
        std::size_t characters = 0;
        for (std::size_t i = 0; i < count; ++i) characters += pending[i].first.size() + pending[i].second.size();
        if (count) current->reserve(count, characters);
        for (std::size_t i = 0; i < count; ++i) current->AddValue(pending[i].first, pending[i].second);
        count = 0;
    };
    doubtfulLine_ = 0;
    CStdString line, piece, name;
    unsigned lineNumber = 0;
    const auto readLine = [&](CStdString& text) {
        text.TrimLeft();
        text.TrimRight();
        const std::string_view visible = visiblePart(text);
        if (visible.empty() || visible[0] == '#' || visible[0] == ';') return;
        // Behind bytes that show nothing a header is a header; unseen, its pairs would join the
        // section before it (and go with it).
        if (isHeader(text)) {
            name.assign(visible.substr(1, visible.size() - 2));
            name.TrimLeft();
            name.TrimRight();
            if (name.empty()) {
                getDebugLog() << "IniFile::Read " << path << " [line " << lineNumber << "]: Empty section" << std::endl;
                return;
            }
            addPending();
            current = GetOrAddSection(name);
            listCounter_ = 0;
            return;
        }
        if (!doubtfulLine_ && endsLikeHeader(text)) doubtfulLine_ = lineNumber;
        if (!current) {
            getDebugLog() << "IniFile::Read " << path << " [line " << lineNumber
                          << "]: Data found that does not belong to any section" << std::endl;
            return;
        }
        if (count == pending.size()) pending.emplace_back();
        auto& [pairName, pairValue] = pending[count];
        if (!splitNameValue(text, pairName, pairValue)) {
            getDebugLog() << "IniFile::Read " << path << " [line " << lineNumber
                          << "]: Could not parse name=value line" << std::endl;
            return;
        }
        if (pairValue.empty() && listMode_) {
            pairValue = pairName;
            MakeListKeyName(++listCounter_, pairName);
        }
        ++count;
    };
    while (file.ReadString(line)) {
        ++lineNumber;
        if (file.LastLineCut() && !doubtfulLine_) doubtfulLine_ = lineNumber;
        const Pieces pieces = piecesOf(line);
        if (pieces == Pieces::kEndsLikeHeader && !doubtfulLine_) doubtfulLine_ = lineNumber;
        if (pieces != Pieces::kHeader) {
            readLine(line);
            continue;
        }
        forEachPiece(line, [&](std::string_view text) {
            piece.assign(text.data(), text.size());
            readLine(piece);
            return true;
        });
    }
    addPending();
    encoding_ = file.GetEncoding() == TextFile::kUtf16Le ? kUtf16Le : kAnsi;
    file.Close();
    return true;
}

bool IniFile::Write(const CStdString& path) {
    if (path.empty()) {
        getDebugLog() << "IniFile::Write: empty file name!" << std::endl;
        return false;
    }
    TextFile file;
    if (!file.Open(path, TextFile::kWrite, encoding_)) {
        getDebugLog() << "IniFile::Write: Failed to open " << path << " for writing." << std::endl;
        return false;
    }
    bool ok = true;
    for (const auto& section : sections_) ok = section->Write(file, listMode_) && ok;
    // Close only replaces the old file when everything above was written.
    ok = file.Close() && ok;
    if (!ok) getDebugLog() << "IniFile::Write: Failed to write " << path << "." << std::endl;
    return ok;
}

IniSection* IniFile::GetSection(const CStdString& name) {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : it->second.front();
}

const IniSection* IniFile::FindSection(const CStdString& name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : it->second.front();
}

IniSection* IniFile::GetOrAddSection(const CStdString& name) {
    if (IniSection* found = GetSection(name)) return found;
    return appendSection(std::make_unique<IniSection>(name));
}

void IniFile::AddSection(IniSection* section) {
    if (!section) {
        getDebugLog() << "IniFile::AddSection: attempted to add a NULL section!" << std::endl;
        return;
    }
    appendSection(std::unique_ptr<IniSection>(section));
}

IniSection* IniFile::appendSection(std::unique_ptr<IniSection> section) {
    IniSection* raw = section.get();
    sections_.push_back(std::move(section));
    index_[raw->GetName()].push_back(raw);
    return raw;
}

IniSection* IniFile::RemoveSection(const CStdString& name, bool detach) {
    auto it = index_.find(name);
    if (it == index_.end()) return nullptr;
    IniSection* target = it->second.front();
    it->second.erase(it->second.begin());
    if (it->second.empty()) index_.erase(it);
    auto place = std::find_if(sections_.begin(), sections_.end(), [target](const auto& s) { return s.get() == target; });
    std::unique_ptr<IniSection> owned = std::move(*place);
    sections_.erase(place);
    if (detach) return owned.release();
    return nullptr;
}

void IniFile::Clear() {
    index_.clear();
    sections_.clear();
}

CStdString IniFile::GetValue(const CStdString& section, const CStdString& name) const {
    CStdString value;
    if (const IniSection* found = FindSection(section)) found->GetValue(name, value);
    return value;
}

void IniFile::SetValue(const CStdString& section, const CStdString& name, const CStdString& value) {
    if (section.empty()) {
        getDebugLog() << "IniFile::SetValue: section name cannot be empty" << std::endl;
        return;
    }
    if (name.empty()) {
        getDebugLog() << "IniFile::SetValue: value name cannot be empty" << std::endl;
        return;
    }
    IniSection* target = GetSection(section);
    if (!target) target = appendSection(std::make_unique<IniSection>(section));
    target->AddValue(name, value);
}

void IniFile::SetFileName(const CStdString& name) {
    if (&name != &fileName_) fileName_ = name;
}

bool IniPairs::read(const IniSection* section, std::size_t place, Pair& pair) {
    if (!section) return false;
    section->compact();
    if (place >= section->order_.size()) return false;
    const IniSection::Entry& entry = section->order_[place];
    pair.name.assign(section->nameOf(entry));
    pair.value.assign(section->valueOf(entry));
    return true;
}
