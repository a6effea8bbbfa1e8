// Wire behaviour of the generated protocol messages that the game relies on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common.pb.h"
#include "Player.pb.h"
#include "Pvp.pb.h"
#include "net/KeyValueEntries.h"

namespace {

std::vector<unsigned char> Bytes(const google::protobuf::MessageLite& m) {
    std::string s = m.SerializeAsString();
    return {s.begin(), s.end()};
}

std::string Raw(std::initializer_list<unsigned char> b) { return std::string(b.begin(), b.end()); }

TEST(Schema, DefaultsEncodeToNothingAndSetFieldsInNumberOrder) {
    PBNS::S2CCommonMsgPush push;
    EXPECT_TRUE(Bytes(push).empty());
    // A field left at its default takes no bytes. Field 3 once set becomes tag 0x1A (3 * 8 + wire
    // type 2), the length 3, then the letters.
    push.set_resultinfo("abc");
    EXPECT_EQ(Bytes(push), (std::vector<unsigned char>{0x1A, 0x03, 0x61, 0x62, 0x63}));

    PBNS::ClientInfo info;
    info.set_channel(1);
    info.set_terminaltype(1);
    EXPECT_EQ(Bytes(info), (std::vector<unsigned char>{0x08, 0x01, 0x18, 0x01}));

    // Two-byte tags and the float field of the duel record.
    PBNS::PvpPlayer p;
    // Tag 45 is field 5 as a 32-bit value (5 * 8 + 5), and 1.0f is 0x3F800000 sent low byte first.
    // Field 16 gives tag 128, too large for seven bits, so it travels as 128, 1 before its value
    // 1.
    p.set_abilityspeed(1.0f);
    p.set_pvpscorestart(1);
    EXPECT_EQ(Bytes(p), (std::vector<unsigned char>{45, 0, 0, 0x80, 0x3F, 128, 1, 1}));
}

TEST(Schema, ParseSkipsUnknownFieldsAndRejectsTruncatedInput) {
    PBNS::S2CCommonMsgPush push;
    // 0xF8 0x01 is tag 248, field 31 as a varint: the parser steps over it and its value 2, and
    // field 1 is still read.
    ASSERT_TRUE(push.ParseFromString(Raw({0x08, 0x05, 0xF8, 0x01, 0x02})));
    EXPECT_EQ(push.upcmdcode(), 5);

    // The length announces 5 bytes and only 2 follow.
    EXPECT_FALSE(PBNS::S2CCommonMsgPush().ParseFromString(Raw({0x1A, 0x05, 0x61, 0x62})));
}

TEST(Schema, KeyValueEntriesKeepInsertionOrderAndMatchTheMapWireForm) {
    PBNS::C2SPlayerDataSave save;
    for (const char* k : {"z", "a", "m"}) {
        auto* e = save.add_keyvaluemap();
        e->set_key(k);
        e->set_value("1");
    }
    // Each entry is field 3, length-delimited, holding key = 1 and value = 2.
    EXPECT_EQ(save.SerializeAsString(),
              Raw({0x1A, 6, 0x0A, 1, 'z', 0x12, 1, '1', 0x1A, 6, 0x0A, 1, 'a', 0x12, 1, '1',
                   0x1A, 6, 0x0A, 1, 'm', 0x12, 1, '1'}));

    // Tag 170 (field 21, length-delimited) is sent as 0xAA 0x01. The real map field writes its
    // entry in the same key = 1, value = 2 form.
    PBNS::PlayerInfo info;
    (*info.mutable_passcountother())[9] = 4;
    EXPECT_EQ(Bytes(info), (std::vector<unsigned char>{0xAA, 0x01, 4, 0x08, 9, 0x10, 4}));
}

TEST(Schema, KeyValueEntriesReadAsADictionary) {
    PBNS::C2SPlayerDataSave save;
    auto* map = save.mutable_keyvaluemap();
    // Keys b, a, b leave two entries with b still first. Add refuses the existing a, and c makes
    // three.
    KeyValueEntries::Set(map, "b", "1");
    KeyValueEntries::Set(map, "a", "2");
    KeyValueEntries::Set(map, "b", "3");  // replaces in place
    EXPECT_FALSE(KeyValueEntries::Add(map, "a", "4"));
    EXPECT_TRUE(KeyValueEntries::Add(map, "c", "5"));
    ASSERT_EQ(map->size(), 3);
    EXPECT_EQ(map->Get(0).key(), "b");
    EXPECT_EQ(map->Get(0).value(), "3");
    EXPECT_EQ(KeyValueEntries::Get(*map, "a"), "2");
    EXPECT_EQ(KeyValueEntries::Get(*map, "z", "none"), "none");

    // A reply listing a key twice reads as the last value, as a protocol map would.
    PBNS::S2CPlayerDataGet reply;
    std::string wire = Raw({0x1A, 6, 0x0A, 1, 'k', 0x12, 1, '1', 0x1A, 6, 0x0A, 1, 'k', 0x12, 1, '2'});
    ASSERT_TRUE(reply.ParseFromString(wire));
    EXPECT_EQ(KeyValueEntries::Get(reply.keyvaluemap(), "k"), "2");
}

TEST(Schema, AbsentSubMessageReadsAsDefaults) {
    PBNS::S2CPlayerEdit edit;
    EXPECT_FALSE(edit.has_playerinfo());
    // Reading through the const getter yields the shared default instance and must not create the
    // sub-message, hence the second has_playerinfo check.
    EXPECT_EQ(edit.playerinfo().gold(), 0);
    EXPECT_FALSE(edit.has_playerinfo());
}

}  // namespace
