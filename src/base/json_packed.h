#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/json.h"
#include "base/record.h"

// A JSON object held in one block of memory, as the client keeps the
// content of every node of a conversation. As a map of values, a node of a
// few short members took four times its JSON text: a tree node per member,
// an allocation per text, another tree per nested object. Packed, the
// members lie one after another in key order: each text as its bytes, read
// in place; an object member as its own packed members, and an array as
// its elements packed as members without keys, in order, down to
// kPackedDepth levels; any other value (and objects and arrays deeper than
// that) as its compact JSON text, parsed when read. So the arguments of an
// edit of a hundred thousand hunks are read where they lie, never parsed
// into a tree. A top-level text of kHeldApartBytes or more is held apart,
// moved in rather than copied, so a message of megabytes is never copied
// to be stored. A packed object never changes; copies share its block.
namespace ozmira::base::json {

// The members of a packed object, read in place, in key order.
class PackedMembers {
 public:
  enum class Kind : uint8_t { Text, Object, Array, Other };
  struct Member {
    std::string_view key;  // empty for an array's element
    Kind kind = Kind::Other;
    // The text; the nested members' or elements' bytes; the value's JSON
    // text.
    std::string_view bytes;
    // An object's members or an array's elements.
    PackedMembers members() const { return PackedMembers(bytes); }
    Value value() const;
    // Appends what print(value()) gives; see PackedMembers::appendPrinted.
    void appendPrinted(std::string& out, size_t limit = std::string::npos) const;
  };

  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Member;
    using difference_type = std::ptrdiff_t;
    using pointer = const Member*;
    using reference = const Member&;

    iterator() = default;
    const Member& operator*() const { return member_; }
    const Member* operator->() const { return &member_; }
    iterator& operator++();
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const iterator& other) const { return at_ == other.at_; }

   private:
    friend class PackedMembers;
    iterator(const char* at, const char* end);
    void read();

    const char* at_ = nullptr;
    const char* next_ = nullptr;
    const char* end_ = nullptr;
    Member member_;
  };

  PackedMembers() = default;

  bool empty() const { return bytes_.empty(); }
  iterator begin() const { return iterator(bytes_.data(), bytes_.data() + bytes_.size()); }
  iterator end() const { return iterator(bytes_.data() + bytes_.size(), bytes_.data() + bytes_.size()); }

  std::optional<Member> find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key).has_value(); }
  // A text member, in place; nothing when absent or not a text.
  std::optional<std::string_view> text(std::string_view key) const;
  // An object member's members, in place; nothing when absent or no object.
  std::optional<PackedMembers> object(std::string_view key) const;
  // An array member's elements, in place; nothing when absent or no array.
  std::optional<PackedMembers> array(std::string_view key) const;
  // The member's value; null when absent.
  Value value(std::string_view key) const;
  // The whole object as a value.
  Value toValue() const;
  // Appends what print(toValue()) gives, written from the packed bytes (a
  // member that is neither a text nor an object was packed as its printed
  // form); stops after the member that takes `out` past `limit` bytes, so
  // a caller that cuts the text there need not unpack megabytes.
  void appendPrinted(std::string& out, size_t limit = std::string::npos) const;

  bool operator==(const PackedMembers& other) const;

 private:
  friend class PackedObject;
  explicit PackedMembers(std::string_view bytes) : bytes_(bytes) {}

  std::string_view bytes_;
};

class PackedObject {
 public:
  // Texts this long or longer are moved in, not copied into the block.
  static constexpr size_t kHeldApartBytes = 16 * 1024;
  // Objects and arrays nested deeper are held as JSON text.
  static constexpr int kPackedDepth = 32;

  PackedObject() = default;
  PackedObject(const Object& object);  // NOLINT: an object is a packed object
  PackedObject(Object&& object);       // NOLINT
  PackedObject(std::initializer_list<std::pair<const std::string, Value>> members) : PackedObject(Object(members)) {}
  // A JSON object value's members; anything but an object packs as empty.
  static PackedObject fromValue(Value&& value);
  static PackedObject fromValue(const Value& value);

  PackedObject(const PackedObject& other) noexcept;
  PackedObject(PackedObject&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  PackedObject& operator=(const PackedObject& other) noexcept;
  PackedObject& operator=(PackedObject&& other) noexcept;
  ~PackedObject();

  PackedMembers members() const;
  bool empty() const { return block_ == nullptr; }
  bool contains(std::string_view key) const { return members().contains(key); }
  std::optional<std::string_view> text(std::string_view key) const { return members().text(key); }
  std::optional<PackedMembers> object(std::string_view key) const { return members().object(key); }
  std::optional<PackedMembers> array(std::string_view key) const { return members().array(key); }
  Value value(std::string_view key) const { return members().value(key); }
  Value toValue() const { return members().toValue(); }

  // A new block with the member set to `value`, or without the member.
  void set(std::string_view key, Value value);
  void erase(std::string_view key);

  bool operator==(const PackedObject& other) const { return members() == other.members(); }

 private:
  struct block;
  class packer;
  explicit PackedObject(block* packed) : block_(packed) {}
  void release() noexcept;

  block* block_ = nullptr;
};

template <>
struct Codec<PackedObject> {
  static Result<> decode(const Value& v, PackedObject& out) {
    if (!v.is_object()) return fail(detail::typeMismatch("object", v));
    out = PackedObject::fromValue(v);
    return {};
  }
  static void encode(std::string& out, const PackedObject& v, Layout layout) { appendJson(out, v.toValue(), layout); }
  static bool isEmpty(const PackedObject& v) { return v.empty(); }
  static void reset(PackedObject& v) { v = PackedObject(); }
};

}  // namespace ozmira::base::json
