// Splitting an engine's rows across the processor's cores while the calling thread keeps
// the row protocol: rows reach the destination strictly in order, each followed by its
// callback on the calling thread, and after a stop no later row is touched. Helper threads
// compute runs of rows ahead into a ring of scratch rows that only the calling thread copies
// into the destination. A call without callbacks has no order to keep: there every thread
// writes its rows straight into the destination.
#pragma once

#include "imaging/pixel.h"

#include <cstdint>
#include <functional>

// How many threads the engines use: SetEngineThreadCount's value when set, else the
// environment variable ORBEL_THREADS when it holds a positive number, else the number of
// processors (at most 16).
int EngineThreadCount();

// Overrides EngineThreadCount for tests and benchmarks; 0 returns to the default.
void SetEngineThreadCount(int threads);

// Starts the helper threads now rather than at the first engine call, so that call does not
// wait for threads to be made. A program calls it once early; calling it again does nothing.
void StartEngineThreads();

struct RowTask {
    int firstRow = 0;
    int endRow = 0; // one past the last row
    PixelView dst;
    // Computes row `row` into `out` (dst.width * 3 bytes). `thread` is below the thread
    // count RunRows was given, so the task can keep scratch memory per thread. Must not
    // throw; runs on any thread.
    std::function<void(int row, uint8_t *out, int thread)> compute;
    // Runs on the calling thread once row `row` is in dst; false stops the task. When empty,
    // nobody watches the rows: every thread then writes its rows straight into dst, in any
    // order, and the call returns when all are there.
    std::function<bool(int row)> afterRow;
    // Rows are handed to a thread in runs of a multiple of this many (counted from firstRow;
    // the last run may be shorter), for a task that computes that many rows together. Only a
    // matter of speed: a run may still start or end inside a group when the ring is short of
    // free slots.
    int rowGroup = 1;
};

// Runs the task on the calling thread and up to threads - 1 idle helper threads (fewer when
// the helpers are busy with another engine). Returns false when afterRow stopped it. An
// exception from afterRow stops the helpers before it propagates.
bool RunRows(const RowTask &task, int threads);
