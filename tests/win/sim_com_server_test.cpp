/*
 * Tests the in-process COM server of the simulation. A Recorder is exposed with exposeObject and
 * reached again through win::adoptDispatch, so each call crosses IDispatch the way a client's
 * would. Checks cover call kinds, argument order, error text, objects passed both ways, and
 * liveServerObjects() falling to zero once client references are gone. Other tests drive the class
 * factory directly and write registration into a scratch key under HKEY_CURRENT_USER standing in
 * for the classes root. The rest parse install option strings and detect the silent switch in
 * regsvr32 command lines.
 */
#include "platform/win/com_dispatch.h"
#include "platform/win/win_text.h"
#include "simcom/com_server.h"
#include "win_test_support.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <olectl.h>

#include <vector>

namespace strovex::simcom {
namespace {

using win::toWide;

struct Call {
    int dispId;
    CallKind kind;
    std::vector<Value> args;
};

// Records every call; member 7 gives a child object, member 9 refuses, member
// 11 echoes its first argument.
class Recorder : public Dispatch {
public:
    std::vector<Call> calls;
    Value invoke(int dispId, CallKind kind, std::span<const Value> args) override
    {
        // The span only views the caller's arguments for the duration of the call, so they are
        // copied into the vector to be checked afterwards.
        calls.push_back({dispId, kind, {args.begin(), args.end()}});
        if (dispId == 7)
            return DispatchRef(std::make_shared<Recorder>());
        if (dispId == 9)
            throw AutomationError(u"Label \u00abx\u00bb cannot be opened.");
        if (dispId == 11)
            return args.empty() ? Value() : args[0];
        // Every other member answers 42.
        return std::int32_t(42);
    }
};

// The client transport over an exposed object: the same path the programs take.
DispatchRef throughCom(const DispatchRef &object)
{
    return win::adoptDispatch(exposeObject(object));
}

TEST(SimComServer, CallsArriveWithTheirKindAndArguments)
{
    // The recorder is held outside the inner scope so its calls can be read after the client is
    // destroyed.
    auto recorder = std::make_shared<Recorder>();
    {
        DispatchRef client = throughCom(recorder);
        const Value two[] = {Value(u"a"), Value(std::int32_t(5))};
        EXPECT_EQ(client->invoke(3, CallKind::Get, {}), Value(std::int32_t(42)));
        // A span over the first element only, so member 4 receives the single argument "a".
        client->invoke(4, CallKind::Put, std::span<const Value>(two, 1));
        client->invoke(5, CallKind::Method, {});
        client->invoke(6, CallKind::Method, two);
    }
    ASSERT_EQ(recorder->calls.size(), 4u);
    const struct {
        int dispId;
        CallKind kind;
        std::size_t args;
    } expected[] = {{3, CallKind::Get, 0}, {4, CallKind::Put, 1}, {5, CallKind::Method, 0}, {6, CallKind::Method, 2}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorder->calls[i].dispId, expected[i].dispId);
        EXPECT_EQ(recorder->calls[i].kind, expected[i].kind);
        EXPECT_EQ(recorder->calls[i].args.size(), expected[i].args);
    }
    EXPECT_EQ(recorder->calls[1].args[0], Value(u"a"));
    // Arguments keep their order although IDispatch carries them last first.
    EXPECT_EQ(recorder->calls[3].args, (std::vector<Value>{Value(u"a"), Value(std::int32_t(5))}));
    // The recorder itself is still held here, so the count measures only what the server created
    // for the client.
    EXPECT_EQ(liveServerObjects(), 0);
}

TEST(SimComServer, ServerErrorsReachTheCallerWithTheirText)
{
    DispatchRef client = throughCom(std::make_shared<Recorder>());
    try {
        client->invoke(9, CallKind::Method, {});
        // Reached only if invoke returns instead of throwing.
        FAIL() << "no error";
    } catch (const AutomationError &error) {
        // The text arrives whole, non-ASCII characters included.
        EXPECT_EQ(error.text(), u"Label \u00abx\u00bb cannot be opened.");
    }
}

TEST(SimComServer, ObjectsTravelBothWaysAndAreAllReleased)
{
    {
        DispatchRef client = throughCom(std::make_shared<Recorder>());
        // Member 7 returns a new Recorder, which must arrive as an object reference.
        const Value child = client->invoke(7, CallKind::Get, {});
        ASSERT_TRUE(std::holds_alternative<DispatchRef>(child));
        EXPECT_EQ(std::get<DispatchRef>(child)->invoke(3, CallKind::Get, {}), Value(std::int32_t(42)));
        // An object of the server passed back comes out as the same server object.
        const Value echoed = client->invoke(11, CallKind::Method, std::span<const Value>(&child, 1));
        ASSERT_TRUE(std::holds_alternative<DispatchRef>(echoed));
        EXPECT_EQ(std::get<DispatchRef>(echoed)->invoke(3, CallKind::Get, {}), Value(std::int32_t(42)));
        // The exposed root and the child are both alive while the client holds them.
        EXPECT_GT(liveServerObjects(), 1);
    }
    EXPECT_EQ(liveServerObjects(), 0);
}

TEST(SimComServer, ClassFactoryCreatesRefusesAggregationAndReportsFailure)
{
    // The lambda supplies the object behind each CreateInstance.
    IClassFactory *factory = createClassFactory([] { return DispatchRef(std::make_shared<Recorder>()); });
    IDispatch *object = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void **>(&object)), S_OK);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(win::adoptDispatch(object)->invoke(3, CallKind::Get, {}), Value(std::int32_t(42)));
    IUnknown *outer = factory;
    // Passing any non-null outer object, here the factory itself, asks for aggregation, which is
    // refused.
    EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void **>(&object)), CLASS_E_NOAGGREGATION);
    factory->Release();

    IClassFactory *failing = createClassFactory([]() -> DispatchRef { throw AutomationError(u"no"); });
    // Pre-set to a non-null value so the check below shows that a failed CreateInstance resets the
    // output to null.
    object = reinterpret_cast<IDispatch *>(1);
    EXPECT_TRUE(FAILED(failing->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void **>(&object))));
    EXPECT_EQ(object, nullptr);
    failing->Release();
    EXPECT_EQ(liveServerObjects(), 0);
}

// A scratch classes root below HKEY_CURRENT_USER, removed afterwards.
class Registration : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A unique key name keeps separate runs from touching each other's entries.
        path = u"Software\\StrovexTest\\" + win::test::uniqueName(u"classes");
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, toWide(path).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &root, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override
    {
        // The handle is closed before its tree is deleted.
        RegCloseKey(root);
        RegDeleteTreeW(HKEY_CURRENT_USER, toWide(path).c_str());
    }
    std::u16string value(const std::u16string &key, const wchar_t *name = nullptr)
    {
        wchar_t buffer[512] = {};
        DWORD size = sizeof buffer;
        if (RegGetValueW(root, toWide(key).c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
            return u"<none>";
        return win::fromWide(buffer);
    }
    void setValue(const std::u16string &key, const std::u16string &text)
    {
        const std::wstring wide = toWide(text);
        // The size is in bytes and includes the terminating null: "abc" takes 4 * sizeof(wchar_t).
        ASSERT_EQ(RegSetKeyValueW(root, toWide(key).c_str(), nullptr, REG_SZ, wide.c_str(),
                                  DWORD((wide.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }

    std::u16string path;
    HKEY root = nullptr;
    // Pairs a class identifier with the program identifier Test.Application. foreign is a
    // different identifier of the same form.
    const ServerClass ours{u"{11111111-2222-3333-4444-555555555555}", u"Test.Application"};
    const std::u16string foreign = u"{AAAAAAAA-2222-3333-4444-555555555555}";
};

TEST_F(Registration, RegistersAndUnregistersItsOwnClass)
{
    ASSERT_EQ(registerServer(root, ours, u"C:\\x\\server.dll").status, S_OK);
    // Registering again (a moved copy of the server) is no conflict.
    ASSERT_EQ(registerServer(root, ours, u"C:\\y\\server.dll").status, S_OK);
    EXPECT_EQ(value(u"Test.Application\\CLSID"), ours.clsid);
    EXPECT_EQ(value(u"CLSID\\" + ours.clsid + u"\\InprocServer32"), u"C:\\y\\server.dll");
    EXPECT_EQ(value(u"CLSID\\" + ours.clsid + u"\\InprocServer32", L"ThreadingModel"), u"Apartment");

    ASSERT_EQ(unregisterServer(root, ours).status, S_OK);
    EXPECT_EQ(value(u"Test.Application\\CLSID"), u"<none>");
    EXPECT_EQ(value(u"CLSID\\" + ours.clsid + u"\\InprocServer32"), u"<none>");
    // Nothing left to remove is no error.
    EXPECT_EQ(unregisterServer(root, ours).status, S_OK);
}

TEST_F(Registration, NeverReplacesOrRemovesAnotherProgramsIdentifier)
{
    const struct {
        const char *name;
        bool withClass;
    } cases[] = {{"names another class", true}, {"names no class", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared first so the earlier case's entry does not carry into this one.
        RegDeleteTreeW(root, L"Test.Application");
        if (c.withClass)
            setValue(u"Test.Application\\CLSID", foreign);
        else
            setValue(u"Test.Application", u"Another program");

        const RegistrationResult result = registerServer(root, ours, u"C:\\x\\server.dll");
        EXPECT_EQ(result.status, SELFREG_E_CLASS);
        EXPECT_EQ(result.message,
                  u"\"Test.Application\" is registered to another program; its registration was left as it is.");
        // Refusing leaves no entry for our class either, not only the program identifier
        // untouched.
        EXPECT_EQ(value(u"CLSID\\" + ours.clsid + u"\\InprocServer32"), u"<none>");

        // Unregistering after a refusal succeeds and keeps the other program's entry as it was.
        EXPECT_EQ(unregisterServer(root, ours).status, S_OK);
        if (c.withClass)
            EXPECT_EQ(value(u"Test.Application\\CLSID"), foreign);
        else
            EXPECT_EQ(value(u"Test.Application"), u"Another program");
    }
}

TEST(InstallOptions, WordsOfTheCommandLine)
{
    const struct {
        std::u16string line;
        bool valid, perUser;
        int version;
    } cases[] = {
        {u"", true, false, 0},       {u"6", true, false, 6},       {u"5", true, false, 5},
        {u"user", true, true, 0},    {u"USER", true, true, 0},     {u"user,5", true, true, 5},
        {u"5,user", true, true, 5},  {u"7", false, false, 0},      {u"user,", false, false, 0},
        {u"5,6", false, false, 0},   {u" user", false, false, 0},  {u"users", false, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(toUtf8(c.line));
        const InstallOptions options = parseInstallOptions(c.line);
        EXPECT_EQ(options.valid, c.valid);
        // perUser and version are checked only for valid lines.
        if (c.valid) {
            EXPECT_EQ(options.perUser, c.perUser);
            EXPECT_EQ(options.version, c.version);
        }
    }
}

// A registration per user hides the machine's: refused over another class
// there, as over one in its own root; the machine's own or no entry is no conflict.
TEST_F(Registration, PerUserNeverShadowsAnotherProgramOfTheMachine)
{
    // A subkey of the scratch path stands in for the machine's classes root and goes away with the
    // scratch tree in TearDown.
    HKEY machine = nullptr;
    const std::wstring machinePath = toWide(path + u"\\machine");
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, machinePath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &machine, nullptr),
              ERROR_SUCCESS);
    const auto setMachine = [&](const std::u16string &key, const std::u16string &text) {
        const std::wstring wide = toWide(text);
        RegSetKeyValueW(machine, toWide(key).c_str(), nullptr, REG_SZ, wide.c_str(),
                        DWORD((wide.size() + 1) * sizeof(wchar_t)));
    };
    const struct {
        const char *name;
        std::u16string key, text;
        HRESULT status;
    } cases[] = {
        {"nothing on the machine", u"", u"", S_OK},
        {"the machine has this class", u"Test.Application\\CLSID", ours.clsid, S_OK},
        {"the machine has another class", u"Test.Application\\CLSID", foreign, SELFREG_E_CLASS},
        {"the machine's identifier names no class", u"Test.Application", u"Another program", SELFREG_E_CLASS},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no Test.Application entry on the machine side.
        RegDeleteTreeW(machine, L"Test.Application");
        if (!c.key.empty())
            setMachine(c.key, c.text);

        // The fourth argument is the machine root that the per-user entry would hide.
        const RegistrationResult result = registerServer(root, ours, u"C:\\x\\server.dll", machine);
        EXPECT_EQ(result.status, c.status);
        if (c.status == S_OK) {
            EXPECT_EQ(value(u"Test.Application\\CLSID"), ours.clsid);
        } else {
            EXPECT_EQ(result.message,
                      u"\"Test.Application\" is registered to another program; its registration was left as it is.");
            // On refusal neither the program identifier nor our class is written in the per-user
            // root.
            EXPECT_EQ(value(u"Test.Application\\CLSID"), u"<none>");
            EXPECT_EQ(value(u"CLSID\\" + ours.clsid + u"\\InprocServer32"), u"<none>");
        }
        EXPECT_EQ(unregisterServer(root, ours).status, S_OK);
    }
    RegCloseKey(machine);
}

} // namespace
} // namespace strovex::simcom

// A /s or -S switch in any letter case, at any position, makes the command line silent. /s inside
// a quoted path, a longer switch such as /sx, /u alone and no switch do not.
TEST(SimComServer, RegistrationIsSilentOnlyWhenToldSo)
{
    struct Case {
        std::u16string_view commandLine;
        bool silent;
    };
    int index = 0;
    for (const Case &c : {
             Case{u"regsvr32 /s strovexsim.dll", true},
             Case{u"regsvr32.exe -S /n /i:user strovexsim.dll", true},
             Case{u"\"C:\\Windows\\regsvr32.exe\" strovexsim.dll /s", true},
             Case{u"regsvr32 strovexsim.dll", false},
             Case{u"regsvr32 /u strovexsim.dll", false},
             Case{u"regsvr32 \"C:\\odd /s folder\\strovexsim.dll\"", false},
             Case{u"regsvr32 /sx strovexsim.dll", false},
         }) {
        EXPECT_EQ(strovex::simcom::silentCommandLine(c.commandLine), c.silent) << "case " << index;
        ++index;
    }
}
