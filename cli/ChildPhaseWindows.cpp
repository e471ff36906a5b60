// The stops held in a Windows child: the stop's console handler, which runs
// on a thread of its own, takes the lock that a commit holds.
#include <windows.h>

#include "ChildPhase.h"
#include "WindowsChild.h"

namespace cli {

namespace {

SRWLOCK stopLock = SRWLOCK_INIT;

}  // namespace

void HoldStops() { AcquireSRWLockExclusive(&stopLock); }

void ReleaseStops() { ReleaseSRWLockExclusive(&stopLock); }

void AwaitHeldStops() { AcquireSRWLockExclusive(&stopLock); }

}  // namespace cli
