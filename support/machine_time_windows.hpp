#pragma once
// Where the machine's time comes from on Windows: two of the system's clocks, looked up at run
// time. A test puts clocks of its own in their place, to read a machine that slept.

#include <windows.h>

namespace vornika {

struct InterruptClocks {
    // Time since the system started, sleep and hibernation included (QueryInterruptTime, from
    // Windows 10 on); null where the system has none, and the tick count serves.
    VOID(WINAPI* sinceStart)(PULONGLONG) = nullptr;
    // The same with sleep and hibernation left out (QueryUnbiasedInterruptTime).
    BOOL(WINAPI* awake)(PULONGLONG) = nullptr;
};

// The system's own.
InterruptClocks systemInterruptClocks();

// The clocks readMachineTime reads from now on, in the whole process. Set before any other
// thread reads the machine's time.
void useInterruptClocks(InterruptClocks clocks);

}  // namespace vornika
