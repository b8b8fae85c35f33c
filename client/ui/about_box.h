#pragma once
#include <QString>

class QWidget;

namespace lumetra {

// The text of the About box: the version and release, the licence and the libraries the
// program is built on with their licences.
QString AboutText(const QString& release);
void ShowAboutBox(QWidget* parent, const QString& release);

}  // namespace lumetra
