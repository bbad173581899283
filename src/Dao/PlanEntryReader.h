#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// What an entry of the offline library shows from a plan document: the root's `ID` and
// `imgSource`, and the texts of the first `learnPlanName`, `releaseDate` and `size` elements found
// among the root's descendants (all the text inside each, child elements' included, without
// leading and trailing white space).
struct PlanEntryHeader
{
    QString id;
    QString imgSource;
    QString learnPlanName;
    QString releaseDate;
    QString size;

    bool operator==(const PlanEntryHeader&) const = default;
};

// Reads a plan document for the library list. The document counts only when it is well formed to
// its very end, so the whole text is always read, but the header fields are the only thing taken.
//
// Speed: the library scan reads every plan's document each time a screen opens a plan, on the
// user-interface thread. A quick pass over the UTF-8 bytes checks the document and picks the
// fields without decoding it into UTF-16 or making a token of every element. It accepts only the
// plain XML that plan documents are made of (ASCII names, the predefined entities, comments and
// CDATA sections, valid UTF-8); whatever it is not sure of (a document type declaration,
// processing instructions, namespace prefixes, character references, anything malformed) is
// decided by the general XML reader instead, with the same result as always. The quick pass never
// accepts what the general reader refuses, and the fields it takes are the ones that reader gives.
//
// The document is decoded as UTF-8 whatever its declaration says (malformed sequences read as
// U+FFFD); namespaces are processed (an undeclared prefix makes the document unreadable).
class PlanEntryReader
{
public:
    // The header of the document `utf8`, or nothing when it is not a well-formed XML document.
    static std::optional<PlanEntryHeader> read(QByteArrayView utf8);

    // The general reader alone (QXmlStreamReader over the decoded text): what `read` gives for
    // documents the quick pass is not sure of.
    static std::optional<PlanEntryHeader> readGeneral(QByteArrayView utf8);

    enum class Quick
    {
        Accepted, // well formed; the header is complete
        Unsure,   // left to the general reader
    };
    // The quick pass alone; `header` is set only when Accepted.
    static Quick readQuick(QByteArrayView utf8, PlanEntryHeader& header);
};
