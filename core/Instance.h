#pragma once

#include <QString>
#include <QStringList>

namespace vd::Instance {

// A named instance keeps its own files (settings, records, spool, logs, plot history) in
// <data folder>/instances/NAME, so several instruments can be run from one PC without
// sharing a file by accident. No name: the program's files stay where they always were.

// 1 to 32 letters, digits, '-' or '_' (a folder name and a file-name part on every system).
bool isValidName(const QString& name, QString* reason = nullptr);

// "--instance NAME" or "--instance=NAME" among the arguments. *given is set when the
// option is present at all (a missing value reads as an empty, invalid name).
QString fromArguments(const QStringList& arguments, bool* given = nullptr);

// The process's instance, set once at start before any file is opened; empty for none.
void setCurrent(const QString& name);
QString current();

// The instance as shown beside a title or a file name: " - NAME" style parts are the
// callers'; this is "" without an instance.
QString suffix(const QString& separator);

// The folder of instance `name` below a data folder.
QString folderIn(const QString& dataFolder, const QString& name);

// Why an instance cannot start, in the current language.
QString runningText(const QString& name, qint64 pid);
QString unlockableText(const QString& name, const QString& folder);

} // namespace vd::Instance
