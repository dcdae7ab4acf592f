#pragma once
// XML files of plain records: the one place that knows how the game's XML looks on disk.
//
// Written documents are UTF-8 with a byte-order mark, start with
// <?xml version="1.0" encoding="utf-8"?>, carry the xsd and xsi namespace declarations on the
// root, indent two spaces per level with "\n" line ends (none after the root's end tag), and write
// empty elements as <Name />.
// Values use XML Schema lexical forms: decimal integers, floats in the shortest text that reads
// back to the same single-precision value, "true"/"false", enumerations by member name.
//
// Reading is tolerant in the way plain-record files need: any element order, missing and unknown
// elements, with or without the mark. Malformed documents come back as an error, never a throw.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::io {

// One member of an enumeration as it appears in a file.
struct XmlEnumName {
    std::int32_t value;
    std::string_view name;
};
// A table of an enumeration's members, e.g. a constexpr array of XmlEnumName.
using XmlEnumNames = std::span<const XmlEnumName>;

// Builds one document element by element: Begin opens an element, End closes the innermost one,
// Field writes a complete element holding one value.
class XmlWriter {
public:
    explicit XmlWriter(std::string_view rootName);
    ~XmlWriter();
    XmlWriter(const XmlWriter&) = delete;
    XmlWriter& operator=(const XmlWriter&) = delete;

    void Begin(std::string_view name);
    void End();

    void Field(std::string_view name, int value);
    void Field(std::string_view name, std::int64_t value);
    void Field(std::string_view name, float value);
    void Field(std::string_view name, bool value);
    void Field(std::string_view name, std::string_view value);
    // Without this a string literal would pick the bool overload.
    void Field(std::string_view name, const char* value);
    // Writes the member name of value; a value missing from names is written as its number.
    void EnumField(std::string_view name, std::int32_t value, XmlEnumNames names);

    // The whole document as bytes, mark included; elements still open are closed.
    std::string ToString() const;
    // Writes the document to path through ReplaceFileAtomically.
    bool Save(const std::filesystem::path& path, std::string* error) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A read-only view of one element of an XmlDocument, valid while the document lives. A node that
// was not found is empty: its getters give nothing and its children are empty, so look-ups chain.
class XmlNode {
public:
    XmlNode() = default;

    bool empty() const { return handle_ == nullptr; }
    explicit operator bool() const { return handle_ != nullptr; }
    std::string_view name() const;

    // The element's text content.
    std::optional<std::string> String() const;
    std::optional<int> Int() const;
    std::optional<std::int64_t> Int64() const;
    std::optional<float> Float() const;
    std::optional<bool> Bool() const;
    // Accepts a member's name or its number; anything else, other numbers too, reads as nothing.
    std::optional<std::int32_t> Enum(XmlEnumNames names) const;

    // The first child element called name.
    XmlNode Child(std::string_view name) const;
    // Every child element, or every child element called name, in document order.
    std::vector<XmlNode> Children() const;
    std::vector<XmlNode> Children(std::string_view name) const;

private:
    friend class XmlDocument;
    explicit XmlNode(void* handle) : handle_(handle) {}
    void* handle_ = nullptr;
};

class XmlDocument {
public:
    ~XmlDocument();
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;

    // Nothing (and a one-line reason in *error) when the text is not a well-formed document: one
    // root element, and nothing but comments, processing instructions and white space around it.
    static std::optional<XmlDocument> Parse(std::string_view bytes, std::string* error);
    static std::optional<XmlDocument> Load(const std::filesystem::path& path, std::string* error);

    XmlNode Root() const;

private:
    struct Impl;
    XmlDocument();
    std::unique_ptr<Impl> impl_;
};

// Value text as written into files; exposed for callers that build text by hand.
std::string FloatText(float value);
std::optional<float> ParseFloatText(std::string_view text);

}  // namespace engine::io
