// What the scripts see of the connection: the "net.connection" export area.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/lua/LuaError.h"
#include "engine/lua/LuaVm.h"
#include "net/connection/ConnectionTestSupport.h"
#include "net/connection/NetConnectionSetup.h"
#include "net/connection/NetWorkDataManager.h"
#include "net/protocol/auth.pb.h"
#include "scripting/LuaExports.h"

namespace {

using Members = std::vector<std::string>;

// Builds one "name code" string per member, such as "Init I", from what the VM reports for the
// class. Sorting makes the result independent of the order in which the VM lists them.
Members Listed(const engine::LuaVm& vm, const std::string& cls) {
    Members out;
    for (const engine::LuaMemberInfo& m : vm.Members(cls)) {
        out.push_back(m.name + " " + std::string(engine::LuaMemberKindCode(m.kind)));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Works on its own copy, so the expected table stays as written. Duplicates are kept, so a member
// listed twice by mistake makes the comparison fail.
Members Sorted(Members m) {
    std::sort(m.begin(), m.end());
    return m;
}

// Returns the framed bytes as a string because the same frame is fed both to C++ and to a Lua
// variable. Building it from iterators keeps embedded zero bytes, which a C-string conversion
// would cut off.
std::string Frame(std::uint32_t id, std::uint32_t errcode, std::uint64_t session, const google::protobuf::Message& m) {
    std::string body;
    m.SerializeToString(&body);
    const std::vector<std::uint8_t> f = gameserver::LoopbackGameServer::Frame(id, errcode, session, body);
    return std::string(f.begin(), f.end());
}

class NetExports : public nettest::ConnectionTest {
protected:
    // The exports are registered before InstallAll runs, so that the new VM receives the classes
    // these tests use.
    void SetUp() override {
        ConnectionTest::SetUp();
        ZanGame::RegisterNetConnectionExports();
        StartApp("");
        vm = std::make_unique<engine::LuaVm>();
        ZanGame::LuaExports::InstallAll(*vm);  // the shell's areas may want more than this test has
    }
    // ReleaseAll needs a live VM and takes the Lua handlers off the connection, so it comes before
    // Shutdown, and the base fixture goes last. One test has already called ReleaseAll by this
    // point, so a second call must be harmless.
    void TearDown() override {
        ZanGame::LuaExports::ReleaseAll(*vm);
        vm->Shutdown();
        vm.reset();
        ConnectionTest::TearDown();
    }
    // Gives only the first value the chunk returns; a chunk that returns nothing yields a default
    // LuaValue.
    engine::LuaValue Run(std::string_view chunk) {
        std::vector<engine::LuaValue> r = vm->DoString(chunk);
        return r.empty() ? engine::LuaValue() : r.front();
    }

    std::unique_ptr<engine::LuaVm> vm;
};

TEST_F(NetExports, TheClassesHaveExactlyTheCataloguedMembers) {
    // Each entry is a member name followed by its kind code. An R goes with a field that scripts
    // cannot assign: below, writing serverIpOrHostName fails, while serverGamePort, which has no
    // R, accepts 31000.
    const std::vector<std::pair<std::string, Members>> cases = {
        {"NetManager",
         {"Instance S F R", "Init I", "UnInit I", "Connect I", "Update I", "StartPing I", "StopPing I",
          "ClearGateWaySession I", "GatewaySession F R", "serverIpOrHostName F R", "serverGamePort F",
          "AddRespDelegate I", "DelRespDelegate I", "TryDeserialize I", "OnNetDisconnected I", "OnLogicPing I",
          "OnGameConnected I", "OnGameConnectFailed I", "CheckServerResponseTimeOut I"}},
        {"IMessageResponse", {"header F R", "result F R"}},
        {"MessageHeader", {"msg_id F R", "errcode F R", "gateway_session F R"}},
        {"NetMessage", {"typeName F R"}},
        {"NetWorkDataManager", {"Instance S F R", "IsNewBie F", "Gold F", "Power F", "HistoryPower F", "MaxChapter F"}},
    };
    for (const auto& [cls, members] : cases) {
        // A missing class ends the test here, before its members are asked for.
        ASSERT_TRUE(vm->HasClass(cls)) << cls;
        // The lists must be equal, so a newly exported member fails this just as a removed one
        // does; update the table along with the exports.
        EXPECT_EQ(Listed(*vm, cls), Sorted(members)) << cls;
    }
    EXPECT_EQ(Run("return EMsgId.E_C2S_LOGIN").AsInteger(), 1000);
    EXPECT_EQ(Run("return EMsgId.E_C2S_LOGIC_PING").AsInteger(), 0);
    EXPECT_EQ(Run("return NetManager.Instance.serverGamePort").AsInteger(), 30000);
    EXPECT_EQ(Run("return NetManager.Instance.serverIpOrHostName").AsString(), ZanGame::NetManager::kBuildServerHost);
    Run("NetManager.Instance.serverGamePort = 31000");
    EXPECT_EQ(net->serverGamePort, 31000);
    // pcall turns the failed assignment into false, which the chunk returns as its result.
    EXPECT_NE(Run("local ok = pcall(function() NetManager.Instance.serverIpOrHostName = 'x' end) return ok").AsBool(),
              true);
    Run("NetWorkDataManager.Instance.Gold = 12; NetWorkDataManager.Instance.IsNewBie = true");
    EXPECT_EQ(ZanGame::NetWorkDataManager::Instance()->Gold, 12);
    EXPECT_TRUE(ZanGame::NetWorkDataManager::Instance()->IsNewBie);
}

TEST_F(NetExports, ALuaReplyHandlerGetsTheHeaderAndAnOpaqueResult) {
    // got and handler are globals because each Run is a separate chunk: later chunks read got, and
    // DelRespDelegate needs the very same function value.
    Run(R"(
        got = {}
        handler = function(resp)
            got.n = (got.n or 0) + 1
            got.id = resp.header.msg_id
            got.err = resp.header.errcode
            got.session = resp.header.gateway_session
            got.text = tostring(resp.result)
            got.type = resp.result.typeName
        end
        NetManager.Instance:AddRespDelegate(EMsgId.E_C2S_AUTH_ACCOUNT, handler)
        NetManager.Instance:AddRespDelegate(EMsgId.E_C2S_AUTH_ACCOUNT, handler)   -- once only
    )");
    EXPECT_EQ(net->DelegateCount(2), 1u);
    protocol::rep_E_C2S_AUTH_ACCOUNT auth;
    auth.set_uid(4242);
    auth.set_token("secret-token-bytes");
    const std::string frame = Frame(2, 0, 123456789, auth);
    net->TryDeserialize(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()));
    // Read without a Step in between, so the handler must have run inside TryDeserialize.
    EXPECT_EQ(Run("return got.n").AsInteger(), 1);
    EXPECT_EQ(Run("return got.id").AsInteger(), 2);
    EXPECT_EQ(Run("return got.session").AsInteger(), 123456789);
    EXPECT_EQ(Run("return got.type").AsString(), "protocol.rep_E_C2S_AUTH_ACCOUNT");
    const std::string text = Run("return got.text").AsString();
    EXPECT_NE(text.find("4242"), std::string::npos) << text;
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    // Six bytes encode to exactly eight base64 characters, so an encoded token would begin with
    // this text whatever follows "secret".
    EXPECT_EQ(text.find("c2VjcmV0"), std::string::npos) << text;  // nor its base64

    // From Lua: TryDeserialize(bytes) -> msg|nil, then the handler is taken off.
    vm->Global().Set(engine::LuaValue("frame"), engine::LuaValue(frame));
    // This call also dispatches to the handler, which takes got.n from 1 to 2.
    EXPECT_EQ(Run("local m = NetManager.Instance:TryDeserialize(frame) return m.typeName").AsString(),
              "protocol.rep_E_C2S_AUTH_ACCOUNT");
    // Four bytes do not make a message: the result is nil and the handler is not called, so got.n
    // is still 2 afterwards.
    EXPECT_TRUE(Run("return NetManager.Instance:TryDeserialize('\\8\\0\\0\\0') == nil").AsBool());
    EXPECT_EQ(Run("return got.n").AsInteger(), 2);
    Run("NetManager.Instance:DelRespDelegate(EMsgId.E_C2S_AUTH_ACCOUNT, handler)");
    EXPECT_EQ(net->DelegateCount(2), 0u);
}

TEST_F(NetExports, AClosingVmTakesItsHandlersOff) {
    // The function is anonymous, so the script keeps no value to pass to DelRespDelegate;
    // releasing the exports has to remove it.
    Run("NetManager.Instance:AddRespDelegate(EMsgId.E_C2S_LOGIN, function(r) end)");
    EXPECT_EQ(net->DelegateCount(1000), 1u);
    ZanGame::LuaExports::ReleaseAll(*vm);
    EXPECT_EQ(net->DelegateCount(1000), 0u);
    // The message layer's own ping handler stays.
    EXPECT_EQ(net->DelegateCount(0), 1u);
}

// The dialogs count accumulates through the test: 1 after the failed connect, 3 after two
// disconnects, 4 after the unresolved name.
TEST_F(NetExports, TheScriptsDriveTheConnectionMembers) {
    Run("NetManager.Instance:OnGameConnectFailed()");
    Step();
    EXPECT_EQ(dialogs, 1);
    Run("NetManager.Instance:OnGameConnected()");
    Step();
    EXPECT_EQ(loginAuth, 1);
    // An explicit nil and a missing argument are both accepted, and each adds one dialog without
    // needing a Step.
    Run("NetManager.Instance:OnNetDisconnected(nil)");
    Run("NetManager.Instance:OnNetDisconnected()");
    EXPECT_EQ(dialogs, 3);
    // A timeout of 0 leaves the watchdog stopped, while 2 starts it.
    Run("NetManager.Instance:CheckServerResponseTimeOut(0)");
    EXPECT_FALSE(net->IsWatchdogRunning());
    Run("NetManager.Instance:CheckServerResponseTimeOut(2)");
    EXPECT_TRUE(net->IsWatchdogRunning());
    Run("NetManager.Instance:ClearGateWaySession()");
    EXPECT_EQ(Run("return NetManager.Instance.GatewaySession").AsInteger(), 0);
    // A name that does not resolve is the failed callback, not a Lua error.
    Run("NetManager.Instance:Connect()");
    Step();
    EXPECT_EQ(dialogs, 4);
}

}  // namespace
