// Preprocessed once at configure time; its macro definitions are what test programs' moc
// needs of Qt: the platform, the version and the feature switches.
#include <QtCore/qglobal.h>
