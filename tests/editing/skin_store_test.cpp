/*
 * Checks how bitmap files become skins in numbered slots, and how painting and replacement share
 * those slots. A paint takes the loaded bitmaps as one handle, which keeps a user count raised
 * until it is released or destroyed. A replacement goes in a fixed order: WaitAndBlock puts up a
 * mark that makes new acquires fail and waits for the present users to leave, then the slot is
 * changed, then Unblock takes the mark down. The earlier tests check this on one thread, the last
 * two with real threads.
 */
#include "editing/skin_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>
#include <vector>

#include "editing/fake_skin_decoder.h"
#include "support/temp_dir.h"

namespace pelvano {
namespace {

namespace fs = std::filesystem;
using test::WriteFakeSkin;

// The store is declared after the folder and is thus destroyed before it; both exist when the
// constructor body sets the decoder.
class SkinStoreTest : public ::testing::Test {
protected:
    SkinStoreTest() { store.SetDecoder(std::make_shared<test::FakeSkinDecoder>()); }

    test::TempDir dir;
    SkinStore store;
};

TEST_F(SkinStoreTest, LoadSkinBitmapRefusesWhatIsNoUsableBitmapFile) {
    WriteFakeSkin(dir / "ok.bmp", 3, 2);
    auto image = store.LoadSkinBitmap(dir / "ok.bmp");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->pixels.size(), 6u);

    // A FIFO named as a skin must not block the reader (nobody ever writes to it).
    ASSERT_EQ(::mkfifo((dir / "fifo.bmp").c_str(), 0600), 0);
    test::WriteBytes(dir / "lie.bmp", "LIE 100 100");
    test::WriteBytes(dir / "junk.bmp", "not a bitmap");
    fs::create_directory(dir / "folder.bmp");
    for (const char* name : {"fifo.bmp", "lie.bmp", "junk.bmp", "folder.bmp", "missing.bmp"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(store.LoadSkinBitmap(dir / name));
    }

    // Without a decoder even the file that loaded before is refused.
    store.SetDecoder(nullptr);
    EXPECT_FALSE(store.LoadSkinBitmap(dir / "ok.bmp"));
}

TEST_F(SkinStoreTest, ReplaceAndFreeSkins) {
    WriteFakeSkin(dir / "a.bmp", 4, 4);
    EXPECT_TRUE(store.ReplaceSkin(kSkinPoseKnob, dir / "a.bmp"));
    EXPECT_TRUE(store.ReplaceSkin(kSkinMotionSignal, dir / "a.bmp"));
    EXPECT_EQ(store.slot(kSkinPoseKnob).file, dir / "a.bmp");
    EXPECT_EQ(store.LoadedCount(), 2);

    // A failed replacement deletes the old bitmap all the same.
    EXPECT_FALSE(store.ReplaceSkin(kSkinPoseKnob, dir / "missing.bmp"));
    EXPECT_FALSE(store.slot(kSkinPoseKnob).image);
    EXPECT_TRUE(store.slot(kSkinPoseKnob).file.empty());
    // Both ends of the slot range are checked: kSkinCount is one past the last slot.
    EXPECT_FALSE(store.ReplaceSkin(kSkinCount, dir / "a.bmp"));
    EXPECT_FALSE(store.ReplaceSkin(-1, dir / "a.bmp"));

    store.FreeSkins();
    EXPECT_EQ(store.LoadedCount(), 0);
}

TEST_F(SkinStoreTest, AcquireGivesLoadedSlotsAndCountsUsers) {
    WriteFakeSkin(dir / "a.bmp", 2, 5);
    store.ReplaceSkin(kSkinMotionBackground, dir / "a.bmp");
    {
        std::optional<SkinDCs> first = store.AcquireSkinDCs();
        std::optional<SkinDCs> second = store.AcquireSkinDCs();
        ASSERT_TRUE(first && second);
        EXPECT_EQ(store.userCount(), 2);
        ASSERT_NE((*first)[kSkinMotionBackground], nullptr);
        EXPECT_EQ((*first)[kSkinMotionBackground]->height, 5);
        EXPECT_EQ((*first)[kSkinPoseBackground], nullptr);
        EXPECT_EQ((*first)[kSkinCount], nullptr);
        // Releasing by hand empties the handle, so the end of the scope does not count it down a
        // second time: the count goes 2, 1, 0.
        store.ReleaseSkinDCs(std::move(*second));
        EXPECT_EQ(store.userCount(), 1);
    }
    EXPECT_EQ(store.userCount(), 0);

    // No paint holds the skins here; otherwise this call would wait for a release that the same
    // thread could not give.
    store.WaitAndBlock();
    EXPECT_TRUE(store.replacing());
    EXPECT_FALSE(store.AcquireSkinDCs());
    EXPECT_EQ(store.userCount(), 0);
    store.Unblock();
    EXPECT_TRUE(store.AcquireSkinDCs());
}

TEST_F(SkinStoreTest, ReplacementWaitsForThePaintThatHoldsTheSkins) {
    std::optional<SkinDCs> paint = store.AcquireSkinDCs();
    ASSERT_TRUE(paint);

    std::atomic<bool> released{false};
    std::atomic<bool> sawRelease{false};
    std::atomic<int> usersSeen{-1};
    std::thread replacer([&] {
        store.WaitAndBlock();
        sawRelease = released.load();
        usersSeen = store.userCount();
        store.Unblock();
    });
    // Once the mark is up, new paints go without skins while the old one still holds them.
    while (!store.replacing()) std::this_thread::yield();
    EXPECT_FALSE(store.AcquireSkinDCs());
    EXPECT_EQ(store.userCount(), 1);

    // The flag goes up before the handle is dropped. The other way round, the replacer could wake
    // in between and read false.
    released = true;
    paint.reset();
    replacer.join();
    EXPECT_TRUE(sawRelease);
    EXPECT_EQ(usersSeen, 0);
    EXPECT_FALSE(store.replacing());
}

TEST_F(SkinStoreTest, PaintsNeverSeeASkinChangeUnderThem) {
    WriteFakeSkin(dir / "small.bmp", 2, 2);
    WriteFakeSkin(dir / "large.bmp", 9, 9);
    store.ReplaceSkin(kSkinPoseSlider, dir / "small.bmp");

    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::atomic<int> paints{0};
    std::atomic<int> holding{0};  // paints between a successful acquire and the release
    std::vector<std::thread> painters;
    for (int t = 0; t < 3; ++t) {
        painters.emplace_back([&] {
            while (!stop) {
                std::optional<SkinDCs> dcs = store.AcquireSkinDCs();
                if (!dcs) {
                    std::this_thread::yield();
                    continue;
                }
                ++holding;
                const SkinImage* image = (*dcs)[kSkinPoseSlider];
                const int width = image ? image->width : 0;
                std::this_thread::yield();
                const SkinImage* again = (*dcs)[kSkinPoseSlider];
                // The test skins are square, so 2 by 2 must have 4 pixels and 9 by 9 must have 81.
                // Another count, width or pointer means that the slot changed during the paint.
                if (again != image ||
                    (again && (again->width != width ||
                               again->pixels.size() != static_cast<size_t>(width) * width))) {
                    ++torn;
                }
                ++paints;
                // The handle lives until the end of the loop body, so holding falls before the
                // release. A non-zero value after WaitAndBlock would thus mean that a paint still
                // had the skins.
                --holding;
            }
        });
    }
    int busy = 0;
    for (int round = 0; round < 200; ++round) {
        store.WaitAndBlock();
        // A paint that looks while the mark is up raises the count for a moment and backs
        // out; none may be holding the skins.
        busy += holding.load();
        // The small skin is loaded at the start and even rounds load the large one, so the size
        // changes in each round.
        store.ReplaceSkin(kSkinPoseSlider, dir / (round % 2 ? "small.bmp" : "large.bmp"));
        store.Unblock();
        std::this_thread::yield();
    }
    while (paints < 10) std::this_thread::yield();
    // Painters finish their pass before they look at the flag again, so their handles are released
    // by the time join returns.
    stop = true;
    for (auto& t : painters) t.join();
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(store.userCount(), 0);
}

}  // namespace
}  // namespace pelvano
