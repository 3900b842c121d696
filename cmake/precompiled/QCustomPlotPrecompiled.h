// The widget set plus QCustomPlot, whose header pulls in the whole of QtCore, QtGui,
// QtWidgets and QtPrintSupport: parsed once for the plot library and everything that
// builds on it (the window, its tests) instead of once per file.
#include "QtWidgetsPrecompiled.h"

#include <qcustomplot.h>
