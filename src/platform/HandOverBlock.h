#pragma once
// The hand-over block "JOVPlitkonMap": 8192 bytes of POSIX shared memory of this user
// (/JOVPlitkonMap-<uid>, mode 0600) holding one zero-terminated UTF-16LE text, every byte
// after the terminator zero. Idle, the text is the full path of the serving copy's program
// file; anything else is a request: a command line written by a later copy or another program.
//
// Processes share the block without a lock: a writer composes the whole 8192-byte image and
// copies it in one go; a reader copies the whole block out before looking at it, so it never
// reads past the block, and a torn read only gives a text that fails the checks or is read
// again later.
#include <QString>

class HandOverBlock {
 public:
  static constexpr int kSize = 8192;
  // Text units that fit with their terminator.
  static constexpr int kMaxUnits = kSize / 2 - 1;

  // "/JOVPlitkonMap-<uid>".
  static QString DefaultName();
  // Whether a block of that name exists (of any owner).
  static bool Exists(const QString& name = DefaultName());
  // Removes the name; a process that has the block mapped keeps its mapping.
  static void Remove(const QString& name = DefaultName());

  explicit HandOverBlock(QString name = DefaultName());
  // Unmaps the block; a block this object created is removed as well.
  ~HandOverBlock();
  HandOverBlock(const HandOverBlock&) = delete;
  HandOverBlock& operator=(const HandOverBlock&) = delete;

  // Creates the block afresh for the serving copy (a leftover of that name is removed first),
  // zeroed and mapped read/write. Requires: the caller holds the start lock.
  bool Create();
  // Opens and maps an existing block with write access. Refuses a block that is not this
  // user's, that others may read or write, or that is not exactly kSize bytes.
  bool Open();
  bool IsOpen() const { return view_ != nullptr; }
  bool Owner() const { return owner_; }
  void Close();

  // Reads the text. False, with text empty, when the block holds no terminator within its
  // size or the units before it are not valid UTF-16.
  bool ReadText(QString& text) const;
  // Zeroes the block and writes text with its terminator, in one copy. False, writing
  // nothing, when the text has more than kMaxUnits units or the block is not open.
  bool WriteText(const QString& text);

  const QString& Name() const { return name_; }

 private:
  QString name_;
  void* view_ = nullptr;
  bool owner_ = false;
};
