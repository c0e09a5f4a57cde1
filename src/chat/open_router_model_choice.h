#pragma once

#include <QString>

namespace vantle {

// One model the OpenRouter picker offers: its id as the server gave it (what a
// request names) and the forms of it and its name that are shown.
struct OpenRouterModelChoice {
    QString id;
    QString name;
    QString shownId;

    // A model as a server names it: the name (the id when it has none) and the
    // id shown as outside names are, on one line, escaped and cut.
    static OpenRouterModelChoice fromServer(const QString& id, const QString& name);
    // "name · id", or the id alone when the name is the id itself.
    QString label() const;
    bool operator==(const OpenRouterModelChoice&) const = default;
};

}  // namespace vantle
