// torin_config on XmlLite, the XML reader that comes with Windows, loaded from
// the system's xmllite.dll when the first document is read. A document is read
// once into a tree of elements; names and values are handed out in the
// process's ANSI code page, as the framework hands texts to its plug-ins,
// whatever the document's encoding.
#include <objbase.h>
#include <shlwapi.h>
#include <windows.h>
#include <xmllite.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <cwctype>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "document_server.h"
#include "torin/config.h"

namespace torin_config {

namespace {

// The ANSI form of `length` UTF-16 units; characters the code page lacks
// become its default character. False when the text cannot be converted.
bool ToAnsi(const WCHAR* text, UINT length, std::string* out) {
    out->clear();
    if (length == 0) return true;
    if (text == nullptr || length > INT_MAX) return false;
    int wide_length = static_cast<int>(length);
    int size = WideCharToMultiByte(CP_ACP, 0, text, wide_length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return false;
    out->resize(static_cast<size_t>(size));
    return WideCharToMultiByte(CP_ACP, 0, text, wide_length, &(*out)[0], size, nullptr, nullptr) ==
           size;
}

// One element with its attributes and child elements. The tree does not
// change once read, so its nodes need no lock.
class Element final : public ConfigNode {
  public:
    ConfigNode* GetChild(const char* name) override {
        if (name == nullptr) return nullptr;
        for (const auto& child : children_) {
            if (child->name_ == name) return child.get();
        }
        return nullptr;
    }
    const char* GetAttribute(const char* name) override {
        if (name == nullptr) return nullptr;
        for (const auto& attribute : attributes_) {
            if (attribute.first == name) return attribute.second.c_str();
        }
        return nullptr;
    }
    const char* GetName() override { return name_.c_str(); }
    ConfigNode* GetFirstChild() override {
        return children_.empty() ? nullptr : children_.front().get();
    }
    ConfigNode* GetNextSibling() override { return next_sibling_; }

    std::string& name() { return name_; }
    void AddAttribute(std::string name, std::string value) {
        attributes_.emplace_back(std::move(name), std::move(value));
    }
    Element* AddChild(std::unique_ptr<Element> child) {
        Element* added = child.get();
        if (!children_.empty()) children_.back()->next_sibling_ = added;
        children_.push_back(std::move(child));
        return added;
    }

  private:
    std::string name_;
    std::vector<std::pair<std::string, std::string>> attributes_;
    std::vector<std::unique_ptr<Element>> children_;
    Element* next_sibling_ = nullptr;
};

using CreateXmlReaderFunction = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);

// XmlLite's factory from the system directory (never from beside the
// program), or null when the system has no XmlLite.
CreateXmlReaderFunction ReaderFactory() {
    static const CreateXmlReaderFunction factory = [] {
        HMODULE library = LoadLibraryExA("xmllite.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (library == nullptr) return CreateXmlReaderFunction{nullptr};
        return reinterpret_cast<CreateXmlReaderFunction>(
            reinterpret_cast<void*>(GetProcAddress(library, "CreateXmlReader")));
    }();
    return factory;
}

template <typename Interface>
struct ReleaseInterface {
    void operator()(Interface* object) const { object->Release(); }
};
template <typename Interface>
using ComPointer = std::unique_ptr<Interface, ReleaseInterface<Interface>>;

// The current node's qualified name, converted.
bool ReadName(IXmlReader* reader, std::string* out) {
    const WCHAR* text = nullptr;
    UINT length = 0;
    return SUCCEEDED(reader->GetQualifiedName(&text, &length)) && ToAnsi(text, length, out);
}

// A new element for the reader's current element node, with its attributes.
std::unique_ptr<Element> ReadElement(IXmlReader* reader) {
    auto element = std::make_unique<Element>();
    if (!ReadName(reader, &element->name())) return nullptr;
    HRESULT moved = reader->MoveToFirstAttribute();
    for (; moved == S_OK; moved = reader->MoveToNextAttribute()) {
        std::string name;
        std::string value;
        const WCHAR* text = nullptr;
        UINT length = 0;
        if (!ReadName(reader, &name) || FAILED(reader->GetValue(&text, &length)) ||
            !ToAnsi(text, length, &value)) {
            return nullptr;
        }
        element->AddAttribute(std::move(name), std::move(value));
    }
    if (FAILED(moved) || FAILED(reader->MoveToElement())) return nullptr;
    return element;
}

// The root element of the document in `stream`, or null when the document is
// not well-formed. Elements and attributes are kept; text, comments and
// processing instructions are not part of the tree.
std::unique_ptr<Element> ReadDocument(IStream* stream) {
    CreateXmlReaderFunction factory = ReaderFactory();
    if (factory == nullptr) return nullptr;
    IXmlReader* created = nullptr;
    if (FAILED(factory(__uuidof(IXmlReader), reinterpret_cast<void**>(&created), nullptr)))
        return nullptr;
    ComPointer<IXmlReader> reader(created);
    if (FAILED(reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit)) ||
        FAILED(reader->SetInput(stream))) {
        return nullptr;
    }

    std::unique_ptr<Element> root;
    std::vector<Element*> open;  // the elements whose end tag is still to come
    XmlNodeType type;
    HRESULT read;
    while ((read = reader->Read(&type)) == S_OK) {
        if (type == XmlNodeType_EndElement) {
            if (open.empty()) return nullptr;
            open.pop_back();
            continue;
        }
        if (type != XmlNodeType_Element) continue;
        bool empty = reader->IsEmptyElement() != FALSE;  // only valid before moving to attributes
        std::unique_ptr<Element> element = ReadElement(reader.get());
        if (element == nullptr) return nullptr;
        Element* added;
        if (!open.empty()) {
            added = open.back()->AddChild(std::move(element));
        } else if (root == nullptr) {
            root = std::move(element);
            added = root.get();
        } else {
            return nullptr;  // a second root element
        }
        if (!empty) open.push_back(added);
    }
    // S_FALSE is the end of the input; anything else is a malformed document.
    if (read != S_FALSE || !open.empty()) return nullptr;
    return root;
}

// The UTF-16 of a GBK or UTF-16 document, without a byte-order mark. Bytes
// that are not valid in their encoding become U+FFFD, as a file's bytes pass
// through on Linux. False when the text cannot be converted.
bool WideText(const DocumentBytes& document, std::wstring* out) {
    out->clear();
    const char* bytes = document.text;
    const size_t length = document.length;
    if (document.encoding != DocumentEncoding::kGbk) {
        const bool big = document.encoding == DocumentEncoding::kUtf16BigEndian;
        for (size_t at = 0; at + 1 < length; at += 2) {
            const unsigned char first = static_cast<unsigned char>(bytes[at]);
            const unsigned char second = static_cast<unsigned char>(bytes[at + 1]);
            out->push_back(static_cast<wchar_t>(big ? first << 8 | second : second << 8 | first));
        }
        return true;
    }
    if (length == 0) return true;
    if (length > INT_MAX) return false;
    constexpr UINT kGbk = 936;
    const int size = static_cast<int>(length);
    const int wide = MultiByteToWideChar(kGbk, 0, bytes, size, nullptr, 0);
    if (wide <= 0) return false;
    out->resize(static_cast<size_t>(wide));
    return MultiByteToWideChar(kGbk, 0, bytes, size, &(*out)[0], wide) == wide;
}

// The document as XmlLite reads it: UTF-8 documents as they are; the others
// in UTF-8 with a declaration that says so, so that XmlLite reads GBK,
// which it cannot decode itself, and never meets a declaration that names
// what the bytes no longer are. False when the text cannot be converted.
bool Utf8Document(const DocumentBytes& document, std::string* out) {
    if (document.encoding == DocumentEncoding::kUtf8) {
        out->assign(document.text, document.length);
        return true;
    }
    std::wstring wide;
    if (!WideText(document, &wide)) return false;
    if (wide.compare(0, 5, L"<?xml") == 0 && wide.size() > 5 && std::iswspace(wide[5])) {
        const size_t end = wide.find(L"?>", 5);
        if (end == std::wstring::npos) return false;
        wide.replace(0, end + 2, L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    }
    out->clear();
    if (wide.empty()) return true;
    if (wide.size() > INT_MAX) return false;
    const int wide_length = static_cast<int>(wide.size());
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return false;
    out->resize(static_cast<size_t>(size));
    return WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, &(*out)[0], size, nullptr,
                               nullptr) == size;
}

// A document is its tree of elements.
class ElementDocument final : public LoadedDocument {
  public:
    explicit ElementDocument(std::unique_ptr<Element> root) : root_(std::move(root)) {}
    ConfigNode* Root() override { return root_.get(); }

  private:
    std::unique_ptr<Element> root_;
};

}  // namespace

std::unique_ptr<LoadedDocument> ParseDocument(const DocumentBytes& document) {
    std::string text;
    if (!Utf8Document(document, &text) || text.size() > UINT_MAX) return nullptr;
    ComPointer<IStream> stream(SHCreateMemStream(reinterpret_cast<const BYTE*>(text.data()),
                                                 static_cast<UINT>(text.size())));
    if (stream == nullptr) return nullptr;
    std::unique_ptr<Element> root = ReadDocument(stream.get());
    if (root == nullptr) return nullptr;
    return std::make_unique<ElementDocument>(std::move(root));
}

}  // namespace torin_config
