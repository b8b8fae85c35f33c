#include "ui/about_box.h"

#include "breloondex.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QStringList>

namespace lumetra {
namespace {

struct Library {
    const char* name;
    const char* licence;
};

// What the client and its driver link, as Debian ships them.
constexpr Library kLibraries[] = {
    {"Qt 6", "LGPL-3.0"},
    {"QtKeychain", "BSD-3-Clause"},
    {"libcurl", "curl (MIT-style)"},
    {"pugixml", "MIT"},
    {"SQLite", "public domain"},
    {"shapelib", "MIT"},
    {"SimpleIni", "MIT"},
    {"CLI11", "BSD-3-Clause"},
    {"libusb", "LGPL-2.1"},
#if LUMETRA_UPDATER
    // The self-updater checks the updater's signature with it.
    {"libsodium", "ISC"},
#endif
};

constexpr const char* kLicence = "MIT; copyright (c) The BreloOndex and Lumetra authors";

}  // namespace

QString AboutText(const QString& release) {
    QStringList libraries;
    for (const Library& l : kLibraries) {
        libraries << QStringLiteral("%1: %2").arg(QLatin1String(l.name), QLatin1String(l.licence));
    }
    // The project's one version, the release date the update check compares,
    // and the driver this client runs with.
    const QString version = QCoreApplication::translate("lumetra::AboutBox", "%1 (release %2)\nBreloOndex tracer driver %3")
                                .arg(QStringLiteral(BRELOONDEX_VERSION_STRING), release, QString::fromUtf8(ondex_version()));
    return QCoreApplication::translate("lumetra::AboutBox",
                                       "Lumetra %1\nThe desktop client for frame tracers and the webshop.\n\nLicence: "
                                       "%2\n\nLibraries used:\n%3")
        .arg(version, QLatin1String(kLicence), libraries.join(QLatin1Char('\n')));
}

void ShowAboutBox(QWidget* parent, const QString& release) {
    QMessageBox box(QMessageBox::Information, QCoreApplication::translate("lumetra::AboutBox", "About Lumetra"),
                    AboutText(release), QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace lumetra
