#pragma once
// QAVX documents: the documents of the "QAVX" template also tell how they
// lay out their pages (fixed, reflowed or repaginated).

#include <memory>

#include <Orvik/QAVXWrapper/XQAVXDocument.hpp>

#include "host/document.h"

namespace host {

class QavxDocument : public DocumentObject<Orvik::QAVXWrapper::XQAVXDocument>
{
public:
    QavxDocument(std::shared_ptr<const DocumentModel> model, Orvik::QAVXWrapper::QAVXOutputType eOutputType)
        : DocumentObject(std::move(model)), m_eOutputType(eOutputType)
    {
    }

    Orvik::QAVXWrapper::QAVXOutputType SAL_CALL getOutputType() override { return m_eOutputType; }

private:
    Orvik::QAVXWrapper::QAVXOutputType m_eOutputType;
};

// The document object for a document opened as setup says: a QavxDocument
// for the "QAVX" template, a plain Document for every other.
Reference<doc::XDocument> MakeDocumentObject(std::shared_ptr<const DocumentModel> model, const DocumentSetup& setup);

} // namespace host
