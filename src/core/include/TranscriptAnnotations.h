// Transcript descriptions from two tab-separated tables: the reference-link
// table (mRNA accession -> gene symbol, product text, product id) and the
// product-name table (product id -> description).
#pragma once

#include <map>
#include <string>

class Context;
class InputFileStream;

struct TranscriptInfo {
    std::string accno;
    std::string geneId;
    std::string geneName;
    std::string txDescription;
    std::string prodId;
};

struct ProdInfo {
    std::string prodId;
    std::string description;
};

class RefLinkParser {
public:
    explicit RefLinkParser(InputFileStream* stream) : stream(stream) {}
    // Reads the stream to its end; the first line of an accession wins.
    void parse(std::map<std::string, TranscriptInfo>& map);

    InputFileStream* stream;  // not owned
};

class ProdNameParser {
public:
    explicit ProdNameParser(InputFileStream* stream) : stream(stream) {}
    // Reads the stream to its end; the first line of a product id wins.
    void parse(std::map<std::string, ProdInfo>& map);

    InputFileStream* stream;  // not owned
};

// Both tables of one directory, read at construction; `path` names the
// reference-link table and the product-name table lies beside it.
class TranscriptAnnotationsReader {
public:
    TranscriptAnnotationsReader(const std::string& path, Context* context);

    void processAnnotationData(const std::string& path);
    // Accessions of the reference-link table in byte order, then "".
    std::string nextAccno();

    // Unknown accessions: the accession itself for the id and name, empty
    // descriptions.
    std::string getGeneId(const std::string& accno) const;
    std::string getGeneName(const std::string& accno) const;
    std::string getTxDescription(const std::string& accno) const;
    std::string getGeneDescription(const std::string& accno) const;

private:
    Context* context;  // kept for the caller; not read here
    std::map<std::string, TranscriptInfo> transcripts;
    std::map<std::string, TranscriptInfo>::const_iterator cursor, cursorEnd;
    std::map<std::string, ProdInfo> products;
};
