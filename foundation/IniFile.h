#pragma once
// The INI model of every configuration, log and answers file: a file is read whole into
// sections of name=value pairs, looked up and changed in memory, and written back whole.
//
// Section and value names compare ignoring case ("C" locale). Sections keep the order in
// which they were added, values the order of their first addition; every pair ever added
// to a section is also kept, in order, for walks that need repeated names.
//
// Reading, as Windows' own profile reader reads: LF ends a line. A line that starts with "[" is
// a header, named by its text up to the first "]" (trimmed), whatever follows. Blanks, DEL,
// no-break spaces and byte-order marks in front of the "[" are skipped, and a control character
// (a byte below 0x20 but the tab) ends the line before it, and starts the one after it, where
// that makes a header of a piece of the line. Any other line keeps its control characters.
// Lines the reader may take otherwise than Windows are told (GetDoubtfulLine). In list mode (a
// component file's lists of lines, which may begin with a bracketed label) a header is the whole
// line in brackets. Writing puts every header down as it is and every pair as "name=value" (in
// list mode a KEY# entry as its value alone), byte for byte, and blanks only a line break inside
// a pair's name or value and, in a pair's line that would read otherwise, every control
// character of its value, and of its name where that is not enough (a name HoldsName accepts
// keeps its own whatever its value). A model with a line that still would move pairs into
// another section is not written: a pair that reads as a header, a header that would not read
// back as its own section's (a name with a "]" or a line break, blanks at its ends, a control
// character that cuts a header out of it, of no name). A pair the reader takes as a pair but
// tells as doubtful (a name such as "[NoEnd") is written as it is; writers of files whose
// sections must all be seen ask WritesDoubtfulLine first.

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/CStdStr.h"

class TextFile;
class IniStore;

// Threads: a section, and a file, is one writer's at a time; while nobody changes it, any number
// of threads may read it at once through its const methods (which never write, not even to the
// section's own bookkeeping). First, Next and the GetCurrent walks move the section's cursors:
// they are changes.
class IniSection {
public:
    IniSection();
    explicit IniSection(const CStdString& name);
    virtual ~IniSection();
    IniSection(const IniSection&) = delete;
    IniSection& operator=(const IniSection&) = delete;

    CStdString GetName() const { return CStdString(name()); }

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
    // The same, giving the value the name had; false, nothing changed, when it is missing.
    bool RemoveValue(const CStdString& name, CStdString& value);
    // Adds the other section's pairs (in descending name order, ignoring case), replacing known
    // names only with the overwrite flag.
    void Merge(const IniSection& other, bool overwrite);

    // Writes "[name]", the pairs and one empty line; false when a write failed.
    bool Write(TextFile& file, bool listMode) const;
    // Whether every line Write puts down reads back in its place (in a UTF-16 file when `wide`):
    // the header as this very section's, each pair as a pair, never as a header. Else false, with
    // the first line that does not in `faulty`.
    bool readsBack(bool listMode, CStdString& faulty, bool wide = false) const;
    // Whether a line Write puts down would be told as doubtful when read (GetDoubtfulLine);
    // the first such line in `line`.
    bool writesDoubtful(bool listMode, CStdString& line) const;

    std::size_t GetValueCount() const;

    // Calls fn(name, value) with each live pair in order of first addition, as views of the
    // section's own texts: a reader's walk without copies, while nothing changes the section.
    template <typename Fn>
    void forEachPair(Fn fn) const {
        std::string_view name, value;
        for (std::size_t raw = 0; raw < rawCount(); ++raw)
            if (entryAt(raw, name, value)) fn(name, value);
    }

private:
    friend class IniFile;
    friend class IniPairs;

    // A pair added: its name at `at` in the section's texts, its value right behind it.
    struct Pair {
        std::uint32_t at;
        std::uint32_t nameSize;
        std::uint32_t valueSize;
    };
    // A live name: its first pair (so the spelling of its first addition) and its latest pair,
    // which holds the value.
    struct Entry {
        std::uint32_t first;
        std::uint32_t latest;
    };
    // A small section as read, in its file's store, until its first change: its name, its
    // pairs, its order (where a name repeats) and its texts in one block.
    struct Frozen;
    // A section that changed or was made alone: every pair added, the live names in order and,
    // for a large section, an index of them.
    struct Body;

    // A section of a file, kept in the file's store.
    explicit IniSection(const Frozen* frozen);
    // Whether the object stands in its file's store.
    bool inStore() const;

    std::string_view name() const;
    // The entries of the order by raw place (removed ones included), and every pair by id.
    std::size_t rawCount() const;
    // False for a removed entry.
    bool entryAt(std::size_t raw, std::string_view& name, std::string_view& value) const;
    std::size_t pairCount() const;
    void pairAt(std::size_t id, std::string_view& name, std::string_view& value) const;
    // The raw place of a live name (ignoring case), or npos.
    std::size_t find(std::string_view name) const;
    // Bumped whenever the live entries' raw places change (a removal, a compaction).
    std::uint32_t layout() const;
    // Takes out the live name at that raw place.
    void removeAt(std::size_t raw, std::string_view name);

    // Makes the section changeable: a frozen one becomes a body.
    Body& thaw();
    // Takes the removed entries out of the order (a change: only non-const calls do it).
    void compact();
    // Room for that many more pairs with that many characters of names and values together.
    void reserve(std::size_t pairs, std::size_t characters);
    // Sets the pairs of a section that has none, as read: frozen into the store where they fit
    // (few, names all different), else added one by one.
    void adopt(IniStore& store, const std::vector<std::pair<CStdString, CStdString>>& pairs, std::size_t count);

    // Calls fn(line, isHeader) with each line Write puts down (without its line end), the
    // header first, while it returns true; false when it stopped.
    template <typename Fn>
    bool forEachLine(bool listMode, Fn fn) const;

    const Frozen* frozen_ = nullptr;
    Body* body_ = nullptr;
    unsigned cursor_ = 0;
    unsigned dupCursor_ = 0;
    std::size_t place_ = 0;  // where its file keeps it (IniFile::sections_)
};

// A walk over a section's pairs in order of first addition with a position of its own:
// `for (auto& [name, value] : IniPairs(section))`. It leaves the section's First/Next
// cursors alone, so walks nest and a walk's body may use the section. Each pair is read as
// stored (a derived section's own reading, such as define replacement, is not applied) when
// the walk reaches it, into the walk's copy, which the body may change. A name removed while
// walking closes its gap at once (the walk's place counts live names). A null section has no
// pairs. A walk only reads the section.
class IniPairs {
public:
    struct Pair {
        CStdString name;
        CStdString value;
    };

    class Iterator {
    public:
        explicit Iterator(const IniSection* section) : section_(section) { valid_ = read(); }
        Pair& operator*() { return pair_; }
        Iterator& operator++() {
            ++place_;
            ++raw_;
            valid_ = read();
            return *this;
        }
        bool operator==(std::default_sentinel_t) const { return !valid_; }

    private:
        // The pair at place_ into pair_; false past the end.
        bool read();

        const IniSection* section_;
        std::size_t place_ = 0;
        // Where place_ stands in the order, while the section's layout is still `layout_`.
        std::size_t raw_ = 0;
        std::uint32_t layout_ = 0;
        bool placed_ = false;
        bool valid_ = false;
        Pair pair_;
    };

    explicit IniPairs(const IniSection* section) : section_(section) {}
    explicit IniPairs(const IniSection& section) : section_(&section) {}
    Iterator begin() const { return Iterator(section_); }
    std::default_sentinel_t end() const { return {}; }

private:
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
    // with the old file left as it was, when anything could not be written or a line would
    // read back in another section's place (a pair as a header, a header that would not read
    // back as its own section's).
    bool Write(const CStdString& path);
    // Whether Write would put down a line that a later Read tells as doubtful (a pair whose
    // name starts with "[" and holds no "]", or has only bytes beyond ASCII before its "["; a
    // header with a control character behind such a piece, as "[\x0F..."):
    // Write writes it, as the reader reads it back as that pair, but Windows' reader may take
    // it for a header. The first such line in `line`.
    bool WritesDoubtfulLine(CStdString& line) const;
    // Whether a pair of this name, written in a file of that encoding, reads back as a pair of
    // that very name (outside list mode), whatever its value: not a comment, a header or a
    // doubtful line, without a "=", without blanks at its ends that the reader trims, without
    // characters the writer blanks; in UTF-16, without a NUL (the reader ends the line there) or
    // a byte the code page does not hold.
    static bool HoldsName(const CStdString& name, int encoding = kAnsi);
    // The first line (counted from one) of the last Read that the reader may have taken
    // otherwise than Windows (the whole line, or a piece of it between control characters): one
    // read as a pair (or as data outside any section) that starts with "[" and holds no "]",
    // that has only bytes beyond ASCII before its first "[", or that holds no "=" and ends like
    // a header with visible text before its "["; a header of no name (Windows starts a section
    // there, this reader goes on with the one before); or a UTF-16 line whose text went on after
    // a zero unit (cut there). 0 when there was none. Files whose sections must all be seen (the
    // uninstall log) are not written back then.
    unsigned GetDoubtfulLine() const { return doubtfulLine_; }
    // The LineHash of the lines the last Read read, 0 when it could not open the file: what a
    // file held when it was read, without reading it again.
    std::size_t GetReadHash() const { return readHash_; }

    // The first section of that name (ignoring case), or null.
    IniSection* GetSection(const CStdString& name);
    const IniSection* FindSection(const CStdString& name) const;
    virtual IniSection* GetOrAddSection(const CStdString& name);
    // Appends the section and takes ownership; names are not checked for repeats.
    void AddSection(IniSection* section);
    // Takes the first section of that name out; with detach the caller owns and gets it (a copy,
    // where the file kept it in its store), otherwise it is deleted and null is returned.
    IniSection* RemoveSection(const CStdString& name, bool detach);
    void Clear();

    CStdString GetValue(const CStdString& section, const CStdString& name) const;
    void SetValue(const CStdString& section, const CStdString& name, const CStdString& value);

    void SetFileName(const CStdString& name);
    CStdString GetFileName() const { return fileName_; }

    int GetEncoding() const { return encoding_; }
    bool IsListMode() const { return listMode_; }
    // Sections in the order they were added.
    std::size_t GetSectionCount() const { return sections_.size() - gaps_; }
    IniSection* GetSectionAt(std::size_t index) const {
        if (gaps_) closeGaps();
        return sections_[index].get();
    }

    // "KEY#" and the number with at least three digits: KEY#001, KEY#042, KEY#1234.
    static void MakeListKeyName(int number, CStdString& name);

private:
    // Ends a section: in the store, or on the heap.
    struct SectionDelete {
        void operator()(IniSection* section) const;
    };
    // A slot of the section index: the name's hash and the first section of that name (null: an
    // empty slot).
    struct Slot {
        std::uint32_t hash;
        IniSection* section;
    };

    IniSection* appendSection(IniSection* section);
    // A new plain section of that name, in the store.
    IniSection* newSection(std::string_view name);
    // The slot of the name, or the empty slot where it would go.
    std::size_t slotOf(std::string_view name, std::uint32_t hash) const;
    // Empties a slot of the section index, keeping every other name reachable.
    void dropSlot(std::size_t slot);
    // Takes the places of removed sections out of sections_.
    void closeGaps() const;

    CStdString fileName_;
    // The sections read (their objects, names, texts and pairs), packed; a section's first change
    // moves its pairs out to the heap.
    std::unique_ptr<IniStore> store_;
    // In file order, with an empty place where a section was removed until the sections are next
    // walked by place (or half the places are empty): a removal costs the section, not a move of
    // every section after it.
    mutable std::vector<std::unique_ptr<IniSection, SectionDelete>> sections_;
    mutable std::size_t gaps_ = 0;
    // Open addressing over sections_ (a power-of-two size, at most three quarters full).
    std::vector<Slot> index_;
    // Sections after the first of their name, in order: found once those before them went.
    std::vector<IniSection*> shadowed_;
    int encoding_ = kAnsi;
    unsigned doubtfulLine_ = 0;
    std::size_t readHash_ = 0;
    bool listMode_ = false;
    int listCounter_ = 0;
};

// Cuts a line at its first "=": the name trimmed on the right, the value trimmed and
// unquoted. A line without "=" is all name; a line beginning with "=" fails.
bool splitNameValue(const CStdString& line, CStdString& name, CStdString& value);
// Trims both ends, then removes one pair of enclosing double quotes.
void trimAndUnquote(CStdString& text);
