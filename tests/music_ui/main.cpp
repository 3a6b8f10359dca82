/*
 * Leaves the test program's entry point to the macro from QtTestMain.h.
 */
#include "QtTestMain.h"

PLITKON_QT_TEST_MAIN()
