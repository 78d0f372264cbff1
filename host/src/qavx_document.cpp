/*
 * Makes a QavxDocument, carrying the setup's output type, for the QAVX template, and a plain
 * Document otherwise.
 */
#include "host/qavx_document.h"

namespace host {

Reference<doc::XDocument> MakeDocumentObject(std::shared_ptr<const DocumentModel> model, const DocumentSetup& setup)
{
    if (setup.templateName == "QAVX")
        return new QavxDocument(std::move(model), setup.outputType);
    return new Document(std::move(model));
}

} // namespace host
