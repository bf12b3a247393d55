#pragma once
// The uninstall log "QenFiles.ulf" in the system folder: for every product a tree of
// components rooted at the section "Install" and, per component, what it installed (files,
// folders, registry values and keys, Start-menu links and folders, services) plus free
// settings. Several products share the file; a log object works for one of them, its
// owner, and the sections of components that are not shared carry the owner's name:
//
//   [Install]            Tools,P1=1        S=1          (links; shared S has no owner)
//   [Tools,P1]           Glyphmere,P1=1
//   [Tools_Files,P1]     C:\x\a.dll=1      C:\x=2
//   [S_Special]          Shared=1          InstalledBy=P1,P2
//
// The INI model is the log's own: every change goes through this class, which keeps its
// indexes (UninstallLogIndex.h) in step with it; others read the model only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/CStdStr.h"
#include "foundation/CStdStringList.h"
#include "foundation/IniFile.h"
#include "foundation/KeptFolders.h"
#include "foundation/PathObject.h"

// What a log entry stands for; the index into the section suffixes and entry kinds.
enum UninstallItemType : unsigned {
    kUnstComponent = 0,    // a child component link, in the component's own section
    kUnstFile = 1,         // "_Files", value 1
    kUnstFolder = 2,       // "_Files", value 2
    kUnstRegValue = 3,     // "_Reg", value 1
    kUnstRegKey = 4,       // "_Reg", value 2
    kUnstStartLink = 5,    // "_Start", value 1
    kUnstStartFolder = 6,  // "_Start", value 2
    kUnstSpecial = 7,      // "_Special", settings of the component
    kUnstService = 8,      // "_Service", value 1
    kUnstItemTypeCount = 9
};

class UninstallLogJournal;

// A plain full path: a drive, a separator, then names Windows takes as they stand (none empty,
// none ending in a dot or a blank, no character Windows refuses). Windows' full form of it is
// itself (its drive letter in capitals), so it is compared without a walk through its pieces.
bool isPlainPath(std::string_view path);

// Whether the path names the uninstall log's own file, however it is spelt ("/" or "\\", "."
// and "..", case, a relative path, a drive letter mapped onto its folder).
bool isUninstallLogFile(const CStdString& path);

// Whether writing a path would reach the uninstall log: the path, or a folder on its way (a
// folder made there would take the log's place), is the log's own file, compared as places.
// What an action writes under a name from outside (an archive's entry, a cabinet's file) is
// judged by it. Finding the log's file and where a drive leads asks the machine once per
// object: to judge many paths, keep one.
class UninstallLogReach {
public:
    UninstallLogReach();
    bool operator()(const CStdString& path);
    // The path is the log's own file (isUninstallLogFile).
    bool isLog(const CStdString& path);

private:
    PlaceKeys keys_;
    std::string log_;  // the log's place key
};
bool reachesUninstallLog(const CStdString& path);

class UninstallLog {
public:
    // Load mode 2 makes an empty log; any other mode loads the file at once (Load(false, false)).
    explicit UninstallLog(int loadMode);
    ~UninstallLog();
    UninstallLog(const UninstallLog&) = delete;
    UninstallLog& operator=(const UninstallLog&) = delete;

    void SetProductKey(const CStdString& owner) { owner_ = owner; }
    CStdString getOwner() const { return owner_; }
    // The component that item and setting operations use when given an empty name.
    void setCurrentComponent(const CStdString& component) { currentComponent_ = component; }
    CStdString getCurrentComponent() const { return currentComponent_; }
    // Once set, saving deletes the file instead of writing it.
    void setDeleteOnSave(bool deleteOnSave) { deleteOnSave_ = deleteOnSave; }
    bool getDeleteOnSave() const { return deleteOnSave_; }

    // --- sections, items and settings ---

    // "Install", or a component whose "<name>_Special" section (no owner) has Shared=1.
    bool isShared(CStdString component) const;
    // Appends "," and the owner when there is an owner.
    void appendOwner(CStdString& name) const;
    // The component's section for an item type: name + suffix (+ owner when not shared);
    // empty, with a log line, for an unknown type.
    CStdString getSection(unsigned type, const CStdString& component) const;

    bool addItem(unsigned type, CStdString component, const CStdString& item);
    bool removeItem(unsigned type, CStdString component, const CStdString& item);
    bool hasItem(unsigned type, CStdString component, const CStdString& item) const;
    // Inserts the items of the type: files only for type 1, folders only for type 2, ...
    void getItems(unsigned type, CStdString component, SortedList<CStdString>& list) const;
    // Appends the same items in the section's order, unsorted.
    void appendItems(unsigned type, CStdString component, std::vector<CStdString>& items) const;
    // The same as views of the model's texts, which hold only until the log next changes.
    void itemViews(unsigned type, CStdString component, std::vector<std::string_view>& items) const;

    CStdString getSpecial(CStdString component, const CStdString& name) const;
    void setSpecial(CStdString component, const CStdString& name, const CStdString& value);
    // Comma lists in settings ("InstalledBy", "RequiredBy"); elements compare ignoring case.
    void addToList(CStdString component, const CStdString& name, const CStdString& item);
    void removeFromList(CStdString component, const CStdString& name, const CStdString& item);
    bool isInList(const CStdString& component, const CStdString& name, const CStdString& item) const;
    // Appends the non-empty elements of the component's "RequiredBy" setting.
    void getRequiredBy(const CStdString& component, std::vector<CStdString>& list) const;
    // "InstalledBy" is set and, as a whole, is not just this owner.
    bool isInstalledByOthers(const CStdString& component) const;

    // --- the component tree ---

    bool AddComponent(CStdString component, const CStdString& parent, bool shared);
    // Unlinks the component and deletes its own sections; with ownerOnly only takes the
    // owner out of its "InstalledBy" list.
    bool RemoveComponent(CStdString component, bool ownerOnly);
    bool ChangeComponent(CStdString component, const CStdString& oldParent, const CStdString& newParent,
                         bool removeEmpty);
    // Appends the plain names of the child components: those of this owner (shared ones it
    // installed, others linked with its tag), or all of them.
    void getChildren(CStdString component, std::vector<CStdString>& list, bool all) const;
    void getChildren(CStdString component, CStdStringList& list, bool all) const;
    bool isDescendant(const CStdString& ancestor, const CStdString& component, bool ownerOnly) const;
    // Depth first from `ancestor` through the children getChildren gives (with `all`), each
    // component walked once; a link back onto the current path closes a cycle, which is logged
    // and not followed. `walked` gets each component walked with its children; when it returns
    // true the walk stops, and returns true.
    bool walkChildren(const CStdString& ancestor, bool all,
                      const std::function<bool(const CStdString&, const std::vector<CStdString>&)>& walked) const;
    bool isLogged(const CStdString& component, bool ownerOnly) const;
    bool hasComponents() const;
    // "A,P1,x" gives "A" and "P1".
    static void splitSectionName(const CStdString& name, CStdString& first, CStdString& second);
    // The owner tags of the links in "Install", the empty tag of untagged links included.
    void getOwners(CStdStringList& list) const;
    // How many components of all owners still record the item. Errs towards "still
    // referenced": never 0 while a component linked anywhere in the tree records it.
    int countItemReferences(unsigned type, const CStdString& item);
    void applyComponentMoves();

    // --- what the records name, as places ---
    //
    // Records of files, folders, links and link folders name paths, compared as places
    // (PlaceKeys); registry records name values and keys, compared as registry places
    // (KeptKeys.h). Another product's records are those of sections tagged with another owner,
    // or untagged of a component that is not shared or that another product installed too.

    // The place a record of the type names; the item's own text for the other types.
    std::string placeOf(unsigned type, const CStdString& item) const;
    // The place of the log's own file (getFilePath), found once a model.
    const std::string& filePlace() const;
    // Whether another product's records name the place, or something below it (a folder or
    // key that holds what they name).
    bool othersName(const std::string& place) const;
    bool othersNameWithin(const std::string& place) const;
    // Whether another product's record of a folder, key or link folder names a place that holds
    // the place (of an item of the type), at any depth: what lies in it is that product's.
    bool othersNameAbove(unsigned type, const std::string& place) const;
    // Whether another product's records name any place at all.
    bool othersNameAnything() const;
    // The sections of files, links or registry records that name the place, each once (the
    // first section of a name).
    void sectionsNaming(const std::string& place, std::vector<CStdString>& sections) const;
    // Whether the section's records are another product's, as othersName counts them.
    bool isOthersSection(const CStdString& section) const;
    // Whether records of the type name the item (ignoring case): a service (kUnstService), a
    // setting (kUnstSpecial); another product's (`others`) or this product's; those of the
    // component, or of any when it is empty. A look-up of the sections that hold the item, so a
    // removal that asks for every service or port stays linear.
    bool recordsText(unsigned type, const CStdString& component, const CStdString& item, bool others) const;

    // --- files ---

    // Replaces the model with the file of the system folder and merges the older logs into it.
    // False when the file is there but gave no "Install" section (unreadable or not a log), or
    // holds a line that may hide a section header (IniFile::GetDoubtfulLine: a section unseen
    // would lose its records with the section before it): such a file is never written or
    // deleted by Save until the next Load.
    bool Load(bool convertOlderLog, bool finish);
    bool loadFailed() const { return fileState_ == FileState::kUnreadable; }
    // Whether the model holds the file's content: loaded from it, and neither cleared nor read
    // from elsewhere since.
    bool isLoaded() const { return fileState_ == FileState::kLoaded; }
    // Writes "QenFiles.ulf" whole (atomically), or deletes it when delete-on-save is set and no
    // component is left. Every writer of the log, in the program and in the engine library,
    // goes through here. Other products' records are in it: only a model that holds the file's
    // content (loaded, and the file as it read or wrote it) replaces it with the model. Any
    // other model makes its own changes since it was last loaded or saved again on the file as
    // it is now, writes that, and then holds it (as if loaded). A file that did not load, or now
    // cannot be read or holds a line that may hide a header, is never touched; nor is one
    // without an "Install" section, unless the model came from the file: a loaded model whose
    // file vanished or lost its tree since is written whole, as the last record of every
    // product's items. Nothing without an "Install" section is ever written.
    bool Save();
    // Save that never deletes and writes the log's next content whole to `staging` first, then
    // renames that over the log in one step: the staging file is there until the log holds the
    // content (OwnFilesAtRestart tells by it whether the log still records the program).
    bool SaveThrough(const CStdString& staging);
    // Whether Save could replace or delete the file now (it did not fail to load, and it is
    // not read-only or in use).
    bool isWritable() const;
    // "QenFiles.ulf" in the system folder.
    static CStdString getFilePath();
    // Replaces the model with the file's content; reading the log's own file loads it, without
    // the conversions of Load.
    bool readFrom(const PathObject& path);
    // Writes the whole model to a file, as it is. The log's own file is written only when the
    // model was loaded from it, and then through Save (without deleting).
    bool Write(const CStdString& path);

    // --- the model ---

    // Read only: sections in file order, and the first section of a name (ignoring case).
    std::size_t GetSectionCount() const { return ini_.GetSectionCount(); }
    const IniSection* GetSectionAt(std::size_t index) const { return ini_.GetSectionAt(index); }
    const IniSection* GetSection(const CStdString& name) const { return ini_.FindSection(name); }

    // The model's editing calls, each keeping the indexes right. Reading adds the file's
    // sections and pairs to the model (as changes of this object, unless it loads the log).
    bool Read(const CStdString& path);
    void Clear();
    void SetValue(const CStdString& section, const CStdString& name, const CStdString& value);
    // Appends the section and takes ownership; names are not checked for repeats.
    void AddSection(IniSection* section);
    // Takes the first section of that name out; with detach the caller owns and gets it.
    IniSection* RemoveSection(const CStdString& name, bool detach);
    // Adds the pairs of a section from elsewhere (an older log's) to the section of that name,
    // made when missing: in descending name order, replacing known names only with overwrite.
    void mergeSection(const CStdString& name, const IniSection& from, bool overwrite);

    // What differs between the indexes and indexes built afresh from the model; empty when
    // they agree (or are not built).
    std::string checkIndexes() const;

    // What countItemReferences keeps between calls (UninstallLogIndex.h).
    class ReferenceIndex;
    // The settings sections by component, for getRequiredBy (UninstallLogIndex.h).
    class SettingsIndex;
    // The places other products' records name (UninstallLogIndex.h).
    class OthersIndex;
    // The components the owner's walk from "Install" reaches, for isLogged (UninstallLogIndex.h).
    class LoggedIndex;

private:
    IniSection* GetOrAddSection(const CStdString& name);
    IniSection* findSection(unsigned type, const CStdString& component, bool create);
    // After each change of the model: in Debug builds, checks the indexes now and then.
    void changed();
    // Save, SaveThrough and Write of the log's own file.
    bool save(bool mayDelete, const CStdString& staging);
    // Writes the log's next content (this model's, or the file's with this model's changes),
    // or deletes the file when that may and no component is left.
    bool writeFile(IniFile& next, bool mayDelete, const CStdString& staging);
    // The section getSpecial reads for the component (null when there is none), found through
    // the settings index.
    const IniSection* settingsSection(const CStdString& component) const;
    // Every change of which sections the log has (added, removed, read, cleared) drops the
    // settings index; values changed inside sections need not, it holds the sections only.
    void sectionsChanged();
    // Drops every index: the reference index, the settings index and the others index.
    void resetIndexes();
    // The reference index's entries, built when they are not.
    ReferenceIndex& referenceEntries() const;
    // The others index, built for the owner when it is not.
    OthersIndex& othersIndex() const;
    // Whether the others index is built for the owner, to be kept in step with a change.
    bool othersTracked();
    // A section changed, came or went: the logged index drops what the section may have decided.
    void treeTouched(const CStdString& section);

    CStdString resolve(const CStdString& component) const;
    void addEntry(IniSection& section, const CStdString& name, const CStdString& value);
    void removeEntry(IniSection& section, const CStdString& name);
    // By value: callers pass the name of the very section that goes away. Emptied: it goes
    // because its last entry did (on the file it then goes only when empty there too).
    void deleteSection(CStdString name, bool emptied = false);

    enum class FileState {
        kNotLoaded,   // made empty, cleared, or read from another file
        kLoaded,      // the model came from the file
        kUnreadable,  // the last Load found a file without a tree
    };

    IniFile ini_{0};
    bool deleteOnSave_ = false;
    FileState fileState_ = FileState::kNotLoaded;
    // The line of the file that may hide a section header, when that made it unreadable.
    unsigned doubtfulLine_ = 0;
    // The log's file as this object last read or wrote it (see Save).
    std::size_t fingerprint_ = 0;
    CStdString owner_;
    CStdString currentComponent_;
    std::unique_ptr<ReferenceIndex> index_;
    std::unique_ptr<SettingsIndex> settings_;
    std::unique_ptr<OthersIndex> others_;
    std::unique_ptr<LoggedIndex> logged_;
    mutable std::string filePlace_;
    // The section name getSection made last, while the settings that decide it stay.
    struct SectionName {
        unsigned type = 0;
        CStdString component, owner, name;
        bool valid = false;
        bool found = false;             // whether section holds the section of that name
        IniSection* section = nullptr;  // (null: none)
    };
    mutable SectionName lastSection_;
    // getSection's name, kept in lastSection_ until the next call.
    const CStdString& sectionName(unsigned type, const CStdString& component) const;
    // This object's changes since it was last loaded or saved.
    std::unique_ptr<UninstallLogJournal> journal_;
};

// The process-wide log the install engine's actions write to (empty until someone loads it).
UninstallLog& getUninstallLog();
