#pragma once
// The INI model of every configuration, log and answers file: a file is read whole into
// sections of name=value pairs, looked up and changed in memory, and written back whole.
//
// Section and value names compare ignoring case ("C" locale). Sections keep the order in
// which they were added, values the order of their first addition; every pair ever added
// to a section is also kept, in order, for walks that need repeated names.
//
// Reading: LF ends a line. A header is "[name]" with nothing visible around it: blanks, DEL,
// no-break spaces and byte-order marks in front of its "[" or behind its "]" are skipped (then
// the line must hold no "=", or it is a pair), and a control character (a byte below 0x20 but
// the tab) ends the line before it, and starts the one after it, where that makes a header of a
// piece of the line. Any other line keeps its control characters. Writing blanks a line break
// inside a name or a value, and every control character of a line that would read otherwise.

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/CStdStr.h"

class TextFile;

class IniSection {
public:
    IniSection() = default;
    explicit IniSection(const CStdString& name) : name_(name) {}
    virtual ~IniSection() = default;
    IniSection(const IniSection&) = delete;
    IniSection& operator=(const IniSection&) = delete;

    const CStdString& GetName() const { return name_; }

    // The value of a name (ignoring case); false, value untouched, when it is missing.
    virtual bool GetValue(const CStdString& name, CStdString& value) const;

    // Walk in order of first addition: First(), then while GetCurrentValue(): use, Next().
    bool First();
    void Next();
    virtual bool GetCurrentValue(CStdString& name, CStdString& value);
    // Walk over every pair ever added. First() does not rewind it: a second walk on the same
    // section continues where the previous one stopped.
    virtual bool GetCurrentValueWithDups(CStdString& name, CStdString& value);

    // A new name goes to the end of the order; a known name keeps its first spelling and
    // place and takes the new value. The pair is also appended to the repeated-names record.
    void AddValue(const CStdString& name, const CStdString& value);
    // Takes the name out of the order and the map; the repeated-names record keeps it. Costs
    // the same whatever the section's size: removing every name of a section is linear.
    void RemoveValue(const CStdString& name);
    // Adds the other section's pairs (in descending name order, ignoring case), replacing known
    // names only with the overwrite flag.
    void Merge(const IniSection& other, bool overwrite);

    // Writes "[name]", the pairs and one empty line; false when a write failed.
    bool Write(TextFile& file, bool listMode) const;

    std::size_t GetValueCount() const { return order_.size() - removed_; }

private:
    friend class IniFile;

    // A pair added: where its name and its value stand in text_.
    struct Pair {
        std::uint32_t name;
        std::uint32_t nameSize;
        std::uint32_t value;
        std::uint32_t valueSize;
    };
    // A live name: its first pair in dups_ (so the spelling of its first addition) and its
    // latest pair, which holds the value.
    struct Entry {
        std::uint32_t first;
        std::uint32_t latest;
    };
    // A slot of the name index: the name's hash and its entry's place in order_ plus one
    // (zero: an empty slot; kVacated: a removed name's, which a search passes over).
    struct Slot {
        std::uint32_t hash;
        std::uint32_t place;
    };
    static constexpr std::uint32_t kVacated = UINT32_MAX;
    // The `first` of an entry whose name was removed.
    static constexpr std::uint32_t kRemoved = UINT32_MAX;

    std::string_view text(std::uint32_t at, std::uint32_t size) const { return {text_.data() + at, size}; }
    std::string_view nameOf(const Pair& pair) const { return text(pair.name, pair.nameSize); }
    std::string_view valueOf(const Pair& pair) const { return text(pair.value, pair.valueSize); }
    std::string_view nameOf(const Entry& entry) const { return nameOf(dups_[entry.first]); }
    std::string_view valueOf(const Entry& entry) const { return valueOf(dups_[entry.latest]); }
    // The entry of a name (ignoring case), or null.
    const Entry* find(const CStdString& name) const;
    // The slot that holds the name, or the empty slot where it would go.
    std::size_t slotOf(const CStdString& name, std::uint32_t hash) const;
    // Makes the index anew, large enough for `room` more names than the order holds; takes the
    // removed entries out of the order first.
    void rebuildIndex(std::size_t room = 1) const;
    // The order without removed entries, for walks by place.
    void compact() const {
        if (removed_) rebuildIndex(0);
    }
    // Room for that many more pairs with that many characters of names and values together,
    // so that adding them allocates nothing.
    void reserve(std::size_t pairs, std::size_t characters);

    CStdString name_;
    unsigned cursor_ = 0;
    unsigned dupCursor_ = 0;
    // Every pair added; a pair's id is its index. The texts of all pairs stand back to back
    // in one buffer: a section holds little more than its characters, and adding a pair
    // copies its two texts there and seldom allocates.
    std::string text_;
    std::vector<Pair> dups_;
    // Live names in order of first addition, and the entries of names removed since the order
    // was last compacted (marked kRemoved; removed_ counts them): a removal only marks its
    // entry and slot, and a walk by place (which sees the order as if each removal had closed
    // its gap at once) compacts first. Compacting changes no live entry, so even const walks
    // may do it.
    mutable std::vector<Entry> order_;
    mutable std::size_t removed_ = 0;
    // Open addressing over order_ (a power-of-two size, at most three quarters full counting
    // the slots of removed names, one per removed entry): a name is found in a probe or two,
    // whatever the section's size, and adding one allocates nothing most of the time.
    mutable std::vector<Slot> index_;

    friend class IniPairs;
};

// A walk over a section's pairs in order of first addition with a position of its own:
// `for (auto& [name, value] : IniPairs(section))`. It leaves the section's First/Next
// cursors alone, so walks nest and a walk's body may use the section. Each pair is read as
// stored (a derived section's own reading, such as define replacement, is not applied) when
// the walk reaches it, into the walk's copy, which the body may change. A null section has
// no pairs.
class IniPairs {
public:
    struct Pair {
        CStdString name;
        CStdString value;
    };

    class Iterator {
    public:
        explicit Iterator(const IniSection* section) : section_(section) { valid_ = read(section_, place_, pair_); }
        Pair& operator*() { return pair_; }
        Iterator& operator++() {
            valid_ = read(section_, ++place_, pair_);
            return *this;
        }
        bool operator==(std::default_sentinel_t) const { return !valid_; }

    private:
        const IniSection* section_;
        std::size_t place_ = 0;
        bool valid_ = false;
        Pair pair_;
    };

    explicit IniPairs(const IniSection* section) : section_(section) {}
    explicit IniPairs(const IniSection& section) : section_(&section) {}
    Iterator begin() const { return Iterator(section_); }
    std::default_sentinel_t end() const { return {}; }

private:
    // The pair at that place of the order into `pair`; false past the end.
    static bool read(const IniSection* section, std::size_t place, Pair& pair);

    const IniSection* section_;
};

class IniFile {
public:
    enum Encoding { kAnsi = 1, kUtf16Le = 2 };

    // In list mode a line without a value becomes an entry named KEY#nnn holding the line.
    explicit IniFile(int listMode = 0);
    // Stores the name and reads that file (a missing file leaves the model empty).
    explicit IniFile(const CStdString& fileName, int listMode = 0);
    virtual ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Adds the file's sections and pairs to the model; false when it cannot be opened.
    bool Read(const CStdString& path);
    // Replaces the file at the path with the whole model, in the model's encoding. False,
    // with the old file left as it was, when anything could not be written.
    bool Write(const CStdString& path);
    // The first line (counted from one) of the last Read that may hide a header the reader did
    // not see: a line read as a pair (or as data outside any section) that holds no "=" and
    // ends like a header with visible text before its "[" (the whole line, or a piece of it
    // between control characters), or a UTF-16 line whose text went on after a zero unit (cut
    // there). 0 when there was none. Files whose sections must all be seen (the uninstall log)
    // are not written back then.
    unsigned GetDoubtfulLine() const { return doubtfulLine_; }

    // The first section of that name (ignoring case), or null.
    IniSection* GetSection(const CStdString& name);
    const IniSection* FindSection(const CStdString& name) const;
    virtual IniSection* GetOrAddSection(const CStdString& name);
    // Appends the section and takes ownership; names are not checked for repeats.
    void AddSection(IniSection* section);
    // Takes the first section of that name out; with detach the caller owns and gets it,
    // otherwise it is deleted and null is returned.
    IniSection* RemoveSection(const CStdString& name, bool detach);
    void Clear();

    CStdString GetValue(const CStdString& section, const CStdString& name) const;
    void SetValue(const CStdString& section, const CStdString& name, const CStdString& value);

    void SetFileName(const CStdString& name);
    CStdString GetFileName() const { return fileName_; }

    int GetEncoding() const { return encoding_; }
    bool IsListMode() const { return listMode_; }
    // Sections in the order they were added.
    std::size_t GetSectionCount() const { return sections_.size(); }
    IniSection* GetSectionAt(std::size_t index) const { return sections_[index].get(); }

    // "KEY#" and the number with at least three digits: KEY#001, KEY#042, KEY#1234.
    static void MakeListKeyName(int number, CStdString& name);

private:
    IniSection* appendSection(std::unique_ptr<IniSection> section);

    CStdString fileName_;
    std::vector<std::unique_ptr<IniSection>> sections_;
    struct NoCaseHash {
        std::size_t operator()(const CStdString& text) const;
    };
    struct NoCaseEqual {
        bool operator()(const CStdString& x, const CStdString& y) const;
    };
    // Sections by name, each name's sections in sequence order.
    std::unordered_map<CStdString, std::vector<IniSection*>, NoCaseHash, NoCaseEqual> index_;
    int encoding_ = kAnsi;
    unsigned doubtfulLine_ = 0;
    bool listMode_ = false;
    int listCounter_ = 0;
};

// Cuts a line at its first "=": the name trimmed on the right, the value trimmed and
// unquoted. A line without "=" is all name; a line beginning with "=" fails.
bool splitNameValue(const CStdString& line, CStdString& name, CStdString& value);
// Trims both ends, then removes one pair of enclosing double quotes.
void trimAndUnquote(CStdString& text);
