/*
 * Walks the elements directly under the catalogue's root once, in document order, and sends a
 * warning to the report for whatever would be ignored or read differently from how it is written.
 * For each event it looks at attribute names, then nested elements, then the number and at last
 * the level. The map of first lines is the one thing carried from event to event besides the flag
 * for an empty catalogue. It adds warnings and no errors, so a catalogue alone cannot make the
 * check end as unusable.
 */
#include "catalogue_check.h"

#include <map>
#include <vector>

#include "argument_values.h"
#include "config/number_text.h"
#include "name_suggestion.h"
#include "torin/log_types.h"

namespace torin_host {

namespace {

const std::vector<std::string> kEventAttributes = {"no",     "level",    "description", "effect",
                                                   "format", "location", "module",      "stratage"};

bool Known(const char* name) {
    for (const std::string& known : kEventAttributes) {
        // The std::string on the left makes this a comparison of characters, not of pointers, and
        // it is case-sensitive: "Level" is unknown.
        if (known == name) return true;
    }
    return false;
}

}  // namespace

void CheckCatalogue(const LinedDocument& document, const std::string& file, CheckReport* report) {
    const pugi::xml_node root = document.root();
    // Keyed by the number as read, not as written, so no="7" and no="07" count as the same event.
    std::map<int32_t, int> first_lines;  // event number -> line of its first definition
    bool any = false;
    for (const pugi::xml_node& event : root.children()) {
        // Comments and other nodes that are no elements are skipped, so a root holding just a
        // comment still counts as having no event.
        if (event.type() != pugi::node_element) continue;
        any = true;
        const int line = document.LineOf(event);
        for (const pugi::xml_attribute& attribute : event.attributes()) {
            if (!Known(attribute.name())) {
                report->Warn(file, document.LineOf(event, attribute.name()),
                             UnknownNameText("attribute", attribute.name(), kEventAttributes));
            }
        }
        for (const pugi::xml_node& inner : event.children()) {
            if (inner.type() == pugi::node_element) {
                report->Warn(
                    file, document.LineOf(inner),
                    std::string("element \"") + inner.name() + "\" inside an event is not read");
            }
        }
        const pugi::xml_attribute no = event.attribute("no");
        // pugixml gives an empty string as the value of an absent attribute, so the code below can
        // go on with number 0 after this warning.
        if (!no) {
            report->Warn(file, line, "event without \"no\": it is defined as event 0");
        } else if (const std::string mistake = DecimalTextMistake(no.value()); !mistake.empty()) {
            report->Warn(file, document.LineOf(event, "no"),
                         std::string("no=\"") + no.value() + "\" " + mistake);
        }
        const int32_t number = torin_log::ReadDecimal(no.value());
        const auto [first, inserted] = first_lines.emplace(number, line);
        if (!inserted) {
            report->Warn(file, line,
                         "event " + std::to_string(number) +
                             " is defined again: the definition "
                             "at line " +
                             std::to_string(first->second) + " is the one used");
        }
        const pugi::xml_attribute level = event.attribute("level");
        if (!level) {
            report->Warn(file, line,
                         "event " + std::to_string(number) +
                             " has no \"level\": it is written as 0 (Debug)");
            // Without the attribute there is no text or range to judge. This must stay the last
            // check of the loop body, or later ones would be skipped for such events.
            continue;
        }
        const int level_line = document.LineOf(event, "level");
        if (const std::string mistake = DecimalTextMistake(level.value()); !mistake.empty()) {
            report->Warn(file, level_line,
                         std::string("level=\"") + level.value() + "\" " + mistake);
        }
        // Text and range are judged separately: "9x" gets two warnings, while "abc" reads as 0 and
        // gets just the one about its text.
        const int32_t value = torin_log::ReadDecimal(level.value());
        if (value > torin::kLevelUnknown) {
            report->Warn(file, level_line,
                         std::string("level=\"") + level.value() +
                             "\" is above 6: it is written as 6 (Unknown)");
        } else if (value < torin::kLevelDebug) {
            report->Warn(file, level_line,
                         std::string("level=\"") + level.value() +
                             "\" is below 0: no level has that number");
        }
    }
    if (!any) report->Warn(file, document.LineOf(root), "the catalogue defines no event");
}

}  // namespace torin_host
