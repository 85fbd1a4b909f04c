// Checked rules. ORBEL_ASSERT(cond) states a rule the program relies on (which thread may
// call, which lock must be held). Unlike Q_ASSERT it stays on in the optimised sanitizer
// builds, where the whole suite runs: it is on when ORBEL_CHECKS is 1, which the build sets
// for the sanitizer configurations and which defaults to on in Debug builds (no NDEBUG).
// In a plain release build the condition is not evaluated. A failing check prints
// "file:line: check failed: condition" and aborts.
#pragma once

#ifndef ORBEL_CHECKS
#ifdef NDEBUG
#define ORBEL_CHECKS 0
#else
#define ORBEL_CHECKS 1
#endif
#endif

[[noreturn]] void CheckFailed(const char *condition, const char *file, int line);

#if ORBEL_CHECKS
#define ORBEL_ASSERT(cond) ((cond) ? static_cast<void>(0) : CheckFailed(#cond, __FILE__, __LINE__))
#else
// Not evaluated, but still compiled, so a check cannot rot in the builds that skip it.
#define ORBEL_ASSERT(cond) static_cast<void>(sizeof(!(cond)))
#endif

// True on the thread of the application object (the GUI thread), and on every thread while
// there is no application object: without one there is no GUI thread to keep to.
bool IsGuiThreadOrNoApplication();

// The calling code must run on the GUI thread.
#define ORBEL_ASSERT_GUI_THREAD() ORBEL_ASSERT(IsGuiThreadOrNoApplication())
