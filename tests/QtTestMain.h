#pragma once
// main() for test executables that need Qt: a QApplication on the platform chosen by the
// environment (offscreen under scripts/test), then every GoogleTest test. Listing the tests, as
// CTest does to learn their names, needs no application, so that it works without a display.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#define PLITKON_QT_TEST_MAIN()                                              \
  int main(int argc, char** argv) {                                         \
    bool listing = false;                                                   \
    for (int i = 1; i < argc; ++i)                                          \
      listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0; \
    std::optional<QApplication> app;                                        \
    if (!listing) app.emplace(argc, argv);                                  \
    ::testing::InitGoogleTest(&argc, argv);                                 \
    return RUN_ALL_TESTS();                                                 \
  }
