/*
 * Reads a small XML subset into a tree of XMLnode objects linked by first-child and next-sibling
 * pointers, writes such a tree back out, and converts the five predefined entities both ways.
 * readXMLFile joins the file into one string and hands it to readString, which scans start tags,
 * finds each element's end marker and either stores the unescaped text as the node's value or
 * recurses into the span between. writeXMLFile and writeNode walk the same links to print value
 * elements, containers and empty elements. parse, getSubTag and getNextTag make up a separate
 * string-based parser that builds children through addChild. Trees are released bottom-up with
 * deleteTree.
 */
#include "XMLnode.h"

#include <fstream>
#include <iostream>

#include "Util.h"

// Walks the whole sibling chain to append, so each call costs the number of children already
// there. The child's own nextSibling is cleared first, so no chain it was part of comes along with
// it.
void XMLnode::addChild(XMLnode* child) {
    child->nextSibling = nullptr;
    if (firstChild == nullptr) {
        firstChild = child;
        return;
    }
    XMLnode* last = firstChild;
    while (last->nextSibling != nullptr) last = last->nextSibling;
    last->nextSibling = child;
}

// The next sibling is fetched before the recursive call, because that call frees the child and its
// links. Recursion goes as deep as the tree.
void deleteTree(XMLnode* node) {
    XMLnode* child = node->getFirstChild();
    while (child != nullptr) {
        XMLnode* next = child->getNextSibling();
        deleteTree(child);
        child = next;
    }
    delete node;
}

std::string xmlEscape(const std::string& text) {
    // Text without any of the five special characters is returned as it is, with no new buffer
    // built.
    if (text.find_first_of("<>&\"'") == std::string::npos) return text;
    std::string out;
    out.reserve(text.size() + 16);
    for (char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string xmlUnescape(const std::string& text) {
    // Without an '&' there is nothing to decode.
    if (text.find('&') == std::string::npos) return text;
    static const struct {
        const char* entity;
        size_t length;
        char c;
    } ENTITIES[] = {{"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&amp;", 5, '&'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''}};
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        bool decoded = false;
        if (text[i] == '&') {
            for (const auto& e : ENTITIES) {
                // compare() against a shorter tail fails, so a trailing "&l" is copied as it is.
                // Example: "a&amp;lt;b" becomes "a&lt;b", because i jumps past the decoded entity
                // and the result is not scanned again.
                if (text.compare(i, e.length, e.entity) == 0) {
                    out += e.c;
                    i += e.length;
                    decoded = true;
                    break;
                }
            }
        }
        // Files from writers that did not escape may hold a bare "&": keep it.
        if (!decoded) out += text[i++];
    }
    return out;
}

XMLnode* readXMLFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    // The document becomes one line: line breaks vanish, blanks and tabs stay.
    std::string text, line;
    while (std::getline(in, line)) {
        // A line is dropped whole when either marker appears anywhere in it, together with
        // whatever else that line holds.
        if (line.find("<?xml") != std::string::npos || line.find("<!--") != std::string::npos) continue;
        text += line;
    }
    // The root is an unnamed node whose children are the top-level elements; the caller owns the
    // tree and frees it with deleteTree.
    XMLnode* root = new XMLnode();
    readString(root, text, 0, text.size());
    return root;
}

void readString(XMLnode* parent, const std::string& text, size_t pos, size_t end) {
    // Appending through the last child keeps long child lists linear.
    XMLnode* last = parent->getFirstChild();
    while (last != nullptr && last->getNextSibling() != nullptr) last = last->getNextSibling();
    for (;;) {
        size_t lt = text.find('<', pos);
        // No further '<' inside [pos, end) ends this level; text between elements is never stored.
        if (lt == std::string::npos || lt >= end) return;
        size_t gt = text.find('>', lt);
        if (gt == std::string::npos || gt >= end)
            die("Error:  Invalid format of XML file.\nCan't find end of start tag:  %s\n",
                text.substr(pos, end - pos).c_str());

        std::string name, marker;
        size_t searchFrom;
        // Self-closing case. For "<a/>", lt 0 and gt 3 give the name "a"; the "/>" marker is
        // searched from gt - 1 = 2 and found there, so the node gets neither value nor children.
        // The name is everything between the brackets.
        if (gt - lt >= 2 && text[gt - 1] == '/') {
            name = text.substr(lt + 1, gt - 1 - (lt + 1));
            marker = "/>";
            searchFrom = gt - 1;
        } else {
            name = text.substr(lt + 1, gt - (lt + 1));
            marker = "</" + name + ">";
            searchFrom = gt + 1;
        }
        XMLnode* node = new XMLnode(name);
        if (last == nullptr)
            parent->addChild(node);
        else
            last->setNextSibling(node);
        last = node;

        // The first occurrence of the marker after the start tag is taken as this element's end.
        size_t markerAt = text.find(marker, searchFrom);
        if (markerAt == std::string::npos || markerAt >= end)
            die("Error:  Invalid format of XML file.\nError:  Cannot find endtag %s in %s\n", marker.c_str(),
                text.substr(searchFrom, end > searchFrom ? end - searchFrom : 0).c_str());

        // When the first '<' after the start tag is the end marker itself, the span is plain text.
        // For "<a>x</a>", searchFrom 3 and markerAt 4 give the value "x"; "<a></a>" gives an empty
        // value. Otherwise the span is parsed as children.
        if (text.find('<', searchFrom) == markerAt)
            node->setValue(xmlUnescape(text.substr(searchFrom, markerAt - searchFrom)));
        else
            readString(node, text, searchFrom, markerAt);
        // Scanning resumes right after the end marker, at the next sibling.
        pos = markerAt + marker.size();
    }
}

void writeXMLFile(const std::string& path, XMLnode* root) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // A file that cannot be opened is skipped without any message.
    if (!out) return;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n";
    writeNode(out, root, "");
}

// A non-empty value wins: a node that has both a value and children is written with its value
// only. Nodes with neither are written self-closing. The comment, when present, goes out as an
// escaped attribute.
void writeNode(std::ostream& out, XMLnode* node, const std::string& indent) {
    const std::string name = node->getName();
    const std::string value = node->getValue();
    if (!value.empty()) {
        out << indent << "<" << name;
        const std::string comment = node->getComment();
        if (!comment.empty()) out << " comment=\"" << xmlEscape(comment) << "\"";
        out << ">" << xmlEscape(value) << "</" << name << ">\n";
    } else if (node->getFirstChild() != nullptr) {
        // The top element gets an empty line after its start tag and after
        // each section, so the sections stand apart.
        const bool top = indent.empty();
        out << indent << "<" << name << ">\n";
        if (top) out << "\n";
        for (XMLnode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
            writeNode(out, child, indent + "  ");
            if (top) out << "\n";
        }
        out << indent << "</" << name << ">\n";
    } else {
        out << indent << "<" << name << "/>\n";
    }
}

// Scans from start to the first '/', '>' or blank and returns one past a '/', or else the index of
// the stopper (or the length). "<a/>" from 0 gives 3; "<ab>" gives 3, the index of '>'.
int getNextTag(std::string text, int start) {
    int i = start < 0 ? 0 : start;
    const int n = (int)text.size();
    while (i < n && text[i] != '/' && text[i] != '>' && text[i] != ' ') i++;
    if (i < n && text[i] == '/') return i + 1;
    return i;
}

// Ignores its argument and always returns true.
bool noFurtherSubtags(std::string) { return true; }

// Returns the first element in text, from its '<' through its closing tag. For "<a>x</a>y", the
// tag is "<a>" and "a>" is found at 5, giving "<a>x</a>". "<b/>" is returned as it is. Without a
// closing tag, the rest from '<' is returned.
std::string getSubTag(std::string text) {
    size_t lt = text.find('<');
    if (lt == std::string::npos) return "";
    size_t tagEnd = (size_t)getNextTag(text, (int)lt);
    std::string tag = text.substr(lt, tagEnd - lt + 1);
    if (tag.size() >= 2 && tag.compare(tag.size() - 2, 2, "/>") == 0) return tag;
    const std::string closing = tag.substr(1);
    size_t at = text.find(closing, lt + tag.size());
    if (at == std::string::npos) return text.substr(lt);
    return text.substr(lt, at + closing.size() - lt);
}

// Takes the name from index 1 whatever start is, so text must begin with the '<' of the element;
// the fourth argument is unused and the result is always 0. "<a/>" yields the name "a" and returns
// at once.
int parse(XMLnode* node, std::string text, int start, int) {
    const int nameEnd = getNextTag(text, start);
    std::string name = nameEnd > 1 ? text.substr(1, nameEnd - 1) : std::string();
    if (!name.empty() && name.back() == '/') {
        name.pop_back();
        node->setName(name);
        return 0;
    }
    node->setName(name);

    size_t gt = text.find('>', nameEnd);
    size_t contentStart = gt == std::string::npos ? text.size() : gt + 1;
    size_t endTag = text.find("</" + name, contentStart);
    if (endTag == std::string::npos) {
        // With no end tag, the content runs to the end of the text.
        printf("XML parsing error:  unable to find tag end.\n");
        endTag = text.size();
    }
    std::string content = text.substr(contentStart, endTag - contentStart);

    // Content with no "</" in it is a leaf: the raw text becomes the value, and a comment="..."
    // inside that content becomes the comment.
    if (content.find("</") == std::string::npos) {
        node->setValue(content);
        size_t c = content.find("comment=\"");
        if (c != std::string::npos) {
            size_t from = c + 9;
            size_t to = content.find('"', from);
            node->setComment(content.substr(from, to == std::string::npos ? std::string::npos : to - from));
        }
        return 0;
    }
    // Each pass parses the first sub-element into a new child, then cuts the content after the
    // first place that text occurs. An empty result from getSubTag (no '<' left) ends the loop.
    for (std::string sub = getSubTag(content); !sub.empty(); sub = getSubTag(content)) {
        XMLnode* child = new XMLnode();
        node->addChild(child);
        parse(child, sub, 0, 0);
        size_t at = content.find(sub);
        content = content.substr(at + sub.size());
    }
    return 0;
}
