/*
 * Turns a JSON object into a single reference-counted allocation and answers lookups from its
 * bytes. The packer appends members to a growing string, and finish copies that string behind a
 * block header. From then on views and iterators decode members on the fly, so they stay valid
 * only while some PackedObject holds the block. Members must be written in key order, because find
 * stops early on it. Copies adjust the count, and the last release walks the members to free the
 * texts held outside the block.
 */
#include "base/json_packed.h"

#include <cstring>
#include <new>

namespace ozmira::base::json {
namespace {

// How a member's payload is held. After the tag: the key's length and
// bytes, then the payload's length and bytes.
enum class Tag : uint8_t {
  Text,        // the text's bytes
  HeldApart,   // a std::string* that the block owns
  Object,      // the nested object's members
  Array,       // the elements, as members without keys
  Other,       // compact JSON text
};

// Writes n in groups of seven bits, lowest first, with the high bit set on each byte that another
// follows. 300 becomes 0xAC 0x02: 300 & 0x7f is 44, or 0x2C, plus the high bit, then 300 >> 7 is
// 2. Lengths below 128 take one byte.
void appendLength(std::string& out, size_t n) {
  while (n >= 0x80) {
    out += static_cast<char>((n & 0x7f) | 0x80);
    n >>= 7;
  }
  out += static_cast<char>(n);
}

// Undoes appendLength and leaves `at` on the byte after the length. The end is found by the clear
// high bit alone, so `at` must point to the start of a length that appendLength wrote.
size_t readLength(const char*& at) {
  size_t n = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(*at++);
    n |= static_cast<size_t>(byte & 0x7f) << shift;
    if ((byte & 0x80) == 0) return n;
  }
}

struct rawMember {
  Tag tag;
  std::string_view key;
  std::string_view payload;
};

// Decodes one member and leaves `at` on the next member's tag, or on the end of the members after
// the last one. Key and payload are views into the bytes being read.
rawMember readMember(const char*& at) {
  rawMember m;
  m.tag = static_cast<Tag>(*at++);
  const size_t keySize = readLength(at);
  m.key = std::string_view(at, keySize);
  at += keySize;
  const size_t size = readLength(at);
  m.payload = std::string_view(at, size);
  at += size;
  return m;
}

// The pointer lies at whatever offset the key before it leaves, so it is copied out with memcpy
// rather than read through a possibly misaligned pointer.
const std::string* heldApart(std::string_view payload) {
  const std::string* text = nullptr;
  std::memcpy(&text, payload.data(), sizeof text);
  return text;
}

}  // namespace

// The reference count, then the members' length and the members.
struct PackedObject::block {
  // Starts at one for the PackedObject that finish returns.
  std::atomic<uint32_t> refs{1};
  char* bytes() { return reinterpret_cast<char*>(this + 1); }
  std::string_view members() {
    const char* at = bytes();
    const size_t size = readLength(at);
    return std::string_view(at, size);
  }
};

// Writes members one after another; objects and arrays down to
// kPackedDepth are packed in turn, so the recursion is bounded.
class PackedObject::packer {
 public:
  void member(const std::string& key, const Value& value) { add(key, value, 0, nullptr); }
  // `value` is passed twice, for reading and as `movable`, so that a long text gives up its buffer
  // instead of being copied.
  void member(const std::string& key, Value&& value) { add(key, value, 0, &value); }

  PackedObject finish() {
    // No members means no block, which is what lets empty() test just the pointer.
    if (bytes_.empty()) return {};
    // The length prefix varies in size, so it is encoded before the allocation can be sized.
    std::string length;
    appendLength(length, bytes_.size());
    void* memory = ::operator new(sizeof(block) + length.size() + bytes_.size());
    auto* packed = new (memory) block;
    std::memcpy(packed->bytes(), length.data(), length.size());
    std::memcpy(packed->bytes() + length.size(), bytes_.data(), bytes_.size());
    return PackedObject(packed);
  }

 private:
  // Starts a member; the caller must append the payload's length and bytes right after.
  void head(Tag tag, std::string_view key) {
    bytes_ += static_cast<char>(tag);
    appendLength(bytes_, key.size());
    bytes_.append(key);
  }

  // `movable` is `value` when its texts may be moved out.
  void add(std::string_view key, const Value& value, int depth, Value* movable) {
    if (value.is_string()) {
      const auto& text = value.get_ref<const std::string&>();
      // Only depth 0 may hold a text apart: release looks for pointers among the top-level members
      // alone, and comparing nested members byte by byte needs the texts themselves there.
      if (depth == 0 && text.size() >= kHeldApartBytes) {
        auto* held = movable ? new std::string(std::move(movable->get_ref<std::string&>())) : new std::string(text);
        head(Tag::HeldApart, key);
        appendLength(bytes_, sizeof held);
        bytes_.append(reinterpret_cast<const char*>(&held), sizeof held);
        return;
      }
      head(Tag::Text, key);
      appendLength(bytes_, text.size());
      bytes_.append(text);
      return;
    }
    // Containers at depths 0 to 31 are packed; one met at depth 32 falls through to print below.
    if ((value.is_object() || value.is_array()) && depth < kPackedDepth) {
      // A nested payload's length comes before its bytes, so the members are gathered in a packer
      // of their own first.
      packer nested;
      if (value.is_object()) {
        for (const auto& [innerKey, inner] : value.items()) nested.add(innerKey, inner, depth + 1, nullptr);
      } else {
        for (const auto& element : value) nested.add({}, element, depth + 1, nullptr);
      }
      head(value.is_object() ? Tag::Object : Tag::Array, key);
      appendLength(bytes_, nested.bytes_.size());
      bytes_.append(nested.bytes_);
      return;
    }
    const std::string text = print(value);
    head(Tag::Other, key);
    appendLength(bytes_, text.size());
    bytes_.append(text);
  }

  std::string bytes_;
};

// Builds a tree from the packed bytes. Recursion through members() goes no deeper than the packer
// went, and anything below that is parsed from its text.
Value PackedMembers::Member::value() const {
  switch (kind) {
    case Kind::Text:
      return Value(std::string(bytes));
    case Kind::Object:
      return members().toValue();
    case Kind::Array: {
      Value out = Value::array();
      for (const Member& element : members()) out.push_back(element.value());
      return out;
    }
    case Kind::Other:
      break;
  }
  auto parsed = parse(bytes);
  return parsed ? std::move(*parsed) : Value();
}

// The limit is tested before each element, not within one, so a single long text can carry `out`
// far past it.
void PackedMembers::Member::appendPrinted(std::string& out, size_t limit) const {
  switch (kind) {
    case Kind::Text:
      appendString(out, bytes);
      return;
    case Kind::Object:
      members().appendPrinted(out, limit);
      return;
    case Kind::Array: {
      out += '[';
      bool first = true;
      for (const Member& element : members()) {
        if (out.size() > limit) return;
        if (!first) out += ',';
        first = false;
        element.appendPrinted(out, limit);
      }
      out += ']';
      return;
    }
    case Kind::Other:
      out.append(bytes);
      return;
  }
}

PackedMembers::iterator::iterator(const char* at, const char* end) : at_(at), end_(end) { read(); }

// Decodes the member at at_ and remembers where the next begins. At the end nothing is decoded and
// member_ keeps its earlier content.
void PackedMembers::iterator::read() {
  if (at_ == end_) return;
  const char* next = at_;
  const rawMember raw = readMember(next);
  next_ = next;
  member_.key = raw.key;
  switch (raw.tag) {
    case Tag::Object:
      member_.kind = Kind::Object;
      break;
    case Tag::Array:
      member_.kind = Kind::Array;
      break;
    case Tag::Other:
      member_.kind = Kind::Other;
      break;
    // Both forms of text look alike to readers; just the place that `bytes` points to differs.
    case Tag::Text:
    case Tag::HeldApart:
      member_.kind = Kind::Text;
      break;
  }
  member_.bytes = raw.tag == Tag::HeldApart ? std::string_view(*heldApart(raw.payload)) : raw.payload;
}

PackedMembers::iterator& PackedMembers::iterator::operator++() {
  at_ = next_;
  read();
  return *this;
}

// Scans from the front. With members "b" and "d", a search for "c" gives up at "d".
std::optional<PackedMembers::Member> PackedMembers::find(std::string_view key) const {
  for (const Member& m : *this) {
    if (m.key == key) return m;
    if (m.key > key) break;  // members are in key order
  }
  return std::nullopt;
}

std::optional<std::string_view> PackedMembers::text(std::string_view key) const {
  const auto m = find(key);
  if (!m || m->kind != Kind::Text) return std::nullopt;
  return m->bytes;
}

std::optional<PackedMembers> PackedMembers::object(std::string_view key) const {
  const auto m = find(key);
  if (!m || m->kind != Kind::Object) return std::nullopt;
  return m->members();
}

std::optional<PackedMembers> PackedMembers::array(std::string_view key) const {
  const auto m = find(key);
  if (!m || m->kind != Kind::Array) return std::nullopt;
  return m->members();
}

// An absent member and a stored null both give null; contains tells them apart.
Value PackedMembers::value(std::string_view key) const {
  const auto m = find(key);
  return m ? m->value() : Value();
}

Value PackedMembers::toValue() const {
  Value out = Value::object();
  for (const Member& m : *this) out[std::string(m.key)] = m.value();
  return out;
}

void PackedMembers::appendPrinted(std::string& out, size_t limit) const {
  out += '{';
  bool first = true;
  for (const Member& m : *this) {
    if (out.size() > limit) return;
    if (!first) out += ',';
    first = false;
    appendString(out, m.key);
    out += ':';
    m.appendPrinted(out, limit);
  }
  out += '}';
}

bool PackedMembers::operator==(const PackedMembers& other) const {
  // A copy of a block is the same block: megabytes need no comparing.
  if (bytes_.data() == other.bytes_.data() && bytes_.size() == other.bytes_.size()) return true;
  auto a = begin();
  auto b = other.begin();
  for (; a != end() && b != other.end(); ++a, ++b) {
    // The kind matters because the text "1" and the number 1 have the same bytes. Texts held apart
    // compare by content, as their views point at the string rather than the stored pointer.
    if (a->key != b->key || a->kind != b->kind || a->bytes != b->bytes) return false;
  }
  // If just one side has ended, its members are merely the first ones of the other.
  return a == end() && b == other.end();
}

// The map iterates in key order, which is the order find relies on.
PackedObject::PackedObject(const Object& object) {
  packer p;
  for (const auto& [key, value] : object) p.member(key, value);
  *this = p.finish();
}

PackedObject::PackedObject(Object&& object) {
  packer p;
  for (auto& [key, value] : object) p.member(key, std::move(value));
  *this = p.finish();
}

// Long top-level texts are moved out, so `value` should not be read for them afterwards.
PackedObject PackedObject::fromValue(Value&& value) {
  if (!value.is_object()) return {};
  packer p;
  for (auto& [key, member] : value.items()) p.member(key, std::move(member));
  return p.finish();
}

PackedObject PackedObject::fromValue(const Value& value) {
  if (!value.is_object()) return {};
  packer p;
  for (const auto& [key, member] : value.items()) p.member(key, member);
  return p.finish();
}

PackedObject::PackedObject(const PackedObject& other) noexcept : block_(other.block_) {
  // Relaxed order is enough: `other` already holds a reference, so the count cannot reach zero
  // meanwhile.
  if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
}

PackedObject& PackedObject::operator=(const PackedObject& other) noexcept {
  // Counting up before release keeps self-assignment working: with a count of one, releasing first
  // would free the block about to be kept.
  if (other.block_) other.block_->refs.fetch_add(1, std::memory_order_relaxed);
  release();
  block_ = other.block_;
  return *this;
}

PackedObject& PackedObject::operator=(PackedObject&& other) noexcept {
  // Without this check a self-move would release the block and end up empty.
  if (this != &other) {
    release();
    block_ = std::exchange(other.block_, nullptr);
  }
  return *this;
}

PackedObject::~PackedObject() { release(); }

void PackedObject::release() noexcept {
  // A holder that is not the last just forgets the block. The acquire-release order makes the
  // other holders' use of it visible before the last one frees it.
  if (!block_ || block_->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) {
    block_ = nullptr;
    return;
  }
  const std::string_view members = block_->members();
  const char* at = members.data();
  const char* end = at + members.size();
  while (at != end) {
    const rawMember m = readMember(at);
    if (m.tag == Tag::HeldApart) delete heldApart(m.payload);
  }
  // The block was built by placement new in raw memory, so its destructor and the deallocation are
  // separate steps.
  block_->~block();
  ::operator delete(block_);
  block_ = nullptr;
}

PackedMembers PackedObject::members() const {
  return block_ ? PackedMembers(block_->members()) : PackedMembers();
}

// Unpacks and repacks the whole object, so each call costs in proportion to its size. Copies made
// earlier keep the old block.
void PackedObject::set(std::string_view key, Value value) {
  Value whole = toValue();
  whole[std::string(key)] = std::move(value);
  *this = fromValue(std::move(whole));
}

// Erasing the last member leaves no block, and an absent key leaves the content as it was.
void PackedObject::erase(std::string_view key) {
  Value whole = toValue();
  whole.erase(std::string(key));
  *this = fromValue(std::move(whole));
}

}  // namespace ozmira::base::json
