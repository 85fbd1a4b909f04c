// The row pipeline on its own: rows reach the destination in order with their callbacks on
// the calling thread, every row is computed once, a stop leaves later rows untouched, and
// calls from several threads at once share the helpers safely. Built under ThreadSanitizer
// by make test-tsan as well.
#include "imaging/workers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs RunRows on made-up rows whose bytes follow from row and column, so the memory left behind
// shows which rows were delivered. Canvas owns that memory and the view given to the pipeline;
// makeTask ties it to a Record, where compute counts its calls and afterRow logs the delivered
// rows. The tests then compare memory and log with the requested range, some after replacing a
// callback or setting a group size. The task holds references to its Canvas and Record, so both
// must outlive the RunRows call.
constexpr uint8_t Untouched = 0xA5;

// A destination of `rows` rows and the bytes row r must get: r and the column, mixed.
struct Canvas {
    // Rows lie without padding, so the stride is exactly the row's bytes. The view points into
    // pixels: a copied Canvas would still describe the memory of the first, and resizing pixels
    // would leave the view dangling.
    Canvas(int width, int rows)
        : width(width), rows(rows), pixels(std::size_t(width) * BytesPerPixel * std::size_t(rows), Untouched)
    {
        view.origin = pixels.data();
        view.width = width;
        view.height = rows;
        view.stride = width * BytesPerPixel;
    }

    // The sum wraps at 256: row 1, byte 19 gives 31 + 133 + 1 = 165, which equals Untouched.
    // Neighbouring bytes differ by 7, though, so a row of two or more bytes cannot pass as both
    // computed and untouched.
    static uint8_t expected(int row, int byte) { return uint8_t(row * 31 + byte * 7 + 1); }

    bool rowIsComputed(int row) const
    {
        const uint8_t *p = pixels.data() + std::size_t(row) * std::size_t(view.stride);
        for (int b = 0; b < view.stride; ++b)
            if (p[b] != expected(row, b))
                return false;
        return true;
    }

    // This is not the opposite of rowIsComputed: a half-written row fails both checks.
    bool rowIsUntouched(int row) const
    {
        const uint8_t *p = pixels.data() + std::size_t(row) * std::size_t(view.stride);
        for (int b = 0; b < view.stride; ++b)
            if (p[b] != Untouched)
                return false;
        return true;
    }

    int width, rows;
    std::vector<uint8_t> pixels;
    PixelView view;
};

// callbacks and wrongThread are plain because afterRow belongs on one thread; computed is atomic
// because several threads may count at once.
struct Record {
    std::vector<int> callbacks;
    bool wrongThread = false;
    std::unique_ptr<std::atomic<int>[]> computed;
};

// A task that fills each row with its pattern (slowly enough that the helpers take part)
// and stops after the callback of row `stopAt` (-1: never).
RowTask makeTask(Canvas &canvas, Record &record, int firstRow, int stopAt)
{
    // Covers the whole canvas, so the absolute row number is the index even when firstRow is above
    // 0. The counters start at zero.
    record.computed = std::make_unique<std::atomic<int>[]>(std::size_t(canvas.rows));
    // Taken here, not in RunRows, so makeTask must be called on the thread that will call RunRows.
    const std::thread::id caller = std::this_thread::get_id();
    RowTask task;
    task.dst = canvas.view;
    task.firstRow = firstRow;
    task.endRow = canvas.rows;
    task.compute = [&canvas, &record](int row, uint8_t *out, int) {
        // Relaxed order is enough: only the total matters, and it is read after RunRows has
        // returned.
        record.computed[std::size_t(row)].fetch_add(1, std::memory_order_relaxed);
        for (int b = 0; b < canvas.view.stride; ++b)
            out[b] = Canvas::expected(row, b);
    };
    task.afterRow = [&record, caller, stopAt](int row) {
        record.callbacks.push_back(row);
        if (std::this_thread::get_id() != caller)
            record.wrongThread = true;
        // False asks for a stop, and the row just reported still counts as delivered. Rows are
        // never negative, so -1 matches none.
        return row != stopAt;
    };
    return task;
}

struct PipelineCase {
    const char *name;
    int width, rows, firstRow, threads, stopAt;
};

// The numbers are width, rows, firstRow, threads and stopAt.
const PipelineCase kCases[] = {
    {"one row", 5, 1, 0, 2, -1},
    {"few rows, many threads", 3, 3, 0, 8, -1},
    {"two threads", 40, 500, 0, 2, -1},
    {"four threads", 40, 500, 0, 4, -1},
    {"start row", 40, 500, 123, 2, -1},
    {"wide rows (small ring)", 40000, 60, 0, 3, -1},
    {"stop at the first row", 40, 500, 0, 2, 0},
    {"stop in the middle", 40, 500, 0, 2, 250},
    {"stop in the middle, four threads", 7, 2000, 10, 4, 1000},
    {"stop at the last row", 40, 500, 0, 2, 499},
};

class RunRowsTest : public ::testing::TestWithParam<PipelineCase> {};

TEST_P(RunRowsTest, RowsInOrderOnTheCallingThreadAndNothingAfterAStop)
{
    const PipelineCase &c = GetParam();
    // Thread timing differs from run to run, so each case is repeated to meet more interleavings.
    for (int round = 0; round < 20; ++round) {
        Canvas canvas(c.width, c.rows);
        Record record;
        const RowTask task = makeTask(canvas, record, c.firstRow, c.stopAt);
        const bool finished = RunRows(task, c.threads);
        // The last row that must arrive. With firstRow 10 and stopAt 1000 that is row 1000, hence
        // 1000 - 10 + 1 = 991 callbacks.
        const int last = c.stopAt >= 0 ? c.stopAt : c.rows - 1;
        EXPECT_EQ(finished, c.stopAt < 0);
        ASSERT_EQ(record.callbacks.size(), std::size_t(last - c.firstRow + 1));
        for (std::size_t i = 0; i < record.callbacks.size(); ++i)
            ASSERT_EQ(record.callbacks[i], c.firstRow + int(i));
        EXPECT_FALSE(record.wrongThread);
        for (int row = 0; row < c.rows; ++row) {
            // Only the destination is checked past the stop, not the counters: a helper could
            // already have computed such a row ahead of its delivery.
            if (row < c.firstRow || row > last) {
                ASSERT_TRUE(canvas.rowIsUntouched(row)) << "row " << row;
            } else {
                ASSERT_TRUE(canvas.rowIsComputed(row)) << "row " << row;
                ASSERT_EQ(record.computed[std::size_t(row)].load(), 1) << "row " << row;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RunRowsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PipelineCase> &info) {
                             std::string name = info.param.name;
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "wide rows (small ring)" becomes "wide_rows__small_ring_".
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(RunRows, WithoutCallbacksEveryRowIsComputedOnceStraightIntoTheDestination)
{
    for (const int threads : {1, 2, 4}) {
        for (int round = 0; round < 20; ++round) {
            Canvas canvas(13, 900);
            Record record;
            RowTask task = makeTask(canvas, record, 7, -1);
            // With no callback there is no log to check, so the counters and the bytes have to
            // prove the result.
            task.afterRow = nullptr;
            EXPECT_TRUE(RunRows(task, threads));
            for (int row = 0; row < canvas.rows; ++row) {
                if (row < 7) {
                    ASSERT_TRUE(canvas.rowIsUntouched(row)) << "row " << row;
                } else {
                    ASSERT_TRUE(canvas.rowIsComputed(row)) << threads << " threads, row " << row;
                    ASSERT_EQ(record.computed[std::size_t(row)].load(), 1) << threads << " threads, row " << row;
                }
            }
        }
    }
}

// A task that computes rows in groups: with callbacks every row still arrives once and in
// order; without them (nothing limits a run there) each group, counted from the first row,
// is computed by one thread, its rows one after the other.
TEST(RunRows, RowGroupsGoToOneThreadInOrder)
{
    for (const int group : {2, 3}) {
        for (const int threads : {2, 4}) {
            SCOPED_TRACE(std::to_string(group) + " rows a group, " + std::to_string(threads) +
                         " threads");
            Canvas canvas(13, 901);
            Record record;
            RowTask task = makeTask(canvas, record, 7, -1);
            task.rowGroup = group;
            ASSERT_TRUE(RunRows(task, threads));
            // 894 rows from row 7 divide evenly into 447 pairs or 298 triples.
            ASSERT_EQ(record.callbacks.size(), std::size_t(901 - 7));
            for (std::size_t i = 0; i < record.callbacks.size(); ++i)
                ASSERT_EQ(record.callbacks[i], 7 + int(i));

            // thread records who computed a row, order its place in that thread's own sequence,
            // and computed the next place for each thread. Each element is written by one thread
            // only, so they need no lock.
            std::vector<int> thread(901, -1), order(901, -1), computed(std::size_t(threads), 0);
            task.afterRow = nullptr;
            // The original function is copied first; calling task.compute from its own replacement
            // would recurse without end.
            const auto fill = task.compute;
            task.compute = [&](int row, uint8_t *out, int t) {
                thread[std::size_t(row)] = t;
                order[std::size_t(row)] = computed[std::size_t(t)]++;
                fill(row, out, t);
            };
            ASSERT_TRUE(RunRows(task, threads));
            for (int first = 7; first < 901; first += group)
                for (int row = first + 1; row < std::min(first + group, 901); ++row) {
                    ASSERT_EQ(thread[std::size_t(row)], thread[std::size_t(first)])
                        << "row " << row;
                    // If row 10 was a thread's 12th computation, rows 11 and 12 of that group of
                    // three must be its 13th and 14th.
                    ASSERT_EQ(order[std::size_t(row)], order[std::size_t(first)] + row - first)
                        << "row " << row;
                }
        }
    }
}

TEST(RunRows, AnExceptionFromTheCallbackStopsTheHelpersAndPropagates)
{
    Canvas canvas(30, 800);
    Record record;
    RowTask task = makeTask(canvas, record, 0, -1);
    // Replaces the logging callback, so record.callbacks stays empty in this test.
    task.afterRow = [](int row) {
        if (row == 100)
            throw std::runtime_error("stop");
        return true;
    };
    EXPECT_THROW(RunRows(task, 2), std::runtime_error);
    // Starts at 101: row 100 was the one being reported when the exception left the callback, and
    // its bytes are not judged.
    for (int row = 101; row < canvas.rows; ++row)
        ASSERT_TRUE(canvas.rowIsUntouched(row)) << "row " << row;
    // The helpers are free again: a second call completes.
    Canvas again(30, 800);
    Record second;
    EXPECT_TRUE(RunRows(makeTask(again, second, 0, -1), 2));
    EXPECT_TRUE(again.rowIsComputed(799));
}

TEST(RunRows, CallsFromSeveralThreadsAtOnce)
{
    StartEngineThreads();
    constexpr int Callers = 4;
    std::vector<std::unique_ptr<Canvas>> canvases;
    // Sized once and never grown, since the running tasks hold references to its elements.
    std::vector<Record> records(Callers);
    for (int i = 0; i < Callers; ++i)
        canvases.push_back(std::make_unique<Canvas>(20, 700));
    // char rather than bool: vector<bool> packs its elements into shared words, and writes from
    // several threads would race.
    std::vector<char> finished(Callers, 0);
    std::vector<std::thread> callers;
    for (int i = 0; i < Callers; ++i)
        callers.emplace_back([&, i] {
            // Built inside the thread, so that the caller id stored in the task is this thread's.
            const RowTask task = makeTask(*canvases[std::size_t(i)], records[std::size_t(i)], 0, -1);
            finished[std::size_t(i)] = RunRows(task, 3);
        });
    // Joining makes the other threads' writes visible, so the results are read only after it.
    for (std::thread &t : callers)
        t.join();
    for (int i = 0; i < Callers; ++i) {
        EXPECT_TRUE(finished[std::size_t(i)]);
        EXPECT_FALSE(records[std::size_t(i)].wrongThread);
        for (int row = 0; row < 700; ++row)
            ASSERT_TRUE(canvases[std::size_t(i)]->rowIsComputed(row)) << "caller " << i << " row " << row;
    }
}

} // namespace
