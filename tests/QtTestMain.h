#pragma once
// main() for test executables that need Qt: a QApplication on the platform chosen by the
// environment (offscreen under scripts/test), then every GoogleTest test.
#include <QApplication>
#include <gtest/gtest.h>

#define PLITKON_QT_TEST_MAIN()                                  \
  int main(int argc, char** argv) {                             \
    QApplication app(argc, argv);                               \
    ::testing::InitGoogleTest(&argc, argv);                     \
    return RUN_ALL_TESTS();                                     \
  }
