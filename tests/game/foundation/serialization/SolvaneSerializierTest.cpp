/*
 * Pins down the JSON text the serializer writes and how leniently it reads text back. Most tests
 * go through Write, Read and ReadAs: Write turns a value into text, Read lets the text decide the
 * type, and ReadAs fills a type the caller names. Broken syntax throws a JsonParseError, while
 * content that does not fit its slot is dropped silently and leaves the slot's default. Many tests
 * write the value they read once more and compare texts, which covers types that have no
 * comparison of their own.
 */
#include "game/foundation/serialization/SolvaneSerializier.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "tests/game/foundation/serialization/SerializationTypes.h"

using namespace Game::GlobalComponent;
using namespace SerializationTests;

namespace {

std::string Write(const GeneralObject& o) { return SolvaneSerializier::JSONSerialize(o); }
template <class T>
std::string Write(const T& v) {
  return SolvaneSerializier::JSONSerialize(v);
}
// Without a target type the result takes its type from "$type", or from the form of the JSON value
// when there is none.
GeneralObject Read(std::string_view text) { return SolvaneSerializier::JSONDeserialize(text); }
template <class T>
T ReadAs(std::string_view text) {
  // Here T decides what is built, so the same text can give another type than Read would: "5" is
  // an Int64 there and an int for ReadAs<int>.
  return SolvaneSerializier::JSONDeserialize<T>(text);
}

// Catches the parser's own exception alone; another kind would escape and fail the test. The
// fallback text equals none of the expected messages, so a text that parses by mistake is noticed.
std::string ParseErrorOf(std::string_view text) {
  try {
    Read(text);
  } catch (const JsonParseError& e) {
    return e.what();
  }
  return "(no error)";
}

// A road-like graph: points in a line, each linked to its neighbours both ways, owned by the
// top-level array (links are weak), as a baked map holds them.
std::vector<std::shared_ptr<RoadPoint>> MakeLine(int count) {
  std::vector<std::shared_ptr<RoadPoint>> points;
  for (int i = 0; i < count; ++i) {
    auto p = std::make_shared<RoadPoint>();
    p->Point = {static_cast<float>(i) * 10.0f, 0.0f, 0.5f};
    points.push_back(p);
  }
  // Handles one pair of neighbours per round. Point i + 1 receives its backward link now and its
  // forward link in the next round, so a middle point lists the backward link first and the
  // forward link last. With fewer than two points the loop does nothing.
  for (int i = 0; i + 1 < count; ++i) {
    auto forward = std::make_shared<RoadLink>();
    forward->Link = points[i + 1];
    // The backward link keeps the default 0, so the two directions can be told apart in the text.
    forward->SpacerLineWidth = 0.25f;
    points[i]->RoadLinks.push_back(forward);
    auto back = std::make_shared<RoadLink>();
    back->Link = points[i];
    points[i + 1]->RoadLinks.push_back(back);
  }
  return points;
}

}  // namespace

// ---- the text of the root slot

TEST(SolvaneSerializier, RootValuesCarryTheirType) {
  struct Case {
    GeneralObject value;
    const char* text;
  };
  Loadout loadout;
  loadout.Active = {"rope", "fly"};
  loadout.Slots = 3;
  loadout.Level = Quality::High;
  // Given as b before a, so the text shows that entries keep the order they were put in rather
  // than being sorted.
  Dictionary<std::string, int> named{{"b", 2}, {"a", 1}};
  // Two shapes occur. Values that are not JSON objects themselves, such as numbers, strings,
  // enumerations and lists, are wrapped as "$content" with "$type" after it. Records and
  // dictionaries with named keys put "$type" last among their own members. A floating value keeps
  // a ".0", so 200 is written as 200.0, and null stands bare.
  const Case cases[] = {
      {GeneralObject::Box(7), R"({"$content":7,"$type":"System.Int32"})"},
      {GeneralObject::Box(1.0f), R"({"$content":1.0,"$type":"System.Single"})"},
      {GeneralObject::Box(1.0), R"({"$content":1.0,"$type":"System.Double"})"},
      {GeneralObject::Box(0.1f), R"({"$content":0.1,"$type":"System.Single"})"},
      {GeneralObject::Box(200.0f), R"({"$content":200.0,"$type":"System.Single"})"},
      {GeneralObject::Box(true), R"({"$content":true,"$type":"System.Boolean"})"},
      {GeneralObject::Box("abc"), R"({"$content":"abc","$type":"System.String"})"},
      {GeneralObject::Box(std::int64_t{-5000000000}), R"({"$content":-5000000000,"$type":"System.Int64"})"},
      {GeneralObject::Box(std::uint64_t{18446744073709551615u}),
       R"({"$content":18446744073709551615,"$type":"System.UInt64"})"},
      {GeneralObject::Box(Quality::Medium), R"({"$content":"Medium","$type":"Tests.Quality"})"},
      {GeneralObject::Box(Mask::C), R"({"$content":"C","$type":"Tests.Mask"})"},
      {GeneralObject::Box(std::vector<int>{1, 2}), R"({"$content":[1,2],"$type":"System.Int32[]"})"},
      {GeneralObject::Box(List<float>{0.5f}),
       R"({"$content":[0.5],"$type":"System.Collections.Generic.List`1[[System.Single]]"})"},
      {GeneralObject::Box(loadout), R"({"Active":["rope","fly"],"Slots":3,"Level":"High","$type":"Tests.Loadout"})"},
      {GeneralObject::Box(named),
       R"({"b":2,"a":1,"$type":"System.Collections.Generic.Dictionary`2[[System.String],[System.Int32]]"})"},
      {GeneralObject(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(Write(c.value), c.text);
}

TEST(SolvaneSerializier, NullBothWays) {
  EXPECT_EQ(Write(GeneralObject()), "null");
  // An empty pointer loses its type in the text; reading it back as the same pointer works because
  // the caller names the type again.
  EXPECT_EQ(Write(std::shared_ptr<Loadout>()), "null");
  EXPECT_TRUE(Read("null").IsNull());
  EXPECT_EQ(ReadAs<std::shared_ptr<Loadout>>("null"), nullptr);
}

// ---- parse failures

TEST(SolvaneSerializier, ParseFailuresRaiseTheParsersMessage) {
  // Input of no length has a message without a position. Three spaces count as input and are
  // reported as ending at column 4.
  EXPECT_EQ(ParseErrorOf(""), "No input");
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"{", "expected a member name at line 1, column 2"},
      {"[", "unexpected end of input at line 1, column 2"},
      {"{\"a\" 1}", "expected ':' at line 1, column 6"},
      {"[1 2]", "expected ',' or ']' at line 1, column 4"},
      {"[1,]", "unexpected character ']' at line 1, column 4"},
      {"\n  @", "unexpected character '@' at line 2, column 3"},
      {"[\x1b]", "unexpected character '\\x1b' at line 1, column 2"},
      {"[\xfe]", "unexpected character '\\xfe' at line 1, column 2"},
      {"1 2", "unexpected content after the value at line 1, column 3"},
      {"\"abc", "unterminated string at line 1, column 5"},
      {"\"\\q\"", "invalid escape in string at line 1, column 3"},
      {"\"\\u12g4\"", "invalid \\u escape at line 1, column 4"},
      {"tru", "invalid literal at line 1, column 1"},
      {"01", "unexpected content after the value at line 1, column 2"},
      {"1.", "invalid number at line 1, column 3"},
      {"/* open", "unterminated comment at line 1, column 1"},
      {"   ", "unexpected end of input at line 1, column 4"},
      {"{1:2}", "expected a member name at line 1, column 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseErrorOf(c.text), c.message) << c.text;
  // The typed reader throws as well; it does not fall back to a default int when there is no JSON
  // at all.
  EXPECT_THROW(ReadAs<int>(""), JsonParseError);
}

// ---- numbers

TEST(SolvaneSerializier, DoublesUseTheShortestRoundTripForm) {
  struct Case {
    double value;
    const char* text;
  };
  // Whole values get ".0" so that they read back as floating numbers. Small values switch to an
  // exponent between 0.0001 and 1E-05. For large ones the number of digits matters too: 1e15 needs
  // one digit and switches, while the greater 12345678901234568.0 needs seventeen and stays plain.
  // Exponents have a sign and at least two digits.
  const Case cases[] = {
      {1, "1.0"},
      {200, "200.0"},
      {-0.0, "-0.0"},
      {0.1, "0.1"},
      {0.3, "0.3"},
      {123.456, "123.456"},
      {0.0001, "0.0001"},
      {1e-5, "1E-05"},
      {1e14, "100000000000000.0"},
      {1e15, "1E+15"},
      {12345678901234568.0, "12345678901234568.0"},
      {1.2345678901234568e20, "1.2345678901234568E+20"},
      {5e-324, "5E-324"},
      {DBL_MAX, "1.7976931348623157E+308"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
      {std::nan(""), "NaN"},
  };
  for (const auto& c : cases) {
    std::string out;
    JsonText::AppendDouble(out, c.value);
    EXPECT_EQ(out, c.text);
    // NaN equals nothing, itself included, so the comparison below would fail for it; the reading
    // test covers the values that are not finite.
    if (std::isfinite(c.value)) {
      // -0.0 equals 0.0, so a lost sign would pass the value check and is tested separately.
      EXPECT_EQ(std::signbit(ReadAs<double>(out)), std::signbit(c.value)) << out;
      EXPECT_EQ(ReadAs<double>(out), c.value) << out;
    }
  }
}

TEST(SolvaneSerializier, FloatsAreRoundedToSevenDigitsExceptTheExtremes) {
  struct Case {
    float value;
    const char* text;
  };
  // Seven digits can lose something: 16777215 becomes 16777220. The largest float is the exception
  // and is written with the digits of a double, because 3.402823E+38 would read back as a smaller
  // float.
  const Case cases[] = {
      {0.1f, "0.1"},
      {1.0f / 3.0f, "0.3333333"},
      {16777215.0f, "16777220.0"},
      {1e-30f, "1E-30"},
      {1e30f, "1E+30"},
      {FLT_MAX, "3.4028234663852886E+38"},
      {-FLT_MAX, "-3.4028234663852886E+38"},
      {std::numeric_limits<float>::infinity(), "Infinity"},
  };
  for (const auto& c : cases) {
    std::string out;
    JsonText::AppendFloat(out, c.value);
    EXPECT_EQ(out, c.text);
  }
  EXPECT_EQ(ReadAs<float>("3.4028234663852886E+38"), FLT_MAX);
  EXPECT_EQ(ReadAs<float>("0.1"), 0.1f);
}

TEST(SolvaneSerializier, ReaderTakesIntegersAsInt64AndTheRestAsDouble) {
  struct Case {
    const char* text;
    const char* type;
  };
  // A point or an exponent makes a number a Double even when it is whole, as in 5e0. Plain digits
  // become Int64, then UInt64 where Int64 is too small; 18446744073709551615 is the last that
  // fits, and one more gives a Double.
  const Case cases[] = {
      {"5", "System.Int64"},
      {"-9223372036854775808", "System.Int64"},
      {"18446744073709551615", "System.UInt64"},
      {"18446744073709551616", "System.Double"},
      {"5.0", "System.Double"},
      {"5e0", "System.Double"},
      {"5E0", "System.Double"},
      {"Infinity", "System.Double"},
      {"-Infinity", "System.Double"},
      {"NaN", "System.Double"},
      {"true", "System.Boolean"},
      {"\"5\"", "System.String"},
  };
  for (const auto& c : cases) {
    GeneralObject o = Read(c.text);
    ASSERT_FALSE(o.IsNull()) << c.text;
    EXPECT_EQ(o.Type()->FullName(), c.type) << c.text;
  }
  EXPECT_EQ(*Read("-9223372036854775808").As<std::int64_t>(), std::numeric_limits<std::int64_t>::min());
  EXPECT_TRUE(std::isnan(*Read("NaN").As<double>()));
  EXPECT_EQ(*Read("-Infinity").As<double>(), -std::numeric_limits<double>::infinity());
  // Too large for a double reads as infinity and too small as zero, without an error. The sign of
  // the zero goes unchecked here, since -0.0 equals 0.0.
  EXPECT_EQ(*Read("1e400").As<double>(), std::numeric_limits<double>::infinity());
  EXPECT_EQ(*Read("-1e-400").As<double>(), 0.0);
}

TEST(SolvaneSerializier, NumberSlotsTakeEitherForm) {
  // The slot's type decides the result, not the form of the number: even a wrapped System.Int32
  // fills a float, a double or a byte.
  for (const char* five : {"5", "5.0", "5e0", "{\"$content\":5,\"$type\":\"System.Int32\"}"}) {
    EXPECT_EQ(ReadAs<int>(five), 5) << five;
    EXPECT_EQ(ReadAs<float>(five), 5.0f) << five;
    EXPECT_EQ(ReadAs<double>(five), 5.0) << five;
    EXPECT_EQ(ReadAs<std::uint8_t>(five), 5) << five;
  }
  // A whole-number member takes 7.0 and a floating member takes 7, so text edited by hand need not
  // match the written form.
  Numbers n = ReadAs<Numbers>(R"({"Int":7.0,"Single":7,"Double":-2,"Ulong":18446744073709551615,"Long":-1.0})");
  EXPECT_EQ(n.Int, 7);
  EXPECT_EQ(n.Single, 7.0f);
  EXPECT_EQ(n.Double, -2.0);
  EXPECT_EQ(n.Ulong, 18446744073709551615u);
  EXPECT_EQ(n.Long, -1);
}

TEST(SolvaneSerializier, WholeNumberSlotsRejectWhatDoesNotFit) {
  // 0 is what a slot keeps when the value is not taken.
  struct Case {
    const char* text;
    // A plain function pointer lets one table hold readers for different target types. The lambdas
    // capture nothing, and the unary plus converts them to such pointers; long long is wide enough
    // for the results expected here.
    long long (*read)(std::string_view);
    long long expected;
  };
  const auto asInt = +[](std::string_view t) -> long long { return ReadAs<int>(t); };
  const auto asByte = +[](std::string_view t) -> long long { return ReadAs<std::uint8_t>(t); };
  const auto asTiny = +[](std::string_view t) -> long long { return ReadAs<signed char>(t); };
  const auto asUint = +[](std::string_view t) -> long long { return ReadAs<unsigned>(t); };
  const auto asLong = +[](std::string_view t) -> long long { return ReadAs<long long>(t); };
  // A fraction is rounded to the nearest whole number, and halves go to the even one: 2.5 gives 2
  // and 3.5 gives 4. Out-of-range values are dropped, not clamped or wrapped, so 256 in a byte
  // gives 0 and not 255. For long long, -9.2e18 still fits above the limit of about -9.22e18,
  // while -9.3e18 does not.
  const Case cases[] = {
      {"2147483647", asInt, 2147483647},
      {"2147483648", asInt, 0},
      {"-2147483649", asInt, 0},
      {"2.5", asInt, 2},
      {"3.5", asInt, 4},
      {"-2.5", asInt, -2},
      {"1e300", asInt, 0},
      {"NaN", asInt, 0},
      {"true", asInt, 0},
      {"\"7\"", asInt, 0},
      {"null", asInt, 0},
      {"255", asByte, 255},
      {"256", asByte, 0},
      {"-1", asByte, 0},
      {"-128", asTiny, -128},
      {"128", asTiny, 0},
      {"-1", asUint, 0},
      {"4294967295", asUint, 4294967295LL},
      {"9223372036854775808", asLong, 0},
      {"-9.3e18", asLong, 0},
      {"-9.2e18", asLong, -9200000000000000000LL},
  };
  for (const auto& c : cases) EXPECT_EQ(c.read(c.text), c.expected) << c.text;
  // Floats beyond their range saturate to infinity, as a conversion from double does.
  EXPECT_EQ(ReadAs<float>("1e39"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(ReadAs<float>("-1e39"), -std::numeric_limits<float>::infinity());
  // Slightly above FLT_MAX as a decimal, but still nearer to it than to the next step, so it does
  // not become infinity.
  EXPECT_EQ(ReadAs<float>("3.4028235e38"), FLT_MAX);
}

// ---- strings

TEST(SolvaneSerializier, StringEscapes) {
  EXPECT_EQ(Write(std::string("say \"hi\" \\ now\n\xC3\xA9")),
            R"({"$content":"say \"hi\" \\ now\n\u00e9","$type":"System.String"})");
  struct Case {
    std::string value;
    const char* text;
  };
  const Case cases[] = {
      {std::string("\0", 1), R"("\0")"},
      {"\a\b\t\n\f\r", R"("\a\b\t\n\f\r")"},
      {"\x01\x0B\x1F\x7F/", "\"\x01\x0B\x1F\x7F/\""},
      {"\xE2\x82\xAC", R"("\u20ac")"},
      {"\xF0\x9F\x98\x80", R"("\ud83d\ude00")"},
      {"\xFF"
       "a\xC3",
       R"("\ufffda\ufffd")"},
      {"\xED\xA0\x80", R"("\ud800")"},  // a lone surrogate read from \ud800
  };
  for (const auto& c : cases) {
    std::string out;
    JsonText::AppendString(out, c.value);
    EXPECT_EQ(out, c.text);
  }
}

TEST(SolvaneSerializier, StringsReadBackTheirEscapes) {
  // The length of 10 counts the characters up to \r, the zero byte among them; without it the
  // string would end after the slash.
  const std::string all =
      std::string("\"\\/\0\a\b\t\n\f\r", 10) + "\x01\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xED\xA0\x80";
  EXPECT_EQ(ReadAs<std::string>(Write(all)), all);
  // Forms the writer does not produce are read too: an escaped slash and hex digits in upper case.
  EXPECT_EQ(ReadAs<std::string>(R"("\/\u00E9\uD83D\uDE00")"), "/\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(ReadAs<std::string>("\"raw \x01 and \xC3\xA9\""), "raw \x01 and \xC3\xA9");
  // Raw bytes that are not UTF-8 are read as U+FFFD, just as they would be written.
  EXPECT_EQ(ReadAs<std::string>("\"a\xFF\xC3\""), "a\xEF\xBF\xBD\xEF\xBF\xBD");
  // These three bytes encode a lone surrogate; unlike other broken bytes they are kept as they
  // are.
  EXPECT_EQ(ReadAs<std::string>("\"\xED\xA0\x80\""), "\xED\xA0\x80");
  using Names = Dictionary<std::string, int>;
  // Both keys decode to the same U+FFFD, so the second overwrites the first and one entry is left.
  EXPECT_EQ(ReadAs<Names>("{\"\xFE\":1,\"\xFF\":2}").size(), 1u);
  // A high surrogate without its low half keeps the escape that follows.
  EXPECT_EQ(ReadAs<std::string>(R"("\ud800\u0041")"),
            "\xED\xA0\x80"
            "A");
}

// ---- the reader's extras

TEST(SolvaneSerializier, ReaderSkipsCommentsAndTakesMembersInAnyOrder) {
  // Starts with a byte order mark, has both kinds of comment between tokens and puts "$type" in
  // the middle, so the reader cannot rely on the order the writer uses.
  const char* text =
      "\xEF\xBB\xBF// the loadout\n{ /* level first */ \"Level\" : \"Medium\", // slots\n"
      "\"$type\": \"Tests.Loadout\", \"Slots\":4 ,\"Active\":[\"a\" /* one */]}\n// end";
  GeneralObject o = Read(text);
  const Loadout* l = o.As<Loadout>();
  // As gives a null pointer when the object holds another type, so this check must stop the test
  // before the members are read.
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->Level, Quality::Medium);
  EXPECT_EQ(l->Slots, 4);
  EXPECT_EQ(l->Active, std::vector<std::string>{"a"});
}

TEST(SolvaneSerializier, DuplicateMembersTakeTheLast) {
  // The second "Active" replaces the first list; if it were appended, x would stand in front.
  const Loadout l = ReadAs<Loadout>(R"({"Slots":1,"Slots":2,"Active":["x"],"Active":["y","z"]})");
  EXPECT_EQ(l.Slots, 2);
  EXPECT_EQ(l.Active, (std::vector<std::string>{"y", "z"}));
  const auto d = ReadAs<Dictionary<std::string, int>>(R"({"k":1,"j":2,"k":3})");
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d.at("k"), 3);
  // The later value of 3 goes into the existing entry, so "k" stays ahead of "j".
  EXPECT_EQ(d.begin()->first, "k");
}

// ---- rebuild errors are silent

TEST(SolvaneSerializier, RebuildErrorsLeaveOnlyTheirSlotUnset) {
  // A string where a number is due, an unknown member, a list where a record is due.
  const Loadout l = ReadAs<Loadout>(R"({"Active":["a",3,"c"],"Slots":"many","Level":"Highest","Extra":1})");
  // The 3 cannot become a string, but its element stays as an empty one, so "c" keeps its index.
  EXPECT_EQ(l.Active, (std::vector<std::string>{"a", "", "c"}));
  EXPECT_EQ(l.Slots, 0);
  EXPECT_EQ(l.Level, Quality::Low);
  // At the root there is no slot default to fall back on, so an unknown type, content that does
  // not match its type, a number type without content and a reference to an unknown id give a null
  // object.
  EXPECT_TRUE(Read(R"({"$type":"No.Such.Type","Slots":1})").IsNull());
  EXPECT_TRUE(Read(R"({"$content":5,"$type":"No.Such.Type"})").IsNull());
  EXPECT_TRUE(Read(R"({"$content":"five","$type":"System.Int32"})").IsNull());
  EXPECT_TRUE(Read(R"({"$type":"System.Int32"})").IsNull());
  EXPECT_TRUE(Read(R"({"$ref":"9"})").IsNull());
  // The named type is unknown, so the 5 inside is not used, although it would fit an int by
  // itself.
  EXPECT_EQ(ReadAs<int>(R"({"$content":5,"$type":"No.Such.Type"})"), 0);
  EXPECT_EQ(ReadAs<Loadout>("[1,2]").Slots, 0);
  // A record read as general object keeps the members that could be read.
  const GeneralObject record = Read(R"({"Slots":"x","Active":["q"],"$type":"Tests.Loadout"})");
  const Loadout* partial = record.As<Loadout>();
  ASSERT_NE(partial, nullptr);
  EXPECT_EQ(partial->Active, std::vector<std::string>{"q"});
  // A general object is not any other type.
  EXPECT_EQ(Read("5").As<int>(), nullptr);
  EXPECT_EQ(Read(R"({"$content":5,"$type":"System.Int32"})").As<Loadout>(), nullptr);
}

TEST(SolvaneSerializier, UntypedTextBecomesNaturalGeneralObjects) {
  // Without type names an object becomes a dictionary of general objects, an array a vector of
  // them, and a whole number an Int64. The same rule applies at each level, so even the empty
  // object under "k" is such a dictionary.
  GeneralObject o = Read(R"({"n":1,"list":[true,"s",2.5,null],"inner":{"k":{}}})");
  auto* map = o.As<Dictionary<std::string, GeneralObject>>();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(*map->at("n").As<std::int64_t>(), 1);
  auto* list = map->at("list").As<std::vector<GeneralObject>>();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size(), 4u);
  EXPECT_EQ(*(*list)[0].As<bool>(), true);
  EXPECT_EQ(*(*list)[1].As<std::string>(), "s");
  EXPECT_EQ(std::get<double>(*(*list)[2].Primitive()), 2.5);
  EXPECT_TRUE((*list)[3].IsNull());
  EXPECT_TRUE((map->at("inner").Is<Dictionary<std::string, GeneralObject>>()));
  // Wrappers without a "$type" are peeled off one after the other until the plain string remains.
  EXPECT_EQ(Read(R"({"$content":{"$content":"x"}})").Primitive(), PrimitiveValue(std::string("x")));
}

// ---- records

TEST(SolvaneSerializier, RecordsListDerivedMembersBeforeTheBase) {
  // Set from the base down, yet the text starts with the most derived member: Inner, then Radius,
  // then Name.
  Ring ring;
  ring.Name = "r";
  ring.Radius = 2;
  ring.Inner = 1;
  EXPECT_EQ(Write(ring), R"({"Inner":1.0,"Radius":2.0,"Name":"r","$type":"Tests.Ring"})");
  // Private members listed in the registration are stored; the others are not.
  Counter counter;
  counter.Hit();
  counter.Hit();
  // The version comes after the members and before "$type".
  EXPECT_EQ(Write(counter), R"({"hits_":2,"$version":"2","$type":"Tests.Counter"})");
  // The version in the text differs from the registered "2" and the record is read all the same.
  // The 9 has no registered member to go to, so notStored_ keeps its 5.
  const Counter back = ReadAs<Counter>(R"({"hits_":2,"notStored_":9,"$version":"1"})");
  EXPECT_EQ(back.Value(), 2);
  EXPECT_EQ(back.NotStored(), 5);
}

TEST(SolvaneSerializier, PointerSlotsWriteTypeOnlyForAnotherRuntimeType) {
  Holder h;
  auto shape = std::make_shared<Shape>();
  shape->Name = "plain";
  auto circle = std::make_shared<Circle>();
  circle->Name = "round";
  circle->Radius = 3;
  h.First = shape;
  h.Second = circle;
  h.Sealed = std::make_shared<Ring>();  // sealed: never "$type"
  // First holds exactly a Shape, so its slot's type says enough. Second holds a Circle in a Shape
  // slot and must name it, or the radius would be lost on reading. The root names its type
  // regardless, since no slot surrounds it.
  EXPECT_EQ(Write(h), R"({"First":{"Name":"plain"},"Second":{"Radius":3.0,"Name":"round","$type":"Tests.Circle"},)"
                      R"("Sealed":{"Inner":0.0,"Radius":0.0,"Name":""},"Anything":null,"$type":"Tests.Holder"})");
  const Holder back = ReadAs<Holder>(Write(h));
  ASSERT_NE(back.First, nullptr);
  const Shape& first = *back.First;
  // For a polymorphic type, typeid looks at the object itself, so this shows a plain Shape was
  // built and not something derived from it.
  EXPECT_EQ(typeid(first), typeid(Shape));
  auto* c = dynamic_cast<Circle*>(back.Second.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Radius, 3.0f);
  EXPECT_EQ(c->Name, "round");
  EXPECT_NE(back.Sealed, nullptr);
  // A "$type" that is no kind of the slot's type is read as the slot's type.
  const Holder odd = ReadAs<Holder>(R"({"First":{"Slots":1,"Name":"n","$type":"Tests.Loadout"}})");
  ASSERT_NE(odd.First, nullptr);
  EXPECT_EQ(odd.First->Name, "n");
  // A base viewed through a reference is written as what it is.
  const Shape& asBase = *circle;
  EXPECT_EQ(Write(asBase), R"({"Radius":3.0,"Name":"round","$type":"Tests.Circle"})");
  GeneralObject general = Read(Write(asBase));
  // As accepts a registered base of the held type: a Circle can be taken as a Shape but not as the
  // more derived Ring.
  EXPECT_NE(general.As<Shape>(), nullptr);
  EXPECT_EQ(general.As<Shape>()->Name, "round");
  EXPECT_EQ(general.As<Ring>(), nullptr);
}

TEST(SolvaneSerializier, SharedObjectIsWrittenOnceAndReadBackShared) {
  Holder h;
  auto shared = std::make_shared<Circle>();
  shared->Radius = 1.5f;
  h.First = shared;
  h.Second = shared;
  const std::string text = Write(h);
  // The first occurrence carries the object and an "$id" after its "$type"; the second is nothing
  // but a "$ref" to that id.
  EXPECT_EQ(text, R"({"First":{"Radius":1.5,"Name":"","$type":"Tests.Circle","$id":"0"},"Second":{"$ref":"0"},)"
                  R"("Sealed":null,"Anything":null,"$type":"Tests.Holder"})");
  const Holder back = ReadAs<Holder>(text);
  ASSERT_NE(back.First, nullptr);
  // Compares the pointers, not the contents: two equal circles would fail here.
  EXPECT_EQ(back.First, back.Second);
  // An object that occurs once gets no "$id"; one reached through a general slot counts too.
  Holder once;
  once.First = shared;
  once.Anything = GeneralObject(shared);
  EXPECT_EQ(Write(once), R"({"First":{"Radius":1.5,"Name":"","$type":"Tests.Circle","$id":"0"},"Second":null,)"
                         R"("Sealed":null,"Anything":{"$ref":"0"},"$type":"Tests.Holder"})");
  once.Anything = GeneralObject();
  // The circle still has several owners outside this holder. What counts is how often it occurs in
  // the value being written, not its use count.
  EXPECT_EQ(Write(once).find("$id"), std::string::npos);
}

TEST(SolvaneSerializier, IdsFollowTheOrderInWhichWritingCompletes) {
  // A links to B, B links back to A: A is referenced while still open and takes 0 then; B's
  // link completes as 1, B as 2, A's link as 3; the array then refers to B.
  const auto line = MakeLine(2);
  const std::string text = Write(line);
  // The members before and after the ones that differ between points are the same for both, so
  // they are spelled out once.
  const std::string point = R"("setAutoPoints":false,"sortAscending":false,"sortDescendong":false,)";
  const std::string tail = R"("LineCount":1,"SpeedLimit":3.4028234663852886E+38)";
  // B is written in full inside A's link, where it is met first, and the array's second element is
  // therefore a mere reference. The links use up the ids 1 and 3 but occur once each, so those
  // numbers do not show in the text.
  EXPECT_EQ(text,
            R"({"$content":[{)" + point + R"("Point":{"x":0.0,"y":0.0,"z":0.5},"RoadLinks":[{"Link":{)" + point +
                R"("Point":{"x":10.0,"y":0.0,"z":0.5},"RoadLinks":[{"Link":{"$ref":"0"},"SpacerLineWidth":0.0}],)" +
                tail + R"(,"$id":"2"},"SpacerLineWidth":0.25}],)" + tail +
                R"(,"$id":"0"},{"$ref":"2"}],"$type":"Tests.RoadPoint[]"})");
  GeneralObject o = Read(text);
  auto* points = o.As<std::vector<std::shared_ptr<RoadPoint>>>();
  ASSERT_NE(points, nullptr);
  ASSERT_EQ(points->size(), 2u);
  const auto& a = (*points)[0];
  const auto& b = (*points)[1];
  // The links are weak, so lock gives a point only while the array in the general object still
  // owns it.
  EXPECT_EQ(a->RoadLinks[0]->Link.lock(), b);
  EXPECT_EQ(b->RoadLinks[0]->Link.lock(), a);
  EXPECT_EQ(a->RoadLinks[0]->SpacerLineWidth, 0.25f);
  EXPECT_EQ(a->SpeedLimit, FLT_MAX);
  EXPECT_EQ(Write(o), text);
}

TEST(SolvaneSerializier, ReferencesResolveToEarlierOrEnclosingDefinitions) {
  // Members in any order: the "$id" of the enclosing point comes after the reference to it.
  const char* text = R"({"$type":"Tests.RoadPoint[]","$content":[
      {"RoadLinks":[{"SpacerLineWidth":1,"Link":{"RoadLinks":[{"Link":{"$ref":"7"}}],"$id":"8"}}],"$id":"7"},
      {"$ref":"8"}, {"$ref":"7"}, {"$ref":"99"}, null]})";
  GeneralObject o = Read(text);
  auto* points = o.As<std::vector<std::shared_ptr<RoadPoint>>>();
  ASSERT_NE(points, nullptr);
  ASSERT_EQ(points->size(), 5u);
  const auto& outer = (*points)[0];
  // The array's second element is a reference to "8", the point defined inside the first one's
  // link. That element makes the array an owner of the point, which the weak link alone is not.
  const auto& inner = (*points)[1];
  ASSERT_NE(outer, nullptr);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(outer->RoadLinks[0]->Link.lock(), inner);
  EXPECT_EQ(inner->RoadLinks[0]->Link.lock(), outer);
  EXPECT_EQ((*points)[2], outer);
  // The unknown id 99 leaves an empty pointer in its place, so the array still has five elements.
  EXPECT_EQ((*points)[3], nullptr);
  EXPECT_EQ((*points)[4], nullptr);
  // Without "$type" the text is only an untyped array, not a point array.
  EXPECT_EQ(Read(R"([{"LineCount":2}])").As<std::vector<std::shared_ptr<RoadPoint>>>(), nullptr);
}

TEST(SolvaneSerializier, ReferenceToARecordOfAnotherTypeIsUnset) {
  const Holder h = ReadAs<Holder>(R"({"Anything":{"Slots":1,"$type":"Tests.Loadout","$id":"1"},"First":{"$ref":"1"}})");
  // First takes a Shape and its descendants, and a Loadout is neither. The reference is dropped
  // there while the general slot that defined the object keeps it.
  EXPECT_EQ(h.First, nullptr);
  EXPECT_NE(h.Anything.As<Loadout>(), nullptr);
}

// ---- enumerations

TEST(SolvaneSerializier, EnumerationsByMemberNames) {
  struct Case {
    GeneralObject value;
    const char* content;
  };
  // A flags value lists the members whose bits are all set, by rising value: 7 gives A, B, AB, C,
  // although AB is registered after C. With 5 the bit of B is missing, so AB drops out. Zero gives
  // an empty text instead of "None", and a bit without a name makes the whole value a number.
  const Case cases[] = {
      {GeneralObject::Box(Quality::High), R"("High")"},
      {GeneralObject::Box(static_cast<Quality>(9)), "9"},  // no member: the number, so nothing is lost
      {GeneralObject::Box(Plain::First), R"("First")"},
      {GeneralObject::Box(static_cast<Plain>(-3)), "-3"},
      {GeneralObject::Box(Mask::None), R"("")"},
      {GeneralObject::Box(Mask::A), R"("A")"},
      {GeneralObject::Box(static_cast<Mask>(5)), R"("A,C")"},
      {GeneralObject::Box(static_cast<Mask>(7)), R"("A,B,AB,C")"},
      {GeneralObject::Box(static_cast<Mask>(9)), "9"},  // a bit that no member names
  };
  for (const auto& c : cases) {
    const std::string text = Write(c.value);
    const std::string name = c.value.Type()->FullName();
    EXPECT_EQ(text, std::string(R"({"$content":)") + c.content + R"(,"$type":")" + name + "\"}");
    GeneralObject back = Read(text);
    ASSERT_EQ(back.Type(), c.value.Type()) << text;
    EXPECT_EQ(Write(back), text);
  }
  // The order of the names does not matter and the empty piece between the commas is skipped: 4 |
  // 1 = 5.
  EXPECT_EQ(ReadAs<Mask>(R"("C,,A")"), static_cast<Mask>(5));
  // One unknown name rejects the whole value; A is not kept on its own.
  EXPECT_EQ(ReadAs<Mask>(R"("A,Z")"), Mask::None);
  EXPECT_EQ(ReadAs<Quality>(R"("high")"), Quality::Low);
  // A number is accepted in place of a name, but names must match in case, as the line above
  // shows.
  EXPECT_EQ(ReadAs<Quality>("2"), Quality::High);
  EXPECT_EQ(ReadAs<Plain>("40000"), Plain{});  // beyond the underlying short
}

// ---- dictionaries

TEST(SolvaneSerializier, DictionariesAreObjectsOnlyWhenEveryKeyIsAName) {
  struct Case {
    GeneralObject value;
    const char* text;
  };
  // Names can serve as member names of a JSON object; other keys need a list of "Key" and "Value"
  // pairs. One unsuitable key is enough to switch the whole dictionary, which is how the entry "a"
  // ends up in a pair beside "$ref". An enumeration value without a member name, such as 5, counts
  // as unsuitable too. A std::map is written in key order under its own type name.
  const Case cases[] = {
      {GeneralObject::Box(Dictionary<int, std::string>{{2, "two"}, {1, "one"}}),
       R"({"$content":[{"Key":2,"Value":"two"},{"Key":1,"Value":"one"}],"$type":"System.Collections.Generic.Dictionary`2[[System.Int32],[System.String]]"})"},
      {GeneralObject::Box(Dictionary<std::string, int>{}),
       R"({"$type":"System.Collections.Generic.Dictionary`2[[System.String],[System.Int32]]"})"},
      {GeneralObject::Box(Dictionary<Quality, bool>{{Quality::High, true}}),
       R"({"High":true,"$type":"System.Collections.Generic.Dictionary`2[[Tests.Quality],[System.Boolean]]"})"},
      {GeneralObject::Box(Dictionary<Quality, bool>{{static_cast<Quality>(5), true}}),
       R"({"$content":[{"Key":5,"Value":true}],"$type":"System.Collections.Generic.Dictionary`2[[Tests.Quality],[System.Boolean]]"})"},
      // A key that reads as metadata would turn the object into something else.
      {GeneralObject::Box(Dictionary<std::string, int>{{"a", 1}, {"$ref", 2}}),
       R"({"$content":[{"Key":"a","Value":1},{"Key":"$ref","Value":2}],"$type":"System.Collections.Generic.Dictionary`2[[System.String],[System.Int32]]"})"},
      {GeneralObject::Box(std::map<std::string, float>{{"b", 1}, {"a", 2}}),
       R"({"a":2.0,"b":1.0,"$type":"System.Collections.Generic.SortedDictionary`2[[System.String],[System.Single]]"})"},
  };
  for (const auto& c : cases) {
    const std::string text = Write(c.value);
    EXPECT_EQ(text, c.text);
    GeneralObject back = Read(text);
    ASSERT_EQ(back.Type(), c.value.Type()) << text;
    EXPECT_EQ(Write(back), text);
  }
  // The members of a pair may come in either order. A key that cannot be read drops its entry, and
  // an element that is no pair is passed over, so one entry remains of three.
  const auto keyed = ReadAs<Dictionary<int, std::string>>(R"([{"Value":"v","Key":4},{"Key":"x","Value":"bad"},7])");
  ASSERT_EQ(keyed.size(), 1u);
  EXPECT_EQ(keyed.at(4), "v");
  // In pair form "$id" is an ordinary key; as an object member it would be taken for metadata.
  const auto named = ReadAs<Dictionary<std::string, int>>(R"([{"Key":"$id","Value":3}])");
  EXPECT_EQ(named.at("$id"), 3);
}

TEST(SolvaneSerializier, NestedGeneralMapsAsTheCameraParameterFilesHoldThem) {
  Dictionary<std::string, GeneralObject> modes;
  Dictionary<std::string, GeneralObject> defaults;
  // A general slot says nothing about what it holds, so each element below is written with its own
  // wrapper and type.
  defaults["FOV"] = GeneralObject::Box(std::vector<GeneralObject>{
      GeneralObject::Box("Range"), GeneralObject::Box(60.0f), GeneralObject::Box(20.0f), GeneralObject::Box(100.0f)});
  defaults["Orthographic"] =
      GeneralObject::Box(std::vector<GeneralObject>{GeneralObject::Box("Bool"), GeneralObject::Box(false)});
  modes["Default"] = GeneralObject::Box(defaults);
  modes["Transitions"] =
      GeneralObject::Box(Dictionary<std::string, GeneralObject>{{"Default", GeneralObject::Box(0.25f)}});
  const std::string text = Write(modes);
  const std::string map = "System.Collections.Generic.Dictionary`2[[System.String],[System.Object]]";
  EXPECT_EQ(text, R"({"Default":{"FOV":{"$content":[{"$content":"Range","$type":"System.String"},)"
                  R"({"$content":60.0,"$type":"System.Single"},{"$content":20.0,"$type":"System.Single"},)"
                  R"({"$content":100.0,"$type":"System.Single"}],"$type":"System.Object[]"},)"
                  R"("Orthographic":{"$content":[{"$content":"Bool","$type":"System.String"},)"
                  R"({"$content":false,"$type":"System.Boolean"}],"$type":"System.Object[]"},"$type":")" +
                      map + R"("},"Transitions":{"Default":{"$content":0.25,"$type":"System.Single"},"$type":")" + map +
                      R"("},"$type":")" + map + "\"}");
  GeneralObject back = Read(text);
  auto* root = back.As<Dictionary<std::string, GeneralObject>>();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->begin()->first, "Default");
  auto* fov =
      root->at("Default").As<Dictionary<std::string, GeneralObject>>()->at("FOV").As<std::vector<GeneralObject>>();
  ASSERT_NE(fov, nullptr);
  EXPECT_EQ(*(*fov)[0].As<std::string>(), "Range");
  // The wrapper brings the value back as a float; a bare 60.0 would have become a Double and
  // As<float> would give null.
  EXPECT_EQ(*(*fov)[1].As<float>(), 60.0f);
  EXPECT_EQ(Write(back), text);
}

// ---- what the profile store keeps

TEST(SolvaneSerializier, ProfileStoreKindsRoundTripThroughGeneralObjects) {
  Loadout loadout;
  loadout.Active = {"a"};
  loadout.Slots = 2;
  // Takes in the extremes and the awkward values: both ends of integer ranges, floats with no
  // exact decimal form, an empty string, combined flags and a packed vector of bool.
  const GeneralObject values[] = {
      GeneralObject::Box(true),
      GeneralObject::Box(false),
      GeneralObject::Box(std::numeric_limits<int>::min()),
      GeneralObject::Box(std::numeric_limits<std::int64_t>::max()),
      GeneralObject::Box(3.5f),
      GeneralObject::Box(0.1f),
      GeneralObject::Box(FLT_MAX),
      GeneralObject::Box(1.0 / 3.0),
      GeneralObject::Box(Quality::Medium),
      GeneralObject::Box(static_cast<Mask>(6)),
      GeneralObject::Box(std::string("text with \"quotes\" and \xC3\xA9")),
      GeneralObject::Box(std::string()),
      GeneralObject::Box(loadout),
      GeneralObject::Box(Dictionary<std::string, int>{{"x", 1}, {"y", 2}}),
      GeneralObject::Box(Dictionary<int, float>{{3, 0.5f}}),
      GeneralObject::Box(std::vector<std::string>{"p", "q"}),
      GeneralObject::Box(std::vector<bool>{true, false, true}),
  };
  for (const GeneralObject& value : values) {
    const std::string text = Write(value);
    const GeneralObject back = Read(text);
    ASSERT_EQ(back.Type(), value.Type()) << text;
    EXPECT_EQ(Write(back), text);
    // Equal texts could hide a value that was written wrongly twice the same way, so values that
    // have a primitive form are also compared directly.
    if (value.Primitive()) {
      EXPECT_EQ(back.Primitive(), value.Primitive()) << text;
    }
  }
  EXPECT_EQ(Read(Write(loadout)).As<Loadout>()->Active, loadout.Active);
  EXPECT_EQ(*Read(Write(0.1f)).As<float>(), 0.1f);
  EXPECT_EQ(*Read(Write(std::vector<bool>{true, false})).As<std::vector<bool>>(), (std::vector<bool>{true, false}));
  EXPECT_EQ(ReadAs<int>(Write(7)), 7);
  EXPECT_EQ(ReadAs<Loadout>(Write(loadout)).Slots, 2);
}

TEST(SolvaneSerializier, GenericReadTakesTheWrappedForms) {
  // The caller already names the type, yet text written for a general object must still work, so
  // the wrapper is looked through.
  EXPECT_EQ(ReadAs<std::string>(R"({"$content":"abc","$type":"System.String"})"), "abc");
  EXPECT_EQ(ReadAs<bool>(R"({"$content":true,"$type":"System.Boolean"})"), true);
  EXPECT_EQ(ReadAs<std::vector<int>>(R"({"$content":[1,2],"$type":"System.Int32[]"})"), (std::vector<int>{1, 2}));
  // Another known type names the same value: read as the slot's type.
  EXPECT_EQ(ReadAs<List<int>>(R"({"$content":[3],"$type":"System.Int32[]"})"), (List<int>{3}));
  // A general object as target adds no type information, so the number gets the same type as with
  // Read.
  EXPECT_EQ(ReadAs<GeneralObject>("7").Type()->FullName(), "System.Int64");
}

// ---- depth

TEST(SolvaneSerializier, TenThousandLevelsOfNestingNeitherOverflowNorLose) {
  constexpr int depth = 10000;
  // One pair of brackets per level around a single 1.
  const std::string arrays = std::string(depth, '[') + "1" + std::string(depth, ']');
  GeneralObject nested = Read(arrays);
  const std::string written = Write(nested);
  std::string expected;
  // An untyped array is written as a wrapper object that holds an array, so the written text nests
  // twice as deep as the one read, and reading it again below goes through about 20000 levels.
  for (int i = 0; i < depth; ++i) expected += R"({"$content":[)";
  expected += R"({"$content":1,"$type":"System.Int64"})";
  for (int i = 0; i < depth; ++i) expected += R"(],"$type":"System.Object[]"})";
  EXPECT_EQ(written, expected);
  EXPECT_EQ(Write(Read(written)), written);

  std::string objects;
  for (int i = 0; i < depth; ++i) objects += "{\"k\":";
  // The closing braces match the openings one for one, with null as the innermost value.
  objects += "null" + std::string(depth, '}');
  EXPECT_TRUE((Read(objects).Is<Dictionary<std::string, GeneralObject>>()));
}

TEST(SolvaneSerializier, TenThousandPointChainOfARoadMap) {
  // Every point is first defined inside the previous point's link: three levels per point.
  constexpr int count = 10000;
  const auto line = MakeLine(count);
  const std::string text = Write(line);
  GeneralObject o = Read(text);
  // The array is the owner of the points; the weak links compared below would be empty without it.
  auto* points = o.As<std::vector<std::shared_ptr<RoadPoint>>>();
  ASSERT_NE(points, nullptr);
  ASSERT_EQ(points->size(), static_cast<std::size_t>(count));
  // Links to the next point come last, links back to the previous first.
  for (int i = 0; i + 1 < count; ++i) {
    ASSERT_EQ((*points)[i]->RoadLinks.back()->Link.lock(), (*points)[i + 1]) << i;
    ASSERT_EQ((*points)[i + 1]->RoadLinks.front()->Link.lock(), (*points)[i]) << i;
  }
  // The last of 10000 points has index 9999, and points lie 10 units apart.
  EXPECT_EQ((*points)[count - 1]->Point.x, 99990.0f);
  EXPECT_EQ(Write(o), text);
}

TEST(SolvaneSerializier, LongOwningChainThroughSharedPointers) {
  // Shallow enough for the owning destructors, deep for the writer and the reader.
  constexpr int count = 2000;
  auto head = std::make_shared<Chain>();
  // A plain pointer walks along the end of the chain while head keeps the whole of it alive.
  Chain* tail = head.get();
  for (int i = 1; i < count; ++i) {
    tail->Next = std::make_shared<Chain>();
    tail = tail->Next.get();
    tail->Index = i;
  }
  const std::string text = Write(head);
  const auto back = ReadAs<std::shared_ptr<Chain>>(text);
  int n = 0;
  // Each index must equal its place in the chain, which shows a swapped or repeated element; the
  // count afterwards shows a chain that was cut short.
  for (const Chain* c = back.get(); c; c = c->Next.get()) EXPECT_EQ(c->Index, n++);
  EXPECT_EQ(n, count);
  EXPECT_EQ(Write(back), text);
}

TEST(SolvaneSerializier, ContainerThatHoldsItselfIsCutOff) {
  auto list = std::make_shared<std::vector<GeneralObject>>();
  // The general object shares the list instead of copying it, so the elements pushed afterwards
  // are seen through it and the second one closes the cycle.
  GeneralObject self(list, TypeOf<std::vector<GeneralObject>>());
  list->push_back(GeneralObject::Box(1));
  list->push_back(self);
  // The repeated list is written as null rather than as a reference, so what comes back no longer
  // contains itself.
  EXPECT_EQ(Write(self), R"({"$content":[{"$content":1,"$type":"System.Int32"},null],"$type":"System.Object[]"})");
  list->clear();  // breaks the cycle so the list is freed
}

// ---- the list and dictionary types

TEST(SolvaneSerializierCollections, DictionaryKeepsInsertionOrderAndAddresses) {
  Dictionary<std::string, int> d;
  d["c"] = 1;
  d["a"] = 2;
  // Kept across a hundred insertions to show that growing the dictionary does not move the values
  // it already holds.
  int* a = &d["a"];
  for (int i = 0; i < 100; ++i) d[std::to_string(i)] = i;
  EXPECT_EQ(a, &d.at("a"));
  EXPECT_EQ(d.erase("c"), 1u);
  EXPECT_EQ(d.erase("c"), 0u);
  // With "c" erased, the next entry in insertion order comes first, ahead of the numbers added
  // after it.
  EXPECT_EQ(d.begin()->first, "a");
  EXPECT_EQ(d.find("5")->second, 5);
  EXPECT_EQ(d.find("nope"), d.end());
  // False means that the key existed and its value was replaced rather than inserted.
  EXPECT_FALSE(d.insert_or_assign("a", 9).second);
  EXPECT_EQ(d.at("a"), 9);
  Dictionary<std::string, int> copy = d;
  // Writing through the copy must leave the original at 9, so the two cannot share their entries.
  copy["a"] = 0;
  EXPECT_EQ(d.at("a"), 9);
  EXPECT_EQ(copy.size(), d.size());
  EXPECT_THROW(d.at("c"), std::out_of_range);
}
