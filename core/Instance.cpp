#include "Instance.h"

#include <QCoreApplication>
#include <QDir>

namespace vd::Instance {

namespace {
QString g_current;

QString tr(const char* text)
{
    return QCoreApplication::translate("vd::Instance", text);
}
} // namespace

bool isValidName(const QString& name, QString* reason)
{
    QString why;
    if (name.isEmpty())
        why = tr("An instance needs a name: --instance NAME.");
    else if (name.size() > 32)
        why = tr("The instance name \"%1\" is longer than 32 characters.").arg(name);
    else {
        for (const QChar c : name) {
            const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('_');
            if (!plain) {
                why = tr("The instance name \"%1\" may hold only letters A-Z and a-z, digits, '-' and '_'.").arg(name);
                break;
            }
        }
    }
    if (reason)
        *reason = why;
    return why.isEmpty();
}

QString fromArguments(const QStringList& arguments, bool* given)
{
    const QString option = QStringLiteral("--instance");
    const QString withValue = option + QLatin1Char('=');
    if (given)
        *given = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--"))
            break;
        if (a == option) {
            if (given)
                *given = true;
            return i + 1 < arguments.size() ? arguments.at(i + 1) : QString();
        }
        if (a.startsWith(withValue)) {
            if (given)
                *given = true;
            return a.mid(withValue.size());
        }
    }
    return QString();
}

void setCurrent(const QString& name)
{
    g_current = name;
}

QString current()
{
    return g_current;
}

QString suffix(const QString& separator)
{
    return g_current.isEmpty() ? QString() : separator + g_current;
}

QString folderIn(const QString& dataFolder, const QString& name)
{
    return QDir(dataFolder).filePath(QStringLiteral("instances/") + name);
}

QString runningText(const QString& name, qint64 pid)
{
    return tr("instance %1 is already running (process %2)").arg(name).arg(pid);
}

QString unlockableText(const QString& name, const QString& folder)
{
    return tr("instance %1 cannot be started: its lock file in %2 cannot be made.")
        .arg(name, QDir::toNativeSeparators(folder));
}

} // namespace vd::Instance
