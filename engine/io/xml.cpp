/*
 * Writes and reads XML records on top of pugixml, which stays hidden behind Impl structs and an
 * untyped node handle. The writer grows a tree at a current element, and ToString turns it into
 * bytes that Save hands to the atomic replace. On the way in, Load reads the file and Parse builds
 * the tree, then refuses input the parser would accept only by dropping something. XmlNode getters
 * collect an element's text and pass it to strict value parsers, so a missing element and a
 * malformed value both come back as nothing.
 */
#include "engine/io/xml.h"

#include <pugixml.hpp>

#include <locale.h>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <system_error>

#include "engine/io/files.h"

namespace engine::io {
namespace {

constexpr char kXsdNamespace[] = "http://www.w3.org/2001/XMLSchema";
constexpr char kXsiNamespace[] = "http://www.w3.org/2001/XMLSchema-instance";

// XML Schema values may carry surrounding white space.
std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n";
    const size_t first = text.find_first_not_of(kSpace);
    // Empty or all-blank text gives an empty view, which the number parsers reject.
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

// from_chars takes a minus sign but no plus sign; XML Schema allows either, once.
std::string_view WithoutPlusSign(std::string_view text) {
    // "+5" becomes "5". "+-5" and a lone "+" keep their plus sign, so from_chars refuses them.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    return text;
}

// Text that has the form of a float but lies beyond the float range still names a value: it
// rounds to infinity or to zero, with its sign.
std::optional<float> RoundedBeyondRange(std::string_view text) {
    // Created once and kept for the life of the process. The fixed "C" locale keeps a decimal
    // comma in the user's locale from changing the result: "1e50" gives infinity, "-1e-60"
    // negative zero.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
    if (!c) return std::nullopt;
    // strtof_l needs a terminating zero, which a view does not promise.
    const std::string copy(text);
    char* end = nullptr;
    const float value = strtof_l(copy.c_str(), &end, c);
    if (end != copy.c_str() + copy.size()) return std::nullopt;
    return value;
}

template <typename Integer>
std::optional<Integer> ParseInteger(std::string_view text) {
    text = WithoutPlusSign(Trimmed(text));
    Integer value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12abc" and "12.0" stop early and give nothing, as does a
    // number too large for the type.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The handle is pugixml's internal node pointer, stored as void* so that the header needs no
// pugixml types. It owns nothing.
pugi::xml_node NodeOf(void* handle) { return pugi::xml_node(static_cast<pugi::xml_node_struct*>(handle)); }

std::string LineAndColumn(std::string_view text, ptrdiff_t offset) {
    int line = 1;
    int column = 1;
    for (ptrdiff_t i = 0; i < offset && i < static_cast<ptrdiff_t>(text.size()); ++i) {
        if (text[static_cast<size_t>(i)] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Bytes per code unit: files in a wide encoding carry zero bytes in every character.
size_t CodeUnitSize(pugi::xml_encoding encoding) {
    if (encoding == pugi::encoding_utf16_le || encoding == pugi::encoding_utf16_be) return 2;
    if (encoding == pugi::encoding_utf32_le || encoding == pugi::encoding_utf32_be) return 4;
    return 1;
}

// The offset of the first code unit of zero, or npos.
size_t FirstNulUnit(std::string_view bytes, size_t unit) {
    for (size_t i = 0; i + unit <= bytes.size(); i += unit) {
        // Steps by whole units, so the 41 00 of a UTF-16 "A" is not taken for a NUL; only a unit
        // whose bytes are all zero is.
        if (bytes.substr(i, unit).find_first_not_of('\0') == std::string_view::npos) return i;
    }
    return std::string_view::npos;
}

}  // namespace

std::string FloatText(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    char buffer[64];
    // The shortest form of a float is far below 64 characters, so the conversion cannot run out of
    // room.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::optional<float> ParseFloatText(std::string_view text) {
    text = Trimmed(text);
    if (text == "NaN") return std::nanf("");
    if (text == "INF" || text == "+INF") return HUGE_VALF;
    if (text == "-INF") return -HUGE_VALF;
    text = WithoutPlusSign(text);
    // from_chars would also take "nan" and "inf", which are not XML Schema forms.
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.back())) || text.back() == '.')) {
        return std::nullopt;
    }
    float value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Tested before the range error: for a number out of range, end still marks where its text
    // stopped, so "1e50" is rounded while "1e50x" is refused.
    if (end != text.data() + text.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) return RoundedBeyondRange(text);
    if (ec != std::errc()) return std::nullopt;
    return value;
}

// ---- Writer ----

struct XmlWriter::Impl {
    pugi::xml_document document;
    // A handle into document marking the innermost open element, where Begin and Field append.
    pugi::xml_node current;
};

XmlWriter::XmlWriter(std::string_view rootName) : impl_(std::make_unique<Impl>()) {
    pugi::xml_node declaration = impl_->document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = impl_->document.append_child(std::string(rootName).c_str());
    root.append_attribute("xmlns:xsd") = kXsdNamespace;
    root.append_attribute("xmlns:xsi") = kXsiNamespace;
    impl_->current = root;
}

// Defined here, where Impl is complete; unique_ptr cannot delete an incomplete type.
XmlWriter::~XmlWriter() = default;

void XmlWriter::Begin(std::string_view name) {
    // The name is copied into a std::string because pugixml wants a terminated string and a view
    // may lack the zero.
    impl_->current = impl_->current.append_child(std::string(name).c_str());
}

void XmlWriter::End() {
    // The root stays open: closing it happens when the document is written.
    if (impl_->current.parent() != impl_->document) impl_->current = impl_->current.parent();
}

void XmlWriter::Field(std::string_view name, std::string_view value) {
    pugi::xml_node element = impl_->current.append_child(std::string(name).c_str());
    // An empty value adds no text child, which is what makes pugixml write <Name /> instead of a
    // pair of tags.
    if (!value.empty()) element.append_child(pugi::node_pcdata).set_value(std::string(value).c_str());
}

// A null pointer writes an empty element.
void XmlWriter::Field(std::string_view name, const char* value) { Field(name, std::string_view(value ? value : "")); }
void XmlWriter::Field(std::string_view name, int value) { Field(name, std::string_view(std::to_string(value))); }
void XmlWriter::Field(std::string_view name, std::int64_t value) {
    Field(name, std::string_view(std::to_string(value)));
}
void XmlWriter::Field(std::string_view name, float value) { Field(name, std::string_view(FloatText(value))); }
void XmlWriter::Field(std::string_view name, bool value) { Field(name, std::string_view(value ? "true" : "false")); }

void XmlWriter::EnumField(std::string_view name, std::int32_t value, XmlEnumNames names) {
    for (const XmlEnumName& member : names) {
        // The first match wins, so where two members share a value the earlier name in the table
        // is written.
        if (member.value == value) return Field(name, member.name);
    }
    Field(name, static_cast<int>(value));
}

std::string XmlWriter::ToString() const {
    std::ostringstream out;
    // Saving leaves the tree as it is, so more elements can be added afterwards and ToString
    // called again.
    impl_->document.save(out, "  ", pugi::format_indent | pugi::format_write_bom, pugi::encoding_utf8);
    // The document ends with the root's end tag, as the record serializers the files come from write it.
    std::string text = std::move(out).str();
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

bool XmlWriter::Save(const std::filesystem::path& path, std::string* error) const {
    return ReplaceFileAtomically(path, ToString(), error);
}

// ---- Reader ----

std::string_view XmlNode::name() const { return handle_ ? NodeOf(handle_).name() : std::string_view(); }

std::optional<std::string> XmlNode::String() const {
    if (!handle_) return std::nullopt;
    // Joins the element's own text and CDATA pieces, which a comment or child element may split:
    // "a<b>x</b>c" reads as "ac". An element that exists but is empty gives an empty string, not
    // nothing.
    std::string text;
    for (pugi::xml_node child : NodeOf(handle_).children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
    }
    return text;
}

std::optional<int> XmlNode::Int() const {
    const std::optional<std::string> text = String();
    return text ? ParseInteger<int>(*text) : std::nullopt;
}

std::optional<std::int64_t> XmlNode::Int64() const {
    const std::optional<std::string> text = String();
    return text ? ParseInteger<std::int64_t>(*text) : std::nullopt;
}

std::optional<float> XmlNode::Float() const {
    const std::optional<std::string> text = String();
    return text ? ParseFloatText(*text) : std::nullopt;
}

std::optional<bool> XmlNode::Bool() const {
    const std::optional<std::string> text = String();
    if (!text) return std::nullopt;
    const std::string_view value = Trimmed(*text);
    // Case matters: "True" reads as nothing.
    if (value == "true" || value == "1") return true;
    if (value == "false" || value == "0") return false;
    return std::nullopt;
}

std::optional<std::int32_t> XmlNode::Enum(XmlEnumNames names) const {
    const std::optional<std::string> text = String();
    if (!text) return std::nullopt;
    const std::string_view value = Trimmed(*text);
    const std::optional<std::int32_t> number = ParseInteger<std::int32_t>(value);
    for (const XmlEnumName& member : names) {
        // When the text is no number, number is empty and equals no member's value, so only names
        // can match. With a member {2, "Left"}, both "Left" and " 2 " return 2.
        if (member.name == value || member.value == number) return member.value;
    }
    return std::nullopt;
}

XmlNode XmlNode::Child(std::string_view name) const {
    if (!handle_) return {};
    for (pugi::xml_node child : NodeOf(handle_).children()) {
        // Text nodes are passed over; the view is compared directly, without needing a terminated
        // copy.
        if (child.type() == pugi::node_element && name == child.name()) return XmlNode(child.internal_object());
    }
    return {};
}

std::vector<XmlNode> XmlNode::Children() const {
    std::vector<XmlNode> nodes;
    if (!handle_) return nodes;
    for (pugi::xml_node child : NodeOf(handle_).children()) {
        if (child.type() == pugi::node_element) nodes.push_back(XmlNode(child.internal_object()));
    }
    return nodes;
}

std::vector<XmlNode> XmlNode::Children(std::string_view name) const {
    std::vector<XmlNode> nodes;
    if (!handle_) return nodes;
    for (pugi::xml_node child : NodeOf(handle_).children()) {
        if (child.type() == pugi::node_element && name == child.name())
            nodes.push_back(XmlNode(child.internal_object()));
    }
    return nodes;
}

// Lives on the heap so that moving an XmlDocument moves only the pointer: nodes taken before the
// move stay valid as long as the new owner lives.
struct XmlDocument::Impl {
    pugi::xml_document document;
};

XmlDocument::XmlDocument() : impl_(std::make_unique<Impl>()) {}
XmlDocument::~XmlDocument() = default;
// The source of a move is left without an Impl, so Root must not be called on it.
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

std::optional<XmlDocument> XmlDocument::Parse(std::string_view bytes, std::string* error) {
    XmlDocument document;
    // A value of white space only ("<name> </name>") is text, not indentation.
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
    // load_buffer works on its own copy, so bytes may go away after Parse returns. The encoding it
    // detects is needed below to size the NUL search.
    const pugi::xml_parse_result result =
        document.impl_->document.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_auto);
    if (!result) {
        if (error) *error = std::string(result.description()) + " at " + LineAndColumn(bytes, result.offset);
        return std::nullopt;
    }
    if (!document.impl_->document.document_element()) {
        if (error) *error = "no root element";
        return std::nullopt;
    }
    // The parser stops quietly at a NUL byte and takes in more than one root; a reader that then
    // wrote the record back would drop what it never saw.
    const size_t unit = CodeUnitSize(result.encoding);
    // Line and column are given for single-byte units only, since LineAndColumn looks at single
    // bytes; wide encodings report the byte offset.
    if (const size_t nul = FirstNulUnit(bytes, unit); nul != std::string_view::npos) {
        if (error) {
            *error = unit == 1 ? "a NUL byte at " + LineAndColumn(bytes, static_cast<ptrdiff_t>(nul))
                               : "a NUL character at byte " + std::to_string(nul);
        }
        return std::nullopt;
    }
    // Read as a fragment, the document keeps the text around its root that a plain read skips.
    pugi::xml_document fragment;
    // This second tree serves only the check below; the one returned comes from the plain read.
    fragment.load_buffer(bytes.data(), bytes.size(), options | pugi::parse_fragment, pugi::encoding_auto);
    int elements = 0;
    for (pugi::xml_node node : fragment.children()) {
        const bool text = node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
        if (node.type() == pugi::node_element) ++elements;
        // "<a/><b/>" fails at the second element and "<a/>x" at the text, while white space around
        // the root passes.
        if (elements > 1 || (text && !Trimmed(node.value()).empty())) {
            if (error) *error = "content after the root element";
            return std::nullopt;
        }
    }
    return document;
}

std::optional<XmlDocument> XmlDocument::Load(const std::filesystem::path& path, std::string* error) {
    std::string reason;
    const std::optional<std::string> bytes = ReadFile(path, &reason);
    if (!bytes) {
        if (error) *error = reason;
        return std::nullopt;
    }
    std::optional<XmlDocument> document = Parse(*bytes, &reason);
    // Parse knows no file name, so the path is put in front here; ReadFile's reason is passed on
    // as it came.
    if (!document && error) *error = path.string() + ": " + reason;
    return document;
}

XmlNode XmlDocument::Root() const { return XmlNode(impl_->document.document_element().internal_object()); }

}  // namespace engine::io
