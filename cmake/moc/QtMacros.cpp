// Preprocessed once at configure time; its macro definitions are what moc needs of Qt to read
// our headers: the platform, the version and the feature switches.
#include <QtCore/qglobal.h>
