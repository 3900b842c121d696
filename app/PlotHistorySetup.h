#pragma once

#include "ReadingStore.h"

namespace vd {

class SettingsStore;

// The program's reading store, with its history file in the data folder and
// the memory budget from the settings. History files of earlier runs whose
// program has ended are dropped first. Without a usable file the store keeps
// every reading in memory, as before.
ReadingStore* createReadingStore(SettingsStore& settings, QObject* parent);

} // namespace vd
