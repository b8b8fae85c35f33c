#include "webshop/remote_help.h"

#include <QFileInfo>
#include <QProcess>

namespace lumetra::webshop {

QString RemoteHelpProgram(const KeyValueStore& settings, const QString& programDir) {
    const QString fallback = programDir + QStringLiteral("/TeamviewerQS_de.exe");
    return QString::fromStdString(settings.Get("WEBSHOP", "RemoteHelp", fallback.toStdString()));
}

bool StartRemoteHelp(const KeyValueStore& settings, const QString& programDir) {
    const QFileInfo program(RemoteHelpProgram(settings, programDir));
    if (!program.isFile()) return false;
    return QProcess::startDetached(program.absoluteFilePath(), {}, program.absolutePath());
}

}  // namespace lumetra::webshop
