#include "shell/HandOver.h"

#include "platform/HandOverBlock.h"
#include "platform/ProcessTable.h"
#include "platform/StartLock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace {

constexpr int kMinTextUnits = 3;
constexpr int kMaxReceivedUnits = 8191;
// Paths kept while no player takes them: enough to see any order of delivery, bounded so a
// long run of hand-overs cannot grow without end.
constexpr int kMaxKeptPaths = 1000;

std::function<void(const QString&)> gSoundPathHandler;
QStringList gReceivedPaths;

bool isSeparator(QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; }

}  // namespace

QString HandOverText(const QStringList& arguments, const QString& currentFolder) {
  QStringList words;
  const QDir folder(currentFolder);
  for (QString argument : arguments) {
    // The serving copy runs in a folder of its own: a relative name means nothing there.
    if (!argument.isEmpty() && !QDir::isAbsolutePath(argument)) {
      const QString full = QDir::cleanPath(folder.absoluteFilePath(argument));
      const QFileInfo info(full);
      if (info.exists() || info.isSymLink())
        argument = full;
    }
    if (arguments.size() >= 2 && !argument.contains(u'"') && argument.contains(u' '))
      argument = u'"' + argument + u'"';
    words.append(argument);
  }
  return words.join(u' ');
}

bool HandOverTextFits(const QString& text) {
  return text.size() >= kMinTextUnits && text.size() <= HandOverBlock::kMaxUnits;
}

bool HandOverCommandLine(const QStringList& arguments, int waitMs) {
  if (arguments.isEmpty())
    return false;
  HandOverBlock& block = ProcessHandOverBlock();
  if (!block.IsOpen()) {
    // A serving copy that has just taken the start lock creates its block a moment later.
    const QDeadlineTimer deadline(std::max(0, waitMs));
    const StartLock probe;
    while (!block.Open()) {
      if (deadline.hasExpired() || !probe.HeldElsewhere())
        return false;
      QThread::msleep(10);
    }
  }
  const QString text = HandOverText(arguments, QDir::currentPath());
  if (!HandOverTextFits(text))
    return false;
  return block.WriteText(text);
}

QStringList HandOverTokens(const QString& text) {
  QStringList tokens;
  const qsizetype size = text.size();
  qsizetype at = 0;
  for (;;) {
    for (;;) {
      while (at < size && isSeparator(text.at(at)))
        ++at;
      if (at + 1 < size && text.at(at) == u'"' && text.at(at + 1) == u'"')
        at += 2;
      else
        break;
    }
    QString token;
    while (at < size && text.at(at).unicode() > 32) {
      if (text.at(at) == u'"') {
        ++at;
        while (at < size && text.at(at) != u'"')
          token.append(text.at(at++));
        if (at < size)
          ++at;
      } else {
        token.append(text.at(at++));
      }
    }
    // Tokens are read until an empty one comes.
    if (token.isEmpty())
      return tokens;
    tokens.append(token);
  }
}

void ReceiveHandOver(const QString& text) {
  if (text.size() < kMinTextUnits || text.size() > kMaxReceivedUnits)
    return;
  if (!text.contains(u'"')) {
    DeliverSoundPath(text);
    return;
  }
  for (const QString& path : HandOverTokens(text))
    DeliverSoundPath(path);
}

uint CopyData(uint dwData, const QString& text) {
  if (dwData != 1)
    return 1;
  ReceiveHandOver(text);
  return 0;
}

HandOverBlock& ProcessHandOverBlock() {
  static HandOverBlock block;
  return block;
}

bool HandOverOpen() { return ProcessHandOverBlock().IsOpen(); }

QString HandOverIdleText() {
  static const QString idle = OwnProgramFile();
  return idle;
}

void PollHandOver() {
  HandOverBlock& block = ProcessHandOverBlock();
  if (!block.IsOpen())
    return;
  QString text;
  const bool valid = block.ReadText(text);
  if (valid && text == HandOverIdleText())
    return;
  // The writer copies its text in one step, but that step may be under way right now.
  QThread::msleep(3);
  // A text that is not a proper one (no terminator in the block, broken UTF-16) is dropped.
  if (block.ReadText(text) && text != HandOverIdleText())
    ReceiveHandOver(text);
  block.WriteText(HandOverIdleText());
}

void ReleaseHandOver() { ProcessHandOverBlock().Close(); }

void DeliverSoundPath(const QString& path) {
  if (gSoundPathHandler) {
    gSoundPathHandler(path);
    return;
  }
  gReceivedPaths.append(path);
  while (gReceivedPaths.size() > kMaxKeptPaths)
    gReceivedPaths.removeFirst();
}

void SetOpenSoundPathHandler(std::function<void(const QString&)> handler) {
  gSoundPathHandler = std::move(handler);
}

QStringList ReceivedPaths() { return gReceivedPaths; }

void ClearReceivedPaths() { gReceivedPaths.clear(); }
