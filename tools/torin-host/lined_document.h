// An XML document read for `torin-host --check`, that can tell the line of
// each element and attribute it holds (the torin_config library reads for
// the service and keeps no positions).
#ifndef TORIN_HOST_LINED_DOCUMENT_H
#define TORIN_HOST_LINED_DOCUMENT_H

#include <pugixml.hpp>
#include <string>

namespace torin_host {

class LinedDocument {
  public:
    // Parses `text`; false, with the reason in error() and its line in
    // error_line(), when it is not a well-formed document.
    bool Parse(std::string text);
    // Reads and parses the file at `path`; false with error() when it
    // cannot be read (error_line() 0) or parsed.
    bool Load(const std::string& path);

    pugi::xml_node root() const { return document_.document_element(); }
    // The line of `node`'s start tag, and of the attribute `name` in it (the
    // start tag's line when it cannot be told); 1-based.
    int LineOf(const pugi::xml_node& node) const;
    int LineOf(const pugi::xml_node& node, const char* attribute) const;

    const std::string& error() const { return error_; }
    int error_line() const { return error_line_; }

  private:
    int LineAt(size_t offset) const;

    std::string text_;
    pugi::xml_document document_;
    std::string error_;
    int error_line_ = 0;
};

}  // namespace torin_host

#endif
