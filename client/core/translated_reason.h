#pragma once
#include "shape/reason.h"

#include <QCoreApplication>
#include <QString>

namespace lumetra {

// A reason of the layers without Qt in the language the application
// installed: each template through QCoreApplication::translate, the values
// as they are. Inline: the webshop's Qt part uses it without the driver host.
inline QString TranslatedReason(const Reason& reason) {
    return QString::fromStdString(
        reason.Render([](const ReasonText& t) { return QCoreApplication::translate(t.context, t.text).toStdString(); }));
}

}  // namespace lumetra
