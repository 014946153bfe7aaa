#include "U_Xml_Text.h"

#include <cstring>

pugi::xml_node Xml_Child_Element(pugi::xml_node node, const char* name) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && std::strcmp(child.name(), name) == 0)
            return child;
    return {};
}

bool Xml_Element_Text(pugi::xml_node element, std::string& text) {
    text.clear();
    pugi::xml_node content = element.first_child();
    if (Xml_Starts_With_Text(element)) {
        // Text followed by anything else is mixed content.
        if (content)
            return false;
        text.assign(element.value());
        return true;
    }
    if (!content)
        return true;
    pugi::xml_node_type type = content.type();
    if (content.next_sibling() || (type != pugi::node_pcdata && type != pugi::node_cdata))
        return false;
    text.assign(content.value());
    return true;
}
