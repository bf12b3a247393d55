#pragma once
// What the store holds about files (attributes, version entries, in-use locks), kept in the
// process folder by folder. Nearly every file call asks about a file that has nothing
// stored; asking the store each time costs more than the call itself.
//
// The processes of a machine share a change counter (a word mapped from the machine's run/
// folder). A process that changes these tables bumps it after the change is committed; a
// process that sees it moved forgets what it holds. Its own changes only forget the folders
// they touch.

#include <cstdint>
#include <string>
#include <unordered_map>

namespace plat {

class Machine;

namespace filestate {

// What is stored about one entry of a folder.
struct EntryState {
    bool meta = false;           // a row of attributes or version
    bool hasAttributes = false;
    std::uint32_t attributes = 0;
    bool hasVersion = false;
    std::uint32_t lockError = 0;  // 0: not in use
    bool allowRename = true;
    bool metaBelow = false;  // rows for entries inside it (it is or was a folder)
    bool lockBelow = false;
};

// The entries of a folder that have something stored, by lower-cased name.
using FolderState = std::unordered_map<std::string, EntryState>;

// The state of a key ("C:\a\b.txt"); false when the key names no entry of a folder (a drive
// root), for which the caller asks the store itself.
bool cachedState(Machine& m, const std::string& key, EntryState& out);
// The entries with stored state of a folder (key ending in "\").
bool cachedFolder(Machine& m, const std::string& folderKey, FolderState& out);
// Call after a committed change of the rows of a key and everything below it.
void changedBelow(Machine& m, const std::string& key);
// Call after a committed change that may touch any row.
void changedAll(Machine& m);

// What differs between the folders kept and the store's rows read afresh (ignoring case);
// empty when they agree. A difference that goes within a second is not one: another thread or
// process had committed a change that it had not yet announced.
std::string checkCache(Machine& m);

}  // namespace filestate
}  // namespace plat
