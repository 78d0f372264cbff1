#include "host/qavx_document.h"

namespace host {

Reference<doc::XDocument> MakeDocumentObject(std::shared_ptr<const DocumentModel> model, const DocumentSpec& spec)
{
    if (spec.templateName == "QAVX")
        return new QavxDocument(std::move(model), spec.outputType);
    return new Document(std::move(model));
}

} // namespace host
