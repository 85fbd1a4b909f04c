// Seed inputs of the fuzzers, made by the same fixture writers the tests use.
#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace fuzzseeds {

using Seed = std::pair<std::string, QByteArray>; // name, content

// The seeds of one fuzzer ("exif", "pngtime", "load_jpeg", "load_png", "load_bmp", "video").
std::vector<Seed> SeedsFor(const std::string &target);

// The reproducers kept from earlier fuzzing runs for that fuzzer (fuzz/regressions/<target>).
std::vector<Seed> RegressionsFor(const std::string &target, const QString &regressionRoot);

} // namespace fuzzseeds
