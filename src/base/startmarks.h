// Marks of the program's start, so that its phases can be timed from outside the process:
// with the variable ORBEL_START_MARKS set (to anything but "0"), the first mark of each name
// prints one line on standard error, "orbel-mark MILLISECONDS NAME", the time on the
// system's monotonic clock, which every process of the machine shares: a benchmark lines the
// marks up with its own clock and with what it sees on the screen. Without the variable a
// mark costs the test of one flag. Any thread may mark.
#pragma once

void StartMark(const char *name);

// The monotonic clock in milliseconds, as the marks give it.
double MonotonicMilliseconds();
