/*
 * Points XDG_CONFIG_HOME at a temporary folder for the length of one test. PrivateSettingsHome
 * closes the store on both sides of the switch, so that an already open store does not carry over
 * from one folder to the other. A fixture that overrides SetUp or TearDown must call these
 * versions as well.
 */
#pragma once
// A private configuration folder for the settings store: set before the store opens, the
// previous environment and store state back afterwards.
#include "shell/Settings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const QByteArray& value) : name_(name) {
    // A variable that was set but empty differs from one that was unset: previous_ stays without a
    // value only for the latter, and the destructor then unsets the name.
    if (qEnvironmentVariableIsSet(name))
      previous_ = qgetenv(name);
    qputenv(name, value);
  }
  ~ScopedEnvironment() {
    if (previous_)
      qputenv(name_, *previous_);
    else
      qunsetenv(name_);
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  // Just the pointer is kept, so the name must outlive the object, as a literal does.
  const char* name_;
  std::optional<QByteArray> previous_;
};

class PrivateSettingsHome : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    CloseSettingsStore();
    config_.emplace("XDG_CONFIG_HOME", QFile::encodeName(home_.path() + QStringLiteral("/config")));
    SetSettingsWritable(true);
  }
  void TearDown() override {
    CloseSettingsStore();
    SetSettingsWritable(true);
    config_.reset();
  }
  QString storeFile() const { return home_.path() + QStringLiteral("/config/JOV/Plitkon.conf"); }
  // Replaces the store's file with these bytes; the store must be closed.
  void writeStoreFile(const QByteArray& bytes) const {
    QDir().mkpath(home_.path() + QStringLiteral("/config/JOV"));
    QFile file(storeFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }
  QByteArray readStoreFile() const {
    QFile file(storeFile());
    // A missing file reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir home_;
  std::optional<ScopedEnvironment> config_;
};
