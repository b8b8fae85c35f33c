#include "ui/shape_list_model.h"

#include <QStringDecoder>

namespace lumetra {
namespace {

constexpr qsizetype kMaxShownLine = 1000;

}  // namespace

QString SourceText(const std::string& text) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString decoded = utf8(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    return utf8.hasError() ? QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())) : decoded;
}

void ShapeListModel::show(const std::vector<ShapeEntry>* entries) {
    beginResetModel();
    entries_ = entries;
    endResetModel();
}

int ShapeListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !entries_ ? 0 : static_cast<int>(entries_->size());
}

QVariant ShapeListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
    return lineText((*entries_)[static_cast<std::size_t>(index.row())].listLine);
}

QString ShapeListModel::lineText(const std::string& listLine) {
    QString line = SourceText(listLine);
    // The choice uses the entry, not the text, so shortening changes nothing taken.
    if (line.size() > kMaxShownLine) line = line.left(kMaxShownLine) + QChar(0x2026);
    return line;
}

}  // namespace lumetra
