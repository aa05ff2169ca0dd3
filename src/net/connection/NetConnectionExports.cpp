/*
 * Exposes the network manager, its replies and the player data singleton to Lua. Install describes
 * the types to a VM, while AddLuaHandler and DelLuaHandler wrap script functions as reply
 * delegates and record them in the Registrations list. When a reply arrives, LuaReplyHandler
 * passes the script its own response object and reports any error the script raises. Release walks
 * the same list when a VM closes and takes that VM's handlers off the manager, so additions and
 * removals must keep the list in step with the manager.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/lua/LuaVm.h"
#include "net/connection/IMessageResponse.h"
#include "net/connection/NetConnectionSetup.h"
#include "net/connection/NetLogText.h"
#include "net/connection/NetManager.h"
#include "net/connection/NetWorkDataManager.h"
#include "net/connection/SocketHelper.h"
#include "net/protocol/enum.pb.h"
#include "scripting/LuaExports.h"
#include "scripting/ScriptRegistrations.h"
#include "scripting/exports/ExportSupport.h"

namespace ZanGame {

namespace {

using engine::LuaFunctionRef;

// The opaque message a script sees as IMessageResponse.result and from TryDeserialize.
struct NetMessage {
    // Shared ownership lets a script keep the message after the handler that received it has
    // returned.
    std::shared_ptr<const google::protobuf::Message> message;
};

// A missing message stays a null pointer instead of becoming a NetMessage with nothing inside, so
// a failed TryDeserialize can be told from a parsed one.
std::shared_ptr<NetMessage> Wrap(std::shared_ptr<const google::protobuf::Message> m) {
    if (!m) return nullptr;
    return std::make_shared<NetMessage>(NetMessage{std::move(m)});
}

// Turns a Lua function into a callable reply handler. It copies the response into a new shared
// object because the script may hold on to it longer than the reference passed in lives; the
// header is copied, the parsed message is shared.
struct LuaReplyHandler {
    LuaFunctionRef function;
    void operator()(const IMessageResponse& response) const {
        if (!function.IsValid()) return;  // the VM has closed
        try {
            function.Call(std::make_shared<IMessageResponse>(response));
        } catch (const std::exception& e) {
            // The exception stops here, so a failing script does not unwind through the code that
            // called the handler.
            ReportScriptError(function, e);
        }
    }
};

// The key comes from the Lua function itself. Removal builds a new delegate rather than keeping
// the old one, and the equal key is what identifies it with the one that was added.
NetManager::responseDelegate KeyedHandler(const LuaFunctionRef& fn) {
    return NetManager::responseDelegate::WithKey(engine::lua_detail::KeyOf(fn), LuaReplyHandler{fn});
}

// One entry per script handler that was added, holding what is needed to rebuild its delegate for
// removal.
struct Registration {
    int id;
    LuaFunctionRef function;
};
// Shared by all VMs; Release selects the entries that belong to the closing one.
std::vector<Registration>& Registrations() {
    static std::vector<Registration> list;
    return list;
}

void AddLuaHandler(NetManager& net, std::int64_t id, const LuaFunctionRef& fn) {
    if (fn.IsEmpty()) BadArgument(2, "NetManager.AddRespDelegate", "function expected, got nil");
    // The count before and after shows whether the manager took the handler. If it is unchanged,
    // nothing is recorded, and the list does not get an entry without a matching delegate.
    const std::size_t before = net.DelegateCount(static_cast<int>(id));
    net.AddRespDelegate(static_cast<protocol::EMsgId>(id), KeyedHandler(fn));
    if (net.DelegateCount(static_cast<int>(id)) != before) Registrations().push_back({static_cast<int>(id), fn});
}

void DelLuaHandler(NetManager& net, std::int64_t id, const LuaFunctionRef& fn) {
    // Removing nil is quietly ignored, whereas adding nil is reported as a bad argument.
    if (fn.IsEmpty()) return;
    net.DelRespDelegate(static_cast<protocol::EMsgId>(id), KeyedHandler(fn));
    std::vector<Registration>& list = Registrations();
    for (auto it = list.begin(); it != list.end(); ++it) {
        // Erases a single entry, since each recorded addition made one. The break is also needed
        // because erase invalidates the iterator.
        if (it->id == id && it->function == fn) {
            list.erase(it);
            break;
        }
    }
}

// Describes each type to the VM and passes every Commit result to check under the type's name;
// Finish comes last, after all results are in.
void Install(engine::LuaVm& vm) {
    LuaExportCheck check("net.connection");
    std::vector<std::pair<std::string, std::int64_t>> ids;
    const google::protobuf::EnumDescriptor* d = protocol::EMsgId_descriptor();
    // The table is filled from the protobuf descriptor, so an id added to the enum reaches scripts
    // without a change here.
    for (int i = 0; i < d->value_count(); ++i) ids.emplace_back(d->value(i)->name(), d->value(i)->number());
    check(vm.Enum("EMsgId", ids), "EMsgId");

    check(vm.Class<protocol::MessageHeader>("MessageHeader")
              .ReadOnly("msg_id", [](const protocol::MessageHeader& h) { return h.msg_id(); })
              .ReadOnly("errcode", [](const protocol::MessageHeader& h) { return h.errcode(); })
              .ReadOnly("gateway_session", [](const protocol::MessageHeader& h) { return h.gateway_session(); })
              .ToString([](const protocol::MessageHeader& h) { return netlog::MessageText(h); })
              .Commit(),
          "MessageHeader");
    check(vm.Class<NetMessage>("NetMessage")
              .ReadOnly("typeName",
                        [](const NetMessage& m) { return m.message ? m.message->GetTypeName() : std::string(); })
              .ToString([](const NetMessage& m) { return m.message ? netlog::MessageText(*m.message) : std::string(); })
              .Commit(),
          "NetMessage");
    // Each read of header makes a new copy, and each read of result makes a new NetMessage around
    // the same shared message. Scripts should therefore not rely on two reads giving the same
    // object.
    check(vm.Class<IMessageResponse>("IMessageResponse")
              .ReadOnly("header",
                        [](const IMessageResponse& r) { return std::make_shared<protocol::MessageHeader>(r.header); })
              .ReadOnly("result", [](const IMessageResponse& r) { return Wrap(r.result); })
              .Commit(),
          "IMessageResponse");
    // Several methods adapt their arguments. OnNetDisconnected accepts a call with or without a
    // value and passes null either way, and OnLogicPing replaces nil with an empty response.
    check(vm.Class<NetManager>("NetManager")
              .Singleton([] { return NetManager::Instance(); })
              .Method("Init", [](NetManager& n) { n.Init(); })
              .Method("UnInit", [](NetManager& n) { n.UnInit(); })
              .Method("Connect", &NetManager::Connect)
              .Method("Update", &NetManager::Update)
              .Method("StartPing", &NetManager::StartPing)
              .Method("StopPing", &NetManager::StopPing)
              .Method("ClearGateWaySession", &NetManager::ClearGateWaySession)
              .ReadOnly("GatewaySession", [](const NetManager& n) { return n.GatewaySession(); })
              .ReadOnly("serverIpOrHostName", [](const NetManager& n) { return n.serverIpOrHostName(); })
              .Field("serverGamePort", &NetManager::serverGamePort)
              .Method("AddRespDelegate", &AddLuaHandler)
              .Method("DelRespDelegate", &DelLuaHandler)
              .Method("TryDeserialize",
                      [](NetManager& n, const std::string& bytes) {
                          // The span views the Lua string's bytes without copying, zero bytes
                          // included, and is valid only during this call.
                          return Wrap(n.TryDeserialize(std::span<const std::uint8_t>(
                              reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
                      })
              .Method("OnNetDisconnected", [](NetManager& n) { n.OnNetDisconnected(nullptr); })
              .Method("OnNetDisconnected", [](NetManager& n, const engine::LuaValue&) { n.OnNetDisconnected(nullptr); })
              .Method("OnLogicPing",
                      [](NetManager& n, const std::shared_ptr<IMessageResponse>& r) {
                          n.OnLogicPing(r ? *r : IMessageResponse());
                      })
              .Method("OnGameConnected", &NetManager::OnGameConnected)
              .Method("OnGameConnectFailed", &NetManager::OnGameConnectFailed)
              .Method("CheckServerResponseTimeOut", &NetManager::CheckServerResponseTimeOut)
              .Commit(),
          "NetManager");
    check(vm.Class<NetWorkDataManager>("NetWorkDataManager")
              .Singleton([] { return NetWorkDataManager::Instance(); })
              .Field("IsNewBie", &NetWorkDataManager::IsNewBie)
              .Field("Gold", &NetWorkDataManager::Gold)
              .Field("Power", &NetWorkDataManager::Power)
              .Field("HistoryPower", &NetWorkDataManager::HistoryPower)
              .Field("MaxChapter", &NetWorkDataManager::MaxChapter)
              .Commit(),
          "NetWorkDataManager");
    check.Finish();
}

// Takes the closing VM's reply handlers off the message layer.
void Release(engine::LuaVm& vm) {
    // The existence test comes first so that removal touches the manager only while there is one,
    // for example not when the VM closes after it.
    ReleaseRegistrations(Registrations(), vm, [](const Registration& r) {
        if (NetManager::HasInstance()) {
            NetManager::Instance()->DelRespDelegate(static_cast<protocol::EMsgId>(r.id), KeyedHandler(r.function));
        }
    });
}

}  // namespace

bool RegisterNetConnectionComponents() { return engine::ComponentRegistry::Register<SocketHelper>("SocketHelper"); }

void RegisterNetConnectionExports() { LuaExports::Add("net.connection", &Install, &Release); }

}  // namespace ZanGame
