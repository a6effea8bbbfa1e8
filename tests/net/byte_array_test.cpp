/*
 * Exercises a byte store with separate read and write offsets, where the unread data lies between
 * the two. The cases cover how the store grows and is compacted, the byte order of integers, the
 * errors at the end of the written data, and copying. The Data helper takes the unread range
 * straight from the store, so written bytes can be compared without moving the read offset.
 */
#include "net/ByteArray.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/Log.h"

namespace {

std::vector<uint8_t> Data(const ByteArray& b) {
    const auto& s = b.GetBuffer();
    return {s.begin() + b.ReadOffset(), s.begin() + b.WriteOffset()};
}

TEST(ByteArray, GrowsInStepsOfHundredAndReusesFreedRoom) {
    ByteArray b;
    EXPECT_EQ(b.Length(), 0);
    EXPECT_TRUE(b.GetBuffer().empty());
    // Writing nothing must not allocate a store.
    b.writeBytes({});
    EXPECT_FALSE(b.HasStore());

    b.writeInt32(7);
    EXPECT_EQ(b.Capacity(), 100);

    ByteArray big;
    // Capacity is rounded up to a multiple of 100: 2048 bytes need 2100, and 2048 + 60 = 2108 need
    // 2200.
    big.writeBytes(std::vector<uint8_t>(2048, 1));
    EXPECT_EQ(big.Capacity(), 2100);
    big.writeBytes(std::vector<uint8_t>(60, 2));
    EXPECT_EQ(big.Capacity(), 2200);

    // 30 unread bytes at 60..90 of a 100-byte store, 50 more asked: moved to the front.
    ByteArray c;
    c.writeBytes(std::vector<uint8_t>(90, 3));
    c.SetReadOffset(60);
    // At the end of the store 90 + 50 would not fit, but 30 unread + 50 = 80 does once they are
    // moved, so the capacity stays at 100.
    c.RequestBufferSize(50);
    EXPECT_EQ(c.Capacity(), 100);
    EXPECT_EQ(c.ReadOffset(), 0);
    EXPECT_EQ(c.WriteOffset(), 30);
}

// The flag true means most significant byte first. 0x0102 written with false gives 2, 1.
TEST(ByteArray, IntegersAreLittleEndianUnlessReversed) {
    ByteArray b;
    b.writeInt32(1, false);
    b.writeInt32(1, true);
    b.writeInt32(-1, false);
    b.writeInt16(0x0102, false);
    b.writeInt64(0x0102030405060708LL, true);
    EXPECT_EQ(Data(b), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 2, 1, 1, 2, 3, 4, 5,
                                             6, 7, 8}));
    EXPECT_EQ(b.readInt32(false), 1);
    EXPECT_EQ(b.readInt32(true), 1);
    EXPECT_EQ(b.readInt32(false), -1);
    EXPECT_EQ(b.readInt16(false), 0x0102);
    EXPECT_EQ(b.readInt64(true), 0x0102030405060708LL);
    EXPECT_EQ(b.Length(), 0);

    ByteArray s;
    // -56 is stored as 0xC8, which readInt8 returns unsigned as 200 and ReadSbyte as -56.
    s.writeInt8(-56);
    s.writeInt8(-56);
    EXPECT_EQ(s.readInt8(), 200);
    EXPECT_EQ(s.ReadSbyte(), -56);
}

TEST(ByteArray, ReadsStopAtTheWrittenDataNotTheCapacity) {
    struct Case {
        const char* text;
        void (*read)(ByteArray&);
    };
    const Case cases[] = {
        {" Failed: 长度越界  NetReader: readInt8 ", [](ByteArray& b) { b.readInt8(); }},
        {" Failed: 长度越界  NetReader: readInt16 ", [](ByteArray& b) { b.readInt16(); }},
        {" Failed: 长度越界  NetReader: readInt32 ", [](ByteArray& b) { b.readInt32(); }},
        {" Failed: 长度越界  NetReader: readInt64 ", [](ByteArray& b) { b.readInt64(); }},
    };
    for (const auto& c : cases) {
        for (bool withStore : {false, true}) {
            ByteArray b;  // capacity 100 once written, but no unread byte
            if (withStore) {
                b.writeInt8(1);
                b.readInt8();
            }
            engine::LogCapture log;
            try {
                c.read(b);
                ADD_FAILURE() << c.text;
            } catch (const std::out_of_range& e) {
                EXPECT_STREQ(e.what(), c.text);
            }
            EXPECT_TRUE(log.Has(c.text));
            // A failed read leaves the read offset where it was.
            EXPECT_EQ(b.ReadOffset(), withStore ? 1 : 0);
        }
    }
}

TEST(ByteArray, ReadBytesTakesAtMostTheUnreadData) {
    ByteArray b;
    b.writeBytes(std::vector<uint8_t>{1, 2, 3, 4});
    std::vector<uint8_t> dst(10);
    // The return value is the number of bytes copied, here 4 of the 10 asked for.
    EXPECT_EQ(b.readBytes(dst, 0, 10), 4);
    EXPECT_EQ(b.Length(), 0);
    EXPECT_EQ(dst[3], 4);

    // A destination range outside its array fails before anything is copied.
    b.writeBytes(std::vector<uint8_t>{5, 6});
    std::vector<uint8_t> small(1);
    EXPECT_THROW(b.readBytes(small, 0, 2), std::invalid_argument);
    EXPECT_EQ(b.Length(), 2);
    EXPECT_THROW(b.writeBytes(std::vector<uint8_t>{1}, 1, 1), std::invalid_argument);
}

TEST(ByteArray, ByteAtIndexIsSignedAndZeroPastTheStore) {
    ByteArray b;
    b.writeBytes(std::vector<uint8_t>{0x7F, 0xC8});
    EXPECT_EQ(b.ByteAtIndex(0), 127);
    // 0xC8 is 200, and as a signed byte 200 - 256 = -56.
    EXPECT_EQ(b.ByteAtIndex(1), -56);
    EXPECT_EQ(b.ByteAtIndex(b.Capacity()), 0);
    EXPECT_THROW(b.ByteAtIndex(-1), std::out_of_range);
}

TEST(ByteArray, CopiesAndStoreMembers) {
    ByteArray b;
    b.writeBytes(std::vector<uint8_t>{1, 2, 3, 4, 5});
    b.readInt8();
    ByteArray all = b.copyBufferAll();
    EXPECT_EQ(all.GetBuffer(), (std::vector<uint8_t>{2, 3, 4, 5}));
    EXPECT_EQ(all.WriteOffset(), 4);
    EXPECT_FALSE(b.copyBufferPart(0, 0).HasStore());
    // The index counts from the start of the store, not from the read offset: index 1 is the value
    // 2, although the 1 before it has been read.
    EXPECT_EQ(b.copyBufferPart(1, 2).GetBuffer(), (std::vector<uint8_t>{2, 3}));

    // Setting a length replaces the store and drops the unread bytes; a negative length is
    // ignored.
    b.SetLength(3);
    EXPECT_EQ(b.Capacity(), 3);
    EXPECT_EQ(b.Length(), 0);
    b.SetLength(-1);
    EXPECT_EQ(b.Capacity(), 3);
    EXPECT_THROW(b.Seek(0, 0), std::logic_error);

    std::vector<uint8_t> r{1, 2, 3, 4, 5};
    ByteArrayUtils::Reverse(r, 1, 3);
    EXPECT_EQ(r, (std::vector<uint8_t>{1, 4, 3, 2, 5}));
}

}  // namespace
