/*
 * Walks a decoded tree from its root and builds the matching cache object. The element name inside
 * the root's class name selects a record type, whose RecordSchema table then drives the binding of
 * each list entry. The helpers share a running payload total and the marks on elements already
 * used, so one Binder serves one tree. A foreign root, class or member declaration throws
 * ForeignGraphError; a value that contradicts its declaration or passes a cap throws NrbfError.
 * Either way no partial result is returned.
 */
#include "ads/storage/nrbf/CacheBinder.h"

#include <bit>
#include <optional>
#include <type_traits>
#include <variant>

#include "ads/storage/nrbf/CacheSchema.h"
#include "ads/storage/nrbf/NrbfError.h"

namespace orbel {

namespace nrbf {
namespace {

// Wording for the mismatch messages of memberIndex; only the two class kinds carry a type name
// worth showing.
std::string describeType(const MemberType& type) {
    switch (type.binaryType) {
        case BinaryType::Primitive: return std::string(primitiveTypeName(type.primitive));
        case BinaryType::PrimitiveArray: return std::string(primitiveTypeName(type.primitive)) + "[]";
        case BinaryType::SystemClass:
        case BinaryType::Class: return std::string(binaryTypeName(type.binaryType)) + " " + type.typeName;
        default: return std::string(binaryTypeName(type.binaryType));
    }
}

// Declared types match on kind, primitive and type name; the library may be any.
bool sameDeclaredType(const MemberType& actual, const MemberType& expected) {
    // All three fields count even where the kind makes no use of them: a String member matches
    // only with primitive None and an empty typeName, as memberTypeOf builds it.
    return actual.binaryType == expected.binaryType && actual.primitive == expected.primitive &&
           actual.typeName == expected.typeName;
}

// "ServedAd" from "System.Collections.Generic.List`1[[ServedAd, Any.Library, Version=...]]".
std::optional<std::string> listElementClass(const std::string& className) {
    if (!className.starts_with(kListClassPrefix) || !className.ends_with(kListClassSuffix)) return std::nullopt;
    // Cannot wrap below zero: the prefix ends in '[' and the suffix is all ']', so the two never
    // overlap and the name is at least as long as both together.
    const std::size_t innerSize = className.size() - kListClassPrefix.size() - kListClassSuffix.size();
    std::string name = className.substr(kListClassPrefix.size(), innerSize);
    // Without a comma, find returns npos and the whole text is kept, so an argument that names no
    // library is accepted too.
    name = name.substr(0, name.find(','));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

// State for a single bindRoot call: marks and payload are not reset between calls. It holds the
// tree by reference, so the tree must outlive it.
class Binder {
public:
    explicit Binder(const NrbfTree& tree) : tree_(tree), claimed_(tree.objects.size(), false) {}

    CacheObject bindRoot() {
        const NrbfObject& root = tree_.objects[tree_.root];
        if (root.kind == ObjectKind::String) return bindText(root, "the root text");
        if (root.kind != ObjectKind::Class) throw ForeignGraphError("the root is an array, not a text or a list");
        const std::string& name = tree_.classOf(root).name;
        const std::optional<std::string> element = listElementClass(name);
        if (!element) throw ForeignGraphError("the root is a \"" + name + "\", not a text or a list");
        // Here a name read at run time becomes a compile-time record type. A further record kind
        // needs a line here besides its RecordSchema.
        if (*element == RecordSchema<ServedAd>::className) return bindList<ServedAd>(root);
        if (*element == RecordSchema<OrbelApps>::className) return bindList<OrbelApps>(root);
        if (*element == RecordSchema<OrbelLocalAd>::className) return bindList<OrbelLocalAd>(root);
        throw ForeignGraphError("the root is a list of \"" + *element + "\", not of a cache record");
    }

private:
    // The index of member `name`, whose declared type must be `expected`.
    std::size_t memberIndex(const ClassInfo& info, const std::string& name, const MemberType& expected,
                            const std::string& where) const {
        for (std::size_t i = 0; i < info.memberNames.size(); ++i) {
            if (info.memberNames[i] != name) continue;
            if (!sameDeclaredType(info.memberTypes[i], expected)) {
                throw ForeignGraphError(where + ": member \"" + name + "\" is declared " +
                                        describeType(info.memberTypes[i]) +
                                ", expected " + describeType(expected));
            }
            return i;
        }
        throw ForeignGraphError(where + ": member \"" + name + "\" is missing");
    }

    // Together with memberIndex finding each expected name, an exact count rules out extra or
    // repeated members: two members that include adType and Priority can be nothing else.
    void expectMemberCount(const ClassInfo& info, std::size_t count, const std::string& where) const {
        if (info.memberNames.size() != count) {
            throw ForeignGraphError(where + ": " + std::to_string(info.memberNames.size()) + " members, expected " +
                            std::to_string(count));
        }
    }

    // Callers charge before they copy, so a 1,000-byte text referenced by three members costs
    // 3,000 and is stopped before the copy that would pass the cap.
    void chargePayload(std::size_t size, std::size_t cap, const std::string& where) {
        if (size > cap) throw NrbfError(where + ": " + std::to_string(size) + " bytes exceed the cache's cap");
        // payload_ never exceeds kMaxPayloadBytes, so the subtraction cannot wrap. With 100 bytes
        // left, a 100-byte text fits and a 101-byte one throws.
        if (size > kMaxPayloadBytes - payload_) throw NrbfError(where + ": the file's texts and arrays exceed the cap");
        payload_ += size;
    }

    std::string bindText(const NrbfObject& object, const std::string& where) {
        if (object.kind != ObjectKind::String) throw NrbfError(where + " is not a text");
        chargePayload(object.text.size(), kMaxTextBytes, where);
        return object.text;
    }

    NullableText bindNullableText(const Value& value, const std::string& where) {
        // Null stays distinct from empty: a zero-length text object yields a present, empty
        // string.
        if (value.isNull()) return std::nullopt;
        if (!value.isObject()) throw NrbfError(where + " is not a text");
        return bindText(tree_.objects[value.objectIndex()], where);
    }

    NullableBytes bindBytes(const Value& value, const std::string& where) {
        if (value.isNull()) return std::nullopt;
        // A null pointer stands for a value that is no object, so the one test below rejects it
        // along with objects of the wrong kind.
        const NrbfObject* array = value.isObject() ? &tree_.objects[value.objectIndex()] : nullptr;
        if (array == nullptr || array->kind != ObjectKind::PrimitiveArray || array->primitive != PrimitiveType::Byte ||
            array->arrayType != BinaryArrayType::Single || array->lengths.size() != 1) {
            throw NrbfError(where + " is not a byte array");
        }
        chargePayload(array->bytes.size(), kMaxByteArrayBytes, where);
        // An owned copy, so the result does not depend on the lifetime of the tree.
        return std::vector<std::uint8_t>(array->bytes.begin(), array->bytes.end());
    }

    // Returns the raw bits once the type tag matches exactly; the caller turns them into a float,
    // bool or signed integer.
    static std::uint64_t primitiveBits(const Value& value, PrimitiveType type, const std::string& where) {
        if (value.kind() != Value::Kind::Primitive || value.primitiveType() != type) {
            throw NrbfError(where + " is not a " + std::string(primitiveTypeName(type)));
        }
        return value.bits();
    }

    template <class Record>
    std::vector<Record> bindList(const NrbfObject& list) {
        const std::string& className = RecordSchema<Record>::className;
        const std::string where = "the list of " + className;
        const ClassInfo& info = tree_.classOf(list);
        expectMemberCount(info, 3, where);
        const MemberType int32Type{BinaryType::Primitive, PrimitiveType::Int32, {}, {}};
        const MemberType itemsType{BinaryType::Class, PrimitiveType::None, className + "[]", {}};
        const Value& items = list.values[memberIndex(info, "_items", itemsType, where)];
        const Value& sizeValue = list.values[memberIndex(info, "_size", int32Type, where)];
        memberIndex(info, "_version", int32Type, where);  // present, and otherwise ignored

        if (!items.isObject()) throw NrbfError(where + ": _items is null");
        const NrbfObject& array = tree_.objects[items.objectIndex()];
        if (array.kind != ObjectKind::Array || array.arrayType != BinaryArrayType::Single ||
            array.lengths.size() != 1 || array.itemType.binaryType != BinaryType::Class ||
            array.itemType.typeName != className) {
            throw ForeignGraphError(where + ": _items is not a one-dimensional array of " + className);
        }
        const auto size = static_cast<std::int32_t>(primitiveBits(sizeValue, PrimitiveType::Int32, where + ": _size"));
        const std::size_t capacity = array.values.size();
        // The sign is tested first, so the cast sees no negative number. Spare slots are normal,
        // because a List grows its array ahead of its count: _size 3 with 4 slots passes.
        if (size < 0 || static_cast<std::size_t>(size) > capacity) {
            throw NrbfError(where + ": _size " + std::to_string(size) + " with " + std::to_string(capacity) +
                            " item slots");
        }
        // Checked before the reserve below, which bounds the memory requested on the word of the
        // file.
        if (static_cast<std::size_t>(size) > kMaxListLength) {
            throw NrbfError(where + ": " + std::to_string(size) + " entries exceed the cache's cap");
        }

        std::vector<Record> result;
        result.reserve(static_cast<std::size_t>(size));
        // Runs over the whole capacity, not just _size, so that spare slots are checked as well:
        // with _size 3 and 4 slots, slot 3 must be null.
        for (std::size_t i = 0; i < capacity; ++i) {
            const Value& item = array.values[i];
            const std::string itemWhere = where + ", item " + std::to_string(i);
            if (i >= static_cast<std::size_t>(size)) {
                if (!item.isNull()) throw NrbfError(itemWhere + ": a slot beyond _size is not null");
                continue;
            }
            if (!item.isObject()) throw ForeignGraphError(itemWhere + ": a null entry, which no cache list holds");
            result.push_back(bindRecord<Record>(item.objectIndex(), itemWhere));
        }
        return result;
    }

    template <class Record>
    Record bindRecord(std::size_t index, const std::string& where) {
        const NrbfObject& element = tree_.objects[index];
        const std::string& className = RecordSchema<Record>::className;
        if (element.kind != ObjectKind::Class || tree_.classOf(element).name != className) {
            throw ForeignGraphError(where + ": not a " + className);
        }
        // The mark belongs to the object index, not the content: two separate records with equal
        // members both pass, while one object referenced from two slots does not.
        if (claimed_[index]) {
            throw ForeignGraphError(where + ": the same " + className + " appears twice in the list");
        }
        claimed_[index] = true;

        const ClassInfo& info = tree_.classOf(element);
        const auto& members = RecordSchema<Record>::members;
        expectMemberCount(info, members.size(), where);
        Record entry;
        for (const auto& member : members) {
            const std::string memberWhere = where + ", member \"" + member.name + "\"";
            // Looked up by name because the file's member order may differ from the table's; the
            // index found in the class info also addresses the element's values.
            const Value& value =
                element.values[memberIndex(info, member.name, memberTypeOf<Record>(member.pointer), where)];
            // The member pointer's type picks the conversion. The last branch treats whatever is
            // left as Int32, so a new member type needs a branch of its own before it.
            std::visit(
                [&](auto pointer) {
                    using Member = std::remove_cvref_t<decltype(entry.*pointer)>;
                    if constexpr (std::is_same_v<Member, NullableText>) {
                        entry.*pointer = bindNullableText(value, memberWhere);
                    } else if constexpr (std::is_same_v<Member, NullableBytes>) {
                        entry.*pointer = bindBytes(value, memberWhere);
                    } else if constexpr (std::is_same_v<Member, float>) {
                        const auto bits = primitiveBits(value, PrimitiveType::Single, memberWhere);
                        // Reinterprets the pattern rather than converting the number: 0x3F800000
                        // becomes 1.0f, not 1065353216.
                        entry.*pointer = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
                    } else if constexpr (std::is_same_v<Member, bool>) {
                        entry.*pointer = primitiveBits(value, PrimitiveType::Boolean, memberWhere) != 0;
                    } else {
                        const auto bits = primitiveBits(value, PrimitiveType::Int32, memberWhere);
                        // Narrowing to 32 bits before the signed cast restores negatives:
                        // 0xFFFFFFFF becomes -1.
                        entry.*pointer = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
                    }
                },
                member.pointer);
        }
        return entry;
    }

    const NrbfTree& tree_;
    std::vector<bool> claimed_;  // list elements already bound: each may be used once
    std::size_t payload_ = 0;
};

}  // namespace

CacheObject CacheBinder::bind(const NrbfTree& tree) {
    // bindRoot indexes objects with root unchecked, so this must come first. An empty tree fails
    // here whatever its root says.
    if (tree.root >= tree.objects.size()) throw NrbfError("the tree has no root");
    Binder binder(tree);
    return binder.bindRoot();
}

std::string CacheBinder::describe(const CacheObject& object) {
    if (const auto* text = std::get_if<std::string>(&object)) {
        return "a text of " + std::to_string(text->size()) + " bytes";
    }
    return std::visit(
        [](const auto& list) -> std::string {
            using List = std::remove_cvref_t<decltype(list)>;
            // visit compiles this lambda for the text alternative too, although texts have
            // returned above. Without this branch it would need a RecordSchema for char, which is
            // not defined.
            if constexpr (std::is_same_v<List, std::string>) {
                return {};
            } else {
                using Record = typename List::value_type;
                return "a list of " + std::to_string(list.size()) + " " + RecordSchema<Record>::className;
            }
        },
        object);
}

}  // namespace nrbf

}  // namespace orbel
