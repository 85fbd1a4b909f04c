// Writes the fuzzers' seed corpora: seedwriter REGRESSIONS_FOLDER OUTPUT_FOLDER makes
// OUTPUT_FOLDER/fuzz_<target>/ with the generated seeds and the kept reproducers.
#include "fuzzentries.h"
#include "fuzzseeds.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

// Goes through the target table and gives each target a folder of its own, filled with its
// generated seeds followed by its kept reproducers, one file per seed. A wrong argument count
// returns 2; the first file that can't be written ends the run with 1, and the files written
// before it stay.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: orbel-fuzzseeds REGRESSIONS_FOLDER OUTPUT_FOLDER\n");
        return 2;
    }
    const QString regressions = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    int written = 0;
    for (const auto &target : fuzzentries::Targets()) {
        const QString folder = output + "/fuzz_" + target.name;
        QDir().mkpath(folder);
        auto seeds = fuzzseeds::SeedsFor(target.name);
        // The prefix keeps a reproducer from replacing a generated seed of the same name, since
        // both go into one folder.
        for (auto &seed : fuzzseeds::RegressionsFor(target.name, regressions))
            seeds.push_back({"regression-" + seed.first, seed.second});
        for (const auto &[name, bytes] : seeds) {
            QFile file(folder + "/" + QString::fromStdString(name));
            // A folder that could not be made shows up here as a failed open; a short write counts
            // as a failure too.
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
                std::fprintf(stderr, "orbel-fuzzseeds: cannot write %s\n", qPrintable(file.fileName()));
                return 1;
            }
            ++written;
        }
    }
    std::printf("orbel-fuzzseeds: %d seeds\n", written);
    return 0;
}
