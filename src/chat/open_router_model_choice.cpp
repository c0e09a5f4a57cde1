#include "chat/open_router_model_choice.h"

namespace vantle {

QString OpenRouterModelChoice::label() const {
    if (name.isEmpty() || name == id) return id;
    return name + " \u00B7 " + id;
}

}  // namespace vantle
