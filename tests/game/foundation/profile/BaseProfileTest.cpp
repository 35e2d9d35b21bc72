/*
 * Checks the profile layer, which keeps typed values as JSON text under string keys in a
 * preference store. The fixture puts a store on a temporary file in place as the current one, and
 * Reopen separates what was saved from what was only held in memory. Three readers share the
 * stored text and differ in how they fail: ResolveValue writes its default over it,
 * ResolveValueWitoutDefault leaves it alone, and GetValue throws. Arrays, level records and the
 * selective wipe build on these single keys, so their tests look at the keys directly.
 */
#include "game/foundation/profile/BaseProfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/PreferenceStore.h"
#include "game/characters/stats/StatsList.h"
#include "game/foundation/profile/EnumNames.h"
#include "game/foundation/profile/LevelsProfile.h"
#include "game/foundation/profile/ProfileKeys.h"
#include "game/foundation/profile/SystemSettingsList.h"
#include "game/missions/events/QwestProfileList.h"
#include "game/ui/shop/WeaponNameList.h"
#include "tests/support/TempDir.h"

using Engine::PreferenceStore;
using Engine::Prefs;
using Game::Character::Stats::StatsList;
using Game::GlobalComponent::Dictionary;
using Game::GlobalComponent::MemberNames;

namespace ProfileTests {

// A record that mixes text, a number, a list and an enumeration, so that one round trip covers
// nested kinds. The comparison operator is there for the expectations.
struct Outfit {
  std::string Name;
  int Stars = 0;
  std::vector<int> Slots;
  StatsList Boosted = StatsList::none;
  bool operator==(const Outfit&) const = default;
  // The text is the type name written into the stored JSON, and the fields appear there in the
  // order listed. Changing either one changes the stored form that the tests below compare
  // literally.
  SOLVANE_RECORD(Outfit, "Tests.Profile.Outfit", Name, Stars, Slots, Boosted);
};

}  // namespace ProfileTests

namespace {

using ProfileTests::Outfit;

// A store in a file of its own; Reopen drops what was not saved and reads the file again.
class BaseProfileTest : public ::testing::Test {
 protected:
  // Path reads dir_, so dir_ must stay declared above prefs_. The same order lets the store go
  // before its directory at the end of a test.
  BaseProfileTest() : prefs_(PreferenceStore::Open(Path())) {}

  std::filesystem::path Path() const { return dir_ / "prefs.sqlite"; }
  void Reopen() {
    // The file's store is swapped for one in memory and destroyed right here. Without this step
    // the old store would still be open while the file is opened a second time.
    Prefs::SetCurrent(PreferenceStore::InMemory()).reset();
    Prefs::SetCurrent(PreferenceStore::Open(Path()));
  }
  // Gives the raw stored text without going through the profile, so a look at a key cannot write a
  // default into it.
  static std::string Text(const char* key) { return Prefs::GetString(key, "(absent)"); }

  // Each reader gives the stored value back after the store is read from its file again.
  template <class T>
  void ExpectRoundTrip(const T& value, const T& otherDefault, const char* key) {
    // StoreValue has to save by itself: Reopen drops unsaved changes, and nothing in between asks
    // for a save.
    BaseProfile::StoreValue(value, key);
    Reopen();
    // The default passed here differs from the value, so a reader that fell back to it would be
    // caught.
    EXPECT_EQ(BaseProfile::ResolveValue(key, otherDefault), value) << key;
    EXPECT_EQ(BaseProfile::ResolveValueWitoutDefault<T>(key), value) << key;
    EXPECT_EQ(BaseProfile::GetValue<T>(key), value) << key;
  }

  TestSupport::TempDir dir_;
  Engine::ScopedPrefs prefs_;
};

// ---- writing and reading back

TEST_F(BaseProfileTest, EveryKindReadsBackFromTheReopenedStore) {
  ExpectRoundTrip(true, false, "bool");
  ExpectRoundTrip(-7, 1, "int");
  // Needs more than 32 bits, so a path through int would change the number.
  ExpectRoundTrip(std::int64_t{-5000000000}, std::int64_t{0}, "long");
  // Neither 0.1f nor 0.1 is exact in binary, and the comparison is exact, so the text must carry
  // enough digits for each width.
  ExpectRoundTrip(0.1f, 0.0f, "float");
  ExpectRoundTrip(0.1, 0.0, "double");
  ExpectRoundTrip(StatsList::CarHealth, StatsList::none, "enum");
  // A two-byte UTF-8 letter, quotation marks and a line break: the last two have to be escaped in
  // JSON and come back unescaped.
  ExpectRoundTrip(std::string("caf\xC3\xA9 \"quoted\"\n"), std::string(), "string");
  ExpectRoundTrip(Outfit{"red", 3, {1, 0, 7}, StatsList::Stamina}, Outfit{}, "record");
  ExpectRoundTrip(Dictionary<std::string, bool>{{"second", true}, {"first", false}}, Dictionary<std::string, bool>{},
                  "dictionary");
  ExpectRoundTrip(std::map<int, float>{{2, 0.5f}, {-1, 8}}, std::map<int, float>{}, "sorted");

  auto shared = std::make_shared<Outfit>(Outfit{"blue", 1, {}, StatsList::Health});
  BaseProfile::StoreValue(shared, "shared");
  Reopen();
  auto back = BaseProfile::ResolveValue("shared", std::shared_ptr<Outfit>());
  // Reading builds a new object, so the contents are compared and not the pointers.
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(*back, *shared);
}

TEST_F(BaseProfileTest, StoredTextsNameTheirTypes) {
  struct Case {
    const char* key;
    const char* text;
  };
  BaseProfile::StoreValue(7, "int");
  BaseProfile::StoreValue(std::int64_t{7}, "long");
  BaseProfile::StoreValue(true, "bool");
  // A string literal is stored as a string; the expected text below names System.String for it.
  BaseProfile::StoreValue("abc", "string");
  BaseProfile::StoreValue(StatsList::Health, "enum");
  BaseProfile::StoreValue(Outfit{"a", 1, {2}, StatsList::none}, "record");
  // Both setters take a float, yet this one stores a Double and the one for the music stores a
  // Single. The expected texts below hold each key to its own type.
  BaseProfile::SetSoundVolume(0.5f);
  BaseProfile::SetMusicVolume(0.5f);
  BaseProfile::SetSkipTraining(true);
  const Case cases[] = {
      {"int", R"({"$content":7,"$type":"System.Int32"})"},
      {"long", R"({"$content":7,"$type":"System.Int64"})"},
      {"bool", R"({"$content":true,"$type":"System.Boolean"})"},
      {"string", R"({"$content":"abc","$type":"System.String"})"},
      {"enum", R"({"$content":"Health","$type":"Game.Character.Stats.StatsList"})"},
      {"record", R"({"Name":"a","Stars":1,"Slots":[2],"Boosted":"none","$type":"Tests.Profile.Outfit"})"},
      {"SoundVolume", R"({"$content":0.5,"$type":"System.Double"})"},
      {"MusicVolume", R"({"$content":0.5,"$type":"System.Single"})"},
      {"OlaaaChiccaa", R"({"$content":true,"$type":"System.Boolean"})"},
  };
  Reopen();
  for (const auto& c : cases) EXPECT_EQ(Text(c.key), c.text) << c.key;
}

TEST_F(BaseProfileTest, FirstReadOfAnAbsentKeyStoresItsDefault) {
  EXPECT_EQ(BaseProfile::ResolveValue(ProfileKeys::QualityLevel, 7), 7);
  // The reading call alone must have put the default on disk, since no store or save was asked
  // for.
  Reopen();
  EXPECT_EQ(Text("QualityLevel"), R"({"$content":7,"$type":"System.Int32"})");
}

TEST_F(BaseProfileTest, SettingsPropertiesKeepTheirKindsAndDefaults) {
  EXPECT_EQ(BaseProfile::SoundVolume(), 1.0f);
  EXPECT_EQ(BaseProfile::MusicVolume(), 1.0f);
  EXPECT_FALSE(BaseProfile::SkipTraining());
  // Nothing has been set so far: these texts were written by the three getters above when they
  // found their keys absent.
  EXPECT_EQ(Text("SoundVolume"), R"({"$content":1.0,"$type":"System.Double"})");
  EXPECT_EQ(Text("MusicVolume"), R"({"$content":1.0,"$type":"System.Single"})");
  EXPECT_EQ(Text("OlaaaChiccaa"), R"({"$content":false,"$type":"System.Boolean"})");
  BaseProfile::SetSoundVolume(0.3f);
  BaseProfile::SetMusicVolume(0.7f);
  BaseProfile::SetSkipTraining(true);
  Reopen();
  // Exact equality holds although this value is kept as a Double, because widening a float to
  // double and narrowing it again gives back the same float.
  EXPECT_EQ(BaseProfile::SoundVolume(), 0.3f);
  EXPECT_EQ(BaseProfile::MusicVolume(), 0.7f);
  EXPECT_TRUE(BaseProfile::SkipTraining());
  // The names of the system settings are their keys.
  EXPECT_EQ(MemberNames<Game::GlobalComponent::SystemSettingsList>(),
            (std::vector<std::string>{ProfileKeys::QualityLevel, ProfileKeys::FarClipPlane, ProfileKeys::SoundVolume,
                                      ProfileKeys::MusicVolume, ProfileKeys::PerformanceDetected}));
}

TEST_F(BaseProfileTest, ANullKeyIsTheEmptyKey) {
  const char* none = nullptr;
  BaseProfile::StoreValue(3, none);
  EXPECT_TRUE(Prefs::HasKey(""));
  // An empty string reaches the value stored under the null pointer, so both spellings lead to one
  // key.
  EXPECT_EQ(BaseProfile::ResolveValue("", 0), 3);
  EXPECT_TRUE(BaseProfile::HasKey(none));
}

// ---- what cannot be read

TEST_F(BaseProfileTest, UnreadableEmptyAndWronglyTypedValuesBecomeTheStoredDefault) {
  const char* texts[] = {
      "",
      "null",
      "not json",
      "{\"$content\":7",
      R"({"$content":5000000000,"$type":"System.Int64"})",  // beyond the int range
      R"({"$content":"seven","$type":"System.String"})",
      R"({"$content":"Health","$type":"Game.Character.Stats.StatsList"})",
      R"({"$content":7,"$type":"No.Such.Type"})",
      R"({"Name":"a","$type":"Tests.Profile.Outfit"})",
      R"({"$content":1e300,"$type":"System.Double"})",
      R"({"$content":NaN,"$type":"System.Double"})",
      "[1,2]",
      "{}",
  };
  const std::string defaultText = R"({"$content":42,"$type":"System.Int32"})";
  for (const char* text : texts) {
    // Written straight to the store, because StoreValue could not produce most of these texts.
    Prefs::SetString("k", text);
    EXPECT_EQ(BaseProfile::ResolveValue("k", 42), 42) << text;
    // The bad text must be replaced and not merely passed over, so that the next read finds a
    // valid 42.
    EXPECT_EQ(Text("k"), defaultText) << text;
  }
  // A plain int in the key's int slot is no profile value either.
  Prefs::SetInt("k", 5);
  EXPECT_EQ(BaseProfile::ResolveValue("k", 42), 42);
  EXPECT_EQ(Text("k"), defaultText);
}

TEST_F(BaseProfileTest, ValuesOfAnotherKindBecomeTheDefaultOfEachKind) {
  BaseProfile::StoreValue(1, "int");
  EXPECT_EQ(BaseProfile::ResolveValue("int", StatsList::Stamina), StatsList::Stamina);
  // Stored again because the failed read above has already replaced the number with the
  // enumeration's default.
  BaseProfile::StoreValue(1, "int");
  EXPECT_EQ(BaseProfile::ResolveValue("int", Outfit{"d", 0, {}, StatsList::none}).Name, "d");
  BaseProfile::StoreValue(Outfit{}, "record");
  EXPECT_EQ(BaseProfile::ResolveValue("record", std::string("d")), "d");
  BaseProfile::StoreValue(StatsList::Health, "enum");
  EXPECT_EQ(BaseProfile::ResolveValue("enum", std::shared_ptr<Outfit>()), nullptr);
  // The default is a null pointer, and it is stored like the others, as the JSON text null.
  EXPECT_EQ(Text("enum"), "null");
  BaseProfile::StoreValue(Dictionary<std::string, int>{{"a", 1}}, "dictionary");
  EXPECT_TRUE((BaseProfile::ResolveValue("dictionary", Dictionary<std::string, bool>{}).empty()));
  // Untyped JSON objects are general dictionaries, not ones of bool values.
  Prefs::SetString("untyped", R"({"a":true})");
  EXPECT_TRUE((BaseProfile::ResolveValue("untyped", Dictionary<std::string, bool>{}).empty()));
  // The first read has overwritten the untyped text with its empty default, so this second read
  // goes through the stored form of an empty dictionary.
  EXPECT_TRUE((BaseProfile::ResolveValue("untyped", Dictionary<std::string, bool>{}).empty()));
}

TEST_F(BaseProfileTest, PrimitivesConvertToTheAskedType) {
  // Returns the key so that the call can stand in as the argument: it is evaluated first, and the
  // text is in place before ResolveValue looks for it.
  auto stored = [](const char* text) {
    Prefs::SetString("k", text);
    return "k";
  };
  // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Rounding away
  // from zero would give 3, 4 and -3.
  EXPECT_EQ(BaseProfile::ResolveValue(stored(R"({"$content":2.5,"$type":"System.Double"})"), 0), 2);
  EXPECT_EQ(BaseProfile::ResolveValue(stored(R"({"$content":3.5,"$type":"System.Double"})"), 0), 4);
  EXPECT_EQ(BaseProfile::ResolveValue(stored(R"({"$content":-2.5,"$type":"System.Single"})"), 0), -2);
  EXPECT_EQ(BaseProfile::ResolveValue(stored(R"({"$content":0,"$type":"System.Int32"})"), true), false);
  EXPECT_EQ(BaseProfile::ResolveValue(stored(R"({"$content":-3,"$type":"System.Int32"})"), false), true);
  EXPECT_EQ(BaseProfile::ResolveValue(stored(R"({"$content":true,"$type":"System.Boolean"})"), 0), 1);
  // Text is parsed with spaces around it and a leading plus allowed, and the next line shows that
  // letter case does not matter for booleans.
  EXPECT_EQ(BaseProfile::ResolveValue(stored(R"({"$content":" +12 ","$type":"System.String"})"), 0), 12);
  EXPECT_EQ(BaseProfile::ResolveValue(stored(R"({"$content":" TRUE","$type":"System.String"})"), false), true);
  EXPECT_EQ(BaseProfile::ResolveValue(stored(R"({"$content":"1.5","$type":"System.String"})"), 0.0), 1.5);
  // A double too large for float becomes infinity, whereas a number outside the int range counts
  // as unreadable and gives the default.
  EXPECT_EQ(BaseProfile::ResolveValue(stored(R"({"$content":1e300,"$type":"System.Double"})"), 0.0f),
            std::numeric_limits<float>::infinity());
  EXPECT_EQ(BaseProfile::ResolveValue(stored(R"({"$content":0.1,"$type":"System.Double"})"), 0.0f), 0.1f);
  // Widening keeps the float's own rounding error, so the result is not the double 0.1. The next
  // line asks for text instead and gets the short form.
  EXPECT_EQ(BaseProfile::ResolveValue(stored(R"({"$content":0.1,"$type":"System.Single"})"), 0.0),
            static_cast<double>(0.1f));
  EXPECT_EQ(BaseProfile::ResolveValue(stored(R"({"$content":0.1,"$type":"System.Single"})"), std::string()), "0.1");
  EXPECT_EQ(BaseProfile::ResolveValue(stored(R"({"$content":true,"$type":"System.Boolean"})"), std::string()), "True");
  EXPECT_EQ(BaseProfile::ResolveValue(stored(R"({"$content":-7,"$type":"System.Int64"})"), std::string()), "-7");
  EXPECT_EQ(BaseProfile::ResolveValue(stored(R"({"$content":18446744073709551615,"$type":"System.UInt64"})"),
                                      std::uint64_t{0}),
            std::numeric_limits<std::uint64_t>::max());
  // Untyped numbers and text read as well.
  EXPECT_EQ(BaseProfile::ResolveValue(stored("12"), 0), 12);
  EXPECT_EQ(BaseProfile::ResolveValue(stored("\"x\""), std::string()), "x");
  // What cannot convert is left to the default.
  for (const char* text :
       {R"({"$content":"1x","$type":"System.String"})", R"({"$content":"++1","$type":"System.String"})",
        R"({"$content":"+-1","$type":"System.String"})", R"({"$content":"0x10","$type":"System.String"})",
        R"({"$content":"yes","$type":"System.String"})"}) {
    // Each read replaces the text with its default, so it is written afresh before the second one.
    // Integers and doubles must refuse the same spellings.
    EXPECT_EQ(BaseProfile::ResolveValue(stored(text), 9), 9) << text;
    EXPECT_EQ(BaseProfile::ResolveValue(stored(text), 0.5), 0.5) << text;
  }
  // Infinity may result from narrowing a number, but it is not accepted as a word.
  EXPECT_EQ(BaseProfile::ResolveValue(stored(R"({"$content":"inf","$type":"System.String"})"), 0.5), 0.5);

  EXPECT_EQ(BaseProfile::To<std::optional<int>>(std::nullopt), std::nullopt);
  EXPECT_EQ(BaseProfile::To<std::optional<int>>(Game::GlobalComponent::PrimitiveValue(2.0)), 2);
  // An optional can express that there is no value; an int cannot, so the same input throws.
  EXPECT_THROW(BaseProfile::To<int>(std::nullopt), BaseProfile::ConversionError);
  // 1 shifted left by 40 is 1099511627776, beyond the range of int. To reports this with an
  // exception, which ResolveValue turns into its default.
  EXPECT_THROW(BaseProfile::To<int>(Game::GlobalComponent::PrimitiveValue(std::int64_t{1} << 40)),
               BaseProfile::ConversionError);
  // Enumerations are read from their member names, so a number is refused.
  EXPECT_THROW(BaseProfile::To<StatsList>(Game::GlobalComponent::PrimitiveValue(std::int64_t{1})),
               BaseProfile::ConversionError);
}

TEST_F(BaseProfileTest, ReadingWithoutDefaultWritesNothingAndLogsUnreadableText) {
  Engine::LogCapture log;
  // An absent key gives the empty value of the type, here 0, with a log entry and no write.
  EXPECT_EQ(BaseProfile::ResolveValueWitoutDefault<int>("absent"), 0);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "BaseProfile: Error loading value with key = absent"));
  EXPECT_FALSE(Prefs::HasKey("absent"));

  Prefs::SetString("garbage", "{{");
  EXPECT_EQ(BaseProfile::ResolveValueWitoutDefault<std::string>("garbage"), "");
  EXPECT_EQ(BaseProfile::ResolveValueWitoutDefault<std::shared_ptr<Outfit>>("garbage"), nullptr);
  // The broken text is still there, whereas ResolveValue would have replaced it.
  EXPECT_EQ(Text("garbage"), "{{");

  log.Clear();
  // The text null is readable and means no value, so it yields the empty value without the log
  // entry that broken text causes.
  Prefs::SetString("null", "null");
  EXPECT_EQ(BaseProfile::ResolveValueWitoutDefault<bool>("null"), false);
  EXPECT_EQ(BaseProfile::ResolveValueWitoutDefault<std::optional<int>>("null"), std::nullopt);
  EXPECT_FALSE(log.Contains("Error loading"));

  BaseProfile::StoreValue(Outfit{}, "record");
  // A value that was read but does not fit is a different case from an unreadable one: the
  // exception reaches the caller instead of an empty value.
  EXPECT_THROW(BaseProfile::ResolveValueWitoutDefault<int>("record"), BaseProfile::ConversionError);
  BaseProfile::StoreValue(std::int64_t{1} << 40, "long");
  EXPECT_THROW(BaseProfile::ResolveValueWitoutDefault<int>("long"), BaseProfile::ConversionError);
}

TEST_F(BaseProfileTest, GetValueRaisesWhenNothingReadableIsStored) {
  Prefs::SetString("garbage", "nope");
  Prefs::SetString("null", "null");
  // Well-formed JSON with an unknown type name counts as nothing stored, and so raises the same
  // exception as an absent key.
  Prefs::SetString("gone", R"({"$content":1,"$type":"No.Such.Type"})");
  for (const char* key : {"absent", "garbage", "null", "gone"}) {
    EXPECT_THROW(BaseProfile::GetValue<int>(key), BaseProfile::NullValueStoredExeption) << key;
  }
  EXPECT_FALSE(Prefs::HasKey("absent"));
  BaseProfile::StoreValue(StatsList::Stamina, "enum");
  EXPECT_EQ(BaseProfile::GetValue<StatsList>("enum"), StatsList::Stamina);
  // A readable value of the wrong kind raises ConversionError, so callers can tell it from a
  // missing one.
  EXPECT_THROW(BaseProfile::GetValue<int>("enum"), BaseProfile::ConversionError);
}

// ---- arrays

TEST_F(BaseProfileTest, ArraysSpreadOverACountAndOneKeyPerElement) {
  BaseProfile::StoreArray(std::vector<std::string>{"a", "b", "c", "d", "e"}, "Slot");
  // The shorter array overwrites elements 0 and 1 and sets the count to 2; elements 2 to 4 of the
  // longer one are left behind.
  BaseProfile::StoreArray(std::vector<std::string>{"x", "y"}, "Slot");
  Reopen();
  EXPECT_EQ(Text("SlotLength"), R"({"$content":2,"$type":"System.Int32"})");
  EXPECT_EQ(Text("Slot0"), R"({"$content":"x","$type":"System.String"})");
  // The longer array's tail stays, unread.
  for (const char* key : {"Slot2", "Slot3", "Slot4"}) EXPECT_TRUE(Prefs::HasKey(key)) << key;
  EXPECT_EQ(BaseProfile::ResolveArray<std::string>("Slot"), (std::vector<std::string>{"x", "y"}));

  // The count of 2 is the index of the new element. It lands on Slot2, over the leftover c, and
  // the count becomes 3.
  BaseProfile::StoreLastElementOfArray(std::string("z"), "Slot");
  EXPECT_EQ(BaseProfile::ResolveArray<std::string>("Slot"), (std::vector<std::string>{"x", "y", "z"}));

  // With no count stored the array starts empty, so the element goes to index 0 and the count
  // becomes 1.
  BaseProfile::StoreLastElementOfArray(4.5f, "Fresh");
  EXPECT_EQ(BaseProfile::ResolveValue("FreshLength", 0), 1);
  EXPECT_EQ(Text("Fresh0"), R"({"$content":4.5,"$type":"System.Single"})");
}

TEST_F(BaseProfileTest, ArrayCountsOfZeroAndBelow) {
  Engine::LogCapture log;
  // The count is read with a default of 0, so even asking for an absent array leaves a count key
  // behind.
  EXPECT_EQ(BaseProfile::ResolveArray<int>("Absent"), std::nullopt);
  EXPECT_EQ(Text("AbsentLength"), R"({"$content":0,"$type":"System.Int32"})");

  BaseProfile::StoreArray(std::vector<int>{}, "Empty");
  // Both store a count of 0, so an array stored empty cannot be told from one that never existed.
  EXPECT_EQ(BaseProfile::ResolveArray<int>("Empty"), std::nullopt);

  BaseProfile::StoreValue(-3, "NegLength");
  BaseProfile::StoreValue(1, "Neg0");
  // A negative count gives an array without elements, not an absent one, and the element stored
  // under index 0 is not read.
  auto negative = BaseProfile::ResolveArray<int>("Neg");
  ASSERT_TRUE(negative.has_value());
  EXPECT_TRUE(negative->empty());

  // A count beyond any the game stores reads as empty at once, rather than as two billion elements.
  for (int count : {BaseProfile::MaxArrayLength + 1, std::numeric_limits<int>::max()}) {
    BaseProfile::StoreValue(count, "HugeLength");
    BaseProfile::StoreValue(1, "Huge0");
    auto huge = BaseProfile::ResolveArray<int>("Huge");
    ASSERT_TRUE(huge.has_value());
    EXPECT_TRUE(huge->empty()) << count;
  }
  // ... and is cleared no further than the longest array read back.
  BaseProfile::ClearArray("Huge");
  // Clearing a count that is too large still removes the elements within the limit and sets the
  // count to 0.
  EXPECT_FALSE(Prefs::HasKey("Huge0"));
  EXPECT_EQ(BaseProfile::ResolveValue("HugeLength", -1), 0);

  // A count of 2 reads elements 0 and 1 only; an unreadable element is the empty value.
  BaseProfile::StoreValue(2, "PairLength");
  BaseProfile::StoreValue(5, "Pair0");
  Prefs::SetString("Pair1", "broken");
  BaseProfile::StoreValue(9, "Pair2");
  // The result is 5 and 0: the broken element keeps its place as the empty value, so later
  // elements would not shift, and its text is not overwritten.
  EXPECT_EQ(BaseProfile::ResolveArray<int>("Pair"), (std::vector<int>{5, 0}));
  EXPECT_EQ(Text("Pair1"), "broken");
}

TEST_F(BaseProfileTest, ClearingAnArrayDeletesItsCountedElementsOnly) {
  BaseProfile::StoreArray(std::vector<bool>{true, false, true}, "Flags");
  // Lies just past the count of 3. Clearing goes by the count and not by the key's prefix, so this
  // key must survive.
  BaseProfile::StoreValue(true, "Flags3");
  BaseProfile::ClearArray("Flags");
  for (const char* key : {"Flags0", "Flags1", "Flags2"}) EXPECT_FALSE(Prefs::HasKey(key)) << key;
  EXPECT_TRUE(Prefs::HasKey("Flags3"));
  EXPECT_EQ(BaseProfile::ResolveValue("FlagsLength", -1), 0);
  Reopen();
  EXPECT_FALSE(Prefs::HasKey("Flags0"));
  EXPECT_EQ(BaseProfile::ResolveArray<bool>("Flags"), std::nullopt);

  // A count of 0 deletes nothing and writes nothing more.
  BaseProfile::StoreValue(0, "ZeroLength");
  BaseProfile::StoreValue(1, "Zero0");
  // Saved first, so that an unsaved change reported at the end could only come from ClearArray.
  ASSERT_TRUE(Prefs::Save());
  BaseProfile::ClearArray("Zero");
  EXPECT_TRUE(Prefs::HasKey("Zero0"));
  EXPECT_FALSE(Prefs::Current().HasUnsavedChanges());
}

// ---- deleting

TEST_F(BaseProfileTest, DeletionsReachTheDiskWithTheNextSave) {
  BaseProfile::StoreValue(1, "a");
  BaseProfile::StoreValue(2, "b");
  BaseProfile::ClearValue("a");
  EXPECT_FALSE(BaseProfile::HasKey("a"));
  // ClearValue removes the key from memory without saving. Dropping that state and reading the
  // file again brings the key back.
  Reopen();
  EXPECT_TRUE(BaseProfile::HasKey("a"));

  BaseProfile::ClearProfile();
  EXPECT_EQ(Prefs::Current().Count(), 0u);
  // Storing a value saves the whole store, and the pending wipe goes to disk along with it.
  BaseProfile::StoreValue(3, "c");
  Reopen();
  EXPECT_FALSE(BaseProfile::HasKey("a"));
  EXPECT_FALSE(BaseProfile::HasKey("b"));
  EXPECT_EQ(BaseProfile::ResolveValue("c", 0), 3);
}

TEST_F(BaseProfileTest, TheWipeKeepsExactlySettingsLevelsAndUnnamedKeys) {
  // What stays: the system settings, the traffic densities, level records and keys no wiped owner names.
  std::set<std::string> kept;
  // Writes the key and notes it in the same step, so the list of survivors cannot drift from what
  // was stored.
  auto keep = [&](const std::string& key, int value) {
    BaseProfile::StoreValue(value, key);
    kept.insert(key);
  };
  for (const std::string& key : MemberNames<Game::GlobalComponent::SystemSettingsList>()) keep(key, 1);
  keep(ProfileKeys::MaxCountVehicles, 4);
  keep(ProfileKeys::MaxCountPedestrians, 3);
  LevelsProfile::SetLevelInfo(2, LevelInfo());
  // A level record is written as two keys, so both are noted by hand.
  kept.insert({"LevelInfo_2_LevelInfo.isAvaiable", "LevelInfo_2_LevelInfo.StarsCount"});
  keep("AchievementsStatus", 1);
  keep("BoughtItemsValues0", 2);  // the count arrays of bought items are left
  keep("BoughtItemsValuesLength", 1);
  keep("AllReceivedGemsPlayerInfo", 25);
  keep("TotalSpentMoneyPlayerInfo", 9);
  // These two bypass the profile's JSON form and are not saved at once; they reach the file with
  // the next StoreValue below.
  Prefs::SetFloat(ProfileKeys::SfxVolume, 0.5f);
  Prefs::SetString(ProfileKeys::VersionKey, "2");
  kept.insert({ProfileKeys::SfxVolume, ProfileKeys::VersionKey});

  // What goes: progress named by the enumerations and the owners' keys and arrays.
  for (const std::string& key : MemberNames<StatsList>()) BaseProfile::StoreValue(3, key);
  for (const std::string& key : MemberNames<Game::Shop::WeaponNameList>()) BaseProfile::StoreValue(true, key);
  for (const std::string& key : MemberNames<Game::GlobalComponent::QwestProfileList>())
    BaseProfile::StoreValue(true, key);
  BaseProfile::SetSkipTraining(true);
  BaseProfile::StoreArray(std::vector<std::string>{"hint"}, "CompletedTrainingsArray");
  BaseProfile::StoreArray(std::vector<int>{5, 6}, "BoughtItemsKeys");
  BaseProfile::StoreArray(std::vector<int>{7}, "GemsBoughtItemsKeys");
  BaseProfile::StoreValue(Outfit{}, "Loadout");
  BaseProfile::StoreArray(std::vector<int>{3}, "PlayerRelationsFactions");
  BaseProfile::StoreArray(std::vector<float>{-2}, "PlayerRelationsValues");
  // GemsPlayerInfo starts at 40 here, different from the 25 received in total, so the two cannot
  // be confused after the wipe.
  for (const char* key : {"MoneyPlayerInfo", "GemsPlayerInfo", "ExperiencePlayerInfo", "LvLPlayerInfo",
                          "VipLvLPlayerInfo", "UpgradePointsPlayerInfo"}) {
    BaseProfile::StoreValue(40, key);
  }

  BaseProfile::ClearBaseProfileWithoutSystemSettings();
  // Reading the file again shows that the wipe saved its own result, unlike ClearValue and
  // ClearProfile.
  Reopen();

  // Cleared arrays keep a count of 0, and the gems become the number ever received.
  std::set<std::string> expected = kept;
  expected.insert({"CompletedTrainingsArrayLength", "BoughtItemsKeysLength", "GemsBoughtItemsKeysLength",
                   "PlayerRelationsFactionsLength", "PlayerRelationsValuesLength", "GemsPlayerInfo"});
  for (const std::string& key : expected) EXPECT_TRUE(Prefs::HasKey(key)) << key;
  // The loop above finds missing keys only. Comparing the totals also catches a key that should
  // have gone but stayed.
  EXPECT_EQ(Prefs::Current().Count(), expected.size());
  // The 40 gems stored before the wipe are replaced by the 25 of AllReceivedGemsPlayerInfo.
  EXPECT_EQ(BaseProfile::ResolveValue("GemsPlayerInfo", 0), 25);
  EXPECT_EQ(BaseProfile::ResolveValue("BoughtItemsKeysLength", -1), 0);
  EXPECT_EQ(BaseProfile::ResolveValue("QualityLevel", 0), 1);
  EXPECT_EQ(Prefs::GetString(ProfileKeys::VersionKey), "2");
}

// ---- levels

TEST_F(BaseProfileTest, LevelRecordsLiveUnderTwoKeysPerLevel) {
  EXPECT_EQ(LevelsProfile::GetLevelId(3, "LevelInfo.StarsCount"), "LevelInfo_3_LevelInfo.StarsCount");
  // Reading a level for the first time stores its defaults, a false and a 0, under the two keys
  // checked below.
  LevelInfo fresh = LevelsProfile::GetLevelInfo(3);
  EXPECT_FALSE(fresh.IsAvailable());
  EXPECT_EQ(fresh.StarsCount(), 0);
  EXPECT_EQ(Text("LevelInfo_3_LevelInfo.isAvaiable"), R"({"$content":false,"$type":"System.Boolean"})");
  EXPECT_EQ(Text("LevelInfo_3_LevelInfo.StarsCount"), R"({"$content":0,"$type":"System.Int32"})");

  LevelInfo won;
  won.SetIsAvailable(true);
  won.SetStarsCount(2);
  // A negative number is a valid level: the minus sign simply becomes part of the key.
  LevelsProfile::SetLevelInfo(-1, won);
  Reopen();
  LevelInfo back = LevelsProfile::GetLevelInfo(-1);
  EXPECT_TRUE(back.IsAvailable());
  EXPECT_EQ(back.StarsCount(), 2);
  EXPECT_TRUE(Prefs::HasKey("LevelInfo_-1_LevelInfo.isAvaiable"));
}

}  // namespace
