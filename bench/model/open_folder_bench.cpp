// Opening a large folder as the image library (scan, attributes, sort), re-sorting it, and
// the same folder listed by `ls -l` (and by `orbel-cli list`) as whole processes, so one run
// gives the figures side by side. The folder (ORBEL_BENCH_FOLDER, default
// /tmp/orbel-bench-folder-50000) is made once: 50,000 small files with image extensions,
// mixed case, few distinct sizes and dates (delete the folder to make it anew).
#include "model/imagemodel.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <spawn.h>
#include <string>
#include <ctime>
#include <vector>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kFiles = 50000;

std::string benchFolder()
{
    const char *env = std::getenv("ORBEL_BENCH_FOLDER");
    std::string folder = env != nullptr && *env != 0 ? env : "/tmp/orbel-bench-folder-50000";
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

// Makes the folder unless its marker file says it is complete.
const std::string &folder()
{
    static const std::string path = [] {
        const std::string folder = benchFolder();
        const std::string marker = folder + ".complete";
        if (access(marker.c_str(), F_OK) == 0)
            return folder;
        mkdir(folder.c_str(), 0755);
        std::mt19937 random(1);
        const char *exts[] = {"jpg", "JPG", "jpeg", "png", "PNG", "bmp", "avi", "jpe"};
        const char buffer[64] = {};
        for (int i = 0; i < kFiles; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "%s_%05d.%s", (random() & 1) ? "IMG" : "img", i, exts[random() % 8]);
            const std::string file = folder + name;
            const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0)
                continue;
            if (write(fd, buffer, random() % 64) < 0) {
                // a shorter file serves as well
            }
            timespec times[2];
            times[0].tv_sec = 1600000000 + time_t(random() % 5000) * 60;
            times[0].tv_nsec = 0;
            times[1] = times[0];
            futimens(fd, times);
            close(fd);
        }
        const int fd = open(marker.c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd >= 0)
            close(fd);
        return folder;
    }();
    return path;
}

// Runs argv with standard output to /dev/null, waits for it, and returns the processor time
// (user + system) it took, in milliseconds.
double runQuiet(std::vector<std::string> args)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    double cpu = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage {};
        wait4(pid, &status, 0, &usage);
        cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    }
    posix_spawn_file_actions_destroy(&actions);
    return cpu;
}

// Processor time of this process in milliseconds.
double processCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The machine may be shared: besides the wall time, each case reports the processor time its
// work took ("cpu_ms" per iteration), which other load does not inflate.
void setCpu(benchmark::State &state, double totalMs)
{
    state.counters["cpu_ms"] = benchmark::Counter(totalMs, benchmark::Counter::kAvgIterations);
}

void BM_LsLong(benchmark::State &state)
{
    const std::string dir = folder();
    double cpu = 0;
    for (auto _ : state)
        cpu += runQuiet({"ls", "-l", dir});
    setCpu(state, cpu);
}
BENCHMARK(BM_LsLong)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenFolder(benchmark::State &state)
{
    const QString dir = QFile::decodeName(folder().c_str());
    TNEImageModel model;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        model.Clear();
        state.ResumeTiming();
        const double start = processCpuMs();
        model.Open(dir);
        cpu += processCpuMs() - start;
        benchmark::DoNotOptimize(model.Count());
    }
    setCpu(state, cpu);
}
BENCHMARK(BM_OpenFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Resort(benchmark::State &state)
{
    TNEImageModel model;
    model.Open(QFile::decodeName(folder().c_str()));
    model.SetCurrent(model.Count() / 2);
    const TNESortOrder orders[] = {soNameAscending, soDateAscending, soSizeDescending, soAttributesAscending,
                                   soNameDescending, soDateDescending};
    size_t next = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double start = processCpuMs();
        model.SetSortOrder(orders[next++ % 6]);
        cpu += processCpuMs() - start;
        benchmark::DoNotOptimize(model.CurrentIndex());
    }
    setCpu(state, cpu);
}
BENCHMARK(BM_Resort)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef ORBEL_CLI
void BM_CliList(benchmark::State &state)
{
    const std::string dir = folder();
    double cpu = 0;
    for (auto _ : state)
        cpu += runQuiet({ORBEL_CLI, "list", dir});
    setCpu(state, cpu);
}
BENCHMARK(BM_CliList)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace
