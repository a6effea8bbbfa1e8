/*
 * Holds the command table and answers look-ups by command code or by message descriptor. The first
 * look-up goes through Tables, which runs BindMessages and then derives a shape for each bound
 * type and the message types nested in it. Binding writes through Raw and look-ups read through
 * Tables, so filling the table never re-enters its own set-up. The maps are keyed by descriptor
 * address, which lets a message held only as its base class find its entry.
 */
#include "net/MessageBinder.h"

#include <cctype>

#include "Common.pb.h"
#include "DeliverGoods.pb.h"
#include "Game.pb.h"
#include "GeneraldutyRank.pb.h"
#include "Player.pb.h"
#include "Pvp.pb.h"
#include "Rank.pb.h"
#include "Skin.pb.h"
#include "Topic.pb.h"
#include "User.pb.h"

using namespace PBNS;

// Each underscore is dropped and marks the next character as a word start, so PVP_APPLY gives
// PvpApply. A null descriptor takes the same way out as an unknown value: 7 comes back as "7".
std::string ProtoEnumDisplayName(const google::protobuf::EnumDescriptor* type, int value) {
    const auto* v = type ? type->FindValueByNumber(value) : nullptr;
    if (!v) return std::to_string(value);
    std::string out;
    bool upper = true;
    for (char c : v->name()) {
        if (c == '_') {
            upper = true;
            continue;
        }
        // The cast to unsigned char matters because toupper and tolower are undefined for negative
        // char values.
        out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                     : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        upper = false;
    }
    return out;
}

// Being local to the function, the state is constructed on the first call, whichever caller comes
// first. The Bind templates must use this and not Tables, which would enter the initialiser of its
// static a second time while it is still running.
MessageBinder::State& MessageBinder::Raw() {
    static State state;
    return state;
}

namespace {

const MessageBinder::MessageShape* BuildShape(const google::protobuf::Descriptor* d,
                                             std::unordered_map<MessageBinder::Type, MessageBinder::MessageShape>& shapes) {
    // The entry goes in before the fields are walked, which ends the recursion for types that
    // contain themselves: the inner visit finds it and returns its address, though its field list
    // may still be filling. Lists are complete once the outermost call returns.
    auto [it, added] = shapes.try_emplace(d);
    MessageBinder::MessageShape& shape = it->second;  // nodes of the map keep their address
    if (!added) return &shape;
    shape.prototype = google::protobuf::MessageFactory::generated_factory()->GetPrototype(d);
    shape.reflection = shape.prototype->GetReflection();
    for (int i = 0; i < d->field_count(); ++i) {
        const auto* f = d->field(i);
        // Map fields also report the message type, as their entries are messages, so they need
        // their own test.
        if (f->cpp_type() != google::protobuf::FieldDescriptor::CPPTYPE_MESSAGE || f->is_map()) continue;
        // GetMessage is valid for singular fields only. On the prototype, where nothing is set, it
        // returns the shared default instance, so a walk can recognise an unset field by comparing
        // addresses.
        const google::protobuf::Message* unset =
            f->is_repeated() ? nullptr : &shape.reflection->GetMessage(*shape.prototype, f);
        shape.messageFields.push_back({f, unset, BuildShape(f->message_type(), shapes)});
    }
    return &shape;
}

}  // namespace

MessageBinder::State& MessageBinder::Tables() {
    static const bool bound = [] {
        BindMessages();
        State& s = Raw();
        // BuildShape adds to shapes only, so the iteration over messageInfos stays valid.
        for (const auto& [type, info] : s.messageInfos) BuildShape(type, s.shapes);
        return true;
    }();
    (void)bound;
    return Raw();
}

// A type must stay under one code: messageInfos keeps a single entry per descriptor, so a second
// binding would replace the code GetCmdCode returns for it.
void MessageBinder::BindMessages() {
    Bind<C2SGetServerTime, S2CGetServerTime>(COMMON_HEARTBEAT_AND_SERVER_TIME);
    Bind<C2SGm, S2CGm>(COMMON_GM);
    Bind<C2SUserLogin, S2CUserLogin>(USER_LOGIN);
    Bind<C2SPlayerLogin, S2CPlayerLogin>(PLAYER_LOGIN);
    Bind<C2SPlayerInfo, S2CPlayerInfo>(PLAYER_INFO);
    Bind<C2SPlayerEdit, S2CPlayerEdit>(PLAYER_EDIT);
    Bind<C2SPlayerDataSave, S2CPlayerDataSave>(PLAYER_DATA_SAVE);
    Bind<C2SPlayerDataGet, S2CPlayerDataGet>(PLAYER_DATA_GET);
    Bind<C2SPlayerCdkUse, S2CPlayerCdkUse>(PLAYER_CDK_USE);
    Bind<C2SGameStart, S2CGameStart>(GAME_START);
    Bind<C2SGamePass, S2CGamePass>(GAME_PASS);
    Bind<C2SRankList, S2CRankList>(RANK_LIST);
    Bind<C2SRankInfo, S2CRankInfo>(RANK_INFO);
    Bind<C2STopicMain, S2CTopicMain>(TOPIC_MAIN);
    Bind<C2STopicJoin, S2CTopicJoin>(TOPIC_JOIN);
    Bind<C2STopicCampMain, S2CTopicCampMain>(TOPIC_CAMP_MAIN);
    Bind<C2SSkinNew, S2CSkinNew>(SKIN_NEW);
    Bind<C2SSkinList, S2CSkinList>(SKIN_MY_LIST);
    Bind<C2SGeneraldutyRankInfo, S2CGeneraldutyRankInfo>(RANK_INFO_GENERALDUTY);
    Bind<C2SApply, S2CApply>(PVP_APPLY);
    Bind<C2SApplyCancel, S2CApplyCancel>(PVP_APPLY_CANCEL);
    Bind<C2SUpdateAndAction, S2CUpdateAndAction>(PVP_UPDATE_AND_ACTION);
    Bind<C2SFightExit, S2CFightExit>(PVP_FIGHT_EXIT);
    Bind<C2STeamCreateOrJoin, S2CTeamCreateOrJoin>(PVP_TEAM_CREATE_OR_JOIN);
    Bind<C2STeamSearch, S2CTeamSearch>(PVP_TEAM_SEARCH);
    Bind<C2STeamCancel, S2CTeamCancel>(PVP_TEAM_CANCEL);
    Bind<C2STeamStartFight, S2CTeamStartFight>(PVP_TEAM_START_FIGHT);
    Bind<C2STeamReadyJoin, S2CTeamReadyJoin>(PVP_TEAM_READY_JOIN);
    Bind<C2SNewDevliverGoodsList, S2CNewDevliverGoodsList>(DELIVER_GOODS_NEW_LIST);
    Bind<C2SReceiveGoods, S2CReceiveGoods>(DELIVER_GOODS_RECEIVE);
    // Bound for the reply direction only, so c2s stays null in this entry.
    BindS2C<S2CCommonMsgPush>(COMMON_RESULT);
}

std::string MessageBinder::DisplayName(int cmdCode) { return ProtoEnumDisplayName(CmdCode_descriptor(), cmdCode); }

// A found entry may still hold null for one direction, so callers test the member they use.
const MessageBinder::BindMessageType& MessageBinder::GetBindType(int cmdCode) {
    const auto& types = Tables().bindTypes;
    auto it = types.find(cmdCode);
    if (it == types.end())
        throw MessageBinderError("GetBindType Failed! cmdCode=" + DisplayName(cmdCode) + ", Please Add Binding!");
    return it->second;
}

const MessageBinder::MessageInfo& MessageBinder::GetMessageInfo(Type type) {
    const auto& infos = Tables().messageInfos;
    auto it = infos.find(type);
    if (it == infos.end())
        throw MessageBinderError("GetMessageInfo Failed! type=" + (type ? type->full_name() : std::string()) +
                                 ", Please Add Binding!");
    return it->second;
}

PBNS::CmdCode MessageBinder::GetCmdCode(const google::protobuf::Message& message) {
    return GetMessageInfo(message.GetDescriptor()).cmdCode;
}

// The fallback serves types without a binding of their own, such as nested messages. The factory
// knows compiled-in types only and yields null for others.
std::unique_ptr<google::protobuf::Message> MessageBinder::Create(Type type) {
    if (!type) return nullptr;
    const auto& infos = Tables().messageInfos;
    if (auto it = infos.find(type); it != infos.end()) return it->second.func();
    const google::protobuf::Message* prototype = google::protobuf::MessageFactory::generated_factory()->GetPrototype(type);
    return prototype ? std::unique_ptr<google::protobuf::Message>(prototype->New()) : nullptr;
}

const MessageBinder::MessageShape* MessageBinder::Shape(Type type) {
    const auto& shapes = Tables().shapes;
    auto it = shapes.find(type);
    return it == shapes.end() ? nullptr : &it->second;
}
