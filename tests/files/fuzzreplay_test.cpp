// Replays every fuzzer's seeds, the kept reproducers and a set of hostile variants of them
// through the fuzzers' entry points, under the sanitizers of the test build.
#include "fuzzentries.h"
#include "fuzzseeds.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <random>

namespace {

QString RegressionRoot()
{
    return QFileInfo(QStringLiteral(__FILE__)).dir().absoluteFilePath(QStringLiteral("../../fuzz/regressions"));
}

// Cut, flipped, zeroed and blown-up versions of a seed.
std::vector<QByteArray> HostileVariants(const QByteArray &seed, int flips)
{
    std::vector<QByteArray> out;
    for (qsizetype n : {qsizetype(1), qsizetype(2), seed.size() / 3, seed.size() / 2, seed.size() - 1})
        if (n > 0 && n < seed.size())
            out.push_back(seed.left(n));
    std::mt19937 random(uint32_t(seed.size()));
    for (int i = 0; i < flips && !seed.isEmpty(); ++i) {
        QByteArray b = seed;
        for (int k = 0; k < 1 + i % 4; ++k)
            b[qsizetype(random() % uint32_t(b.size()))] = char(random());
        out.push_back(b);
    }
    QByteArray ff = seed;
    for (qsizetype i = 4; i < ff.size() && i < 64; ++i)
        ff[i] = '\xFF'; // every length and offset of the headers at its largest
    out.push_back(ff);
    out.push_back(seed + seed);
    return out;
}

class FuzzReplay : public testing::TestWithParam<fuzzentries::Target> {};

TEST_P(FuzzReplay, SeedsReproducersAndVariantsRunClean)
{
    const fuzzentries::Target &t = GetParam();
    auto feed = [&](const QByteArray &input) {
        EXPECT_EQ(t.entry(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size())), 0);
    };
    const auto seeds = fuzzseeds::SeedsFor(t.name);
    ASSERT_FALSE(seeds.empty());
    const bool slow = std::string(t.name) == "video";
    for (const auto &[name, bytes] : seeds) {
        SCOPED_TRACE("seed " + name);
        ASSERT_FALSE(bytes.isEmpty());
        feed(bytes);
        for (const QByteArray &variant : HostileVariants(bytes, slow ? 8 : 60))
            feed(variant);
    }
    for (const auto &[name, bytes] : fuzzseeds::RegressionsFor(t.name, RegressionRoot())) {
        SCOPED_TRACE("reproducer " + name);
        feed(bytes);
    }
    for (const QByteArray &input : {QByteArray(), QByteArray(1, '\0'), QByteArray(4096, '\xFF'), QByteArray(4096, '\0')})
        feed(input);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, testing::ValuesIn(fuzzentries::Targets()),
                         [](const testing::TestParamInfo<fuzzentries::Target> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
