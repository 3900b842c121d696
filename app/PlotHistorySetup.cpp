#include "PlotHistorySetup.h"

#include "DataFolder.h"
#include "ErrorBox.h"
#include "HistoryFile.h"
#include "PlotHistorySettings.h"
#include "ReadingStore.h"
#include "SettingsStore.h"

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
    // Nobody may be at the bench: the notice waits for no one, and the store
    // has already scheduled its next attempt at the file.
    QObject::connect(
        store, &ReadingStore::historyFailed, store, [](const QString& message) { ErrorBox::inform(message); },
        Qt::QueuedConnection);
    return store;
}

} // namespace vd
