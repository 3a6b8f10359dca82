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

std::function<void(const QStringList&)> gSoundPathHandler;
QStringList gReceivedPaths;

bool isSeparator(QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; }

// Our own senders mark a text that the quoting rules cannot carry (an argument with a double
// quote in it) with this character in front, and separate the arguments with it. No path starts
// with it, so a text from another program is never taken for one.
constexpr char16_t kListMark = 0x0001;

// "%" and the mark itself are written as "%25" and "%01" inside an argument.
QString EscapeArgument(const QString& argument) {
  QString escaped;
  escaped.reserve(argument.size());
  for (QChar c : argument) {
    if (c == u'%')
      escaped += QStringLiteral("%25");
    else if (c == kListMark)
      escaped += QStringLiteral("%01");
    else
      escaped += c;
  }
  return escaped;
}

QString UnescapeArgument(QStringView escaped) {
  QString argument;
  argument.reserve(escaped.size());
  for (qsizetype i = 0; i < escaped.size(); ++i) {
    if (escaped[i] == u'%' && i + 2 < escaped.size()) {
      const QStringView code = escaped.mid(i + 1, 2);
      if (code == u"25") {
        argument += u'%';
        i += 2;
        continue;
      }
      if (code == u"01") {
        argument += QChar(kListMark);
        i += 2;
        continue;
      }
    }
    argument += escaped[i];
  }
  return argument;
}

}  // namespace

QString HandOverText(const QStringList& arguments, const QString& currentFolder) {
  QStringList words;
  const QDir folder(currentFolder);
  bool quoteInside = false;
  for (QString argument : arguments) {
    // An empty argument names nothing, and the quoting rules could not carry it anyway.
    if (argument.isEmpty())
      continue;
    // The serving copy runs in a folder of its own: a relative name means nothing there.
    if (!QDir::isAbsolutePath(argument)) {
      const QString full = QDir::cleanPath(folder.absoluteFilePath(argument));
      const QFileInfo info(full);
      if (info.exists() || info.isSymLink())
        argument = full;
    }
    quoteInside = quoteInside || argument.contains(u'"');
    words.append(argument);
  }
  if (quoteInside) {
    QString text;
    for (const QString& word : std::as_const(words))
      text += QChar(kListMark) + EscapeArgument(word);
    return text;
  }
  // One argument goes as it is (the receiver takes a text without quotes whole); with more,
  // every one is quoted, or two names without blanks would arrive as one.
  if (words.size() >= 2)
    for (QString& word : words)
      word = u'"' + word + u'"';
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
  if (text.front() == kListMark) {
    QStringList paths;
    for (QStringView escaped : QStringView(text).mid(1).split(kListMark))
      if (!escaped.isEmpty())
        paths.append(UnescapeArgument(escaped));
    DeliverSoundPaths(paths);
    return;
  }
  if (!text.contains(u'"')) {
    DeliverSoundPaths({text});
    return;
  }
  DeliverSoundPaths(HandOverTokens(text));
}

uint AnswerTextMessage(uint kind, const QString& text) {
  if (kind != 1)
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

void DeliverSoundPaths(const QStringList& paths) {
  if (paths.isEmpty())
    return;
  if (gSoundPathHandler) {
    gSoundPathHandler(paths);
    return;
  }
  gReceivedPaths.append(paths);
  while (gReceivedPaths.size() > kMaxKeptPaths)
    gReceivedPaths.removeFirst();
}

void SetOpenSoundPathHandler(std::function<void(const QStringList&)> handler) {
  gSoundPathHandler = std::move(handler);
}

QStringList ReceivedPaths() { return gReceivedPaths; }

void ClearReceivedPaths() { gReceivedPaths.clear(); }
