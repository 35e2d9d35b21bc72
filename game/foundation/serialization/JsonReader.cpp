/*
 * Fills a typed destination from a parsed JSON tree, with the serial type descriptions deciding
 * how each node is read. Run fills the root and then works off a stack of tasks, so deep nesting
 * does not deepen the call stack. Fill picks the method for the type's kind; containers and
 * records queue their non-leaf children so that they are popped in document order, each one's own
 * children before its next sibling. That order matters because a "$ref" finds only instances whose
 * "$id" has already been read.
 */
#include "game/foundation/serialization/JsonReader.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Game::GlobalComponent {
namespace {

using Node = JsonTree::Node;
using NodeKind = JsonTree::Kind;

// The metadata members of an object node (the last of each name counts).
struct Meta {
  const Node* ref = nullptr;
  const Node* id = nullptr;
  const Node* type = nullptr;
  const Node* content = nullptr;
};

Meta ScanMeta(const Node& node) {
  Meta m;
  if (!node.HasMetadata()) return m;
  for (const Node& member : node.Children()) {
    const std::string_view name = member.Name();
    if (name.empty() || name[0] != '$') continue;
    if (name == "$ref")
      m.ref = &member;
    else if (name == "$id")
      m.id = &member;
    else if (name == "$type")
      m.type = &member;
    else if (name == "$content")
      m.content = &member;
  }
  return m;
}

// Arrays and objects have no scalar form; they yield the default-constructed scalar, and the leaf
// type that reads it decides what becomes of it.
JsonScalar ScalarOf(const Node& node) {
  JsonScalar s;
  switch (node.GetKind()) {
    case NodeKind::Null:
      s.kind = JsonScalar::Kind::Null;
      break;
    case NodeKind::Boolean:
      s.kind = JsonScalar::Kind::Boolean;
      s.boolean = node.Boolean();
      break;
    case NodeKind::Integer:
      s.kind = JsonScalar::Kind::Integer;
      s.integer = node.Integer();
      break;
    case NodeKind::Unsigned:
      s.kind = JsonScalar::Kind::Unsigned;
      s.unsignedValue = node.Unsigned();
      break;
    case NodeKind::Float:
      s.kind = JsonScalar::Kind::Float;
      s.number = node.Float();
      break;
    case NodeKind::String:
      s = JsonScalar::String(node.Text());
      break;
    default:
      break;
  }
  return s;
}

// The registered type a "$type" member names; null for names that no type has.
const SerialType* NamedType(const Node& name) {
  if (!name.IsString()) return nullptr;
  return SerialRegistry::Find(name.Text());
}

// One pending fill. It holds bare addresses, so the tree must outlive the run and a destination
// must not move while its task waits. For dictionary entries type is null and destination is the
// dictionary itself.
struct Task {
  const SerialType* type;
  void* destination;
  const Node* node;
  // Dictionary entries: the key is inserted when the task runs, in document order.
  const DictionaryType* dictionary = nullptr;
  const Node* keyNode = nullptr;  // pairs; the entry node's name for the object form
};

class Reader {
 public:
  void Run(const Node& root, const SerialType& slot, void* destination) {
    Fill(slot, destination, root);
    while (!tasks_.empty()) {
      // Copied before the pop, since filling pushes new tasks and may reallocate the stack.
      const Task task = tasks_.back();
      tasks_.pop_back();
      if (task.dictionary) {
        FillEntry(task);
      } else {
        Fill(*task.type, task.destination, *task.node);
      }
    }
  }

 private:
  // What an "$id" stands for: the instance and the record type it was created as, which may be
  // more derived than the slot that first held it.
  struct Defined {
    std::shared_ptr<void> instance;
    const RecordType* type;
  };

  void Fill(const SerialType& type, void* destination, const Node& node) {
    switch (type.Kind()) {
      case TypeKind::Primitive:
      case TypeKind::Enum:
        if (const Node* n = Unwrap(node)) static_cast<const LeafType&>(type).Read(ScalarOf(*n), destination);
        return;
      case TypeKind::Sequence:
        // Anything but an array leaves the sequence as it was, whereas an empty array resizes it
        // to zero.
        if (const Node* n = Unwrap(node); n && n->IsArray()) {
          FillSequence(static_cast<const SequenceType&>(type), destination, *n);
        }
        return;
      case TypeKind::Dictionary:
        if (const Node* n = Unwrap(node)) FillDictionary(static_cast<const DictionaryType&>(type), destination, *n);
        return;
      case TypeKind::Record:
        FillRecordValue(static_cast<const RecordType&>(type), destination, node);
        return;
      case TypeKind::Pointer:
        FillPointer(static_cast<const PointerType&>(type), destination, node);
        return;
      case TypeKind::Object:
        FillObject(*static_cast<GeneralObject*>(destination), node);
        return;
    }
  }

  // The value node of a slot whose type is fixed: "$content" when the node wraps one. A
  // "$type" there may name another known type (it is read as the slot's type, then); an
  // unknown one, or a reference, leaves the slot unset.
  static const Node* Unwrap(const Node& node) {
    if (!node.IsObject()) return &node;
    const Meta m = ScanMeta(node);
    if (m.ref) return nullptr;
    if (m.type && !NamedType(*m.type)) return nullptr;
    // {"$content": 5} gives the node of 5. One wrapper is removed, not a nested chain of them.
    return m.content ? m.content : &node;
  }

  void FillSequence(const SequenceType& type, void* destination, const Node& array) {
    const std::span<const Node> elements = array.Children();
    // Sized before any address is taken, because the tasks below keep pointers to the elements and
    // a later resize could move them.
    type.Resize(destination, elements.size());
    const SerialType& element = type.ElementType();
    // Leaf elements are read by index at once; they need no task, since they can neither nest nor
    // define an id.
    if (element.IsLeaf()) {
      for (std::size_t i = 0; i < elements.size(); ++i) {
        if (const Node* n = Unwrap(elements[i])) type.ReadLeaf(destination, i, ScalarOf(*n));
      }
      return;
    }
    // Pushed from last to first, so that element 0 is popped first.
    for (std::size_t i = elements.size(); i-- > 0;) {
      tasks_.push_back(Task{&element, type.At(destination, i), &elements[i]});
    }
  }

  void FillDictionary(const DictionaryType& type, void* destination, const Node& node) {
    // Marks where this dictionary's tasks begin. Only those are reversed at the end; tasks of
    // enclosing values below them must stay in place.
    const std::size_t first = tasks_.size();
    // Two forms are accepted: an object such as {"a": 1}, whose names are the keys, and an array
    // of {"Key": ..., "Value": ...} objects. Any other node leaves the old entries alone, as the
    // clearing happens inside the two branches.
    if (node.IsObject()) {
      type.Clear(destination);
      for (const Node& entry : node.Children()) {
        if (JsonText::IsMetadataName(entry.Name())) continue;
        tasks_.push_back(Task{nullptr, destination, &entry, &type});
      }
    } else if (node.IsArray()) {
      type.Clear(destination);
      for (const Node& pair : node.Children()) {
        if (!pair.IsObject()) continue;
        const Node* key = nullptr;
        const Node* value = nullptr;
        for (const Node& member : pair.Children()) {
          if (member.Name() == "Key")
            key = &member;
          else if (member.Name() == "Value")
            value = &member;
        }
        // A pair that lacks its key or its value is dropped.
        if (key && value) tasks_.push_back(Task{nullptr, destination, value, &type, key});
      }
    }
    std::reverse(tasks_.begin() + static_cast<std::ptrdiff_t>(first), tasks_.end());
  }

  void FillEntry(const Task& task) {
    JsonScalar key;
    if (!task.keyNode) {
      key = JsonScalar::String(task.node->Name());
    } else {
      const Node* n = Unwrap(*task.keyNode);
      if (!n) return;
      key = ScalarOf(*n);
    }
    void* value = task.dictionary->Insert(task.destination, key);
    // When Insert returns null the value is skipped, along with any "$id" inside it, so later
    // references to that id find nothing.
    if (value) Fill(task.dictionary->ValueType(), value, *task.node);
  }

  // A record held by value: a "$type" of another known type is read as this one.
  void FillRecordValue(const RecordType& type, void* destination, const Node& node) {
    if (!node.IsObject()) return;
    const Meta m = ScanMeta(node);
    if (m.ref || (m.type && !NamedType(*m.type))) return;
    FillMembers(type, destination, node);
  }

  void FillMembers(const RecordType& type, void* record, const Node& node) {
    const std::size_t first = tasks_.size();
    std::size_t next = 0;
    for (const Node& value : node.Children()) {
      // Passes the position after the last match, which is where the next member stands when the
      // document follows the record's own order.
      const std::ptrdiff_t i = type.FindMember(value.Name(), next);
      // Names the record does not have are ignored, and members the document leaves out keep their
      // present values.
      if (i < 0) continue;
      const auto index = static_cast<std::size_t>(i);
      next = index + 1;
      const SerialType& member = type.Member(index).type();
      void* address = type.MemberAddress(record, index);
      // Leaves are read ahead of their queued siblings. That does no harm, since only records
      // define ids.
      if (member.IsLeaf()) {
        if (const Node* n = Unwrap(value)) static_cast<const LeafType&>(member).Read(ScalarOf(*n), address);
      } else {
        tasks_.push_back(Task{&member, address, &value});
      }
    }
    std::reverse(tasks_.begin() + static_cast<std::ptrdiff_t>(first), tasks_.end());
  }

  // Looks backwards only: an id that has not been read yet gives null, and the callers then leave
  // the slot unchanged.
  const Defined* Resolve(const Node& ref) const {
    if (!ref.IsString()) return nullptr;
    auto it = ids_.find(ref.Text());
    return it == ids_.end() ? nullptr : &it->second;
  }

  // Registered before its members are read, so that they may refer back to it.
  void Define(const Node* id, const std::shared_ptr<void>& instance, const RecordType& type) {
    // A repeated id replaces the earlier one, so a reference gets the latest instance read before
    // it.
    if (id && id->IsString()) ids_[id->Text()] = Defined{instance, &type};
  }

  void FillPointer(const PointerType& slot, void* destination, const Node& node) {
    // A null or any other non-object node leaves the pointer as it was.
    if (!node.IsObject()) return;
    const Meta m = ScanMeta(node);
    if (m.ref) {
      if (const Defined* d = Resolve(*m.ref)) slot.Set(destination, d->instance, *d->type);
      return;
    }
    // The declared type is the fallback. A "$type" replaces it only when it names that record or
    // one derived from it; a known but unrelated type is ignored, and an unknown name leaves the
    // slot unset.
    const RecordType* type = &slot.Pointee();
    if (m.type) {
      const SerialType* named = NamedType(*m.type);
      if (!named) return;
      if (named->Kind() == TypeKind::Record && static_cast<const RecordType*>(named)->IsA(*type)) {
        type = static_cast<const RecordType*>(named);
      }
    }
    std::shared_ptr<void> instance = type->Create();
    if (!instance) return;
    Define(m.id, instance, *type);
    // A weak slot does not own it; it lives through the rebuild for later references.
    if (slot.Weak()) alive_.push_back(instance);
    slot.Set(destination, instance, *type);
    // The queued member tasks keep a raw address into the instance, so the slot, or alive_ for a
    // weak one, must already hold it when this function returns.
    FillMembers(*type, instance.get(), node);
  }

  // Chooses the type from the node itself, as the slot names none. Nested wrappers are peeled in a
  // loop and not by recursion: {"$content": {"$content": 7}} boxes 7. A null leaves the object
  // untouched.
  void FillObject(GeneralObject& object, const Node& start) {
    const Node* node = &start;
    for (;;) {
      switch (node->GetKind()) {
        case NodeKind::Null:
          return;
        case NodeKind::Boolean:
          object = GeneralObject::Box(node->Boolean());
          return;
        case NodeKind::Integer:
          object = GeneralObject::Box(node->Integer());
          return;
        case NodeKind::Unsigned:
          object = GeneralObject::Box(node->Unsigned());
          return;
        case NodeKind::Float:
          object = GeneralObject::Box(node->Float());
          return;
        case NodeKind::String:
          object = GeneralObject::Box(std::string(node->Text()));
          return;
        case NodeKind::Array: {
          const SerialType& type = TypeOf<std::vector<GeneralObject>>();
          // The object takes the new vector first; the element tasks queued next write into it
          // after this call has returned.
          object = GeneralObject(type.Create(), type);
          FillSequence(static_cast<const SequenceType&>(type), object.Address(), *node);
          return;
        }
        case NodeKind::Object:
          break;
      }
      const Meta m = ScanMeta(*node);
      if (m.ref) {
        if (const Defined* d = Resolve(*m.ref)) object = GeneralObject(d->instance, *d->type);
        return;
      }
      if (!m.type) {
        if (m.content) {
          node = m.content;  // a wrapper without a type: its content, however deep
          continue;
        }
        const SerialType& type = TypeOf<Dictionary<std::string, GeneralObject>>();
        object = GeneralObject(type.Create(), type);
        FillDictionary(static_cast<const DictionaryType&>(type), object.Address(), *node);
        return;
      }
      FillTyped(object, *node, m);
      return;
    }
  }

  void FillTyped(GeneralObject& object, const Node& node, const Meta& m) {
    const SerialType* type = NamedType(*m.type);
    if (!type) return;
    std::shared_ptr<void> instance = type->Create();
    if (!instance) return;
    // Leaves and containers are read from "$content" when there is one. A record's members lie
    // beside its "$type", so that case reads the node itself.
    const Node& content = m.content ? *m.content : node;
    switch (type->Kind()) {
      case TypeKind::Record: {
        const auto& record = static_cast<const RecordType&>(*type);
        Define(m.id, instance, record);
        object = GeneralObject(instance, record);
        FillMembers(record, instance.get(), node);
        return;
      }
      case TypeKind::Primitive:
      case TypeKind::Enum:
        // A value that cannot be read comes back null, not as a default value.
        if (const Node* n = Unwrap(content);
            n && static_cast<const LeafType&>(*type).Read(ScalarOf(*n), instance.get())) {
          object = GeneralObject(instance, *type);
        }
        return;
      case TypeKind::Sequence:
      case TypeKind::Dictionary:
        object = GeneralObject(instance, *type);
        // Goes one call deeper at most, because filling a sequence or dictionary only reads leaves
        // and queues the rest.
        Fill(*type, instance.get(), content);
        return;
      case TypeKind::Pointer:
      case TypeKind::Object:
        return;
    }
  }

  std::vector<Task> tasks_;
  // The keys are views of the tree's own text, valid only while the tree lives.
  std::unordered_map<std::string_view, Defined> ids_;
  // Released with the Reader; after that a weak slot's target survives only if something else owns
  // it.
  std::vector<std::shared_ptr<void>> alive_;
};

}  // namespace

void JsonReader::Read(const JsonTree& tree, const SerialType& slot, void* destination) {
  // A new Reader for each call keeps the ids of one document from being seen by the next.
  Reader().Run(tree.Root(), slot, destination);
}

}  // namespace Game::GlobalComponent
