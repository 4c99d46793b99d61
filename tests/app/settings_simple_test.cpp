/*
 * Tests TSimpleSettings, which stores the Qt properties of a subclass as typed values under a key
 * in the current settings store; here that store is a MemoryStore installed for each test.
 * Create<T>(key, autoLoadSave) builds the object: with true it loads at creation and saves when
 * the object is destroyed, and with false only explicit Load and Save calls touch the store. The
 * tests cover the stored form of each property kind, values that are read or skipped on load, and
 * the order of the hooks. They also cover sub-keys, misuse assertions, and how a save behaves when
 * the store refuses to create a key or to write a value.
 */
#include "support/memory_store.h"

#include "app/settings_main_form.h"
#include "platform/settings_store_file.h"

#include <gtest/gtest.h>

using namespace strovex;
using namespace strovex::test;

namespace {

// The tests read the main form's values from this key after creating TMainFormSettings with
// kRegistryKey.
const std::u16string kMainKey = u"Software\\Orvandel\\Strovexia\\2.0\\MainFormSettings";

// One property of every kind the store keeps, plus some it must leave alone.
class TKindsSettings : public TSimpleSettings {
    Q_OBJECT
public:
    // The test expects Tone to be stored as the index of the enum value, so Dark is stored as 2.
    enum class Shade { Light, Medium, Dark };
    Q_ENUM(Shade)
    enum Edge { EdgeTop = 1, EdgeLeft = 2, EdgeBottom = 4, EdgeRight = 8, EdgeAll = 15 };
    // The flags type must be registered with Q_FLAG for a set to be stored as element names.
    // EdgeAll is a name that stands for several elements, and it is never written.
    Q_DECLARE_FLAGS(Edges, Edge)
    Q_FLAG(Edges)

    Q_PROPERTY(int Count MEMBER Count)
    Q_PROPERTY(uint Mask MEMBER Mask)
    Q_PROPERTY(bool Enabled MEMBER Enabled)
    Q_PROPERTY(QChar Initial MEMBER Initial)
    Q_PROPERTY(Shade Tone MEMBER Tone)
    Q_PROPERTY(Edges Borders READ borders WRITE setBorders)
    Q_PROPERTY(double Ratio MEMBER Ratio)
    Q_PROPERTY(float Scale MEMBER Scale)
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(qint64 Big MEMBER Big)
    Q_PROPERTY(QStringList Recent MEMBER Recent)
    Q_PROPERTY(int Tag MEMBER Tag)
    Q_PROPERTY(QString name MEMBER name)

public:
    // The defaults below are what a value that is missing or skipped leaves in place.
    int Count = 7;
    uint Mask = 0;
    bool Enabled = true;
    QChar Initial = QLatin1Char('a');
    Shade Tone = Shade::Medium;
    Edges Borders = EdgeTop;
    Edges borders() const { return Borders; }
    void setBorders(Edges value) { Borders = value; }
    double Ratio = 0.5;
    float Scale = 2.0f;
    QString Caption = QStringLiteral("none");
    qint64 Big = 0;
    QStringList Recent;
    int Tag = 0;
    QString name;
};

// This declaration makes EdgeLeft | EdgeRight produce an Edges value, which the tests assign and
// compare.
Q_DECLARE_OPERATORS_FOR_FLAGS(TKindsSettings::Edges)

class TNoProperties : public TSimpleSettings {
    Q_OBJECT
};

// Records when its hooks run and what the properties held then; keeps one
// property in a key of its own.
class THookedSettings : public TSimpleSettings {
    Q_OBJECT
    Q_PROPERTY(int Alpha MEMBER Alpha)
    Q_PROPERTY(int Beta MEMBER Beta)
public:
    int Alpha = 1;
    int Beta = 2;
    std::vector<QString> calls;

protected:
    // The returned text is appended to the base key, so Beta is read from and written to
    // "Software\Hooked\Sub" while Alpha stays in the base key.
    QString GetSubKey(const QString &propertyName) const override
    {
        return propertyName == QLatin1String("Beta") ? QStringLiteral("\\Sub") : QString();
    }
    // This hook records Alpha, which shows whether it ran before or after the load.
    void AfterCreate() override { calls.push_back(QStringLiteral("AfterCreate Alpha=%1").arg(Alpha)); }
    void AfterLoad(SettingsStore &, const QString &key) override { calls.push_back(QStringLiteral("AfterLoad ") + key); }
    void AfterSave(SettingsStore &, const QString &key) override { calls.push_back(QStringLiteral("AfterSave ") + key); }
};

class SettingsTest : public ::testing::Test {
protected:
    // Each test gets a fresh MemoryStore, and the store is reset afterwards so that no test sees
    // another test's values.
    void SetUp() override { setSettingsStore(store); }
    void TearDown() override { setSettingsStore(nullptr); }

    // The at() lookups throw if the key or the value is absent, so a missing write fails the test.
    StoredValue stored(const std::u16string &name, const std::u16string &key = kMainKey)
    {
        return store->keys.at(key).at(name);
    }

    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
};

TEST_F(SettingsTest, FirstRunKeepsTheDefaultsAndCreatesTheKeyWithFiveValuesOnDestruction)
{
    {
        // With autoLoadSave true and no key in the store, the load changes nothing and the save
        // runs when s goes out of scope at the closing brace.
        auto s = TSimpleSettings::Create<TMainFormSettings>(TMainFormSettings::kRegistryKey, true);
        EXPECT_EQ(s->Width, 441);
        EXPECT_EQ(s->Height, 554);
        EXPECT_EQ(s->Left, -1);
        EXPECT_EQ(s->Top, -1);
        EXPECT_FALSE(s->IsMaximized);
        EXPECT_TRUE(store->keys.empty()) << "loading creates nothing";
    }
    // Left and Top hold -1, which is written as its 32-bit two's-complement pattern 0xFFFFFFFF.
    const MemoryStore::Values expected{{u"Height", dword(554)},      {u"IsMaximized", dword(0)},
                                       {u"Left", dword(0xFFFFFFFF)}, {u"Top", dword(0xFFFFFFFF)},
                                       {u"Width", dword(441)}};
    EXPECT_EQ(store->keys.at(kMainKey), expected);
    // Written in name order.
    EXPECT_EQ(store->written, (std::vector<std::u16string>{u"Height", u"IsMaximized", u"Left", u"Top", u"Width"}));
}

TEST_F(SettingsTest, StoredValuesReplaceDefaultsOneByOne)
{
    struct Case {
        const char *what;
        MemoryStore::Values values;
        int width, height, left, top;
        bool maximized;
    };
    // Each stored value replaces only its own property. Casting -1700 to uint32 and storing it
    // reads back as -1700. A value stored in the wrong form, such as text or binary where a number
    // belongs, is skipped and the default stays.
    const Case cases[] = {
        {"only Width", {{u"Width", dword(800)}}, 800, 554, -1, -1, false},
        {"negative Left", {{u"Left", dword(std::uint32_t(-1700))}, {u"Top", dword(12)}}, 441, 554, -1700, 12, false},
        {"maximized", {{u"IsMaximized", dword(1)}, {u"Height", dword(700)}}, 441, 700, -1, -1, true},
        // A string where a number belongs is skipped; the rest still load.
        {"wrong type", {{u"Width", text(u"800")}, {u"Height", dword(600)}}, 441, 600, -1, -1, false},
        {"binary for a number", {{u"Top", binary({1, 0, 0, 0})}, {u"Left", dword(5)}}, 441, 554, 5, -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The store is emptied for each case, so values from one case do not leak into the next.
        store->keys.clear();
        store->keys[kMainKey] = c.values;
        auto s = TSimpleSettings::Create<TMainFormSettings>(TMainFormSettings::kRegistryKey, false);
        s->Load();
        EXPECT_EQ(s->Width, c.width);
        EXPECT_EQ(s->Height, c.height);
        EXPECT_EQ(s->Left, c.left);
        EXPECT_EQ(s->Top, c.top);
        EXPECT_EQ(s->IsMaximized, c.maximized);
    }
}

TEST_F(SettingsTest, ASaveLeavesValuesOfNoPropertyAndOtherKeysAlone)
{
    // Extra matches no property, and the other key has a Width of its own; the save must touch
    // neither.
    store->keys[kMainKey] = {{u"Extra", text(u"keep me")}, {u"Width", dword(10)}};
    store->keys[u"Software\\Other"] = {{u"Width", dword(99)}};
    {
        // The load reads Width 10, the test overwrites it with 1000, and the save on destruction
        // writes 1000 back under the same key.
        auto s = TSimpleSettings::Create<TMainFormSettings>(TMainFormSettings::kRegistryKey, true);
        s->Width = 1000;
    }
    EXPECT_EQ(stored(u"Extra"), text(u"keep me"));
    EXPECT_EQ(stored(u"Width"), dword(1000));
    EXPECT_EQ(stored(u"Width", u"Software\\Other"), dword(99));
}

TEST_F(SettingsTest, EveryKindRoundTripsInItsStoredForm)
{
    {
        auto s = TSimpleSettings::Create<TKindsSettings>(QStringLiteral("Software\\Test"), true);
        s->Count = -3;
        // A value with the top bit set checks that uint survives in the same 32-bit form that int
        // uses.
        s->Mask = 0xF0000001u;
        s->Enabled = false;
        s->Initial = QChar(0x00E9);
        s->Tone = TKindsSettings::Shade::Dark;
        s->Borders = TKindsSettings::EdgeLeft | TKindsSettings::EdgeRight;
        s->Ratio = 1.5;
        s->Scale = 0.25f;
        s->Caption = QStringLiteral("Grüße, \"quoted\"");
        // This value is 2^53 + 1 in magnitude, which a double cannot hold exactly; storing it as
        // text keeps every digit.
        s->Big = -9007199254740993LL;
        s->Recent = {QStringLiteral("a.lbl")};
        s->Tag = 5;
        s->name = QStringLiteral("x");
    }
    const std::u16string key = u"Software\\Test";
    // Count -3 is stored as the dword 0xFFFFFFFD, and Initial as the code of its character. Ratio
    // and Scale are both stored as eight binary bytes, so the float is stored the same way as the
    // double.
    const MemoryStore::Values expected{
        {u"Big", text(u"-9007199254740993")},
        // Only elements, never a name that stands for several of them.
        {u"Borders", text(u"EdgeLeft,EdgeRight")},
        {u"Caption", text(u"Grüße, \"quoted\"")},
        {u"Count", dword(0xFFFFFFFD)},
        {u"Enabled", dword(0)},
        {u"Initial", dword(0xE9)},
        {u"Mask", dword(0xF0000001u)},
        {u"Ratio", binary({0, 0, 0, 0, 0, 0, 0xF8, 0x3F})},
        {u"Scale", binary({0, 0, 0, 0, 0, 0, 0xD0, 0x3F})},
        {u"Tone", dword(2)},
    };
    EXPECT_EQ(store->keys.at(key), expected) << "Recent (a list), Tag and name are not kept";

    // A second object created with autoLoadSave true reads back everything the first one saved
    // when it was destroyed.
    auto again = TSimpleSettings::Create<TKindsSettings>(QStringLiteral("Software\\Test"), true);
    EXPECT_EQ(again->Count, -3);
    EXPECT_EQ(again->Mask, 0xF0000001u);
    EXPECT_FALSE(again->Enabled);
    EXPECT_EQ(again->Initial, QChar(0x00E9));
    EXPECT_EQ(again->Tone, TKindsSettings::Shade::Dark);
    EXPECT_EQ(again->Borders, TKindsSettings::EdgeLeft | TKindsSettings::EdgeRight);
    EXPECT_EQ(again->Ratio, 1.5);
    EXPECT_EQ(again->Scale, 0.25f);
    EXPECT_EQ(again->Caption, QStringLiteral("Grüße, \"quoted\""));
    EXPECT_EQ(again->Big, -9007199254740993LL);
    EXPECT_TRUE(again->Recent.isEmpty());
}

TEST_F(SettingsTest, StoredFormsThatAreReadOrSkipped)
{
    struct Case {
        const char *what;
        const char16_t *name;
        StoredValue value;
        std::function<bool(const TKindsSettings &)> holds;
    };
    // A set may be written in brackets with spaces, and empty text gives the empty set. Any set
    // with an unknown element is rejected as a whole. A value whose form or size does not fit its
    // property, such as four bytes for a double or a dword for a double, is skipped.
    const Case cases[] = {
        {"set in brackets with spaces", u"Borders", text(u"[EdgeTop, EdgeBottom]"),
         [](const TKindsSettings &s) { return s.Borders == (TKindsSettings::EdgeTop | TKindsSettings::EdgeBottom); }},
        {"empty set", u"Borders", text(u""), [](const TKindsSettings &s) { return s.Borders == TKindsSettings::Edges(); }},
        {"set with an unknown element keeps the default", u"Borders", text(u"EdgeTop,Middle"),
         [](const TKindsSettings &s) { return s.Borders == TKindsSettings::EdgeTop; }},
        {"expandable string taken unexpanded", u"Caption", text(u"%HOME%\\x", StoredKind::ExpandString),
         [](const TKindsSettings &s) { return s.Caption == QStringLiteral("%HOME%\\x"); }},
        {"binary of 4 bytes for a double keeps the default", u"Ratio", binary({0, 0, 0xC0, 0x3F}),
         [](const TKindsSettings &s) { return s.Ratio == 0.5; }},
        {"number for a double keeps the default", u"Ratio", dword(3),
         [](const TKindsSettings &s) { return s.Ratio == 0.5; }},
        {"64-bit integer that is no number keeps the default", u"Big", text(u"12x"),
         [](const TKindsSettings &s) { return s.Big == 0; }},
        {"64-bit integer beyond 32 bits", u"Big", text(u"4294967296"),
         [](const TKindsSettings &s) { return s.Big == 4294967296LL; }},
        {"any non-zero number is true", u"Enabled", dword(2), [](const TKindsSettings &s) { return s.Enabled; }},
        {"a value of no property is ignored", u"Recent", text(u"a.lbl"),
         [](const TKindsSettings &s) { return s.Recent.isEmpty(); }},
        {"Tag is never read", u"Tag", dword(9), [](const TKindsSettings &s) { return s.Tag == 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        store->keys.clear();
        // Count is stored next to each case's value, so the check below shows that one skipped
        // value does not stop the rest of the load.
        store->keys[u"Software\\Test"] = {{c.name, c.value}, {u"Count", dword(11)}};
        auto s = TSimpleSettings::Create<TKindsSettings>(QStringLiteral("Software\\Test"), false);
        s->Load();
        EXPECT_TRUE(c.holds(*s));
        EXPECT_EQ(s->Count, 11) << "the other values still load";
    }
}

// The list comes out sorted without regard to case, since "name" falls between Mask and Ratio. It
// includes Recent, Tag and name even though none of those are stored.
TEST_F(SettingsTest, PropertiesAreListedByNameWithoutObjectName)
{
    auto s = TSimpleSettings::Create<TKindsSettings>(QStringLiteral("Software\\Test"), false);
    ASSERT_NE(s->PropList(), nullptr);
    QStringList names;
    for (const SettingsProperty &p : *s->PropList())
        names << p.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("Big"), QStringLiteral("Borders"), QStringLiteral("Caption"),
                                  QStringLiteral("Count"), QStringLiteral("Enabled"), QStringLiteral("Initial"),
                                  QStringLiteral("Mask"), QStringLiteral("name"), QStringLiteral("Ratio"),
                                  QStringLiteral("Recent"), QStringLiteral("Scale"), QStringLiteral("Tag"),
                                  QStringLiteral("Tone")}));
}

TEST_F(SettingsTest, MisuseIsReportedByTheTwoAssertions)
{
    // The catch checks the message and then rethrows, so that EXPECT_THROW still sees the
    // exception type.
    EXPECT_THROW(
        {
            try {
                // A class that declares no properties fails when it is created, before any load.
                TSimpleSettings::Create<TNoProperties>(QStringLiteral("Software\\Test"), true);
            } catch (const SettingsAssertion &e) {
                EXPECT_STREQ(e.what(), "PropList is nil!");
                throw;
            }
        },
        SettingsAssertion);
    // Creating with an empty key and autoLoadSave false does not throw; the assertion fires only
    // when Load or Save is called.
    auto empty = TSimpleSettings::Create<TMainFormSettings>(QString(), false);
    // Both calls go through pointers to members, so a single loop checks both of them.
    for (auto call : {&TSimpleSettings::Load, &TSimpleSettings::Save}) {
        try {
            (empty.get()->*call)();
            ADD_FAILURE() << "no assertion";
        } catch (const SettingsAssertion &e) {
            EXPECT_STREQ(e.what(), "RegistryKey is empty!");
        }
    }
}

TEST_F(SettingsTest, HooksRunInOrderAndSubKeysAreAppended)
{
    store->keys[u"Software\\Hooked"] = {{u"Alpha", dword(10)}, {u"Beta", dword(20)}};
    // The sub-key holds a different Beta, so reading 30 rather than 20 shows which key was used.
    store->keys[u"Software\\Hooked\\Sub"] = {{u"Beta", dword(30)}};
    {
        // The expected calls show that AfterCreate runs before the load, recording Alpha as 1
        // although the store holds 10, and that AfterLoad and AfterSave receive the base key.
        auto s = TSimpleSettings::Create<THookedSettings>(QStringLiteral("Software\\Hooked"), true);
        EXPECT_EQ(s->Alpha, 10);
        EXPECT_EQ(s->Beta, 30) << "Beta lives in its sub-key";
        s->Beta = 31;
        s->calls.push_back(QStringLiteral("end"));
        s->Save();
        // The calls are checked inside the block, so the save made on destruction is not part of
        // this list.
        EXPECT_EQ(s->calls, (std::vector<QString>{QStringLiteral("AfterCreate Alpha=1"),
                                                  QStringLiteral("AfterLoad Software\\Hooked"), QStringLiteral("end"),
                                                  QStringLiteral("AfterSave Software\\Hooked")}));
    }
    // Beta is saved only to its sub-key, so the base key keeps its 20.
    EXPECT_EQ(stored(u"Beta", u"Software\\Hooked\\Sub"), dword(31));
    EXPECT_EQ(stored(u"Beta", u"Software\\Hooked"), dword(20)) << "the base key's Beta is not ours";

    // No key: nothing loads and AfterLoad is not called.
    store->keys.clear();
    // When the key is missing, the load returns before AfterLoad, leaving only the AfterCreate
    // entry.
    auto fresh = TSimpleSettings::Create<THookedSettings>(QStringLiteral("Software\\Hooked"), false);
    fresh->Load();
    EXPECT_EQ(fresh->calls, (std::vector<QString>{QStringLiteral("AfterCreate Alpha=1")}));
}

TEST_F(SettingsTest, AKeyThatCannotBeCreatedSavesNothingSilently)
{
    // When the store refuses to create the key, Save returns without throwing, writes nothing and
    // skips AfterSave.
    store->refuseCreate = true;
    auto s = TSimpleSettings::Create<THookedSettings>(QStringLiteral("Software\\Hooked"), false);
    EXPECT_NO_THROW(s->Save());
    EXPECT_TRUE(store->keys.empty());
    EXPECT_EQ(s->calls.size(), 1u) << "AfterSave not called";
}

TEST_F(SettingsTest, AFailedWriteEndsTheSaveWithTheStoresError)
{
    // Values are written in name order, so Height and IsMaximized are written before the failing
    // Left. Top and Width are never attempted once the error is thrown.
    store->failingWrites = {u"Left"};
    auto s = TSimpleSettings::Create<TMainFormSettings>(TMainFormSettings::kRegistryKey, false);
    try {
        s->Save();
        ADD_FAILURE() << "the save did not fail";
    } catch (const SettingsError &e) {
        EXPECT_STREQ(e.what(), "Failed to set data for 'Left'");
    }
    EXPECT_EQ(store->written, (std::vector<std::u16string>{u"Height", u"IsMaximized"}));
}

TEST_F(SettingsTest, WithoutAutoLoadSaveNothingIsReadOrWritten)
{
    store->keys[kMainKey] = {{u"Width", dword(800)}};
    {
        // With autoLoadSave false, the stored 800 is not read and the 5 is not written on
        // destruction, so the store is left exactly as it was set up.
        auto s = TSimpleSettings::Create<TMainFormSettings>(TMainFormSettings::kRegistryKey, false);
        EXPECT_EQ(s->Width, 441);
        s->Width = 5;
    }
    EXPECT_EQ(stored(u"Width"), dword(800));
    EXPECT_TRUE(store->written.empty());
}

} // namespace

#include "settings_simple_test.moc"
