/*
 * Prepares a model for display while leaving its id as it came, and joins name and id in the label
 * only when they differ.
 */
#include "chat/open_router_model_choice.h"

#include "foundation/visible_text.h"

namespace vantle {

OpenRouterModelChoice OpenRouterModelChoice::fromServer(const QString& id, const QString& name) {
    const QString shownId = VisibleText::name(id);
    return {id, name.isEmpty() ? shownId : VisibleText::name(name), shownId};
}

QString OpenRouterModelChoice::label() const {
    if (name.isEmpty() || name == shownId) return shownId;
    return name + " \u00B7 " + shownId;
}

}  // namespace vantle
