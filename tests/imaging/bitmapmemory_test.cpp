// Large blocks and their reuse: a block given back and taken again reads as zero, a larger
// one is split without two live blocks sharing a byte, and bitmaps and engine scratch made
// from reused memory start zeroed.
#include "imaging/bitmapmemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t MB = std::size_t(1) << 20;

bool allZero(const void *block, std::size_t bytes)
{
    const auto *p = static_cast<const uint8_t *>(block);
    return std::all_of(p, p + bytes, [](uint8_t b) { return b == 0; });
}

TEST(LargeBlocks, ReusedBlocksReadAsZero)
{
    // Each block is freed before the next is taken, so a later request can be served from memory
    // that an earlier one dirtied, within a round and across the three rounds.
    const std::size_t sizes[] = {9 * MB + 5, 3 * MB, 300 * 1024, 9 * MB};
    for (int round = 0; round < 3; ++round) {
        for (const std::size_t bytes : sizes) {
            void *block = AllocateLarge(bytes);
            ASSERT_TRUE(allZero(block, bytes)) << bytes;
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u);
            // The fill leaves no zero byte behind, so a block handed out again without clearing
            // would fail the check above.
            std::memset(block, 0xC3, bytes);
            FreeLarge(block, bytes);
        }
    }
}

TEST(LargeBlocks, ASplitBlockGivesDisjointBlocks)
{
    const std::size_t big = 20 * MB;
    // Gives a single 20 MB block back first. The four requests below add up to 17 MB + 1 byte, so
    // they could all be cut from it.
    FreeLarge(AllocateLarge(big), big);
    std::vector<std::pair<uint8_t *, std::size_t>> live;
    for (const std::size_t bytes : {3 * MB, 5 * MB + 1, 2 * MB, 7 * MB}) {
        auto *p = static_cast<uint8_t *>(AllocateLarge(bytes));
        ASSERT_TRUE(allZero(p, bytes));
        // Marks each block with its own number, 1 to 4. The marks are read back only after all
        // four fills, because an overlap shows only once a later fill has run over an earlier
        // block.
        std::memset(p, int(live.size() + 1), bytes);
        live.emplace_back(p, bytes);
    }
    for (std::size_t i = 0; i < live.size(); ++i) {
        const auto [p, bytes] = live[i];
        ASSERT_EQ(p[0], uint8_t(i + 1));
        ASSERT_EQ(p[bytes - 1], uint8_t(i + 1)) << "block " << i << " was overwritten by a later one";
    }
    for (const auto &[p, bytes] : live)
        FreeLarge(p, bytes);
}

TEST(LargeBlocks, MoreThanTheKeptAmountIsGivenBackAndStillWorks)
{
    // All four blocks, 400 MB together, are live before the first one is freed.
    const std::size_t bytes = 100 * MB;
    std::vector<void *> blocks;
    for (int i = 0; i < 4; ++i)
        blocks.push_back(AllocateLarge(bytes));
    for (void *b : blocks)
        FreeLarge(b, bytes);
    void *again = AllocateLarge(bytes);
    EXPECT_TRUE(allZero(again, bytes));
    FreeLarge(again, bytes);
}

TEST(LargeBlocks, BitmapsFromReusedMemoryStartBlack)
{
    {
        // The inner scope destroys this bitmap, whose pixel bytes are all 0xFF, before the second
        // one is made; otherwise its memory could not be reused.
        QImage first = NewBitmap24(1500, 1000);
        first.fill(Qt::white);
    }
    const QImage second = NewBitmap24(1400, 1100);
    for (int y = 0; y < second.height(); y += 97)
        ASSERT_TRUE(allZero(second.constScanLine(y), std::size_t(second.width()) * 3)) << "row " << y;
}

TEST(LargeBlocks, ScratchReadsAsZeroAfterReuse)
{
    // A small request still takes a whole kept block (256 KB at least): dirty all of it.
    void *block = AllocateScratch(1000);
    std::memset(block, 0xFF, 256 * 1024);
    FreeScratch(block, 1000);
    for (int i = 0; i < 3; ++i) {
        ScratchArray<uint32_t> a(5000), b(300);
        for (std::size_t k = 0; k < 5000; ++k)
            ASSERT_EQ(a[k], 0u) << k;
        for (std::size_t k = 0; k < 300; ++k)
            ASSERT_EQ(b[k], 0u) << k;
        // Dirties both arrays before they go out of scope, so the next round would see 0x5A bytes
        // if reused scratch were not cleared.
        std::memset(a.data(), 0x5A, 5000 * sizeof(uint32_t));
        std::memset(b.data(), 0x5A, 300 * sizeof(uint32_t));
    }
}

} // namespace
