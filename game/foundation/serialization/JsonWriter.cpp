/*
 * Turns a graph of described values into JSON text by keeping a stack of frames, one per container
 * still being written. The root either finishes at once or pushes a frame; the writer then steps
 * the top frame until the stack is empty, and each child written may push frames above its parent.
 * Records reached through references are entered in a table by address and type, so a later
 * meeting becomes a link by id. Identifiers are spliced in at the end, at offsets noted when each
 * record closed.
 */
#include "game/foundation/serialization/JsonWriter.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace Game::GlobalComponent {
namespace {

// A record instance met through a reference.
struct Instance {
  const void* address;
  const SerialType* type;  // a record may start where one of its members does
  // Given at the first back link or when the record closes, whichever comes first; -1 until then.
  int id = -1;
  bool referenced = false;
  bool hasMembers = false;
  std::size_t closeAt = 0;  // offset of its closing brace in the text
};

// Marks the frame of a record held by value, which has no entry in the table and so never gets an
// id.
constexpr std::size_t kNoInstance = static_cast<std::size_t>(-1);

// Instances by address and type: open addressing over indices into one vector, so that a
// graph of thousands of records costs no allocation per record.
class InstanceTable {
 public:
  // The instance's index, and whether it was met for the first time.
  std::pair<std::size_t, bool> FindOrAdd(const void* address, const SerialType* type) {
    // Growing before the search keeps at least half the slots free, so the probe loop below always
    // reaches a free one and ends. With 64 slots, the call made when 32 instances are held grows
    // the table, since 33 * 2 is above 64.
    if ((instances_.size() + 1) * 2 > slots_.size()) Grow();
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = Hash(address, type) & mask;; i = (i + 1) & mask) {
      const std::uint32_t slot = slots_[i];
      if (slot == 0) {
        instances_.push_back(Instance{address, type});
        // The size after the push is the new index plus one, which leaves 0 to mean a free slot.
        slots_[i] = static_cast<std::uint32_t>(instances_.size());
        return {instances_.size() - 1, true};
      }
      const Instance& at = instances_[slot - 1];
      if (at.address == address && at.type == type) return {slot - 1, false};
    }
  }
  // The reference holds only until FindOrAdd adds another instance, which may move the vector.
  Instance& operator[](std::size_t index) { return instances_[index]; }
  const std::vector<Instance>& All() const { return instances_; }
  // Empty, keeping its memory.
  void Clear() {
    instances_.clear();
    std::fill(slots_.begin(), slots_.end(), 0);
  }

 private:
  static std::size_t Hash(const void* address, const SerialType* type) {
    // The type is mixed in so that a record and its first member, which can share an address,
    // start from different hashes. The shifts bring high bits down, because the mask keeps only
    // the low ones.
    auto h = reinterpret_cast<std::uintptr_t>(address) ^ (reinterpret_cast<std::uintptr_t>(type) >> 4);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
  }
  void Grow() {
    // The size starts at 64 and doubles, so it stays a power of two, as masking with size - 1
    // requires.
    std::vector<std::uint32_t> slots(std::max<std::size_t>(64, slots_.size() * 2), 0);
    const std::size_t mask = slots.size() - 1;
    // Stored instances are all distinct, so rehashing looks for a free slot without comparing
    // keys.
    for (std::size_t n = 0; n < instances_.size(); ++n) {
      std::size_t i = Hash(instances_[n].address, instances_[n].type) & mask;
      while (slots[i] != 0) i = (i + 1) & mask;
      slots[i] = static_cast<std::uint32_t>(n + 1);
    }
    slots_.swap(slots);
  }

  std::vector<Instance> instances_;
  std::vector<std::uint32_t> slots_;  // index + 1, or 0 for free
};

enum class FrameKind : std::uint8_t { Record, Sequence, Dictionary, Close };

// The state of one unfinished container. The count is taken when the frame is made, so the graph
// must not change while it is being written.
struct Frame {
  FrameKind kind;
  const SerialType* type = nullptr;
  const void* value = nullptr;
  std::size_t index = 0;
  std::size_t count = 0;
  std::size_t instance = kNoInstance;     // records written through a reference
  const std::string* typeName = nullptr;  // "$type" to add at the end
  bool wroteMember = false;
  bool objectForm = false;      // dictionaries
  std::size_t entries = 0;      // dictionaries: first entry in the shared list
  const void* boxed = nullptr;  // a container in a general-object slot, guarded against cycles
};

// Its buffers and tables are kept from one text to the next, so writing the same graph again
// neither grows nor touches new memory until the returned copy.
class Writer {
 public:
  // Everything is cleared first because a run that ended in an exception leaves its frames,
  // entries and open containers behind.
  std::string Run(const GeneralObject& root) {
    out_.clear();
    frames_.clear();
    instances_.Clear();
    entries_.clear();
    open_.clear();
    nextId_ = 0;
    out_.reserve(256);
    WriteObject(root);
    while (!frames_.empty()) Step();
    return Finish();
  }

 private:
  void WriteObject(const GeneralObject& o) {
    if (!o) {
      out_ += "null";
      return;
    }
    WriteInstance(*o.Type(), o.Address(), true);
  }

  // Leaves, nulls and links are complete on return; for other values only the opening text is
  // written and a frame is pushed to do the rest.
  void WriteSlot(const SerialType& slot, const void* value) {
    switch (slot.Kind()) {
      case TypeKind::Primitive:
      case TypeKind::Enum:
        static_cast<const LeafType&>(slot).Write(value, out_);
        return;
      case TypeKind::Object:
        WriteObject(*static_cast<const GeneralObject*>(value));
        return;
      case TypeKind::Pointer: {
        const auto& pointer = static_cast<const PointerType&>(slot);
        const PointerType::Target target = pointer.Get(value);
        if (!target.object) {
          out_ += "null";
          return;
        }
        // The type name is left out when the reader can tell it from the slot: the target is
        // exactly the pointee type, or the pointee is sealed.
        const bool exact = target.type == &pointer.Pointee() || pointer.Pointee().Sealed();
        WriteInstance(*target.type, target.object, !exact);
        return;
      }
      case TypeKind::Record:
        // Not entered in the table: if a pointer elsewhere leads to this same record, that pointer
        // writes a full definition of its own.
        BeginRecord(static_cast<const RecordType&>(slot), value, kNoInstance, nullptr);
        return;
      case TypeKind::Sequence:
        BeginSequence(slot, value, nullptr);
        return;
      case TypeKind::Dictionary:
        BeginDictionary(slot, value, nullptr, nullptr);
        return;
    }
  }

  // A value reached through a reference (pointer or general-object slot).
  void WriteInstance(const SerialType& type, const void* address, bool addType) {
    const std::string* typeName = addType ? &type.FullName() : nullptr;
    switch (type.Kind()) {
      case TypeKind::Record: {
        const auto [index, first] = instances_.FindOrAdd(address, &type);
        if (!first) {
          Instance& instance = instances_[index];
          // Seen before: still open (a back link to an enclosing record) or already written.
          instance.referenced = true;
          if (instance.id < 0) instance.id = nextId_++;
          out_ += R"({"$ref":")";
          JsonText::AppendInteger(out_, instance.id);
          out_ += "\"}";
          return;
        }
        BeginRecord(static_cast<const RecordType&>(type), address, index, typeName);
        return;
      }
      case TypeKind::Primitive:
      case TypeKind::Enum:
        // A leaf has no braces to hold a type name, so it is wrapped, as in
        // {"$content":5,"$type":"System.Int32"}.
        if (typeName) out_ += R"({"$content":)";
        static_cast<const LeafType&>(type).Write(address, out_);
        if (typeName) CloseContent(typeName);
        return;
      case TypeKind::Sequence:
      case TypeKind::Dictionary:
        // Containers have no identity in the text; one that holds itself is cut off.
        if (!open_.insert(address).second) {
          out_ += "null";
          return;
        }
        if (type.Kind() == TypeKind::Sequence) {
          // An array cannot carry a type name either, so the wrapper is opened here; a dictionary
          // decides for itself, once its form is known.
          if (typeName) OpenContent(typeName);
          BeginSequence(type, address, address);
        } else {
          BeginDictionary(type, address, typeName, address);
        }
        return;
      case TypeKind::Pointer:
      case TypeKind::Object:
        out_ += "null";
        return;  // never the type of a value
    }
  }

  void OpenContent(const std::string* typeName) {
    out_ += R"({"$content":)";
    Frame f{FrameKind::Close};
    f.typeName = typeName;
    // This must be pushed before the container's own frame, so that it comes to the top, and
    // closes the wrapper, only after the container is done.
    frames_.push_back(f);
  }

  void CloseContent(const std::string* typeName) {
    // Without a name this just ends a "Key"/"Value" pair.
    if (typeName) {
      out_ += R"(,"$type":)";
      JsonText::AppendString(out_, *typeName);
    }
    out_ += '}';
  }

  void BeginRecord(const RecordType& type, const void* value, std::size_t instance, const std::string* typeName) {
    out_ += '{';
    Frame f{FrameKind::Record};
    f.type = &type;
    f.value = value;
    f.count = type.MemberCount();
    f.instance = instance;
    f.typeName = typeName;
    frames_.push_back(f);
  }

  void BeginSequence(const SerialType& type, const void* value, const void* boxed) {
    out_ += '[';
    Frame f{FrameKind::Sequence};
    f.type = &type;
    f.value = value;
    f.count = static_cast<const SequenceType&>(type).Size(value);
    f.boxed = boxed;
    frames_.push_back(f);
  }

  void BeginDictionary(const SerialType& type, const void* value, const std::string* typeName, const void* boxed) {
    const auto& dictionary = static_cast<const DictionaryType&>(type);
    // Nested dictionaries share one list as a stack. If the outer one has 3 entries at 0 to 2, an
    // inner one starts at 3 and cuts the list back to 3 when it ends. Frames keep an offset, not a
    // pointer, because the list may move as it grows.
    const std::size_t first = entries_.size();
    dictionary.Entries(value, entries_);
    const LeafType& keys = dictionary.KeyType();
    bool objectForm = true;
    // A single unsuitable key turns the whole dictionary into pairs; an empty one keeps the object
    // form and is written as {}.
    for (std::size_t i = first; i < entries_.size() && objectForm; ++i) {
      objectForm = keys.WritesMemberName(entries_[i].first);
    }
    Frame f{FrameKind::Dictionary};
    f.type = &type;
    f.value = value;
    f.count = entries_.size() - first;
    f.entries = first;
    f.objectForm = objectForm;
    f.boxed = boxed;
    if (objectForm) {
      f.typeName = typeName;  // the object itself carries "$type", as its last member
    } else if (typeName) {
      OpenContent(typeName);
    }
    out_ += objectForm ? '{' : '[';
    frames_.push_back(f);
  }

  void Step() {
    Frame& f = frames_.back();
    switch (f.kind) {
      case FrameKind::Record:
        StepRecord(f);
        return;
      case FrameKind::Sequence:
        StepSequence(f);
        return;
      case FrameKind::Dictionary:
        StepDictionary(f);
        return;
      case FrameKind::Close:
        CloseContent(f.typeName);
        frames_.pop_back();
        return;
    }
  }

  // Each step writes one member; the frame is not touched after WriteSlot, which may push.
  void StepRecord(Frame& f) {
    const auto& record = static_cast<const RecordType&>(*f.type);
    if (f.index < f.count) {
      const std::size_t i = f.index++;
      if (f.wroteMember) out_ += ',';
      f.wroteMember = true;
      const MemberInfo& member = record.Member(i);
      out_ += '"';
      // The name goes out unescaped, so a registered name must not hold characters that JSON
      // requires to be escaped.
      out_ += member.name;
      out_ += "\":";
      WriteSlot(member.type(), record.MemberAddress(f.value, i));
      return;
    }
    if (!record.Version().empty()) {
      if (f.wroteMember) out_ += ',';
      f.wroteMember = true;
      out_ += R"("$version":)";
      JsonText::AppendString(out_, record.Version());
    }
    if (f.typeName) {
      if (f.wroteMember) out_ += ',';
      f.wroteMember = true;
      out_ += R"("$type":)";
      JsonText::AppendString(out_, *f.typeName);
    }
    if (f.instance != kNoInstance) {
      Instance& instance = instances_[f.instance];
      // A back link from inside the record may already have set the id, which must then stay. If A
      // holds B and B points back to A, A takes 0 at the link and B takes 1 on closing.
      if (instance.id < 0) instance.id = nextId_++;
      // Taken before the brace is appended, so it is the brace's own offset; later text is added
      // after it and does not shift it.
      instance.closeAt = out_.size();
      instance.hasMembers = f.wroteMember;
    }
    out_ += '}';
    frames_.pop_back();
  }

  void StepSequence(Frame& f) {
    const auto& sequence = static_cast<const SequenceType&>(*f.type);
    const SerialType& element = sequence.ElementType();
    // Leaves push no frames, so the whole sequence is written in one step and falls through to the
    // closing bracket. Packed containers, whose elements have no address, depend on this path.
    if (element.IsLeaf()) {
      for (std::size_t i = 0; i < f.count; ++i) {
        if (i) out_ += ',';
        sequence.WriteLeaf(f.value, i, out_);
      }
      f.index = f.count;
    }
    if (f.index < f.count) {
      const std::size_t i = f.index++;
      if (i) out_ += ',';
      WriteSlot(element, sequence.At(const_cast<void*>(f.value), i));
      return;
    }
    out_ += ']';
    // The guard covers only enclosing containers: one met again after it has closed is written out
    // in full again.
    if (f.boxed) open_.erase(f.boxed);
    frames_.pop_back();
  }

  void StepDictionary(Frame& f) {
    const auto& dictionary = static_cast<const DictionaryType&>(*f.type);
    if (f.index < f.count) {
      const std::size_t i = f.index++;
      if (i) out_ += ',';
      // Copied out, because the frame pushed below may move f and a nested dictionary may move the
      // entries.
      const auto [key, value] = entries_[f.entries + i];
      if (f.objectForm) {
        dictionary.KeyType().Write(key, out_);
        out_ += ':';
      } else {
        out_ += R"({"Key":)";
        dictionary.KeyType().Write(key, out_);
        out_ += R"(,"Value":)";
        // Lies beneath whatever frame the value pushes, so the pair's brace comes after the
        // complete value.
        frames_.push_back(Frame{FrameKind::Close});
      }
      WriteSlot(dictionary.ValueType(), value);
      return;
    }
    if (f.objectForm) {
      if (f.typeName) {
        if (f.count) out_ += ',';
        out_ += R"("$type":)";
        JsonText::AppendString(out_, *f.typeName);
      }
      out_ += '}';
    } else {
      out_ += ']';
    }
    entries_.resize(f.entries);
    if (f.boxed) open_.erase(f.boxed);
    frames_.pop_back();
  }

  // Adds "$id" to every definition that was referenced, before its closing brace.
  std::string Finish() {
    std::vector<const Instance*>& defined = defined_;
    defined.clear();
    // Pointers into the table are usable here because no instance is added any more.
    for (const Instance& instance : instances_.All()) {
      if (instance.referenced) defined.push_back(&instance);
    }
    if (defined.empty()) return out_;
    // The table is in order of first meeting, where an outer record precedes an inner one that
    // closes earlier; the splice below needs rising offsets.
    std::sort(defined.begin(), defined.end(),
              [](const Instance* a, const Instance* b) { return a->closeAt < b->closeAt; });
    std::string text;
    // The added text is at most 9 characters plus the digits, so 16 covers ids of up to 7 digits.
    text.reserve(out_.size() + defined.size() * 16);
    std::size_t at = 0;
    for (const Instance* instance : defined) {
      // Copies up to the brace, which then begins the next piece. For {"a":1} closing at 6 with id
      // 0, the result is {"a":1,"$id":"0"}.
      text.append(out_, at, instance->closeAt - at);
      text += instance->hasMembers ? R"(,"$id":")" : R"("$id":")";
      JsonText::AppendInteger(text, instance->id);
      text += '"';
      at = instance->closeAt;
    }
    text.append(out_, at, std::string::npos);
    return text;
  }

  std::string out_;
  std::vector<Frame> frames_;
  InstanceTable instances_;
  std::vector<std::pair<const void*, const void*>> entries_;
  // Only containers reached through a general-object slot, while they are being written.
  std::unordered_set<const void*> open_;
  std::vector<const Instance*> defined_;
  int nextId_ = 0;
};

}  // namespace

std::string JsonWriter::Write(const GeneralObject& root) {
  // One writer per thread; a text written from inside a write (a type's own writer) gets its own.
  thread_local Writer writer;
  thread_local bool inUse = false;
  // The nested text has its own table and counts ids from 0, so its links never point into the
  // outer text.
  if (inUse) return Writer().Run(root);
  inUse = true;
  // Clears the flag on an exception too; otherwise later writes on this thread would each build a
  // new writer.
  struct Release {
    ~Release() { inUse = false; }
  } release;
  return writer.Run(root);
}

}  // namespace Game::GlobalComponent
