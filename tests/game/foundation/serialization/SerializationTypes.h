/*
 * Each type here stands for one case the serializer must handle: plain and flag enumerations,
 * inheritance, shared and weak pointers, private members, number widths and long chains. The
 * registration macros give a type its name in "$type" and list the members that are stored, in the
 * order they are written. Changing a name, a default or the order of members changes the exact
 * texts the tests expect.
 */
#pragma once
// Records and enumerations that the serialization tests write and read.
#include "game/foundation/serialization/Serializable.h"

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

namespace SerializationTests {

enum class Quality { Low, Medium, High };
// AB is a combination of two other members, so one value can match several names.
enum class Mask : unsigned { None = 0, A = 1, B = 2, C = 4, AB = 3 };
// The short underneath gives numbers that do not fit, such as 40000, and First gives a negative
// member.
enum Plain : short { First = -1, Second = 7 };

// Holds no registration of its own; it is registered from outside at the end of the file.
struct Vector3 {
  float x = 0;
  float y = 0;
  float z = 0;
};

struct Loadout {
  std::vector<std::string> Active;
  int Slots = 0;
  Quality Level = Quality::Low;
  SOLVANE_RECORD(Loadout, "Tests.Loadout", Active, Slots, Level);
};

struct Shape {
  // Makes the type polymorphic, so the runtime type behind a Shape pointer can be found.
  virtual ~Shape() = default;
  std::string Name;
  SOLVANE_RECORD(Shape, "Tests.Shape", Name);
};

struct Circle : Shape {
  float Radius = 0;
  SOLVANE_RECORD_DERIVED(Circle, Shape, "Tests.Circle", Radius);
};

// Being final, a slot of this type can hold no other runtime type, so its text needs no "$type".
struct Ring final : Circle {
  float Inner = 0;
  SOLVANE_RECORD_DERIVED(Ring, Circle, "Tests.Ring", Inner);
};

struct Holder {
  std::shared_ptr<Shape> First;
  std::shared_ptr<Shape> Second;
  std::shared_ptr<Ring> Sealed;
  Game::GlobalComponent::GeneralObject Anything;
  SOLVANE_RECORD(Holder, "Tests.Holder", First, Second, Sealed, Anything);
};

class Counter {
 public:
  int Value() const { return hits_; }
  void Hit() { ++hits_; }

 private:
  // Private but listed below, so it is stored; notStored_ is left out and keeps its 5 on reading.
  int hits_ = 0;
  int notStored_ = 5;
  SOLVANE_RECORD(Counter, "Tests.Counter", hits_);
  SOLVANE_VERSION("2");

 public:
  int NotStored() const { return notStored_; }
};

struct Numbers {
  bool Flag = false;
  signed char Tiny = 0;
  unsigned char Byte = 0;
  short Small = 0;
  unsigned short Word = 0;
  int Int = 0;
  unsigned Uint = 0;
  long long Long = 0;
  unsigned long long Ulong = 0;
  float Single = 0;
  double Double = 0;
  SOLVANE_RECORD(Numbers, "Tests.Numbers", Flag, Tiny, Byte, Small, Word, Int, Uint, Long, Ulong, Single, Double);
};

struct RoadPoint;

struct RoadLink {
  // Weak, because neighbouring points link to each other and owning links would form a cycle that
  // is never freed. Something else must own the points.
  std::weak_ptr<RoadPoint> Link;
  float SpacerLineWidth = 0;
  SOLVANE_RECORD(RoadLink, "Tests.RoadLink", Link, SpacerLineWidth);
};

struct RoadPoint {
  bool setAutoPoints = false;
  bool sortAscending = false;
  bool sortDescendong = false;
  Vector3 Point;
  std::vector<std::shared_ptr<RoadLink>> RoadLinks;
  int LineCount = 1;
  // Tests the one float range where rounding to seven digits would not read back.
  float SpeedLimit = FLT_MAX;
  SOLVANE_RECORD(RoadPoint, "Tests.RoadPoint", setAutoPoints, sortAscending, sortDescendong, Point, RoadLinks,
                 LineCount, SpeedLimit);
};

// A node of a list that owns what follows it.
struct Chain {
  int Index = 0;
  // Destroying the head destroys the rest by recursion, which limits how long a chain a test may
  // build.
  std::shared_ptr<Chain> Next;
  SOLVANE_RECORD(Chain, "Tests.Chain", Index, Next);
};

}  // namespace SerializationTests

SOLVANE_ENUM(SerializationTests::Quality, "Tests.Quality", Low, Medium, High);
SOLVANE_FLAGS(SerializationTests::Mask, "Tests.Mask", None, A, B, C, AB);
SOLVANE_ENUM(SerializationTests::Plain, "Tests.Plain", First, Second);
SOLVANE_EXTERNAL_RECORD(SerializationTests::Vector3, "Tests.Vector3", x, y, z);
