#pragma once
// The one preference store the game reads and writes, and where it lives on disk.
#include "engine/prefs/pref_store.h"

#include <memory>
#include <string>

namespace hw::prefs {

// Makes `store` the process-wide store, closing the previous one. Installing null drops it, and
// the next store() starts an empty in-memory one.
void install(std::unique_ptr<PrefStore> store);

// Makes `store` the process-wide store and hands back the one it replaces, still open (null when
// there was none), to be installed again later.
std::unique_ptr<PrefStore> exchange(std::unique_ptr<PrefStore> store);

// The installed store; installs an in-memory store first when there is none.
PrefStore& store();

// $XDG_DATA_HOME/haulway when that is an absolute path, else $HOME/.local/share/haulway.
std::string defaultDataDir();

// The store file inside a data folder.
std::string storePathIn(const std::string& dataDir);

} // namespace hw::prefs
