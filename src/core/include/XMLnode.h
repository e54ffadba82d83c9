// The small XML dialect of the project file: every element holds either a
// text value or child elements; no attributes (except the writer's optional
// "comment"), no namespaces, no mixed content. The five XML special
// characters are escaped in written values and decoded in read ones.
#pragma once

#include <iosfwd>
#include <string>

class XMLnode {
public:
    XMLnode() = default;
    explicit XMLnode(std::string name) : name(std::move(name)) {}
    XMLnode(std::string name, std::string value) : name(std::move(name)), value(std::move(value)) {}
    XMLnode(std::string name, std::string value, std::string comment)
        : name(std::move(name)), value(std::move(value)), comment(std::move(comment)) {}
    // Releases the node's own strings only; deleteTree frees a whole subtree.
    ~XMLnode() = default;
    XMLnode(const XMLnode&) = delete;
    XMLnode& operator=(const XMLnode&) = delete;

    // Appends at the end of the child list.
    void addChild(XMLnode* child);
    XMLnode* getFirstChild() const { return firstChild; }
    XMLnode* getNextSibling() const { return nextSibling; }
    void setNextSibling(XMLnode* node) { nextSibling = node; }

    std::string getName() const { return name; }
    std::string getValue() const { return value; }
    std::string getComment() const { return comment; }
    void setName(std::string text) { name = std::move(text); }
    void setValue(std::string text) { value = std::move(text); }
    void setComment(std::string text) { comment = std::move(text); }

private:
    XMLnode* firstChild = nullptr;
    XMLnode* nextSibling = nullptr;
    std::string name;
    std::string value;
    std::string comment;
};

// Frees every child subtree, then the node itself; node must not be null.
void deleteTree(XMLnode* node);

// The document under an unnamed root node, or null when the file cannot be
// opened. Lines holding "<?xml" or "<!--" are dropped whole. Malformed
// documents end the process through die.
XMLnode* readXMLFile(const std::string& path);
// Appends to `parent` the elements found in text[start, end).
void readString(XMLnode* parent, const std::string& text, size_t start, size_t end);

// Writes the declaration line and the tree; an unopenable path writes nothing.
void writeXMLFile(const std::string& path, XMLnode* root);
void writeNode(std::ostream& out, XMLnode* node, const std::string& indent);

// Value text as written to a file, and back. Decoding turns only the five
// entities "&lt;" "&gt;" "&amp;" "&quot;" "&apos;" back; any other "&" stays.
std::string xmlEscape(const std::string& text);
std::string xmlUnescape(const std::string& text);

// An older recursive parser kept for callers outside the project file.
int parse(XMLnode* node, std::string text, int start, int unused);
std::string getSubTag(std::string text);
int getNextTag(std::string text, int start);
bool noFurtherSubtags(std::string text);
