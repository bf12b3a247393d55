#include "foundation/IniFile.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <memory>
#include <typeinfo>
#include <utility>

#include "foundation/DebugLog.h"
#include "foundation/TextFile.h"
#include "platform/CodePage.h"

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

std::string_view trimmedView(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// How the reader takes a line (or a piece of one), as Windows' own profile reader does: one that
// starts with "[" (behind bytes that show nothing) is a header named up to its first "]",
// whatever follows. A line the reader may take otherwise than Windows is doubtful: one that
// starts with "[" and holds no "]", one with only bytes beyond ASCII before its first "[" (a
// blank of a code page or of UTF-8 this reader does not skip), and one that ends like a header
// behind visible text, without a "=" that would make it a pair (a damaged line).
// A list of lines (list mode: a component file's action lists, whose lines may begin with a
// bracketed label) is no file of Windows': there a header is "[name]" with nothing visible
// after it, and with no "=" when bytes that show nothing stand around it.
enum class Reading { kPair, kHeader, kDoubtful };

Reading readingOf(std::string_view line, bool listMode) {
    const std::string_view trimmed = trimmedView(line);
    const std::string_view visible = visiblePart(trimmed);
    const std::size_t open = visible.find('[');
    if (open == std::string_view::npos) return Reading::kPair;
    const bool endsLikeHeader = visible.back() == ']' && visible.find('=') == std::string_view::npos;
    if (listMode) {
        if (open == 0 && visible.size() >= 2 && visible.back() == ']' &&
            (visible.size() == trimmed.size() || visible.find('=') == std::string_view::npos))
            return Reading::kHeader;
        return endsLikeHeader ? Reading::kDoubtful : Reading::kPair;
    }
    if (open == 0) return visible.find(']') == std::string_view::npos ? Reading::kDoubtful : Reading::kHeader;
    const bool beyondAscii = std::all_of(visible.begin(), visible.begin() + open,
                                         [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    return beyondAscii || endsLikeHeader ? Reading::kDoubtful : Reading::kPair;
}

// How Read takes a whole line (one without a header among its pieces): trimmed, behind what
// shows nothing. So bytes that show nothing around a list's "[name=value]" do not make it a
// pair there; a writer that judges its lines otherwise would put down a header it took for a pair.
Reading lineReading(std::string_view line, bool listMode) {
    return readingOf(visiblePart(trimmedView(line)), listMode);
}

// The name of a header line (one read as Reading::kHeader): up to its first "]" (in list mode,
// its last), trimmed.
std::string_view headerName(std::string_view line, bool listMode) {
    const std::string_view visible = visiblePart(trimmedView(line));
    const std::size_t close = listMode ? visible.size() - 1 : visible.find(']');
    return trimmedView(visible.substr(1, close - 1));
}

// What a line's pieces between its control characters are: a header among them (then the line
// is read as those pieces, each a line), a doubtful one, or neither. Any line
// without a header piece keeps its control characters (a path that holds one is refused where
// it is used).
enum class Pieces { kPlain, kHeader, kDoubtful };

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

Pieces piecesOf(std::string_view line, bool listMode) {
    if (!hasControl(line)) return Pieces::kPlain;
    Pieces found = Pieces::kPlain;
    forEachPiece(line, [&](std::string_view piece) {
        const Reading reading = readingOf(piece, listMode);
        if (reading == Reading::kHeader) {
            found = Pieces::kHeader;
            return false;
        }
        if (reading == Reading::kDoubtful) found = Pieces::kDoubtful;
        return true;
    });
    return found;
}

// A line of the file being written, made to read back as the one line it is: a line break
// inside a name or a value is written as a blank, and so is every control character of the value
// (from `valueAt`) of a line whose pieces between them would read as (or like) a header, and the
// name's too where that is not enough. A name the format holds (IniFile::HoldsName) so stays that
// name whatever its value: the "=" before the value keeps any piece that holds it a pair.
void asOneLine(CStdString& line, bool listMode, std::size_t valueAt = 0) {
    for (char& c : line) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    for (const std::size_t from : {valueAt, std::size_t{0}}) {
        if (piecesOf(line, listMode) == Pieces::kPlain) return;
        std::replace_if(line.begin() + static_cast<std::ptrdiff_t>(from), line.end(), isControl, ' ');
    }
}

// A written line as a UTF-16 file gives it back where it holds a NUL or a byte beyond ASCII:
// through the code page (a byte it does not hold comes back as "?"), zero units in front of the
// text skipped, cut at the next one.
std::string throughUtf16(std::string line) {
    if (std::none_of(line.begin(), line.end(), [](char c) { return c == '\0' || (c & 0x80); })) return line;
    std::u16string units = plat::ansiToUtf16(line);
    units.erase(0, units.find_first_not_of(u'\0'));
    units.erase(std::min(units.find(u'\0'), units.size()));
    line = plat::utf16ToAnsi(units);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// The name a header line, written as it is, is read back under (empty: it reads as no header of
// its own). A line break cuts it in two; a control character before a header piece makes the
// reader take the pieces as lines; the reader trims the name and cuts it at its first "]" (in
// list mode, its last).
std::string readBackHeader(std::string line, bool listMode, bool wide) {
    if (line.find('\n') != std::string::npos) return {};
    if (wide) line = throughUtf16(std::move(line));
    if (piecesOf(line, listMode) == Pieces::kHeader) return {};
    if (lineReading(line, listMode) != Reading::kHeader) return {};
    return std::string(headerName(line, listMode));
}

// A line for the debug log: a control character shown as "?", so that it stays one line.
std::string shownLine(std::string text) {
    std::replace_if(text.begin(), text.end(), isControl, '?');
    return text;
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

// ---- the store ------------------------------------------------------------------------

// Blocks carved one after the other out of large chunks, freed all at once: the sections a
// file read cost their bytes and nothing for each allocation.
class IniStore {
public:
    void* allocate(std::size_t size, std::size_t align) {
        top_ = alignUp(top_, align);
        if (!top_ || static_cast<std::size_t>(end_ - top_) < size) {
            const std::size_t chunk = std::max(size + align, next_);
            next_ = std::min<std::size_t>(next_ * 2, kLargestChunk);
            chunks_.push_back(std::make_unique_for_overwrite<char[]>(chunk));
            top_ = alignUp(chunks_.back().get(), align);
            end_ = chunks_.back().get() + chunk;
        }
        char* block = top_;
        top_ += size;
        return block;
    }
    // Grows the last block given out in place when it is the block and there is room.
    bool extend(const void* block, std::size_t size, std::size_t more) {
        if (static_cast<const char*>(block) + size != top_ || static_cast<std::size_t>(end_ - top_) < more)
            return false;
        top_ += more;
        return true;
    }

private:
    static constexpr std::size_t kLargestChunk = std::size_t{1} << 20;
    static char* alignUp(char* at, std::size_t align) {
        const auto value = reinterpret_cast<std::uintptr_t>(at);
        return reinterpret_cast<char*>((value + align - 1) & ~(static_cast<std::uintptr_t>(align) - 1));
    }

    std::vector<std::unique_ptr<char[]>> chunks_;
    char* top_ = nullptr;
    char* end_ = nullptr;
    std::size_t next_ = std::size_t{64} << 10;
};

// ---- IniSection -----------------------------------------------------------------------

namespace {

// A section of at most this many names is searched name by name; a larger one is indexed.
constexpr std::size_t kLinear = 16;
constexpr std::uint32_t kRemoved = UINT32_MAX;
constexpr std::uint32_t kVacated = UINT32_MAX;

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && equalNoCase(a.data(), a.size(), b.data(), b.size());
}

}  // namespace

struct IniSection::Frozen {
    std::uint32_t nameSize;
    // Pairs, and live names (fewer where a name repeats); at most kLinear.
    std::uint16_t count;
    std::uint16_t live;

    // Where the pairs stand, from the block's start: behind the name.
    static std::size_t pairsAt(std::size_t nameSize) {
        return (sizeof(Frozen) + nameSize + alignof(Pair) - 1) / alignof(Pair) * alignof(Pair);
    }
    const char* name() const { return reinterpret_cast<const char*>(this + 1); }
    const Pair* pairs() const {
        return reinterpret_cast<const Pair*>(reinterpret_cast<const char*>(this) + pairsAt(nameSize));
    }
    // The order, where a name repeats; else the pairs are the order.
    const Entry* order() const { return reinterpret_cast<const Entry*>(pairs() + count); }
    // Each pair's name and value, back to back, behind the order.
    const char* texts() const { return reinterpret_cast<const char*>(order() + (live == count ? 0 : live)); }
};

struct IniSection::Body {
    // A slot of the name index: the name's hash and its entry's raw place plus one (zero: an
    // empty slot; kVacated: a removed name's, which a search passes over).
    struct Slot {
        std::uint32_t hash;
        std::uint32_t place;
    };

    // The name, then each pair's name and value, back to back.
    std::string text;
    std::uint32_t nameSize = 0;
    // Every pair added; a pair's id is its index.
    std::vector<Pair> pairs;
    // Live names in order of first addition, with the entries of names removed since the order
    // was last compacted (removed counts them, their `first` is kRemoved): a removal only marks
    // its entry and slot.
    std::vector<Entry> order;
    std::size_t removed = 0;
    // Open addressing over order (a power-of-two size, at most three quarters full counting the
    // slots of removed names), only for a section of more than kLinear entries.
    std::vector<Slot> index;
    std::uint32_t layout = 0;
    // The section's object stands in its file's store (the file ends it; detaching copies it).
    bool inStore = false;

    std::string_view textOf(std::uint32_t at, std::uint32_t size) const { return {text.data() + at, size}; }
    std::string_view nameOf(const Pair& pair) const { return textOf(pair.at, pair.nameSize); }
    std::string_view valueOf(const Pair& pair) const { return textOf(pair.at + pair.nameSize, pair.valueSize); }
    std::string_view nameOf(const Entry& entry) const { return nameOf(pairs[entry.first]); }

    std::size_t slotOf(std::string_view name, std::uint32_t hash) const {
        const std::size_t mask = index.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = index[i];
            if (slot.place == 0) return i;
            if (slot.place == kVacated || slot.hash != hash) continue;
            if (sameName(nameOf(order[slot.place - 1]), name)) return i;
        }
    }

    std::size_t find(std::string_view name) const {
        if (!index.empty()) {
            const Slot& slot = index[slotOf(name, hashOf(name))];
            return slot.place == 0 ? std::string_view::npos : slot.place - 1;
        }
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i].first != kRemoved && sameName(nameOf(order[i]), name)) return i;
        return std::string_view::npos;
    }

    // Marks the entry at that raw place removed. Closing the gap in the order here would cost the
    // section's size for each name removed.
    void markRemoved(std::size_t raw) {
        order[raw].first = kRemoved;
        ++removed;
        ++layout;
    }
    // Marks the entry of a slot removed and the slot vacated.
    void vacate(Slot& slot) {
        markRemoved(slot.place - 1);
        slot.place = kVacated;
    }

    // Takes the removed entries out of the order and makes the index anew (none for a small
    // section), with room for `room` more names.
    void rebuild(std::size_t room) {
        if (removed) {
            std::erase_if(order, [](const Entry& entry) { return entry.first == kRemoved; });
            removed = 0;
            ++layout;
        }
        index.clear();
        if (order.size() + room <= kLinear) return;
        std::size_t size = 16;
        while (4 * (order.size() + room) > 3 * size) size *= 2;
        index.assign(size, Slot{0, 0});
        const std::size_t mask = size - 1;
        for (std::size_t place = 0; place < order.size(); ++place) {
            const std::uint32_t hash = hashOf(nameOf(order[place]));
            std::size_t i = hash & mask;
            while (index[i].place != 0) i = (i + 1) & mask;
            index[i] = Slot{hash, static_cast<std::uint32_t>(place + 1)};
        }
    }
};

IniSection::IniSection() : IniSection(CStdString()) {}

IniSection::IniSection(const CStdString& name) : body_(new Body) {
    body_->text = name;
    body_->nameSize = static_cast<std::uint32_t>(name.size());
}

IniSection::IniSection(const Frozen* frozen) : frozen_(frozen) {}

bool IniSection::inStore() const { return frozen_ || body_->inStore; }

IniSection::~IniSection() { delete body_; }

std::string_view IniSection::name() const {
    return body_ ? std::string_view(body_->text.data(), body_->nameSize)
                 : std::string_view(frozen_->name(), frozen_->nameSize);
}

std::size_t IniSection::rawCount() const { return body_ ? body_->order.size() : frozen_->live; }

bool IniSection::entryAt(std::size_t raw, std::string_view& name, std::string_view& value) const {
    if (!body_) {
        if (frozen_->live == frozen_->count) {
            pairAt(raw, name, value);
            return true;
        }
        const Entry& entry = frozen_->order()[raw];
        std::string_view unused;
        pairAt(entry.first, name, unused);
        pairAt(entry.latest, unused, value);
        return true;
    }
    const Entry& entry = body_->order[raw];
    if (entry.first == kRemoved) return false;
    name = body_->nameOf(body_->pairs[entry.first]);
    value = body_->valueOf(body_->pairs[entry.latest]);
    return true;
}

std::size_t IniSection::pairCount() const { return body_ ? body_->pairs.size() : frozen_->count; }

void IniSection::pairAt(std::size_t id, std::string_view& name, std::string_view& value) const {
    if (body_) {
        name = body_->nameOf(body_->pairs[id]);
        value = body_->valueOf(body_->pairs[id]);
        return;
    }
    const Pair& pair = frozen_->pairs()[id];
    name = std::string_view(frozen_->texts() + pair.at, pair.nameSize);
    value = std::string_view(frozen_->texts() + pair.at + pair.nameSize, pair.valueSize);
}

std::size_t IniSection::find(std::string_view name) const {
    if (body_) return body_->find(name);
    std::string_view known, value;
    for (std::size_t i = 0; i < frozen_->live; ++i) {
        entryAt(i, known, value);
        if (sameName(known, name)) return i;
    }
    return std::string_view::npos;
}

std::uint32_t IniSection::layout() const { return body_ ? body_->layout : 0; }

std::size_t IniSection::GetValueCount() const { return body_ ? body_->order.size() - body_->removed : frozen_->live; }

IniSection::Body& IniSection::thaw() {
    if (body_) return *body_;
    // The order of a frozen section is its pairs': a body's order starts the same, so places
    // (and walks under way) stay.
    auto body = std::make_unique<Body>();
    const std::uint32_t count = frozen_->count;
    const Pair* pairs = frozen_->pairs();
    const std::uint32_t nameSize = frozen_->nameSize;
    const std::size_t size = count ? pairs[count - 1].at + pairs[count - 1].nameSize + pairs[count - 1].valueSize : 0;
    body->text.reserve(nameSize + size);
    body->text.assign(frozen_->name(), nameSize).append(frozen_->texts(), size);
    body->nameSize = nameSize;
    body->pairs.assign(pairs, pairs + count);
    for (Pair& pair : body->pairs) pair.at += nameSize;
    body->inStore = true;
    if (frozen_->live == count) {
        body->order.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) body->order.push_back(Entry{i, i});
    } else {
        body->order.assign(frozen_->order(), frozen_->order() + frozen_->live);
    }
    body->rebuild(0);
    body_ = body.release();
    frozen_ = nullptr;
    return *body_;
}

void IniSection::compact() {
    if (body_ && body_->removed) body_->rebuild(0);
}

void IniSection::reserve(std::size_t pairs, std::size_t characters) {
    Body& body = thaw();
    body.text.reserve(body.text.size() + characters);
    body.pairs.reserve(body.pairs.size() + pairs);
    body.order.reserve(body.order.size() + pairs);
    // Removed entries keep their slots until the index is made anew: they count as taken.
    if (body.order.size() + pairs > kLinear && 4 * (body.order.size() + pairs) > 3 * body.index.size())
        body.rebuild(pairs);
}

bool IniSection::GetValue(const CStdString& name, CStdString& value) const {
    const std::size_t raw = find(name);
    if (raw == std::string_view::npos) return false;
    std::string_view known, latest;
    entryAt(raw, known, latest);
    value.assign(latest);
    return true;
}

bool IniSection::First() {
    compact();
    cursor_ = 0;
    return GetValueCount() != 0;
}

void IniSection::Next() {
    ++cursor_;
    ++dupCursor_;
}

bool IniSection::GetCurrentValue(CStdString& name, CStdString& value) {
    compact();
    if (cursor_ >= rawCount()) return false;
    std::string_view known, latest;
    entryAt(cursor_, known, latest);
    name.assign(known);
    value.assign(latest);
    return true;
}

bool IniSection::GetCurrentValueWithDups(CStdString& name, CStdString& value) {
    if (dupCursor_ >= pairCount()) return false;
    std::string_view known, text;
    pairAt(dupCursor_, known, text);
    name.assign(known);
    value.assign(text);
    return true;
}

void IniSection::AddValue(const CStdString& name, const CStdString& value) {
    Body& body = thaw();
    const auto id = static_cast<std::uint32_t>(body.pairs.size());
    if (body.order.size() + 1 > kLinear && 4 * (body.order.size() + 1) > 3 * body.index.size()) body.rebuild(1);
    const auto at = static_cast<std::uint32_t>(body.text.size());
    std::uint32_t hash = 0;
    std::size_t slot = 0, raw = std::string_view::npos;
    if (body.index.empty()) {
        raw = body.find(name);
    } else {
        hash = hashOf(name);
        slot = body.slotOf(name, hash);
        if (body.index[slot].place != 0) raw = body.index[slot].place - 1;
    }
    body.text.append(name).append(value);
    body.pairs.push_back(Pair{at, static_cast<std::uint32_t>(name.size()), static_cast<std::uint32_t>(value.size())});
    if (raw != std::string_view::npos) {
        body.order[raw].latest = id;
        return;
    }
    body.order.push_back(Entry{id, id});
    if (!body.index.empty()) body.index[slot] = Body::Slot{hash, static_cast<std::uint32_t>(body.order.size())};
}

void IniSection::RemoveValue(const CStdString& name) {
    const std::size_t raw = find(name);
    if (raw != std::string_view::npos) removeAt(raw, name);
}

bool IniSection::RemoveValue(const CStdString& name, CStdString& value) {
    if (body_ && !body_->index.empty()) {
        // The slot found is the one to vacate: the name is hashed once.
        Body::Slot& slot = body_->index[body_->slotOf(name, hashOf(name))];
        if (slot.place == 0) return false;
        value.assign(body_->valueOf(body_->pairs[body_->order[slot.place - 1].latest]));
        body_->vacate(slot);
        return true;
    }
    const std::size_t raw = find(name);
    if (raw == std::string_view::npos) return false;
    std::string_view known, latest;
    entryAt(raw, known, latest);
    value.assign(latest);
    removeAt(raw, name);
    return true;
}

void IniSection::removeAt(std::size_t raw, std::string_view name) {
    // A frozen section's places stay those of its body.
    Body& body = thaw();
    if (body.index.empty()) {
        body.markRemoved(raw);
    } else {
        body.vacate(body.index[body.slotOf(name, hashOf(name))]);
    }
}

void IniSection::Merge(const IniSection& other, bool overwrite) {
    // Copies: merging a section into itself grows the texts read from.
    std::vector<std::pair<CStdString, CStdString>> pairs;
    pairs.reserve(other.GetValueCount());
    std::string_view name, value;
    for (std::size_t raw = 0; raw < other.rawCount(); ++raw)
        if (other.entryAt(raw, name, value)) pairs.emplace_back(CStdString(name), CStdString(value));
    std::sort(pairs.begin(), pairs.end(), [](const auto& x, const auto& y) {
        return CollateNoCaseChars(x.first.data(), x.first.size(), y.first.data(), y.first.size()) < 0;
    });
    CStdString existing;
    for (const auto& [key, text] : pairs)
        if (overwrite || !GetValue(key, existing)) AddValue(key, text);
}

void IniSection::adopt(IniStore& store, const std::vector<std::pair<CStdString, CStdString>>& pairs,
                       std::size_t count) {
    if (!count) return;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < count; ++i) characters += pairs[i].first.size() + pairs[i].second.size();
    if (!frozen_ || frozen_->count != 0 || count > kLinear) {
        reserve(count, characters);
        for (std::size_t i = 0; i < count; ++i) AddValue(pairs[i].first, pairs[i].second);
        return;
    }
    // The order: each name at its first pair, with its latest.
    Entry order[kLinear];
    std::size_t live = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t known = 0;
        while (known < live && !sameName(pairs[order[known].first].first, pairs[i].first)) ++known;
        if (known == live) order[live++].first = static_cast<std::uint32_t>(i);
        order[known].latest = static_cast<std::uint32_t>(i);
    }
    // The block of the name alone grows into the whole section's, in place when nothing was
    // stored after it (the usual case: the header was the last thing read).
    const std::size_t start = sizeof(Frozen) + frozen_->nameSize;
    const std::size_t orderSize = live == count ? 0 : live * sizeof(Entry);
    const std::size_t size = Frozen::pairsAt(frozen_->nameSize) + count * sizeof(Pair) + orderSize + characters;
    void* block = const_cast<Frozen*>(frozen_);
    if (!store.extend(block, start, size - start)) {
        block = store.allocate(size, alignof(Frozen));
        std::memcpy(block, frozen_, start);
    }
    auto* frozen = static_cast<Frozen*>(block);
    frozen->count = static_cast<std::uint16_t>(count);
    frozen->live = static_cast<std::uint16_t>(live);
    auto* out = const_cast<Pair*>(frozen->pairs());
    if (orderSize) std::memcpy(const_cast<Entry*>(frozen->order()), order, orderSize);
    char* texts = const_cast<char*>(frozen->texts());
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto& [key, text] = pairs[i];
        std::memcpy(texts + at, key.data(), key.size());
        std::memcpy(texts + at + key.size(), text.data(), text.size());
        out[i] = Pair{static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(key.size()),
                      static_cast<std::uint32_t>(text.size())};
        at += key.size() + text.size();
    }
    frozen_ = frozen;
}

template <typename Fn>
bool IniSection::forEachLine(bool listMode, Fn fn) const {
    CStdString line, name, value;
    // The header as it is: blanking a control character in it would name another section.
    line = "[";
    line.append(this->name());
    line += ']';
    if (!fn(line, true)) return false;
    // A derived section decides through GetValue what is written; a plain one holds the
    // value at hand.
    const bool plain = typeid(*this) == typeid(IniSection);
    std::string_view key, text;
    for (std::size_t raw = 0; raw < rawCount(); ++raw) {
        if (!entryAt(raw, key, text)) continue;
        if (!plain) {
            name.assign(key);
            if (!GetValue(name, value)) continue;
            text = value;
        }
        std::size_t valueAt = 0;
        if (listMode && key.find('#') != std::string_view::npos) {
            line.assign(text);
        } else {
            line.assign(key);
            line += '=';
            valueAt = line.size();
            line.append(text);
        }
        asOneLine(line, listMode, valueAt);
        if (!fn(line, false)) return false;
    }
    return true;
}

bool IniSection::readsBack(bool listMode, CStdString& faulty, bool wide) const {
    return forEachLine(listMode, [&](const CStdString& line, bool header) {
        // A header reads back as this very section, or the pairs after it would join another
        // one (or a section of no name). A pair read as a header would move the pairs after it
        // into another section; one the reader only doubts is still its pair.
        const bool ok = header ? !name().empty() && readBackHeader(line, listMode, wide) == name()
                               : lineReading(line, listMode) != Reading::kHeader;
        if (!ok) faulty = line;
        return ok;
    });
}

bool IniSection::writesDoubtful(bool listMode, CStdString& line) const {
    return !forEachLine(listMode, [&line, listMode](const CStdString& written, bool header) {
        // A header keeps its control characters: the reader doubts one with a piece such as "[".
        const bool doubtful = header ? piecesOf(written, listMode) == Pieces::kDoubtful
                                     : lineReading(written, listMode) == Reading::kDoubtful;
        if (!doubtful) return true;
        line = written;
        return false;
    });
}

bool IniSection::Write(TextFile& file, bool listMode) const {
    bool ok = true;
    forEachLine(listMode, [&](CStdString& line, bool) {
        line += '\n';
        ok = file.WriteString(line) && ok;
        return true;
    });
    return file.WriteString("\n") && ok;
}

// ---- IniFile --------------------------------------------------------------------------

void IniFile::SectionDelete::operator()(IniSection* section) const {
    if (!section->inStore()) {
        delete section;
        return;
    }
    // Only plain sections stand in the store; their bytes go with it.
    section->~IniSection();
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
    readHash_ = 0;
    if (!file.Open(path, TextFile::kRead, TextFile::kDetect)) return false;
    LineHash lines;
    IniSection* current = nullptr;
    // A section's pairs are gathered and added at its end: a few with names all different (most
    // sections) are frozen into the store with the section, in one block; others get room for
    // all of them at once. Grown pair by pair, a section's buffers double several times and
    // leave the smaller ones behind: on a large log, a first read then touches half as much
    // fresh memory again, and in a fresh process each new page costs more than the reading of
    // its text.
    std::vector<std::pair<CStdString, CStdString>> pending;
    std::size_t count = 0;
    if (!store_) store_ = std::make_unique<IniStore>();
    const auto addPending = [&] {
        if (count) current->adopt(*store_, pending, count);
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
        // Behind bytes that show nothing a header is a header, and so is one with text behind
        // it; unseen, its pairs would join the section before it (and go with it).
        const Reading reading = readingOf(visible, listMode_);
        if (reading == Reading::kHeader) {
            name.assign(headerName(visible, listMode_));
            if (name.empty()) {
                // Windows reads the pairs that follow as a section of no name, this reader as
                // the section's before it.
                if (!doubtfulLine_) doubtfulLine_ = lineNumber;
                getDebugLog() << "IniFile::Read " << path << " [line " << lineNumber << "]: Empty section" << std::endl;
                return;
            }
            addPending();
            current = GetOrAddSection(name);
            listCounter_ = 0;
            return;
        }
        if (!doubtfulLine_ && reading == Reading::kDoubtful) doubtfulLine_ = lineNumber;
        if (!current) {
            getDebugLog() << "IniFile::Read " << path << " [line " << lineNumber
                          << "]: Data found that does not belong to any section" << std::endl;
            return;
        }
        if (count == pending.size()) pending.emplace_back();
        auto& [pairName, pairValue] = pending[count];
        if (!splitNameValue(text, pairName, pairValue)) {
            getDebugLog() << "IniFile::Read " << path << " [line " << lineNumber << "]: Could not parse name=value line"
                          << std::endl;
            return;
        }
        if (pairValue.empty() && listMode_) {
            pairValue = pairName;
            MakeListKeyName(++listCounter_, pairName);
        }
        ++count;
    };
    while (file.ReadString(line)) {
        lines.add(line);
        ++lineNumber;
        if (file.LastLineCut() && !doubtfulLine_) doubtfulLine_ = lineNumber;
        const Pieces pieces = piecesOf(line, listMode_);
        if (pieces == Pieces::kDoubtful && !doubtfulLine_) doubtfulLine_ = lineNumber;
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
    readHash_ = lines.value();
    return true;
}

bool IniFile::Write(const CStdString& path) {
    if (path.empty()) {
        getDebugLog() << "IniFile::Write: empty file name!" << std::endl;
        return false;
    }
    // A line that would read back otherwise (a pair as a header, a header as another section's)
    // would move the pairs after it into another section.
    CStdString faulty;
    closeGaps();
    for (const auto& section : sections_) {
        if (section->readsBack(listMode_, faulty, encoding_ == kUtf16Le)) continue;
        getDebugLog() << "IniFile::Write: not writing " << path << ": the line \"" << shownLine(faulty)
                      << "\" would not read back as written." << std::endl;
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

bool IniFile::WritesDoubtfulLine(CStdString& line) const {
    closeGaps();
    return std::any_of(sections_.begin(), sections_.end(),
                       [&](const auto& section) { return section->writesDoubtful(listMode_, line); });
}

bool IniFile::HoldsName(const CStdString& name, int encoding) {
    CStdString line = name + "=";
    asOneLine(line, false);
    if (line.compare(0, name.size(), name) != 0) return false;
    if (encoding == kUtf16Le && throughUtf16(line) != line) return false;
    if (piecesOf(line, false) != Pieces::kPlain || lineReading(line, false) != Reading::kPair) return false;
    // As the reader takes the line: trimmed, a comment when its visible text starts with one.
    line.TrimLeft();
    line.TrimRight();
    const std::string_view visible = visiblePart(line);
    if (visible.empty() || visible[0] == '#' || visible[0] == ';') return false;
    CStdString back, value;
    return splitNameValue(line, back, value) && back == name;
}

std::size_t IniFile::slotOf(std::string_view name, std::uint32_t hash) const {
    const std::size_t mask = index_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = index_[i];
        if (!slot.section || (slot.hash == hash && sameName(slot.section->name(), name))) return i;
    }
}

IniSection* IniFile::GetSection(const CStdString& name) { return const_cast<IniSection*>(FindSection(name)); }

const IniSection* IniFile::FindSection(const CStdString& name) const {
    if (index_.empty()) return nullptr;
    return index_[slotOf(name, hashOf(name))].section;
}

IniSection* IniFile::GetOrAddSection(const CStdString& name) {
    if (IniSection* found = GetSection(name)) return found;
    return newSection(name);
}

IniSection* IniFile::newSection(std::string_view name) {
    if (!store_) store_ = std::make_unique<IniStore>();
    // The object, then the block that holds its name (and, once read, its pairs).
    void* place = store_->allocate(sizeof(IniSection), alignof(IniSection));
    auto* frozen = static_cast<IniSection::Frozen*>(
        store_->allocate(sizeof(IniSection::Frozen) + name.size(), alignof(IniSection::Frozen)));
    *frozen = IniSection::Frozen{static_cast<std::uint32_t>(name.size()), 0, 0};
    std::memcpy(frozen + 1, name.data(), name.size());
    return appendSection(new (place) IniSection(frozen));
}

void IniFile::AddSection(IniSection* section) {
    if (!section) {
        getDebugLog() << "IniFile::AddSection: attempted to add a NULL section!" << std::endl;
        return;
    }
    appendSection(section);
}

IniSection* IniFile::appendSection(IniSection* section) {
    section->place_ = sections_.size();
    sections_.emplace_back(section);
    if (4 * (sections_.size() + 1) > 3 * index_.size()) {
        // Twice the size, from the slots: the names they hold differ, and their hashes are known.
        std::vector<Slot> old(std::max<std::size_t>(16, 2 * index_.size()), Slot{0, nullptr});
        old.swap(index_);
        const std::size_t mask = index_.size() - 1;
        for (const Slot& slot : old) {
            if (!slot.section) continue;
            std::size_t i = slot.hash & mask;
            while (index_[i].section) i = (i + 1) & mask;
            index_[i] = slot;
        }
    }
    const std::string_view name = section->name();
    const std::uint32_t hash = hashOf(name);
    Slot& slot = index_[slotOf(name, hash)];
    if (slot.section) {
        shadowed_.push_back(section);
    } else {
        slot = Slot{hash, section};
    }
    return section;
}

void IniFile::dropSlot(std::size_t slot) {
    // Linear probing: each later slot of the run that may no longer be reached from its home
    // moves into the gap.
    const std::size_t mask = index_.size() - 1;
    for (std::size_t next = (slot + 1) & mask; index_[next].section; next = (next + 1) & mask) {
        const std::size_t home = index_[next].hash & mask;
        const bool reachable = slot <= next ? (slot < home && home <= next) : (slot < home || home <= next);
        if (reachable) continue;
        index_[slot] = index_[next];
        slot = next;
    }
    index_[slot] = Slot{0, nullptr};
}

IniSection* IniFile::RemoveSection(const CStdString& name, bool detach) {
    if (index_.empty()) return nullptr;
    const std::uint32_t hash = hashOf(name);
    const std::size_t slot = slotOf(name, hash);
    IniSection* target = index_[slot].section;
    if (!target) return nullptr;
    sections_[target->place_].release();
    ++gaps_;
    if (gaps_ > 16 && 2 * gaps_ > sections_.size()) closeGaps();
    dropSlot(slot);
    // The next section of that name is found from now on.
    const auto next = std::find_if(shadowed_.begin(), shadowed_.end(),
                                   [&](const IniSection* section) { return sameName(section->name(), name); });
    if (next != shadowed_.end()) {
        index_[slotOf(name, hash)] = Slot{hash, *next};
        shadowed_.erase(next);
    }
    if (!detach) {
        SectionDelete()(target);
        return nullptr;
    }
    if (!target->inStore()) return target;
    // The caller deletes what it gets: a section of the store goes out as a copy on the heap.
    target->thaw().inStore = false;
    auto* copy = new IniSection;
    delete copy->body_;
    copy->body_ = std::exchange(target->body_, nullptr);
    copy->cursor_ = target->cursor_;
    copy->dupCursor_ = target->dupCursor_;
    target->~IniSection();  // its bytes go with the store
    return copy;
}

void IniFile::closeGaps() const {
    if (!gaps_) return;
    std::size_t kept = 0;
    for (auto& section : sections_) {
        if (!section) continue;
        section->place_ = kept;
        if (&sections_[kept] != &section) sections_[kept] = std::move(section);
        ++kept;
    }
    sections_.resize(kept);
    gaps_ = 0;
}

void IniFile::Clear() {
    index_.clear();
    shadowed_.clear();
    sections_.clear();
    gaps_ = 0;
    store_.reset();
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
    if (!target) target = newSection(section);
    target->AddValue(name, value);
}

void IniFile::SetFileName(const CStdString& name) {
    if (&name != &fileName_) fileName_ = name;
}

bool IniPairs::Iterator::read() {
    if (!section_) return false;
    // While the section's places stay, the next live entry follows the last one read; after a
    // removal (or a compaction) the walk finds its place again by counting live entries.
    if (!placed_ || layout_ != section_->layout()) {
        placed_ = true;
        layout_ = section_->layout();
        raw_ = 0;
        std::string_view name, value;
        for (std::size_t live = 0; raw_ < section_->rawCount(); ++raw_)
            if (section_->entryAt(raw_, name, value) && live++ == place_) break;
    }
    std::string_view name, value;
    for (; raw_ < section_->rawCount(); ++raw_) {
        if (!section_->entryAt(raw_, name, value)) continue;
        pair_.name.assign(name);
        pair_.value.assign(value);
        return true;
    }
    return false;
}
