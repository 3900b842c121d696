// Precompiled once per build and reused by every target that uses QtCore but
// no widgets: the Qt and standard headers most of our sources include. Only
// headers that do not change between targets belong here (no QtTest: its
// headers read per-target definitions such as QT_TESTCASE_BUILDDIR).
#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>
