// The row protocol shared by the four engines (RowDriver), checked on each of them: the
// caller's source is never changed, and a call stopped half-way and resumed at the reported
// row over the same destination gives the picture of one uninterrupted pass, as the view
// does when it finishes a half-done prefetch.
#include "imaging/quickrotater.h"
#include "imaging/quicksizer.h"
#include "imaging/resampler.h"
#include "imaging/rotater.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using testsupport::comparePictures;
using testsupport::randomPicture;

namespace {

// One engine call: a new engine with its settings, src into dst from startRow.
using EngineCall = std::function<void(QImage &src, QImage &dst, int startRow, TNERowProgressEvent onProgress)>;

struct Engine {
    const char *name;
    EngineCall call;
};

void PrintTo(const Engine &engine, std::ostream *os)
{
    *os << engine.name;
}

template <typename E, typename Setup, typename Run>
EngineCall engineCall(Setup setup, Run run)
{
    return [setup, run](QImage &src, QImage &dst, int startRow, TNERowProgressEvent onProgress) {
        E engine;
        setup(engine);
        engine.SetOnProgress(std::move(onProgress));
        run(engine, src, dst, startRow);
    };
}

std::vector<Engine> engines()
{
    const auto resize = [](auto &e, QImage &src, QImage &dst, int startRow) { e.Resize(src, dst, startRow); };
    const auto rotate = [](auto &e, QImage &src, QImage &dst, int startRow) { e.Rotate(src, dst, 0, 0, startRow); };
    return {
        {"ImageSizer", engineCall<TNEImageSizer>([](TNEImageSizer &e) { e.SetLowpassLocus(1.5); }, resize)},
        {"ImageRotater", engineCall<TNEImageRotater>([](TNEImageRotater &e) { e.SetAngle(30); }, rotate)},
        {"QuickSizer", engineCall<TNEQuickSizer>([](TNEQuickSizer &) {}, resize)},
        {"QuickRotater", engineCall<TNEQuickRotater>([](TNEQuickRotater &e) { e.SetAngle(-20); }, rotate)},
    };
}

class RowDriverEngines : public ::testing::TestWithParam<Engine> {};

TEST_P(RowDriverEngines, LeavesTheCallersSourceAlone)
{
    const Engine &engine = GetParam();
    const QImage picture = randomPicture(40, 30, 3);
    const struct {
        const char *name;
        QImage source;
    } sources[] = {
        {"24 bits", picture},
        {"32 bits", picture.convertToFormat(QImage::Format_RGB32)},
        {"8-bit grey", picture.convertToFormat(QImage::Format_Grayscale8)},
    };
    QImage expected(50, 35, QImage::Format_BGR888);
    QImage same24 = picture;
    engine.call(same24, expected, 0, {});
    for (const auto &s : sources) {
        SCOPED_TRACE(s.name);
        const QImage before = s.source.copy();
        QImage src = s.source; // the engine gets this object; it must keep format and pixels
        QImage dst(50, 35, QImage::Format_RGB32);
        engine.call(src, dst, 0, {});
        EXPECT_EQ(src.format(), before.format());
        EXPECT_TRUE(src == before);
        EXPECT_EQ(dst.format(), QImage::Format_BGR888);
        if (s.source.format() != QImage::Format_Grayscale8) { // grey has lost the colours
            EXPECT_EQ(comparePictures(expected, dst), "");
        }
    }
}

TEST_P(RowDriverEngines, ResumingAtTheReportedRowFinishesThePictureOfOnePass)
{
    const Engine &engine = GetParam();
    QImage src = randomPicture(130, 90, 8).convertToFormat(QImage::Format_RGB32);
    QImage onePass(110, 70, QImage::Format_BGR888);
    onePass.fill(Qt::black);
    engine.call(src, onePass, 0, [](int, int, bool &) {});
    for (int stopAt : {0, 1, 33, 69}) {
        SCOPED_TRACE(stopAt);
        QImage dst(110, 70, QImage::Format_BGR888);
        dst.fill(Qt::black);
        int reported = -1;
        engine.call(src, dst, 0, [&](int row, int, bool &abort) {
            reported = row;
            abort = row == stopAt;
        });
        ASSERT_EQ(reported, stopAt);
        std::vector<int> rows;
        engine.call(src, dst, reported, [&](int row, int count, bool &) {
            EXPECT_EQ(count, 70);
            rows.push_back(row);
        });
        ASSERT_EQ(rows.size(), std::size_t(70 - stopAt + 1));
        EXPECT_EQ(rows.front(), 0);
        EXPECT_EQ(rows[1], stopAt + 1);
        EXPECT_EQ(rows.back(), 70);
        EXPECT_EQ(comparePictures(onePass, dst), "");
    }
}

INSTANTIATE_TEST_SUITE_P(AllEngines, RowDriverEngines, ::testing::ValuesIn(engines()),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
