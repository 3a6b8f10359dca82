/*
 * Keeps a ready flag that is never reset and a counter that gates closing.
 */
#include "shell/RunState.h"

#include "shell/AllMsgUnit.h"

#include <atomic>

namespace {

bool gMainReady = false;
std::atomic<int> gUnfinishedOperations{0};

}  // namespace

bool MainReady() { return gMainReady; }

void SetMainReady() { gMainReady = true; }

int UnfinishedOperations() { return gUnfinishedOperations.load(); }

void RaiseUnfinishedOperations() { ++gUnfinishedOperations; }

// Must pair with an earlier raise: at -1 closing is refused too, since only 0 permits it.
void LowerUnfinishedOperations() { --gUnfinishedOperations; }

bool MainWindowMayClose() {
  if (UnfinishedOperations() == 0)
    return true;
  ShowUnfinishedOperations();
  return false;
}
