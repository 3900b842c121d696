#include "PlotHistorySetup.h"

#include "DataFolder.h"
#include "HistoryFile.h"
#include "PlotHistorySettings.h"
#include "ReadingStore.h"
#include "SettingsStore.h"
#include "VoltdeckApplication.h"

#include <QDebug>

namespace vd {

ReadingStore* createReadingStore(SettingsStore& settings, QObject* parent)
{
    auto* store = new ReadingStore(parent);
    const QString folder = HistoryFile::folderIn(DataFolder::standard());
    HistoryFile::dropStale(folder);
    QString error;
    std::unique_ptr<HistoryFile> file = HistoryFile::create(folder, &error);
    if (!file) {
        qWarning().noquote() << error;
        return store;
    }
    store->attachHistory(std::move(file), PlotHistorySettings::budgetBytes(settings.iniFile()));
    // Shown once: the store stops moving readings to the file after a failed write.
    QObject::connect(store, &ReadingStore::historyFailed, store, &VoltdeckApplication::MyErrorProc, Qt::QueuedConnection);
    return store;
}

} // namespace vd
