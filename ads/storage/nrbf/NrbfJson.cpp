#include "ads/storage/nrbf/NrbfJson.h"

#include <bit>
#include <cmath>
#include <map>

#include "ads/storage/nrbf/Base64.h"
#include "ads/storage/nrbf/NrbfError.h"
#include "ads/storage/nrbf/Sha256.h"
#include "ads/storage/nrbf/Utf8.h"

namespace nrbf {
namespace {

// Keys keep the order they are written in, so a dump reads top-down like the stream.
using json = nlohmann::ordered_json;

std::int64_t signExtend(std::uint64_t bits, std::size_t size) {
    const unsigned shift = static_cast<unsigned>(64 - 8 * size);
    return static_cast<std::int64_t>(bits << shift) >> shift;
}

json floatingToJson(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return value;
}

// ---- tree to JSON -------------------------------------------------------------------------

class JsonWriter {
public:
    JsonWriter(const NrbfTree& tree, const JsonOptions& options) : tree_(tree), options_(options) {
        for (const NrbfObject& object : tree.objects) maxId_ = std::max(maxId_, object.id);
    }

    json run() {
        json objects = json::array();
        for (std::size_t i = 0; i < tree_.objects.size(); ++i) {
            const NrbfObject& object = tree_.objects[i];
            if (object.kind == ObjectKind::Class) objects.push_back(classEntry(i));
            if (object.kind == ObjectKind::Array) objects.push_back(arrayEntry(i));
        }
        return {{"root", objectValue(tree_.root)}, {"objects", std::move(objects)}};
    }

private:
    // Stream ids where they name one object; inline value types (ids below 1, which may
    // repeat) get numbers above every stream id.
    std::int64_t jsonId(std::size_t index) const {
        const std::int32_t id = tree_.objects[index].id;
        return id > 0 ? id : std::int64_t{maxId_} + 1 + static_cast<std::int64_t>(index);
    }

    static void addType(json& into, const MemberType& type) {
        switch (type.binaryType) {
            case BinaryType::Primitive: into["type"] = primitiveTypeName(type.primitive); break;
            case BinaryType::PrimitiveArray:
                into["type"] = std::string(primitiveTypeName(type.primitive)) + "[]";
                break;
            default: into["type"] = binaryTypeName(type.binaryType); break;
        }
        if (type.binaryType == BinaryType::Class || type.binaryType == BinaryType::SystemClass) {
            into["typeName"] = type.typeName;
        }
        if (type.binaryType == BinaryType::Class) into["library"] = type.library;
    }

    json classEntry(std::size_t index) const {
        const NrbfObject& object = tree_.objects[index];
        const ClassInfo& info = tree_.classOf(object);
        json entry = {{"id", jsonId(index)}, {"class", info.name}};
        if (info.systemClass) {
            entry["system"] = true;
        } else {
            entry["library"] = info.library;
        }
        json members = json::array();
        for (std::size_t m = 0; m < info.memberNames.size(); ++m) {
            json member = {{"name", info.memberNames[m]}};
            addType(member, info.memberTypes[m]);
            member["value"] = value(object.values[m], info.memberTypes[m]);
            members.push_back(std::move(member));
        }
        entry["members"] = std::move(members);
        return entry;
    }

    json arrayEntry(std::size_t index) const {
        const NrbfObject& object = tree_.objects[index];
        json itemType = json::object();
        addType(itemType, object.itemType);
        json items = json::array();
        for (const Value& item : object.values) items.push_back(value(item, object.itemType));
        return {{"id", jsonId(index)},
                {"array", binaryArrayTypeName(object.arrayType)},
                {"lengths", object.lengths},
                {"itemType", std::move(itemType)},
                {"items", std::move(items)}};
    }

    json value(const Value& value, const MemberType& slot) const {
        switch (value.kind()) {
            case Value::Kind::Null: return nullptr;
            case Value::Kind::Object: return objectValue(value.objectIndex());
            case Value::Kind::Primitive: break;
        }
        json bare = primitive(value);
        if (slot.binaryType == BinaryType::Primitive) return bare;
        return {{"primitive", primitiveTypeName(value.primitiveType())}, {"value", std::move(bare)}};
    }

    json objectValue(std::size_t index) const {
        const NrbfObject& object = tree_.objects[index];
        switch (object.kind) {
            case ObjectKind::String: return object.text;
            case ObjectKind::PrimitiveArray: return primitiveArray(object);
            default: return {{"ref", jsonId(index)}};
        }
    }

    json primitiveArray(const NrbfObject& object) const {
        json entry = {{"bytes", primitiveTypeName(object.primitive)}};
        if (object.lengths.size() != 1 || object.arrayType != BinaryArrayType::Single) {
            entry["array"] = binaryArrayTypeName(object.arrayType);
            entry["lengths"] = object.lengths;
        }
        if (object.primitive == PrimitiveType::Byte) {
            if (options_.brief) {
                entry["length"] = object.bytes.size();
                entry["sha256"] = sha256Hex(object.bytes);
            } else {
                entry["base64"] = base64Encode(object.bytes);
            }
            return entry;
        }
        const std::size_t size = primitiveSize(object.primitive);
        json items = json::array();
        for (std::size_t at = 0; at + size <= object.bytes.size(); at += size) {
            std::uint64_t bits = 0;
            for (std::size_t k = 0; k < size; ++k) bits |= std::uint64_t{object.bytes[at + k]} << (8 * k);
            items.push_back(primitive(Value::primitive(object.primitive, bits)));
        }
        entry["items"] = std::move(items);
        return entry;
    }

    json primitive(const Value& value) const {
        const PrimitiveType type = value.primitiveType();
        const std::uint64_t bits = value.bits();
        switch (type) {
            case PrimitiveType::Boolean: return bits != 0;
            case PrimitiveType::Char:
            case PrimitiveType::Decimal: return tree_.texts[bits];
            case PrimitiveType::Single: return floatingToJson(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
            case PrimitiveType::Double: return floatingToJson(std::bit_cast<double>(bits));
            case PrimitiveType::SByte:
            case PrimitiveType::Int16:
            case PrimitiveType::Int32:
            case PrimitiveType::Int64:
            case PrimitiveType::TimeSpan: return signExtend(bits, primitiveSize(type));
            default: return bits;
        }
    }

    const NrbfTree& tree_;
    JsonOptions options_;
    std::int32_t maxId_ = 0;
};

// ---- JSON to tree -------------------------------------------------------------------------

[[noreturn]] void fail(const std::string& where, const std::string& what) { throw NrbfError(where + ": " + what); }

const json& field(const json& object, const char* name, const std::string& where) {
    if (!object.is_object()) fail(where, "expected a JSON object");
    auto it = object.find(name);
    if (it == object.end()) fail(where, std::string("\"") + name + "\" is missing");
    return *it;
}

std::string textField(const json& object, const char* name, const std::string& where) {
    const json& value = field(object, name, where);
    if (!value.is_string()) fail(where, std::string("\"") + name + "\" must be a text");
    return value.get<std::string>();
}

class JsonReader {
public:
    NrbfTree run(const json& document) {
        const json& objects = field(document, "objects", "the document");
        if (!objects.is_array()) fail("the document", "\"objects\" must be an array");
        for (std::size_t i = 0; i < objects.size(); ++i) declare(objects[i], "object " + std::to_string(i));
        for (std::size_t i = 0; i < objects.size(); ++i) fill(objects[i], declared_[i], "object " + std::to_string(i));
        tree_.root = readRoot(field(document, "root", "the document"));
        resolve();
        return std::move(tree_);
    }

private:
    struct Pending {
        std::size_t object;
        std::size_t slot;
        std::int64_t id;
        MemberType type;
        std::string where;
    };

    // The root is a text, a primitive array or a reference to a class or array object.
    std::size_t readRoot(const json& root) {
        if (root.is_string()) return makeString(root.get<std::string>(), "root");
        if (root.is_object() && root.contains("bytes")) return makePrimitiveArray(root, "root");
        if (!root.is_object() || !root.contains("ref") || !root["ref"].is_number_integer()) {
            fail("root", "must be a text, a \"bytes\" value or {\"ref\": id}");
        }
        const auto id = root["ref"].get<std::int64_t>();
        auto target = id > 0 && id <= INT32_MAX ? byId_.find(static_cast<std::int32_t>(id)) : byId_.end();
        if (target == byId_.end()) fail("root", "reference to id " + std::to_string(id) + " that no object has");
        return target->second;
    }

    std::size_t addObject(NrbfObject object) {
        tree_.objects.push_back(std::move(object));
        return tree_.objects.size() - 1;
    }

    MemberType readType(const json& entry, const std::string& where) const {
        const std::string name = textField(entry, "type", where);
        MemberType type;
        if (auto primitive = primitiveTypeNamed(name)) {
            type.binaryType = BinaryType::Primitive;
            type.primitive = *primitive;
        } else if (name.ends_with("[]") && primitiveTypeNamed(name.substr(0, name.size() - 2))) {
            type.binaryType = BinaryType::PrimitiveArray;
            type.primitive = *primitiveTypeNamed(name.substr(0, name.size() - 2));
        } else if (auto binary = binaryTypeNamed(name);
                   binary && *binary != BinaryType::Primitive && *binary != BinaryType::PrimitiveArray) {
            type.binaryType = *binary;
        } else {
            fail(where, "unknown type \"" + name + "\"");
        }
        if (type.binaryType == BinaryType::Class || type.binaryType == BinaryType::SystemClass) {
            type.typeName = textField(entry, "typeName", where);
        }
        if (type.binaryType == BinaryType::Class) type.library = textField(entry, "library", where);
        return type;
    }

    void declare(const json& entry, const std::string& where) {
        const json& idValue = field(entry, "id", where);
        if (!idValue.is_number_integer() || idValue.get<std::int64_t>() < 1 ||
            idValue.get<std::int64_t>() > INT32_MAX) {
            fail(where, "\"id\" must be a whole number from 1 to 2147483647");
        }
        const auto id = static_cast<std::int32_t>(idValue.get<std::int64_t>());
        if (byId_.count(id) != 0) fail(where, "id " + std::to_string(id) + " is used twice");
        NrbfObject object;
        object.id = id;
        if (entry.contains("class")) {
            object.kind = ObjectKind::Class;
            object.classIndex = declareClass(entry, where);
        } else if (entry.contains("array")) {
            object.kind = ObjectKind::Array;
            const auto arrayType = binaryArrayTypeNamed(textField(entry, "array", where));
            if (!arrayType || *arrayType >= BinaryArrayType::SingleOffset)
                fail(where, "unknown or unsupported array type");
            object.arrayType = *arrayType;
            object.itemType = readType(field(entry, "itemType", where), where + ", itemType");
            if (object.itemType.binaryType == BinaryType::Primitive)
                fail(where, "primitive items belong in a \"bytes\" value");
        } else {
            fail(where, "an object needs \"class\" or \"array\"");
        }
        byId_[id] = addObject(std::move(object));
        declared_.push_back(byId_[id]);
    }

    std::size_t declareClass(const json& entry, const std::string& where) {
        ClassInfo info;
        info.name = textField(entry, "class", where);
        info.systemClass = entry.contains("system") && entry["system"] == true;
        if (!info.systemClass) info.library = textField(entry, "library", where);
        const json& members = field(entry, "members", where);
        if (!members.is_array()) fail(where, "\"members\" must be an array");
        for (std::size_t m = 0; m < members.size(); ++m) {
            const std::string memberWhere = where + ", member " + std::to_string(m);
            std::string name = textField(members[m], "name", memberWhere);
            for (const std::string& earlier : info.memberNames) {
                if (earlier == name) fail(memberWhere, "\"" + name + "\" is declared twice");
            }
            info.memberNames.push_back(std::move(name));
            info.memberTypes.push_back(readType(members[m], memberWhere));
        }
        tree_.classes.push_back(std::move(info));
        return tree_.classes.size() - 1;
    }

    void fill(const json& entry, std::size_t index, const std::string& where) {
        if (tree_.objects[index].kind == ObjectKind::Class) {
            const json& members = entry["members"];
            for (std::size_t m = 0; m < members.size(); ++m) {
                const MemberType type = tree_.classOf(tree_.objects[index]).memberTypes[m];
                pushValue(index, field(members[m], "value", where), type, where + ", member " + std::to_string(m));
            }
            return;
        }
        const json& items = field(entry, "items", where);
        if (!items.is_array()) fail(where, "\"items\" must be an array");
        tree_.objects[index].lengths = readLengths(entry, items.size(), where);
        const MemberType type = tree_.objects[index].itemType;
        for (std::size_t i = 0; i < items.size(); ++i)
            pushValue(index, items[i], type, where + ", item " + std::to_string(i));
    }

    static std::vector<std::int32_t> readLengths(const json& entry, std::size_t items, const std::string& where) {
        if (!entry.contains("lengths")) return {static_cast<std::int32_t>(items)};
        std::vector<std::int32_t> lengths;
        std::uint64_t product = 1;
        for (const json& length : entry["lengths"]) {
            if (!length.is_number_integer() || length.get<std::int64_t>() < 0 ||
                length.get<std::int64_t>() > INT32_MAX) {
                fail(where, "array lengths must be whole numbers from 0");
            }
            lengths.push_back(static_cast<std::int32_t>(length.get<std::int64_t>()));
            product *= static_cast<std::uint64_t>(lengths.back());
            if (product > items) break;
        }
        if (lengths.empty() || product != items) fail(where, "\"lengths\" do not match the number of items");
        return lengths;
    }

    void pushValue(std::size_t container, const json& value, const MemberType& slot, const std::string& where) {
        // Read first: reading may add objects and move the one that receives the value.
        const Value read = readValue(container, value, slot, where);
        tree_.objects[container].values.push_back(read);
    }

    Value readValue(std::size_t container, const json& value, const MemberType& slot, const std::string& where) {
        if (slot.binaryType == BinaryType::Primitive) return readPrimitive(value, slot.primitive, where);
        if (value.is_null()) return Value::null();
        if (value.is_string()) return placed(makeString(value.get<std::string>(), where), slot, where);
        if (!value.is_object()) fail(where, "expected null, a text or an object");
        if (value.contains("ref")) {
            const json& id = value["ref"];
            if (!id.is_number_integer()) fail(where, "\"ref\" must be a whole number");
            pending_.push_back(
                {container, tree_.objects[container].values.size(), id.get<std::int64_t>(), slot, where});
            return Value::null();
        }
        if (value.contains("bytes")) return placed(makePrimitiveArray(value, where), slot, where);
        if (value.contains("primitive")) {
            if (slot.binaryType != BinaryType::Object) fail(where, "a typed primitive fits only a slot of type Object");
            const auto type = primitiveTypeNamed(textField(value, "primitive", where));
            if (!type) fail(where, "unknown primitive type");
            return readPrimitive(field(value, "value", where), *type, where);
        }
        fail(where, "expected \"ref\", \"bytes\" or \"primitive\"");
    }

    Value placed(std::size_t object, const MemberType& slot, const std::string& where) const {
        if (!fitsSlot(slot, tree_.objects[object])) fail(where, "the value does not fit a slot of this type");
        return Value::object(object);
    }

    std::size_t makeString(const std::string& text, const std::string& where) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
        if (!isValidUtf8(std::span(data, text.size()))) fail(where, "text is not valid UTF-8");
        NrbfObject object;
        object.kind = ObjectKind::String;
        object.text = text;
        return addObject(std::move(object));
    }

    std::size_t makePrimitiveArray(const json& value, const std::string& where) {
        const auto type = primitiveTypeNamed(textField(value, "bytes", where));
        if (!type || primitiveSize(*type) == 0) fail(where, "unsupported primitive array type");
        NrbfObject object;
        object.kind = ObjectKind::PrimitiveArray;
        object.primitive = *type;
        std::vector<std::uint8_t> bytes;
        if (*type == PrimitiveType::Byte) {
            if (value.contains("sha256")) fail(where, "a brief dump holds no bytes; dump without --brief");
            auto decoded = base64Decode(textField(value, "base64", where));
            if (!decoded) fail(where, "\"base64\" is not valid base64");
            bytes = std::move(*decoded);
        } else {
            const json& items = field(value, "items", where);
            if (!items.is_array()) fail(where, "\"items\" must be an array");
            const std::size_t size = primitiveSize(*type);
            for (const json& item : items) {
                const std::uint64_t bits = readPrimitive(item, *type, where).bits();
                for (std::size_t k = 0; k < size; ++k) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * k)));
            }
        }
        const std::size_t count = bytes.size() / primitiveSize(*type);
        object.lengths = readLengths(value, count, where);
        if (value.contains("array")) {
            const auto arrayType = binaryArrayTypeNamed(textField(value, "array", where));
            if (!arrayType || *arrayType >= BinaryArrayType::SingleOffset) fail(where, "unsupported array type");
            object.arrayType = *arrayType;
        }
        tree_.ownedBytes.push_back(std::move(bytes));
        object.bytes = tree_.ownedBytes.back();
        return addObject(std::move(object));
    }

    Value readPrimitive(const json& value, PrimitiveType type, const std::string& where) {
        switch (type) {
            case PrimitiveType::Boolean:
                if (!value.is_boolean()) fail(where, "expected true or false");
                return Value::primitive(type, value.get<bool>() ? 1 : 0);
            case PrimitiveType::Single:
                return Value::primitive(type, std::bit_cast<std::uint32_t>(static_cast<float>(floating(value, where))));
            case PrimitiveType::Double:
                return Value::primitive(type, std::bit_cast<std::uint64_t>(floating(value, where)));
            case PrimitiveType::Char:
            case PrimitiveType::Decimal: {
                if (!value.is_string()) fail(where, "expected a text");
                tree_.texts.push_back(value.get<std::string>());
                return Value::primitive(type, tree_.texts.size() - 1);
            }
            default: return Value::primitive(type, integerBits(value, type, where));
        }
    }

    static double floating(const json& value, const std::string& where) {
        if (value.is_number()) return value.get<double>();
        if (value == "NaN") return std::nan("");
        if (value == "Infinity") return HUGE_VAL;
        if (value == "-Infinity") return -HUGE_VAL;
        fail(where, "expected a number");
    }

    static std::uint64_t integerBits(const json& value, PrimitiveType type, const std::string& where) {
        const std::size_t size = primitiveSize(type);
        const bool isSigned = type == PrimitiveType::SByte || type == PrimitiveType::Int16 ||
                              type == PrimitiveType::Int32 || type == PrimitiveType::Int64 ||
                              type == PrimitiveType::TimeSpan;
        const std::uint64_t mask = size == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * size)) - 1;
        if (value.is_number_unsigned()) {
            const auto number = value.get<std::uint64_t>();
            const std::uint64_t largest = isSigned ? mask >> 1 : mask;
            if (number > largest) fail(where, "number out of range for " + std::string(primitiveTypeName(type)));
            return number;
        }
        if (value.is_number_integer() && isSigned) {
            const auto number = value.get<std::int64_t>();
            const std::int64_t limit = size < 8 ? std::int64_t{1} << (8 * size - 1) : 0;
            if (size < 8 && (number < -limit || number >= limit)) {
                fail(where, "number out of range for " + std::string(primitiveTypeName(type)));
            }
            return static_cast<std::uint64_t>(number) & mask;
        }
        fail(where, "expected a whole number for " + std::string(primitiveTypeName(type)));
    }

    void resolve() {
        for (const Pending& reference : pending_) {
            auto target = reference.id > 0 && reference.id <= INT32_MAX
                              ? byId_.find(static_cast<std::int32_t>(reference.id))
                              : byId_.end();
            if (target == byId_.end())
                fail(reference.where, "reference to id " + std::to_string(reference.id) + " that no object has");
            tree_.objects[reference.object].values[reference.slot] =
                placed(target->second, reference.type, reference.where);
        }
    }

    NrbfTree tree_;
    std::map<std::int32_t, std::size_t> byId_;
    std::vector<std::size_t> declared_;
    std::vector<Pending> pending_;
};

}  // namespace

nlohmann::ordered_json treeToJson(const NrbfTree& tree, const JsonOptions& options) {
    return JsonWriter(tree, options).run();
}

NrbfTree treeFromJson(const nlohmann::ordered_json& json) { return JsonReader().run(json); }

}  // namespace nrbf
