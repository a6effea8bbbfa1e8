// Package head, codec and command table.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Common.pb.h"
#include "Player.pb.h"
#include "Rank.pb.h"
#include "Skin.pb.h"
#include "engine/Log.h"
#include "net/HttpPackage.h"
#include "net/MessageBinder.h"

namespace {

// Slices by the two offsets instead of taking the whole buffer, so bytes already read, or lying
// past the write position, stay out of the comparison.
std::vector<uint8_t> Data(const ByteArray& b) {
    const auto& s = b.GetBuffer();
    return {s.begin() + b.ReadOffset(), s.begin() + b.WriteOffset()};
}

// Frames a body as a server would: three 32-bit integers, the command and two zero package ids,
// then the body bytes with no length prefix. The result must go into a named variable in the
// tests, since decoding consumes it.
ByteArray Reply(int cmd, const std::string& body) {
    ByteArray b;
    b.writeInt32(cmd);
    b.writeInt32(0);
    b.writeInt32(0);
    b.writeBytes(std::span(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
    return b;
}

TEST(Codec, EmptyRequestIsTheHeadAlone) {
    // The temporary message lives until the end of this full expression, so the raw pointer stays
    // valid for the whole call. Command 1002 is 0x03EA, which gives EA 03 at the front in
    // little-endian order; both ids stay 0 when none is passed.
    auto package = HttpPackage::Serialize(std::make_unique<PBNS::C2SPlayerInfo>().get());
    ASSERT_TRUE(package);
    EXPECT_EQ(Data(*package), (std::vector<uint8_t>{0xEA, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    PBNS::C2SPlayerCdkUse cdk;
    cdk.set_cdkcode("abc");
    auto withBody = HttpPackage::Serialize(&cdk, 0, 0);
    EXPECT_EQ(withBody->Length(), 12 + static_cast<int64_t>(cdk.ByteSizeLong()));
    auto head = HttpPackage::DeserializeHeadInfo(*withBody);
    EXPECT_EQ(head.cmd, PBNS::PLAYER_CDK_USE);
    EXPECT_EQ(head.packageId, 0);
    EXPECT_EQ(head.replyPackageId, 0);
}

TEST(Codec, SerialiseFailuresLogTwoLinesAndGiveNone) {
    engine::LogCapture log;
    // With no message there is no type to name, so the first line ends right after its colon.
    EXPECT_EQ(HttpPackage::Serialize(nullptr), nullptr);
    auto errors = log.Lines(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "消息序列化出错: ");

    // Without this the two lines of the null case would still be counted and the size check below
    // would see four.
    log.Clear();
    // This type has no command in the table, so framing stops at the lookup and the binder's own
    // text becomes the second line.
    PBNS::C2SLogDebug unbound;
    EXPECT_EQ(HttpPackage::Serialize(&unbound), nullptr);
    errors = log.Lines(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1], "GetMessageInfo Failed! type=PBNS.C2SLogDebug, Please Add Binding!");
}

TEST(Codec, DecodesTheBodyAndDropsUnknownFields) {
    // Zero body bytes are a valid protobuf message with every field at its default, so a reply of
    // 12 bytes must decode rather than fail.
    ByteArray empty = Reply(PBNS::PLAYER_INFO, "");
    auto info = HttpPackage::Deserialize(PBNS::S2CPlayerInfo::descriptor(), empty);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->ByteSizeLong(), 0u);

    // 08 05 is field 1 as a varint with value 5. F8 01 is the tag 248 = 31 * 8 + 0, so field 31 as
    // a varint, and 02 is its value.
    ByteArray b = Reply(PBNS::COMMON_RESULT, std::string("\x08\x05\xF8\x01\x02", 5));
    auto msg = HttpPackage::Deserialize(PBNS::S2CCommonMsgPush::descriptor(), b);
    ASSERT_TRUE(msg);
    // The static cast relies on the decoder building the generated class that belongs to the
    // descriptor, not a dynamic message.
    auto& push = static_cast<PBNS::S2CCommonMsgPush&>(*msg);
    EXPECT_EQ(push.upcmdcode(), 5);
    EXPECT_EQ(push.SerializeAsString(), std::string("\x08\x05", 2));  // field 31 not kept
}

TEST(Codec, DropsUnknownFieldsNestedInSetAndRepeatedMessages) {
    // Field 1000 (varint) is known to no message; the library keeps it where it was parsed.
    auto addUnknown = [](google::protobuf::Message& m) {
        // C0 3E decodes to 64 + 62 * 128 = 8000 = 1000 * 8 + 0, the tag of field 1000 as a varint,
        // and 01 is its value. Parsing clears the message first, so the known fields survive only
        // because they are serialised in front.
        ASSERT_TRUE(m.ParseFromString(m.SerializeAsString() + std::string("\xC0\x3E\x01", 3)));
    };
    PBNS::S2CPlayerInfo info;
    info.mutable_playerinfo()->mutable_playerinfobase()->set_uid(7);
    info.mutable_playerinfo()->mutable_showinfo()->set_skinid(3);
    PBNS::S2CRankList ranks;
    ranks.add_rankinfobases()->set_rankindex(1);
    ranks.add_rankinfobases()->set_rankindex(2);

    struct Case {
        google::protobuf::Message* clean;
        google::protobuf::Message* carrier;  // the part of `clean` that gets the unknown field
        int cmd;
    };
    // One case hides the field in a singular message below the top level, the other in the second
    // element of a repeated field, so a cleanup that handles only the top level or only the first
    // element fails here.
    for (const Case& c : {Case{&info, info.mutable_playerinfo()->mutable_showinfo(), PBNS::PLAYER_INFO},
                          Case{&ranks, ranks.mutable_rankinfobases(1), PBNS::RANK_LIST}}) {
        SCOPED_TRACE(c.clean->GetTypeName());
        // Must be taken before the carrier is changed: the carrier is part of the same message, so
        // from the next line on its serialised form contains the unknown field.
        const std::string clean = c.clean->SerializeAsString();
        addUnknown(*c.carrier);
        ByteArray b = Reply(c.cmd, c.clean->SerializeAsString());
        auto msg = HttpPackage::Deserialize(c.clean->GetDescriptor(), b);
        ASSERT_TRUE(msg);
        EXPECT_EQ(msg->SerializeAsString(), clean);
    }
}

TEST(Codec, BadBodyLogsTheDumpAndGivesNone) {
    // 1A is field 3 with a length, 05 announces five bytes, and only two follow, so the parse runs
    // out of input.
    ByteArray b = Reply(PBNS::COMMON_RESULT, std::string("\x1A\x05\x61\x62", 4));
    engine::LogCapture log;
    EXPECT_EQ(HttpPackage::Deserialize(PBNS::S2CCommonMsgPush::descriptor(), b), nullptr);
    // The dump covers the whole package, head included: 501 is 245 + 1 * 256, hence the leading
    // 245, 1.
    EXPECT_TRUE(log.Has("解析失败的消息：[245, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 26, 5, 97, 98]"));
    // A failed decode still consumes the package, leaving nothing for a second reader.
    EXPECT_EQ(b.Length(), 0);

    // A package shorter than its head is a failure, not an all-default message.
    ByteArray shortPackage;
    for (int8_t byte : {1, 0, 10}) shortPackage.writeInt8(byte);
    log.Clear();
    EXPECT_EQ(HttpPackage::Deserialize(PBNS::S2CPlayerInfo::descriptor(), shortPackage), nullptr);
    EXPECT_EQ(log.Lines(engine::LogLevel::Error).at(0), "解析失败的消息：[1, 0, 10]");
    EXPECT_EQ(shortPackage.Length(), 0);

    // A long package is dumped only up to the limit.
    ByteArray big = Reply(PBNS::COMMON_RESULT, std::string(5000, '\xFF'));
    // A full dump would spend five characters on each "255, ", about 25,000 for this body, so a
    // line under 2,000 bytes can only come from the cut-off.
    log.Clear();
    EXPECT_EQ(HttpPackage::Deserialize(PBNS::S2CCommonMsgPush::descriptor(), big), nullptr);
    auto errors = log.Lines(engine::LogLevel::Error);
    ASSERT_FALSE(errors.empty());
    EXPECT_LT(errors[0].size(), 2000u);
    EXPECT_TRUE(errors[0].ends_with(", 255, ...]"));
}

TEST(Codec, TheTypedDecodeGivesTheTypeAndLeavesItsFailureToTheCaller) {
    ByteArray b = Reply(PBNS::COMMON_RESULT, std::string("\x08\x05", 2));
    // The target type comes from the template argument, so the caller needs neither a descriptor
    // nor a cast.
    std::unique_ptr<PBNS::S2CCommonMsgPush> push = HttpPackage::Deserialize<PBNS::S2CCommonMsgPush>(b);
    ASSERT_TRUE(push);
    EXPECT_EQ(push->upcmdcode(), 5);

    engine::LogCapture log;
    ByteArray bad = Reply(PBNS::COMMON_RESULT, std::string("\x1A\x05\x61\x62", 4));
    std::string error;
    // These bytes make the descriptor overload log a dump; this one puts the reason into the
    // string instead.
    EXPECT_EQ(HttpPackage::Deserialize<PBNS::S2CCommonMsgPush>(bad, &error), nullptr);
    EXPECT_NE(error.find("S2CCommonMsgPush"), std::string::npos) << error;
    ByteArray shortPackage;
    shortPackage.writeInt8(1);
    EXPECT_EQ(HttpPackage::Deserialize<PBNS::S2CPlayerInfo>(shortPackage, &error), nullptr);
    EXPECT_NE(error.find("shorter than its 12-byte head"), std::string::npos) << error;
    EXPECT_TRUE(log.Entries().empty()) << "nothing logged: the caller reports it";
}

TEST(Codec, PackageIdsWrapToOne) {
    // Starting one below the maximum puts the wrap on the second call. The counter has to go to 1:
    // adding to INT_MAX would overflow a signed integer, and 0 is what a head carries when no id
    // was given.
    PackHeadInfo::ResetPackageIdForTest(INT_MAX - 1);
    EXPECT_EQ(PackHeadInfo::GeneratePackageId(), INT_MAX);
    EXPECT_EQ(PackHeadInfo::GeneratePackageId(), 1);
    EXPECT_EQ(PackHeadInfo::GeneratePackageId(), 2);
}

TEST(CommandTable, BindsRequestsAndRepliesBothWays) {
    // Request and reply types share one code, so the type-to-code direction has two entries for a
    // command that has both.
    EXPECT_EQ(MessageBinder::GetCmdCode(PBNS::C2SPlayerInfo()), PBNS::PLAYER_INFO);
    EXPECT_EQ(MessageBinder::GetCmdCode(PBNS::S2CPlayerInfo()), PBNS::PLAYER_INFO);
    EXPECT_EQ(MessageBinder::GetCmdCode(PBNS::S2CCommonMsgPush()), PBNS::COMMON_RESULT);
    // Command 501 exists only as a reply. A null request type is a valid binding and does not
    // throw.
    EXPECT_EQ(MessageBinder::GetBindType(501).c2s, nullptr);
    EXPECT_EQ(MessageBinder::GetBindType(501).s2c, PBNS::S2CCommonMsgPush::descriptor());
    EXPECT_EQ(MessageBinder::GetBindType(1402).c2s, PBNS::C2SSkinList::descriptor());
    EXPECT_EQ(MessageBinder::GetBindType(1402).s2c, PBNS::S2CSkinList::descriptor());

    // Every code but 0 and 503 is bound, with a reply type.
    const auto* e = PBNS::CmdCode_descriptor();
    // Pinning the count makes a newly added command fail here until someone looks at its binding.
    ASSERT_EQ(e->value_count(), 33);
    for (int i = 0; i < e->value_count(); ++i) {
        int code = e->value(i)->number();
        // Looking up either of these throws, which would end the loop early; the next test covers
        // them.
        if (code == 0 || code == 503) continue;
        EXPECT_NE(MessageBinder::GetBindType(code).s2c, nullptr) << code;
    }
}

TEST(CommandTable, FailuresNameTheCommandOrType) {
    struct Case {
        int code;
        const char* text;
    };
    // 503 and 0 are enum values without a binding and appear by display name; 21 is no enum value,
    // so the text falls back to the number.
    for (const Case& c : {Case{503, "GetBindType Failed! cmdCode=CommonClientDebug, Please Add Binding!"},
                          Case{21, "GetBindType Failed! cmdCode=21, Please Add Binding!"},
                          Case{0, "GetBindType Failed! cmdCode=UnknownCmd, Please Add Binding!"}}) {
        try {
            MessageBinder::GetBindType(c.code);
            // Reached only when the lookup returns without throwing.
            ADD_FAILURE() << c.code;
        } catch (const MessageBinderError& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
    // Each part between underscores keeps its first capital and is lowered after it. GENERALDUTY
    // has no underscore inside, so it comes out as one word.
    EXPECT_EQ(MessageBinder::DisplayName(PBNS::COMMON_HEARTBEAT_AND_SERVER_TIME), "CommonHeartbeatAndServerTime");
    EXPECT_EQ(MessageBinder::DisplayName(PBNS::RANK_INFO_GENERALDUTY), "RankInfoGeneralduty");
}

}  // namespace
